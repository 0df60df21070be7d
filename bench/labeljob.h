#pragma once

// A label control set up for 30-up address labels (3 across, 10 down on a
// letter sheet), a three-line address and a nine-digit bar code on each,
// shared by the label benchmarks.

#include "labelctl/control/stockservices.h"
#include "labelctl/control/vulabel.h"

#include <QImage>
#include <QString>

#include <memory>

namespace bench {

// Stocks are laid out by the benchmark itself: the catalogue is not needed.
class FixedStock : public vulbl::StockServices
{
public:
    void LoadPieceLayout(vulbl::_vuSheetCls&, std::array<vulbl::ItemRef, 7>&,
                         vulbl::_vuBarCodeCls&) override
    {
    }
    bool ShowPieceSelect(QString&) override { return false; }
    bool ShowLayoutEditor(int32_t, int32_t, float, float, std::array<vulbl::ItemRef, 7>&,
                          vulbl::BarCodeRef&) override
    {
        return false;
    }
};

// With a picture, each label shows it in the picture item at the left of
// the address, which makes room for it.
inline std::unique_ptr<vulbl::vuLabel> thirtyUpLabels(int pieces, const QImage& picture = {})
{
    static FixedStock stock;
    vulbl::installStockServices(&stock);
    auto label = std::make_unique<vulbl::vuLabel>();
    label->resize(1000, 1300);
    label->InitProperties();
    const vulbl::SheetRef sheet = label->SheetProperties();
    sheet->setWidth(8.5f);
    sheet->setHeight(11);
    sheet->setNumAcross(3);
    sheet->setNumDown(10);
    sheet->setMarginleft(0.1875f);
    sheet->setMarginTop(0.5f);
    sheet->setPiecePitchAcross(2.75f);
    sheet->setPiecePitchDown(1);
    sheet->setPieceWidth(2.625f);
    sheet->setPieceHeight(1);
    sheet->setOrientation(1);
    for (int n = 1; n <= 7; ++n)
        label->ItemProperties(n)->setVisible(n == 1);
    const vulbl::ItemRef address = label->ItemProperties(1);
    address->setTextControl(QStringLiteral("<<thedata>>"));
    address->setLeft1(0.1f);
    address->setTop(0.05f);
    address->setWidth(2.4f);
    address->setHeight(0.6f);
    address->setAlignHorizontal(vulbl::vbLeftJustify);
    address->setAlignVertical(vulbl::vbTop);
    address->Font()->setName(QStringLiteral("Liberation Sans"));
    address->Font()->setSize(9);
    address->Font()->setWeight(400);
    if (!picture.isNull()) {
        const vulbl::ItemRef item = label->ItemProperties(3);
        item->setVisible(true);
        item->setTextControl(QString());
        item->setLeft1(0.1f);
        item->setTop(0.05f);
        item->setWidth(0.6f);
        item->setHeight(0.6f);
        item->Picture()->setImage(picture);
        address->setLeft1(0.825f);
        address->setWidth(1.675f);
    }
    const vulbl::BarCodeRef bar = label->BarCodeProperties();
    bar->setVisible(true);
    bar->setLeft1(0.1f);
    bar->setTop(0.7f);
    bar->setWidth(2.4f);
    bar->setHeight(0.15f);
    label->setRefreshOn(false);
    for (int i = 1; i <= pieces; ++i) {
        bar->setValue(QStringLiteral("45402-%1").arg(1000 + i % 9000));
        label->setSubstituteText(
            QStringLiteral("thedata^Household %1\r\n%1 Oak Street\r\nDayton, OH  45402").arg(i));
        label->AddPiece();
    }
    label->setRefreshOn(true);
    return label;
}

} // namespace bench

#pragma once

// A stock catalogue for the control's tests: two stocks and the fallback,
// and dialogs that answer as the test says.

#include "labelctl/control/stockservices.h"

#include <QSizeF>

namespace vulbl::test {

// Two stocks and the fallback, laid out as a catalogue would.
class FakeStocks : public StockServices
{
public:
    void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items, _vuBarCodeCls&) override
    {
        ++loads;
        QString name = sheet.PieceName();
        if (name != u"5264 - Shipping" && name != u"5160 - Address") {
            name = QStringLiteral("Size 10 - Envelope");
            sheet.setPieceName(name);
        }
        const bool shipping = name == u"5264 - Shipping";
        const bool address = name == u"5160 - Address";
        sheet.setNumAcross(shipping ? 2 : address ? 3 : 1);
        sheet.setNumDown(shipping ? 3 : address ? 10 : 1);
        sheet.setPieceWidth(shipping ? 4 : address ? 2.625f : 9.5f);
        sheet.setPieceHeight(shipping ? 3.33f : address ? 1 : 4.125f);
        for (int i = 0; i < 7; ++i)
            items[size_t(i)]->setTop(0.1f * float(i));
    }

    bool ShowPieceSelect(QString& name) override
    {
        askedWith = name;
        if (accept)
            name = choice;
        return accept;
    }

    bool ShowLayoutEditor(int32_t, int32_t, float width, float height, std::array<ItemRef, 7>& items,
                          BarCodeRef& barCode) override
    {
        editorSize = QSizeF(width, height);
        if (accept) {
            items[0]->setLeft1(1.5f);
            barCode->setVisible(true);
        }
        return accept;
    }

    int loads = 0;
    bool accept = false;
    QString choice;
    QString askedWith;
    QSizeF editorSize;
};

} // namespace vulbl::test

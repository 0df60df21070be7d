/*
 * Keeps one piece with its items and bar code and reconfigures it from records, so the same
 * objects serve piece after piece. ApplyItemRecords copies a set of records into the child
 * controls, turning inches into twips; MFRender and PrintSelf then hand the drawing to vuPiece1.
 * Settings persist between calls, so the records for a piece must be applied before it is rendered
 * or printed.
 */
#include "labelctl/engine/labeltemplate.h"

#include "platform/runtime/numbers.h"

namespace vulbl {

namespace {

constexpr uint32_t kWhite = 16777215;

// Rounds to whole twips, 1440 to the inch, a tie going to the even number: 0.5 inches gives 720.
int32_t twips(float inches)
{
    return int32_t(pendrel::roundHalfEven(double(inches * 1440.0f)));
}

} // namespace

LabelTemplate::LabelTemplate()
{
    vuPiece1.setDontPaint(true);
    for (size_t i = 0; i < vuItemX.size(); ++i) {
        // Names count from 1, so array index 0 is vuItemX(1).
        vuItemX[i].setName(QStringLiteral("vuItemX(%1)").arg(i + 1));
        vuPiece1.addChild(vuItemX[i]);
    }
    vuBarcode1.setName(QStringLiteral("vuBarcode1"));
    vuPiece1.addChild(vuBarcode1);
}

void LabelTemplate::setSize(int32_t width, int32_t height)
{
    vuPiece1.setHeight(height);
    vuPiece1.setWidth(width);
}

void LabelTemplate::ApplyItemRecords(const std::array<ItemRef, 7>& items, const _vuBarCodeCls& barCode,
                                     const QString& substitution, const QString& barCodeValue,
                                     bool whiteBacks)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const _vuItemCls& record = *items[i];
        vuItem& item = vuItemX[i];
        item.setVisible(record.Visible());
        if (!record.Visible())
            continue;  // keeps its other settings, hidden
        // Painting is held off here and released after the last setting, so the setters in between
        // do not work on an item that may paint half configured.
        item.setDontPaint(true);
        item.setTextControl(record.TextControl());
        item.setTextSubstitute(substitution);
        item.setFontColor(record.FontColor());
        // Passed on unrounded, unlike the bar code's top and left.
        item.setTop(record.Top() * 1440.0f);
        item.setLeft(record.Left1() * 1440.0f);
        item.setHeight(record.Height() * 1440.0f);
        item.setWidth(record.Width() * 1440.0f);
        item.setAlignHorizontal(record.AlignHorizontal());
        item.setAlignVertical(record.AlignVertical());
        // whiteBacks overrides the record's colour, for the items and the bar code alike.
        item.setBackColor(whiteBacks ? kWhite : record.BackColor());
        item.setBorderStyle(record.BorderStyle());
        item.setEnabled(record.Enabled());
        item.setLineSpacing(int32_t(pendrel::roundHalfEven(record.LineSpacing())));
        item.setWrap(record.Wrap());
        item.setAlignVertical(record.AlignVertical());
        item.setPicture(record.Picture());
        item.setFont(record.Font());
        item.setForeColor(OleColor(record.FontColor()));
        item.setDontPaint(false);
    }
    // Each piece shows the bar-code value stored with it, not the record's.
    vuBarcode1.setDontPaint(true);
    vuBarcode1.setVisible(barCode.Visible());
    vuBarcode1.setCaption(barCodeValue);
    vuBarcode1.setBarCode(barCodeValue);
    vuBarcode1.setTop(twips(barCode.Top()));
    vuBarcode1.setLeft(twips(barCode.Left1()));
    vuBarcode1.setHeight(barCode.Height() * 1440.0);
    vuBarcode1.setWidth(barCode.Width() * 1440.0);
    vuBarcode1.setBackColor(whiteBacks ? kWhite : barCode.BackColor());
}

void LabelTemplate::MFRender(vuMetaCls& surface, int32_t& left, int32_t& top)
{
    vuPiece1.MFRender(surface, left, top);
}

void LabelTemplate::PrintSelf(int32_t& left, int32_t& top)
{
    vuPiece1.PrintSelf(left, top);
}

} // namespace vulbl

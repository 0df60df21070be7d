// How an item prints itself straight on the printer: the same layout as on
// screen, drawn with the printer's own operations at page positions less the
// printable area's offset, moved with a hand-fed envelope.

#include "labelctl/engine/vuitem.h"
#include "labelctl/support/directprint.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/printer/printer.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

namespace vulbl {

namespace {

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t whole(double value)
{
    return int32_t(pendrel::roundHalfEven(value));
}

bool envelopeRecorded()
{
    return pendrel::envelopePlacement().PrintEnvPosition != 0;
}

} // namespace

// Each device call is a step of its own, so that a failing one can be passed over and the rest
// still printed. The order is the stacking on paper: background, picture, border, then text.
void vuItem::PrintSelf(int32_t& left, int32_t& top)
{
    runTrapped(u"PrintSelf", [&](TrappedSteps& step) {
        pendrel::Printer& device = pendrel::printer();
        int32_t boxLeft = left;
        int32_t boxTop = top;
        int32_t boxWidth = whole(mWidth);
        int32_t boxHeight = whole(mHeight);
        const int32_t picWidth = pendrel::roundTwips(mItemPic.width());
        const int32_t picHeight = pendrel::roundTwips(mItemPic.height());

        step([&] {
            device.setDrawMode(13);
            device.setDrawStyle(0);
            device.setDrawWidth(1);
        });
        if (!mPrintWhiteBacks) {
            step([&] { device.setForeColor(oleToColor(mItemPic.oleBackColor())); });
            step([&] { PrintRect(left, top, picWidth, picHeight, true); });
        }
        QPoint shift;
        if (envelopeRecorded())
            step([&] { shift = EnvelopeShift(); });
        if (mItemPic.hasPicture()) {
            // The fitted place is relative to the item's corner, so the item's position is added
            // and the margin taken off. With left 1000, margin 240, a fitted x of 100 and no
            // shift, the picture goes to 860.
            const QImage picture = mItemPic.picture()->image();
            const std::optional<QRect> fitted =
                fitPicture(mItemPic.width(), mItemPic.height(),
                           double(picture.width()) / picture.height(), mAlignVertical,
                           mAlignHorizontal);
            if (fitted && mTextSubstitute != u"thedata^")
                step([&] {
                    device.PaintPicture(picture, left - LeftMargin() + fitted->x() + shift.x(),
                                        top - TopMargin() + fitted->y() + shift.y(),
                                        fitted->width(), fitted->height());
                });
        }
        // The text box shrinks by 6 twips on each side to keep clear of the line: a left of 1000
        // and width of 2000 become 1006 and 1988. This has to come before the layout, which breaks
        // lines at boxWidth.
        if (mItemPic.borderStyle() == 1) {
            step([&] { device.setForeColor(Qt::black); });
            step([&] { PrintRect(left, top, picWidth, picHeight, false); });
            boxLeft += 6;
            boxTop += 6;
            boxWidth -= 12;
            boxHeight -= 12;
        }
        // The layout also sets the printer's font. PrintText sets none itself, and both its line
        // height and its output depend on this one.
        LineTable lines;
        step([&] {
            CalcTextLines(*mPrinterMeasurer, layoutFont(), boxWidth, substitutedText(), lines);
        });
        step([&] { PrintText(boxLeft, boxTop, boxWidth, boxHeight, lines, OleColor(FontColor())); });
    });
}

void vuItem::PrintText(int32_t left, int32_t top, int32_t width, int32_t height,
                       const LineTable& lines, OleColor color)
{
    runTrapped(u"PrintText", [&](TrappedSteps& step) {
        pendrel::Printer& device = pendrel::printer();
        double lh = 0;
        step([&] { lh = lineHeight(); });
        int32_t y = top;
        step([&] { y = firstLineTop(mAlignVertical, top, height, lh, lines.count()); });
        QPoint shift;
        if (envelopeRecorded())
            step([&] { shift = EnvelopeShift(); });
        int32_t topMargin = 0;
        step([&] { topMargin = TopMargin(); });
        step([&] { device.setCurrentY(y - topMargin + shift.y()); });
        // With a positive envelope position, lines running past the item's bottom are still
        // printed, and only the page's end stops them.
        const bool cutAtBottom = pendrel::envelopePlacement().PrintEnvPosition <= 0;
        int32_t x = left;
        for (const QString& line : lines.lines()) {
            QString shown = line;
            step([&] { x = lineLeft(true, left, width, line, shown); });
            // A line wider than the box would begin outside it when centred or right-aligned: with
            // left 500 and width 1000, a centred text of 1200 comes out at 400 and is moved back
            // to 500.
            if (x < left)
                x = left;
            step([&] { device.setCurrentX(x - LeftMargin() + shift.x()); });
            // Both cuts are made on the paper: CurrentY starts at the
            // printable area, whose corner differs from device to device,
            // and the text must stop at the same place on each of them.
            const double onPaper = device.CurrentY() + topMargin;
            bool atPageBottom = false;
            // A line must end above the page's bottom edge, not on it: with a height of 15840 and
            // lines of 300, one at 15540 is left out. Skipping leaves CurrentY where it is, so the
            // lines after it are left out too.
            step([&] { atPageBottom = onPaper + lh >= device.Height(); });
            if (atPageBottom)
                continue;
            // A line may overhang the box by less than a fifth of its height: with the bottom at
            // 1600 and lines of 300, one at 1359 is printed and one at 1360 is not.
            if (cutAtBottom && !lineClearsBottom(double(top) + height, lh, onPaper))
                continue;
            step([&] { device.setForeColor(oleToColor(color)); });
            step([&] {
                // Lines stand one measured line height apart, as on screen.
                device.Print(shown, false);
                device.setCurrentY(device.CurrentY() + lh);
                device.setCurrentX(0);
            });
        }
    });
}

} // namespace vulbl

// How an item draws itself onto a surface: background, picture, border and
// its text laid out on the printer.

#include "labelctl/engine/drawnobject.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/engine/vumetacls.h"
#include "labelctl/support/strlib.h"
#include "labelctl/support/trappedsteps.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <QPainter>

#include <cmath>

namespace vulbl {

namespace {

// What a label keeps for a lone line break: the screen shows nothing for it.
const QString kEmptyLabel = QStringLiteral("thedata^\r\n");

// The ground that shows wherever a fitted picture does not cover the item's image.
const QColor kBlankGrey(208, 208, 208);

int32_t whole(double value)
{
    return int32_t(pendrel::roundHalfEven(value));
}

} // namespace

// Finds the largest place in the box that keeps the picture's ratio of width to height, relative
// to the box's corner. The negated comparisons also refuse NaN, and a picture of zero height,
// whose ratio is infinite or NaN, gets no place.
std::optional<QRect> fitPicture(double boxWidth, double boxHeight, double ratio,
                                int alignVertical, int alignHorizontal)
{
    if (!(boxWidth > 0) || !(boxHeight > 0) || !(ratio > 0) || !std::isfinite(ratio))
        return std::nullopt;
    const double box = boxWidth / boxHeight;
    // A picture relatively wider than the box fills its width, and only the vertical alignment
    // matters. In a box of 3000 by 2000, a ratio of 2 gives a height of 1500, with y at 0, 250 or
    // 500 for alignments 0, 1 and 2.
    if (ratio >= box) {
        const double height = boxWidth / ratio;
        int32_t y = 0;
        switch (alignVertical) {
        case 0: y = 0; break;
        case 1: y = whole((boxHeight - height) / 2); break;
        case 2: y = whole(boxHeight - height); break;
        default: return std::nullopt;
        }
        return QRect(0, y, whole(boxWidth), whole(height));
    }
    // A narrower picture fills the height, and only the horizontal alignment matters, where 1 is
    // right and 2 is centre. In the same box, a ratio of 0.5 gives a width of 1000, with x at 2000
    // for 1, 1000 for 2 and 0 otherwise.
    const double width = boxHeight * ratio;
    int32_t x = 0;
    if (alignHorizontal == 1)
        x = whole(boxWidth - width);
    else if (alignHorizontal == 2)
        x = whole((boxWidth - width) / 2);
    return QRect(x, 0, whole(width), whole(boxHeight));
}

// Draws from back to front: background, fitted picture, border, text. A lone line break returns at
// once, so not even the background is drawn for it.
void vuItem::MFRender(vuMetaCls& surface, int32_t& left, int32_t& top)
{
    if (mTextSubstitute == kEmptyLabel)
        return;
    int32_t boxLeft = left;
    int32_t boxTop = top;
    int32_t boxWidth = whole(mWidth);
    int32_t boxHeight = whole(mHeight);
    const int32_t picWidth = pendrel::roundTwips(mItemPic.width());
    const int32_t picHeight = pendrel::roundTwips(mItemPic.height());

    surface.BorderColor(mSurfaceForeColor);
    surface.BorderStyle(moSolid);
    surface.BorderWidth(1);
    surface.FillColor(mItemPic.oleBackColor());
    surface.DrawRect(left, top, picWidth, picHeight, true);

    if (mItemPic.hasPicture() && mBackStyle == 1) {
        // Border style and fore colour are changed for the picture alone. They must be put back
        // before the border test below, which would otherwise find style 0 and draw no frame.
        const int16_t border = mItemPic.borderStyle();
        const OleColor fore = mItemPic.oleForeColor();
        mItemPic.setOleForeColor(mItemPic.oleBackColor());
        mItemPic.setBorderStyle(0);
        // This has to run before the image is handed to the box, as it repaints that image.
        paintFittedPicture();
        PictureBoxObject box;
        box.Width = picWidth;
        box.Height = picHeight;
        box.ScaleWidth = picWidth;
        box.ScaleHeight = picHeight;
        box.BorderStyle = 0;
        box.Image = mItemPic.image();
        // The place on the surface travels in these variants; the box's own Left and Top stay 0.
        QVariant l(left), t(top), w(picWidth), h(picHeight);
        surface.DrawGivenObject(box, &l, &t, &w, &h);
        mItemPic.setBorderStyle(border);
        mItemPic.setOleForeColor(fore);
    }

    if (mItemPic.borderStyle() == 1) {
        surface.BorderColor(0);
        surface.DrawRect(left, top, picWidth, picHeight, false);
        // PrintSelf takes off the same 6 twips, so screen and paper break their lines at one
        // width.
        boxLeft += 6;
        boxTop += 6;
        boxWidth -= 12;
        boxHeight -= 12;
    }

    setMetaFont(surface);
    LineTable lines;
    // Lines are broken by the printer's measure even for the screen, so that the text wraps as it
    // will on paper.
    CalcTextLines(*mPrinterMeasurer, layoutFont(), boxWidth, substitutedText(), lines);
    RenderText(surface, boxLeft, boxTop, boxWidth, boxHeight, lines);
}

// Unlike MFRender, this hands the surface the whole caption as a label, with no line layout of its
// own, and copies the item's image as it stands, without fitting the picture into it. With a back
// style other than 1, neither shape nor picture is drawn.
void vuItem::MFRenderXXX(vuMetaCls& surface, int32_t& left, int32_t& top)
{
    LayoutChildren();
    const bool bordered = mItemPic.borderStyle() != 0;
    surface.FillColor(mItemPic.oleBackColor());
    surface.BorderWidth(1);
    surface.BorderStyle(bordered ? moInsideSolid : moNone);
    surface.BorderColor(0);
    const int32_t width = whole(mWidth);
    const int32_t height = whole(mHeight);
    if (mBackStyle == 1) {
        surface.DrawShape(moSquare, left, top, width, height);
        if (mItemPic.hasPicture()) {
            const int16_t border = mItemPic.borderStyle();
            const OleColor fore = mItemPic.oleForeColor();
            mItemPic.setOleForeColor(mItemPic.oleBackColor());
            mItemPic.setBorderStyle(0);
            PictureBoxObject box;
            box.Left = left;
            box.Top = top;
            box.Width = box.ScaleWidth = mItemPic.width();
            box.Height = box.ScaleHeight = mItemPic.height();
            box.Image = mItemPic.image();
            surface.DrawGivenObject(box);
            mItemPic.setBorderStyle(border);
            mItemPic.setOleForeColor(fore);
        }
    }
    surface.Alignment(mAlignHorizontal == 1 ? moright : mAlignHorizontal == 2 ? mocenter : moleft);
    LabelObject label;
    label.Caption = mCaption;
    if (mFont) {
        label.FontName = mFont->Name();
        label.FontSize = mFont->Size();
        label.Weight = mFont->Weight();
        label.Italic = mFont->Italic();
        label.Underline = mFont->Underline();
        label.Strikethrough = mFont->Strikethrough();
    }
    label.ForeColor = mForeColor;
    // The label is given 30 twips more height than the item itself has.
    QVariant l(left), t(top), w(width), h(height + 30);
    surface.DrawGivenObject(label, &l, &t, &w, &h);
    mItemPic.move(0, 0, mWidth, mHeight);
}

// Repaints the item's image with the picture fitted in. The caller must have checked hasPicture(),
// since the picture is used untested here. On false, a null image is untouched, while one without
// a fitted place is left plain grey.
bool vuItem::paintFittedPicture()
{
    QImage& image = mItemPic.image();
    if (image.isNull())
        return false;
    image.fill(kBlankGrey);
    const QImage picture = mItemPic.picture()->image();
    const std::optional<QRect> place =
        fitPicture(mItemPic.width(), mItemPic.height(),
                   double(picture.width()) / picture.height(), mAlignVertical, mAlignHorizontal);
    if (!place)
        return false;
    const QRect fitted = *place;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The place is in twips and the image in pixels; fractions are kept, so the edges need not
    // fall on whole pixels.
    const double perPixel = pendrel::TwipsPerPixel;
    painter.drawImage(QRectF(fitted.x() / perPixel, fitted.y() / perPixel,
                             fitted.width() / perPixel, fitted.height() / perPixel),
                      picture);
    return true;
}

// Without a font of its own the item leaves the surface's font as it was. The size is passed as a
// whole number, so 8.25 becomes 8.
void vuItem::setMetaFont(vuMetaCls& surface) const
{
    if (!mFont)
        return;
    surface.FontName(mFont->Name());
    surface.FontSize(pendrel::CInt(mFont->Size()));
    surface.Italic(mFont->Italic());
    surface.Strikethrough(mFont->Strikethrough());
    surface.Underline(mFont->Underline());
    surface.Weight(mFont->Weight());
}

// Measures with the font the printer already has, so the layout must have set it first. A printer
// height of 0 gives way to the screen as well, and errors other than 482 go on to the caller.
double vuItem::lineHeight() const
{
    // A printer that cannot measure (482) gives way to the screen.
    double height = 0;
    try {
        height = mPrinterMeasurer->textHeight(QStringLiteral("AWT"));
    } catch (const pendrel::AppError& error) {
        if (error.number() != 482)
            throw;
    }
    if (height == 0) {
        mScreenMeasurer->setFont(layoutFont());
        height = mScreenMeasurer->textHeight(QStringLiteral("AWT"));
    }
    return height;
}

// The flag tells a true width of 0 from a printer that could not measure.
double vuItem::printerWidth(const QString& text, bool& measured) const
{
    measured = false;
    try {
        const double width = mPrinterMeasurer->textWidth(text);
        measured = true;
        return width;
    } catch (const pendrel::AppError& error) {
        if (error.number() != 482)
            throw;
    }
    return 0;
}

void vuItem::RenderText(vuMetaCls& surface, int32_t left, int32_t top, int32_t width,
                        int32_t height, const LineTable& lines)
{
    runTrapped(u"RenderText", [&](TrappedSteps& step) {
        double lh = 0;
        step([&] { lh = lineHeight(); });
        int32_t y = top;
        step([&] { y = firstLineTop(mAlignVertical, top, height, lh, lines.count()); });
        int32_t x = left;
        for (const QString& line : lines.lines()) {
            QString shown = line;
            step([&] {
                x = lineLeft(false, left, width, line, shown);
            });
            if (x < left)
                x = left;
            // A line left out does not move y, so the lines after it are left out too.
            if (!lineClearsBottom(double(top) + height, lh, y))
                continue;
            step([&] { surface.DrawText(shown, x, y, 999999, 999999, OleColor(FontColor())); });
            // Each top is rounded before the next is added: from 100 with a height of 225.4, the
            // tops are 325 and 550, where unrounded sums would reach 550.8.
            y = whole(y + lh);
        }
    });
}

// Returns where the line begins and puts the text to draw in shown. Left-aligned lines keep their
// spaces; centred and right-aligned ones lose them at both ends, as they would push the visible
// text off its place.
int32_t vuItem::lineLeft(bool onPaper, int32_t left, int32_t width, const QString& line,
                         QString& shown) const
{
    if (mAlignHorizontal != 1 && mAlignHorizontal != 2) {
        shown = line;
        return left;
    }
    shown = trimSpaces(line);
    // On screen a right-aligned line is measured with one more space, which is not drawn, so it
    // stands that far from the edge; on paper it ends at the edge.
    const QString measuredText = mAlignHorizontal == 1 && !onPaper ? shown + u' ' : shown;
    // With left 1000, width 3000 and a text of 1200, centring gives 1900 and right alignment 2800.
    const auto edge = [&](double textWidth) {
        if (mAlignHorizontal == 2)
            return int32_t(left + whole((width - textWidth) * 0.5));
        return int32_t((int64_t(left) + width) - whole(textWidth));
    };
    bool measured = false;
    const double printed = printerWidth(measuredText, measured);
    int32_t x = measured ? edge(printed) : 0;
    // The screen measures when the printer could not, and also when the printer's result is
    // exactly 0. Its font is set here each time, as the layout sets only the printer's.
    if (!measured || x == 0) {
        mScreenMeasurer->setFont(layoutFont());
        x = edge(mScreenMeasurer->textWidth(measuredText));
    }
    return x;
}

} // namespace vulbl

#pragma once

#include "labelctl/engine/itempicture.h"
#include "labelctl/engine/itemtextlayout.h"
#include "labelctl/engine/olecolor.h"
#include "labelctl/engine/piecechild.h"
#include "labelctl/include/vuobjects.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vulbl {

class PropertyBag;
class ReferenceDevice;
class vuMetaCls;

// Where a picture of that width-to-height ratio goes in a box of W x H twips:
// the full width or the full height, its proportions kept, placed by the
// vertical alignment (when it fills the width) or the horizontal one (when it
// fills the height). Nothing for a vertical alignment it does not know, or a
// box or picture without area.
std::optional<QRect> fitPicture(double boxWidth, double boxHeight, double ratio,
                                int alignVertical, int alignHorizontal);

// One text-and-picture item of a piece: its text with placeholders and the
// substitution list, font, colours, alignments, border, background and
// picture. It draws itself onto a surface (MFRender), on the printer
// (PrintSelf), and into its own drawing area (MFPaint) for a view that shows
// the item alone. Its text is measured on the printer so that the screen
// breaks its lines as the paper does.
//
// Every property set stores the value, tells the host the property's name,
// then repaints or resizes where it says so. A value given to a 16-bit
// setting outside -32768..32767 fails with error 6 before anything is
// stored; a border style other than 0 or 1, or a horizontal alignment other
// than 0, 1 or 2, fails with error 380.
class vuItem : public PieceChild
{
public:
    vuItem();

    // What the host hears of the item.
    struct Events
    {
        std::function<void(const QString& property)> propertyChanged;
        std::function<void()> paint;    // after every self-paint that ran
        std::function<void()> refresh;  // Refresh asked the view to show the item
    };
    void setEvents(Events events) { mEvents = std::move(events); }

    // The measurers of the layout: the printer (set to the item font before
    // each layout) and the screen, used where the printer cannot measure.
    void setMeasurers(std::shared_ptr<ItemMeasurer> printer, std::shared_ptr<ItemMeasurer> screen);

    // Container properties: place and size in twips within the piece.
    QString Name() const override { return mName; }
    void setName(const QString& name) { mName = name; }
    bool Visible() const override { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    int32_t Left() const override;
    int32_t Top() const override;
    float LeftTwips() const { return mLeft; }
    float TopTwips() const { return mTop; }
    float Width() const { return mWidth; }
    float Height() const { return mHeight; }
    void setLeft(float twips) { mLeft = twips; }
    void setTop(float twips) { mTop = twips; }
    // A new size runs Resize.
    void setWidth(float twips);
    void setHeight(float twips);

    bool Enabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    // 0 transparent, 1 opaque; the picture shows on screen only when opaque.
    int32_t BackStyle() const { return mBackStyle; }
    void setBackStyle(int32_t style);
    // The text colour; 0 until first set.
    int32_t FontColor() const { return mFontColor.value_or(0); }
    void setFontColor(int32_t color);
    FontRef Font() const { return mFont; }
    void setFont(FontRef font);
    int32_t AlignVertical() const { return mAlignVertical; }
    void setAlignVertical(int32_t align);
    int32_t LineSpacing() const { return mLineSpacing; }
    void setLineSpacing(int32_t spacing);
    bool Wrap() const { return mWrap; }
    void setWrap(bool wrap);
    QString TextControl() const { return mTextControl; }
    void setTextControl(const QString& text);
    QString TextSubstitute() const { return mTextSubstitute; }
    void setTextSubstitute(const QString& list) override;
    OleColor ForeColor() const { return mForeColor; }
    void setForeColor(OleColor color);
    bool DontPaint() const { return mDontPaint; }
    void setDontPaint(bool dontPaint) override;
    OleColor BackColor() const { return mItemPic.oleBackColor(); }
    void setBackColor(OleColor color);
    PictureRef Picture() const { return mItemPic.picture(); }
    void setPicture(PictureRef picture);
    int32_t BorderStyle() const { return mItemPic.borderStyle(); }
    void setBorderStyle(int32_t style);
    int32_t AlignHorizontal() const { return mAlignHorizontal; }
    void setAlignHorizontal(int32_t align);

    bool takesPieceText() const override { return true; }
    bool drawsPicture() const override { return mItemPic.hasPicture(); }

    // Drawing: onto a surface at a position (twips), on the printer at a
    // page position (twips from the paper's corner), and onto a device
    // through a surface of its own (top before left).
    void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top) override;
    void PrintSelf(int32_t& left, int32_t& top) override;
    void RenderSelf(ReferenceDevice& target, int32_t& top, int32_t& left, int16_t zoom);
    // Paints the item into its drawing area at the scale (percent), unless
    // DontPaint is set or a self-paint is already running.
    void MFPaint(int16_t scale);
    void Refresh() override;

    // Small surface members: a new surface recording against the target in
    // the caller's variable, played onto the target at full size, and
    // closed and let go.
    void MFCreate(std::unique_ptr<vuMetaCls>& surface, ReferenceDevice& target);
    void MFPrint(vuMetaCls& surface, ReferenceDevice& target);
    void MFClose(std::unique_ptr<vuMetaCls>& surface);
    // A second way of drawing onto a surface: the background as a shape,
    // the drawing area's picture, and the caption copied as a label in one
    // piece, aligned by the surface.
    void MFRenderXXX(vuMetaCls& surface, int32_t& left, int32_t& top);

    // Persistence in the host's bag; a missing key gives its default, and a
    // value equal to its default is not written. The font's default is the
    // host's ambient font.
    void InitProperties();
    void ReadProperties(const PropertyBag& bag, const FontRef& ambientFont);
    void WriteProperties(PropertyBag& bag, const FontRef& ambientFont) const;

    // What the item shows: the drawing area (its image, place, colours,
    // border and picture) and the caption the last layout made.
    const ItemPicture& ItemPic() const { return mItemPic; }
    QString Caption() const { return mCaption; }
    // The text as substituted for drawing.
    QString substitutedText() const;

    // The size-change handler: moves the drawing area out by 100 twips
    // until the next layout brings it back.
    void Resize();
    // Sizes the drawing area to the item and takes the caption from the
    // substituted text.
    void LayoutChildren();

private:
    void changed(const char* property);
    void selfPaintUnlessHeld();
    QFont layoutFont() const;
    void setMetaFont(vuMetaCls& surface) const;
    // Clears the drawing area to light grey and draws the picture fitted
    // into it; false when no picture was drawn.
    bool paintFittedPicture();
    double lineHeight() const;
    double printerWidth(const QString& text, bool& measured) const;
    // The left edge of a line in a text box by the horizontal alignment, and
    // the text to write. Right-aligned lines end one space short of the edge
    // on screen and at the edge on paper. Measured on the printer; where that
    // fails or gives an edge of exactly 0, on the screen.
    int32_t lineLeft(bool onPaper, int32_t left, int32_t width, const QString& line,
                     QString& shown) const;
    void RenderText(vuMetaCls& surface, int32_t left, int32_t top, int32_t width, int32_t height,
                    const LineTable& lines);
    void PrintText(int32_t left, int32_t top, int32_t width, int32_t height,
                   const LineTable& lines, OleColor color);

    QString mName;
    bool mVisible = true;
    float mLeft = 0;
    float mTop = 0;
    float mWidth = 2400;
    float mHeight = 1200;

    // The item's own surface.
    bool mEnabled = true;
    int16_t mBackStyle = 1;
    OleColor mSurfaceForeColor = 0x0000FF;
    FontRef mSurfaceFont;

    // The caption label: font, text colour, alignment, caption.
    FontRef mFont;
    OleColor mForeColor = 0x0000C0;
    int16_t mAlignHorizontal = 0;
    QString mCaption;

    ItemPicture mItemPic;

    bool mDontPaint = false;
    int16_t mBorder = 0;
    bool mPrintWhiteBacks = true;
    int16_t mAlignVertical = 1;
    int16_t mLineSpacing = 0;
    bool mWrap = false;
    QString mTextControl;
    QString mTextSubstitute;
    int32_t mBorderStyleField = 1;
    std::optional<int32_t> mFontColor;

    bool mResizing = false;
    bool mPainting = false;

    std::shared_ptr<ItemMeasurer> mPrinterMeasurer;
    std::shared_ptr<ItemMeasurer> mScreenMeasurer;
    Events mEvents;
};

} // namespace vulbl

#pragma once

#include "labelctl/engine/olecolor.h"
#include "labelctl/include/vuobjects.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>
#include <vector>

namespace vulbl {

class PieceChild;
class PropertyBag;
class ReferenceDevice;
class vuMetaCls;

// A control a host placed in a piece that cannot draw itself: the piece
// knows its name, whether it shows and its place, and reports it when asked
// to draw it.
class ContainedControl
{
public:
    virtual ~ContainedControl() = default;
    virtual QString Name() const = 0;
    virtual bool Visible() const = 0;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
};

// One label or envelope: a rectangle in its back colour with an optional
// border, and the container of the items and the bar code that make it up.
// It draws itself and its visible children, each at the piece's place plus
// its own, into a surface (MFRender), on the printer (PrintSelf), onto a
// picture box (RenderSelf) and into a window of its own (MFPaint). Children
// are walked in the order they were placed; a later one covers an earlier.
// The piece does not own its children.
class vuPiece
{
public:
    // A new piece: children drawn (Depth 999), white backs when printing,
    // the given font (the host's; a new font object when none).
    explicit vuPiece(FontRef ambientFont = nullptr);
    ~vuPiece();
    vuPiece(const vuPiece&) = delete;
    vuPiece& operator=(const vuPiece&) = delete;

    // Places a child after those already placed.
    void addChild(PieceChild& child);
    void addControl(ContainedControl& control);
    int controlCount() const { return int(mControls.size()); }

    // Size of the piece in twips, drawn and printed rounded to whole twips.
    // Setting it runs Resize, which refreshes every child.
    double Width() const { return mWidth; }
    void setWidth(double twips);
    double Height() const { return mHeight; }
    void setHeight(double twips);

    // The surface's own settings: kept, persisted, not drawn with.
    OleColor ForeColor() const { return mForeColor; }
    void setForeColor(OleColor color);
    bool Enabled() const { return mEnabled; }
    void setEnabled(bool enabled);
    FontRef Font() const { return mFont; }
    void setFont(const FontRef& font);
    // bsTransparent 0, bsOpaque 1.
    int16_t BackStyle() const { return mBackStyle; }
    void setBackStyle(int32_t style);
    float ScaleHeight() const { return mScaleHeight; }
    void setScaleHeight(float value);
    float ScaleWidth() const { return mScaleWidth; }
    void setScaleWidth(float value);

    // vuBorderStyle: 1 draws a black frame on screen.
    int16_t BorderStyle() const { return mBorderStyle; }
    void setBorderStyle(int32_t style);
    // Below 2, MFRender draws the rectangle alone; printing ignores it.
    int16_t Depth() const { return mDepth; }
    void setDepth(int32_t depth);
    // The piece's substitution list, handed to the items when it is longer
    // than 2 characters. Setting it repaints the own window.
    const QString& TextSubstitute() const { return mTextSubstitute; }
    void setTextSubstitute(const QString& list);
    OleColor BackColor() const { return mBackColor; }
    void setBackColor(OleColor color);
    // True: no own painting; handed to the items before they draw.
    bool DontPaint() const { return mDontPaint; }
    void setDontPaint(bool dontPaint);
    // True: the back colour is not printed.
    bool PrintWhiteBacks() const { return mPrintWhiteBacks; }
    void setPrintWhiteBacks(bool printWhiteBacks);

    // Draws the piece with its top-left corner at (left, top) twips into the
    // surface. A child that fails to draw is reported once, naming it, and
    // the walk goes on; a second failure in the same call reaches the caller.
    void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top);
    // Prints the piece at that page position on the current printer. A
    // printer error is passed over; another failure asks the library's error
    // box, Yes going on with the next step.
    void PrintSelf(int32_t& left, int32_t& top);
    // Draws the piece onto a picture box at (left, top), played back at zoom
    // percent, and refreshes the box. Top comes before left.
    void RenderSelf(ReferenceDevice& target, int32_t& top, int32_t& left, int16_t zoom);
    // Paints the own window at scale percent, unless DontPaint, no window, or
    // a paint already running.
    void MFPaint(int16_t scale);
    // Repaints the own window.
    void Refresh();

    // The window the piece shows itself in when it stands on its own; null
    // for the label control's hidden template.
    void setWindow(ReferenceDevice* window);
    // Told the name of each property set.
    void setPropertyChanged(std::function<void(QStringView name)> notice);
    // Runs after each own painting that ran.
    void setPaintHandler(std::function<void()> paint);

    // Restores the persisted values; a missing key reads its default. The
    // children are refreshed once Depth is read.
    void ReadProperties(const PropertyBag& bag);
    // Saves them; a value equal to its default is not stored.
    void WriteProperties(PropertyBag& bag) const;

private:
    // A placed control: a child that draws itself, or another control.
    struct Contained
    {
        PieceChild* child = nullptr;
        ContainedControl* other = nullptr;

        QString name() const;
        bool visible() const;
        int32_t left() const;
        int32_t top() const;
    };

    void Resize();
    void changed(QStringView name);
    void handDown(PieceChild& child) const;
    std::vector<size_t> drawingOrder() const;
    int32_t wholeWidth() const;
    int32_t wholeHeight() const;

    std::vector<Contained> mControls;
    double mWidth = 0;
    double mHeight = 0;

    OleColor mForeColor = 0x80000012;
    bool mEnabled = true;
    FontRef mFont;
    FontRef mAmbientFont;
    int16_t mBackStyle = 1;
    float mScaleHeight = 0;
    float mScaleWidth = 0;
    int16_t mBorderStyle = 0;
    int16_t mDepth = 999;
    QString mTextSubstitute;
    OleColor mBackColor = 0x8000;
    bool mDontPaint = false;
    bool mPrintWhiteBacks = true;

    ReferenceDevice* mWindow = nullptr;
    std::function<void(QStringView)> mPropertyChanged;
    std::function<void()> mPaint;
    bool mResizing = false;
    bool mPainting = false;
};

} // namespace vulbl

#pragma once

#include "labelctl/engine/olecolor.h"
#include "labelctl/engine/piecechild.h"
#include "labelctl/include/vuobjects.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

namespace vulbl {

class PropertyBag;
class ReferenceDevice;

// The POSTNET bar code of a piece: a box in its back colour with the bars of
// the digits of BarCode. It draws into a surface for the screen (MFRender),
// straight on the printer (PrintSelf), and into a window of its own when one
// is given (MFPaint). Geometry in twips; the box is never lower than a full
// bar. The piece places it and calls it through PieceChild; it takes no text
// or DontPaint from the piece.
class vuBarcode : public PieceChild
{
public:
    // A new control: the sample code "45678" on the design grey.
    vuBarcode();
    ~vuBarcode() override;
    vuBarcode(const vuBarcode&) = delete;
    vuBarcode& operator=(const vuBarcode&) = delete;

    // Place in the piece and size of the box. Setting the size runs Resize:
    // a height below 190 becomes 190.
    QString Name() const override { return mName; }
    void setName(const QString& name) { mName = name; }
    bool Visible() const override { return mVisible; }
    void setVisible(bool visible) { mVisible = visible; }
    int32_t Left() const override { return mLeft; }
    void setLeft(int32_t twips) { mLeft = twips; }
    int32_t Top() const override { return mTop; }
    void setTop(int32_t twips) { mTop = twips; }
    int32_t Width() const { return mWidth; }
    void setWidth(double twips);
    int32_t Height() const { return mHeight; }
    void setHeight(double twips);
    // Moves and sizes the box in one go (one Resize).
    void Move(int32_t left, int32_t top, double width, double height);

    // The text whose digits are drawn; setting it re-encodes the bars and
    // shows it in the caption label.
    QString BarCode() const;
    void setBarCode(const QString& text);
    // The encoded bars of BarCode ("1" full, "." half).
    const QString& symbols() const { return mSymbols; }

    // Kept and persisted; the bars do not use them.
    QString Caption() const { return mCaption; }
    void setCaption(const QString& caption);
    bool AutoSize() const { return mAutoSize; }
    void setAutoSize(bool autoSize);
    int32_t BarHeight() const { return mBarHeight; }
    void setBarHeight(int32_t height);
    PictureRef Picture() const { return mPicture; }
    void setPicture(const PictureRef& picture);
    // Kept only (not persisted).
    int16_t Alignment() const { return mAlignment; }
    void setAlignment(int32_t alignment);

    // Where the bars sit in the box: vuAlignmentHorizontal 0 left, 1 right,
    // 2 centre; vuAlignmentVertical 0 top, 1 middle, 2 bottom. A value
    // outside 16 bits raises Overflow (6) and is not stored.
    int16_t AlignHorizontal() const { return mAlignHorizontal; }
    void setAlignHorizontal(int32_t value);
    int16_t AlignVertical() const { return mAlignVertical; }
    void setAlignVertical(int32_t value);

    // The caption label: its text colour and whether it shows. Reading
    // CaptionVisible brings the label in line with it.
    OleColor ForeColor() const { return mForeColor; }
    void setForeColor(OleColor color);
    bool CaptionVisible() const;
    void setCaptionVisible(bool visible);
    // What the caption label shows: its design text until BarCode is read
    // or set.
    const QString& captionText() const { return mLabelText; }
    bool captionShown() const { return mLabelVisible; }

    // The box's background on screen, and on paper unless PrintWhiteBacks.
    OleColor BackColor() const { return mBackColor; }
    void setBackColor(OleColor color);

    // True: the control does not paint its own window; MFRender and
    // PrintSelf still draw.
    bool DontPaint() const { return mDontPaint; }
    void setDontPaint(bool dontPaint) override;

    // Read from the property bag only: True prints the bars alone, False
    // fills the box with BackColor first.
    bool PrintWhiteBacks() const { return mPrintWhiteBacks; }

    // Draws the box at (left, top) into the surface; the surface stays the
    // caller's. A printer error is passed over; any other failure asks the
    // library's error box.
    void MFRender(vuMetaCls& surface, int32_t& left, int32_t& top) override;
    // Prints the box at that page position on the current printer: the back
    // unless PrintWhiteBacks, then the bars.
    void PrintSelf(int32_t& left, int32_t& top) override;
    // As a resize of the control.
    void Refresh() override;
    // Repaints the own window at scale percent, unless DontPaint or a repaint
    // is already running. Without a window it does nothing.
    void MFPaint(int16_t scale);

    // The window the control shows itself in when it stands on its own (the
    // property page's preview); null for the template piece's bar code. The
    // window must outlive its use here.
    void setWindow(ReferenceDevice* window);

    // Told the name of each property set.
    void setPropertyChanged(std::function<void(QStringView name)> notice);

    // Restores the persisted values; a missing key reads its default.
    void ReadProperties(const PropertyBag& bag);
    // Saves them; a value equal to its default is not stored.
    void WriteProperties(PropertyBag& bag) const;

private:
    void Resize();
    void changed(QStringView name);
    void drawBars(vuMetaCls& surface, int32_t left, int32_t top, int32_t width, int32_t height);
    void printBars(int32_t left, int32_t top, int32_t width, int32_t height);

    QString mName = QStringLiteral("vuBarcode1");
    bool mVisible = true;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mWidth = 2400;
    int32_t mHeight = 375;

    QString mBarCode;
    QString mSymbols;
    QString mCaption;
    bool mAutoSize = false;
    int32_t mBarHeight = 100;
    PictureRef mPicture;
    int16_t mAlignment = 0;
    int16_t mAlignHorizontal = 0;
    int16_t mAlignVertical = 0;
    OleColor mForeColor = 0;
    bool mCaptionVisible = true;
    OleColor mBackColor = 0xC0C0C0;
    bool mDontPaint = false;
    bool mPrintWhiteBacks = true;

    // The caption label, as the own window would show it.
    mutable QString mLabelText;
    mutable bool mLabelVisible = true;

    ReferenceDevice* mWindow = nullptr;
    std::function<void(QStringView)> mPropertyChanged;
    bool mResizing = false;
    bool mPainting = false;
};

} // namespace vulbl

/*
 * Declares the item record, with its place, texts, colours, fonts and picture, and sets the
 * defaults of a new one. Plain members are read and written inline, while the rest go through
 * trapped gets and sets in the source file. Font and picture are held by reference, so reading one
 * gives access to the record's own object.
 */
#pragma once

#include "labelctl/include/vurecords.h"
#include "labelctl/records/stdobjects.h"

namespace vulbl {

// An item record: one line block of a piece. A new record is hidden, enabled,
// wraps, single-spaced on light grey, with a font and an empty picture of its
// own and no first-line font.
class vuItemCls : public _vuItemCls
{
public:
    vuBorderStyle BorderStyle() const override { return mBorderStyle; }
    void setBorderStyle(vuBorderStyle value) override { mBorderStyle = value; }
    uint32_t BackColor() const override { return mBackColor; }
    void setBackColor(uint32_t value) override { mBackColor = value; }
    QString TextSubstitute() const override { return mTextSubstitute; }
    void setTextSubstitute(const QString& value) override { mTextSubstitute = value; }
    // Zero and negative values read as 0, which is black. A system colour has its top bit set and
    // so is negative in a signed 32-bit number: 0x80000012 is stored as -2147483630 and read as 0.
    int32_t FontColor() const override { return mFontColor > 0 ? mFontColor : 0; }
    // The value is stored as given; only the get limits it.
    void setFontColor(int32_t value) override { mFontColor = value; }
    int32_t Line1FontColor() const override { return mLine1FontColor > 0 ? mLine1FontColor : 0; }
    void setLine1FontColor(int32_t value) override { mLine1FontColor = value; }
    QString TextControl() const override { return mTextControl; }
    void setTextControl(const QString& value) override { mTextControl = value; }

    // The trapped members: a failure leaves them as the class error from
    // their location.
    PictureRef Picture() const override;
    void setPicture(PictureRef value) override;
    FontRef Font() const override;
    void setFont(FontRef value) override;
    FontRef Line1Font() const override;
    void setLine1Font(FontRef value) override;
    vuAlignmentVertical AlignVertical() const override;
    void setAlignVertical(vuAlignmentVertical value) override;
    vuAlignmentHorizontal AlignHorizontal() const override;
    void setAlignHorizontal(vuAlignmentHorizontal value) override;
    bool Wrap() const override;
    void setWrap(bool value) override;
    float Width() const override;
    void setWidth(float value) override;
    bool Visible() const override;
    void setVisible(bool value) override;
    float Top() const override;
    void setTop(float value) override;
    float LineSpacing() const override;
    void setLineSpacing(float value) override;
    float Left1() const override;
    void setLeft1(float value) override;
    float Height() const override;
    void setHeight(float value) override;
    bool Enabled() const override;
    void setEnabled(bool value) override;

    ItemRef Copy() const override;

private:
    vuBorderStyle mBorderStyle = None;
    // The three colour bytes are equal, so red-first and blue-first readings give the same grey.
    // This member is unsigned and, unlike the font colours, is read back unchanged.
    uint32_t mBackColor = 0xD0D0D0;
    QString mTextSubstitute;
    int32_t mFontColor = 0;
    int32_t mLine1FontColor = 0;
    QString mTextControl;
    PictureRef mPicture = newStdPicture();
    // Created anew for each record, which lets Copy write into the new record's font without
    // touching another's.
    FontRef mFont = newStdFont();
    // Starts as null, unlike the main font.
    FontRef mLine1Font;
    vuAlignmentVertical mAlignVertical = vbTop;
    vuAlignmentHorizontal mAlignHorizontal = vbLeftJustify;
    bool mWrap = true;
    float mWidth = 0;
    // A new item stays hidden until a caller sets this, although it starts enabled.
    bool mVisible = false;
    float mTop = 0;
    float mLineSpacing = 1.0f;
    float mLeft1 = 0;
    float mHeight = 0;
    bool mEnabled = true;
};

} // namespace vulbl

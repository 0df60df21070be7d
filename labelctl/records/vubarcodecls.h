#pragma once

#include "labelctl/include/vurecords.h"
#include "labelctl/records/stdobjects.h"

namespace vulbl {

// The bar-code record of a piece: its place, the digits it encodes and its
// look. A new record is all zeros and empty but for its light grey back and
// an empty picture of its own.
class vuBarCodeCls : public _vuBarCodeCls
{
public:
    int16_t BorderStyle() const override { return mBorderStyle; }
    void setBorderStyle(int16_t value) override { mBorderStyle = value; }
    uint32_t BackColor() const override { return mBackColor; }
    void setBackColor(uint32_t value) override { mBackColor = value; }
    QString Value() const override { return mValue; }
    void setValue(const QString& value) override { mValue = value; }
    bool AutoSize() const override { return mAutoSize; }
    void setAutoSize(bool value) override { mAutoSize = value; }

    // The trapped members: a failure leaves them as the class error from
    // their location.
    PictureRef Picture() const override;
    void setPicture(PictureRef value) override;
    vuAlignmentVertical AlignVertical() const override;
    void setAlignVertical(vuAlignmentVertical value) override;
    vuAlignmentHorizontal AlignHorizontal() const override;
    void setAlignHorizontal(vuAlignmentHorizontal value) override;
    float Width() const override;
    void setWidth(float value) override;
    bool Visible() const override;
    void setVisible(bool value) override;
    float Top() const override;
    void setTop(float value) override;
    float Left1() const override;
    void setLeft1(float value) override;
    float Height() const override;
    void setHeight(float value) override;
    bool Enabled() const override;
    void setEnabled(bool value) override;

    BarCodeRef Copy() const override;

private:
    int16_t mBorderStyle = 0;
    uint32_t mBackColor = 0xD0D0D0;
    QString mValue;
    bool mAutoSize = false;
    PictureRef mPicture = newStdPicture();
    vuAlignmentVertical mAlignVertical = vbTop;
    vuAlignmentHorizontal mAlignHorizontal = vbLeftJustify;
    float mWidth = 0;
    bool mVisible = false;
    float mTop = 0;
    float mLeft1 = 0;
    float mHeight = 0;
    bool mEnabled = false;
};

} // namespace vulbl

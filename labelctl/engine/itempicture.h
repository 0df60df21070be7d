#pragma once

#include "labelctl/engine/olecolor.h"
#include "labelctl/engine/referencedevice.h"
#include "labelctl/include/vuobjects.h"

#include <cstdint>

namespace vulbl {

// An item's drawing area: a picture box in memory at 96 dots per inch that
// carries the item's back colour, border style and picture, and keeps the
// image drawn into it. Its place and size are twips within the item.
class ItemPicture : public ReferenceDevice
{
public:
    ItemPicture();

    QSize logicalDpi() const override { return QSize(96, 96); }
    QSize sizePixels() const override { return mImage.size(); }
    QSize sizeMillimetres() const override;
    QRect clientRect() const override { return mImage.rect(); }
    QImage& image() override { return mImage; }
    const QImage& drawn() const { return mImage; }
    void clear() override;
    void refresh() override {}

    // Place and size in twips; the image follows the size.
    void move(int32_t left, int32_t top, double width, double height);
    int32_t left() const { return mLeft; }
    int32_t top() const { return mTop; }
    double width() const { return mWidth; }
    double height() const { return mHeight; }

    OleColor oleBackColor() const { return mOleBackColor; }
    void setOleBackColor(OleColor color);
    OleColor oleForeColor() const { return mOleForeColor; }
    void setOleForeColor(OleColor color);

    // 0 none or 1 a single line; any other value is refused (380).
    int16_t borderStyle() const { return mBorderStyle; }
    void setBorderStyle(int32_t style);

    PictureRef picture() const { return mPicture; }
    void setPicture(PictureRef picture) { mPicture = std::move(picture); }
    // Whether it holds a picture that can be drawn.
    bool hasPicture() const;

private:
    QImage mImage;
    int32_t mLeft = 0;
    int32_t mTop = 0;
    double mWidth = 0;
    double mHeight = 0;
    OleColor mOleBackColor = 0xC0C0C0;
    OleColor mOleForeColor = 0;
    int16_t mBorderStyle = 0;
    PictureRef mPicture;
};

} // namespace vulbl

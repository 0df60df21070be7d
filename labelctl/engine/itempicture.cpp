/*
 * Keeps an image in step with a size given in twips, so that other code can paint into it through
 * image() and copy it elsewhere. move() alone creates, resizes or drops the image; until it is
 * given a size of at least one pixel the image is null, and clear() then does nothing.
 */
#include "labelctl/engine/itempicture.h"

#include "platform/errors/apperror.h"
#include "platform/runtime/twips.h"

#include <QPainter>

namespace vulbl {

ItemPicture::ItemPicture()
{
    setBackColor(oleToColor(mOleBackColor));
}

QSize ItemPicture::sizeMillimetres() const
{
    return QSize(pixelsToMillimetres(mImage.width(), 96), pixelsToMillimetres(mImage.height(), 96));
}

void ItemPicture::clear()
{
    if (!mImage.isNull())
        mImage.fill(backColor());
}

void ItemPicture::move(int32_t left, int32_t top, double width, double height)
{
    mLeft = left;
    mTop = top;
    mWidth = width;
    mHeight = height;
    const QSize pixels(std::max(0, pendrel::twipsToPixels(width)),
                       std::max(0, pendrel::twipsToPixels(height)));
    if (pixels == mImage.size())
        return;
    if (pixels.isEmpty()) {
        mImage = QImage();
        return;
    }
    // What was drawn stays at the top left: growing shows the back colour beside it, shrinking
    // crops it.
    QImage grown(pixels, QImage::Format_RGB32);
    grown.fill(backColor());
    if (!mImage.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, mImage);
    }
    mImage = grown;
}

void ItemPicture::setOleBackColor(OleColor color)
{
    mOleBackColor = color;
    setBackColor(oleToColor(color));
}

void ItemPicture::setOleForeColor(OleColor color)
{
    mOleForeColor = color;
    setForeColor(oleToColor(color));
}

void ItemPicture::setBorderStyle(int32_t style)
{
    // The range is tested before the value, so 40000 raises 6 and 2 raises 380.
    if (style < INT16_MIN || style > INT16_MAX)
        pendrel::raiseError(6);
    if (style != 0 && style != 1)
        pendrel::raiseError(380);
    mBorderStyle = int16_t(style);
}

bool ItemPicture::hasPicture() const
{
    return mPicture && !mPicture->isEmpty();
}

} // namespace vulbl

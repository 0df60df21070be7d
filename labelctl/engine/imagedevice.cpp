/*
 * Holds an in-memory picture filled with the back colour, with its resolution stored in dots per
 * metre: 96 dots per inch becomes 3780, from 96 / 0.0254 rounded.
 */
#include "labelctl/engine/imagedevice.h"

namespace vulbl {

ImageDevice::ImageDevice(QSize pixels, int dotsPerInch)
    : mDpi(dotsPerInch), mImage(pixels, QImage::Format_RGB32)
{
    const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
    mImage.setDotsPerMeterX(dotsPerMetre);
    mImage.setDotsPerMeterY(dotsPerMetre);
    mImage.fill(mBackColor);
}

QSize ImageDevice::sizeMillimetres() const
{
    return QSize(pixelsToMillimetres(mImage.width(), mDpi),
                 pixelsToMillimetres(mImage.height(), mDpi));
}

void ImageDevice::clear()
{
    mImage.fill(mBackColor);
}

} // namespace vulbl

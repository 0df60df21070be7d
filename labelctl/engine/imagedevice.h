#pragma once

#include "labelctl/engine/referencedevice.h"

namespace vulbl {

// A reference device over an image in memory: pictures for files and tests,
// at a chosen resolution (96 dots per inch, 15 twips to the pixel, unless
// told).
class ImageDevice : public ReferenceDevice
{
public:
    explicit ImageDevice(QSize pixels, int dotsPerInch = 96);

    QSize logicalDpi() const override { return QSize(mDpi, mDpi); }
    QSize sizePixels() const override { return mImage.size(); }
    QSize sizeMillimetres() const override;
    QRect clientRect() const override { return mImage.rect(); }
    QImage& image() override { return mImage; }

    void clear() override;
    void refresh() override { ++mRefreshCount; }

    // How often the device was refreshed.
    int refreshCount() const { return mRefreshCount; }

private:
    int mDpi;
    QImage mImage;
    int mRefreshCount = 0;
};

} // namespace vulbl

/*
 * Plays recordings onto a device's persistent image, doing nothing without a recording or an
 * image, and converts pixel lengths to millimetres.
 */
#include "labelctl/engine/referencedevice.h"

#include "labelctl/engine/metafile.h"
#include "platform/runtime/numbers.h"

#include <QPainter>

namespace vulbl {

ReferenceDevice::~ReferenceDevice() = default;

void ReferenceDevice::play(const std::shared_ptr<const MetaFile>& recording,
                           const QRectF& destination)
{
    QImage& target = image();
    if (!recording || target.isNull())
        return;
    QPainter painter(&target);
    recording->play(painter, destination);
}

int pixelsToMillimetres(int pixels, int dotsPerInch)
{
    // Avoids dividing by zero. At 96 dots per inch, 96 pixels are 25.4 mm, returned as 25.
    if (dotsPerInch <= 0)
        return 0;
    return int(pendrel::roundHalfEven(pixels * 25.4 / dotsPerInch));
}

} // namespace vulbl

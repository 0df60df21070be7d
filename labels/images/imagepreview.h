#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <cstdint>

class QLabel;

namespace pendrel {

// A stored image fitted into a box of that size, filling its width or its
// height with its proportions kept, as the bytes of a JPEG of quality 97.
// Empty when the number has no row or its bytes are not a picture.
QByteArray fittedPreviewJpeg(int32_t imageNumber, QSize box);

// The same picture decoded; a null image when there is none.
QImage fittedPreview(int32_t imageNumber, QSize box);

// Shows the image fitted into the picture box, from its top left corner.
// Number 0 does nothing; an image that cannot be read leaves the box as it
// was. Failures (the image database, its files) reach the caller.
void LoadImageFromLibrary(QLabel* box, int32_t imageNumber);

} // namespace pendrel

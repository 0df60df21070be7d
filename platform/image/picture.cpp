/*
 * Holds a picture as a path and a wanted size, and puts off decoding until pixels are asked for.
 * load and resize settle the size, image decodes from the file and keeps the result, and jpeg and
 * saveJpeg build on image. The file must therefore stay in place after load, and damaged pixels
 * may show only in the later calls.
 */
#include "platform/image/picture.h"

#include "platform/errors/apperror.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

namespace pendrel {

namespace {

constexpr int kInvalidPicture = 481;
constexpr int kFileAccessError = 75;

} // namespace

void Picture::reset()
{
    mPath.clear();
    mOriginal = mSize = QSize(0, 0);
    mDecoded = QImage();
}

bool Picture::load(const QString& path)
{
    reset();
    QImageReader reader(path);
    reader.setAutoTransform(false);   // the size is the stored one, as the header says
    if (!reader.canRead())
        return false;
    QSize size = reader.size();
    if (!size.isValid()) {
        // A format that tells its size only once decoded.
        const QImage decoded = reader.read();
        if (decoded.isNull())
            return false;
        mDecoded = decoded;
        size = decoded.size();
    }
    if (size.isEmpty())
        return false;
    // Set only on success: an empty path is how resize and image know that nothing is held.
    mPath = path;
    mOriginal = mSize = size;
    return true;
}

void Picture::resize(int width, int height)
{
    if (mPath.isEmpty())
        return;
    // No side goes below one pixel: 0 by 40 becomes 1 by 40.
    const QSize wanted(qMax(width, 1), qMax(height, 1));
    if (wanted == mSize)
        return;
    mDecoded = QImage();   // decoded afresh at the new size when needed
    mSize = wanted;
}

QImage Picture::image() const
{
    if (mPath.isEmpty())
        return {};
    if (!mDecoded.isNull() && mDecoded.size() == mSize)
        return mDecoded;
    QImageReader reader(mPath);
    // As in load; a rotated photograph would otherwise come out with its sides swapped against the
    // size held.
    reader.setAutoTransform(false);
    if (mSize != mOriginal)
        reader.setScaledSize(mSize);
    QImage decoded = reader.read();
    if (decoded.isNull())
        return {};
    if (decoded.size() != mSize)
        decoded = decoded.scaled(mSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    mDecoded = decoded;
    return mDecoded;
}

QByteArray Picture::jpeg(int quality) const
{
    const QImage pixels = image();
    if (pixels.isNull())
        raiseError(kInvalidPicture);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qBound(0, quality, 100));
    // JPEG has no transparency: what is transparent shows white, as on paper.
    QImage opaque = pixels;
    if (opaque.hasAlphaChannel()) {
        opaque = QImage(pixels.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        // Premultiplied colours never exceed their alpha, so adding 255 - a blends over white
        // without passing 255. Half-transparent red with alpha 128 is stored as (128, 0, 0) and
        // becomes (255, 127, 127).
        QImage source = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < source.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(opaque.scanLine(y));
            for (int x = 0; x < source.width(); ++x) {
                const int a = qAlpha(in[x]);
                out[x] = qRgb(qRed(in[x]) + (255 - a), qGreen(in[x]) + (255 - a),
                              qBlue(in[x]) + (255 - a));
            }
        }
    }
    if (!writer.write(opaque))
        raiseError(kInvalidPicture);
    return bytes;
}

void Picture::saveJpeg(const QString& path, int quality) const
{
    // Encoded before the file is opened, so a picture that cannot be decoded leaves the target
    // untouched. QSaveFile replaces the old file only at commit.
    const QByteArray bytes = jpeg(quality);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        raiseError(kFileAccessError);
}

} // namespace pendrel

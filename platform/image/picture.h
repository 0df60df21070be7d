#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace pendrel {

// The image component: holds one picture read from a file (JPEG, PNG, GIF,
// BMP), tells its size in pixels, scales it to a given size and writes it as
// a JPEG file of a given quality.
//
// Loading reads only the file's header; the pixels are decoded when they are
// first needed, at the size held then. A JPEG that is to be made smaller is
// decoded straight at about that size, so a large photograph costs a fraction
// of a full decoding.
class Picture
{
public:
    // Lets go of the picture held; the size reads 0 by 0.
    void reset();

    // Holds the picture of the file; false, and a size of 0 by 0, when the
    // file is missing or cannot be read as a picture.
    bool load(const QString& path);

    int width() const { return mSize.width(); }
    int height() const { return mSize.height(); }
    QSize size() const { return mSize; }

    // Scales the picture held to exactly that size (not keeping proportions).
    void resize(int width, int height);

    // The pixels at the size held; a null image when nothing is held or the
    // file's pixels cannot be decoded.
    QImage image() const;

    // The picture as the bytes of a JPEG file of that quality (0 to 100);
    // raises error 481 (Invalid picture) when its pixels cannot be decoded.
    QByteArray jpeg(int quality) const;

    // Writes jpeg(quality) to the path, replacing the file there whole;
    // raises 481 as jpeg() does and 75 when the file cannot be written.
    void saveJpeg(const QString& path, int quality) const;

private:
    QString mPath;
    QSize mOriginal;   // as the file holds it
    QSize mSize;       // as held now
    mutable QImage mDecoded;   // kept once decoded at mSize
};

} // namespace pendrel

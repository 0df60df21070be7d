#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>

#include <memory>

namespace vulbl {

class MetaFile;

// A picture the drawing surface records against and plays onto: its
// resolution and size, its client area, a persistent image, back and fore
// colours, and the font text is measured in.
class ReferenceDevice
{
public:
    virtual ~ReferenceDevice();

    // Logical pixels per inch, horizontally and vertically.
    virtual QSize logicalDpi() const = 0;
    // The whole device surface, in pixels and in millimetres.
    virtual QSize sizePixels() const = 0;
    virtual QSize sizeMillimetres() const = 0;
    // The drawable area, in pixels.
    virtual QRect clientRect() const = 0;

    // The persistent image: what the device shows, kept between paints.
    virtual QImage& image() = 0;

    virtual QColor backColor() const { return mBackColor; }
    virtual void setBackColor(const QColor& color) { mBackColor = color; }
    QColor foreColor() const { return mForeColor; }
    void setForeColor(const QColor& color) { mForeColor = color; }
    QFont font() const { return mFont; }
    void setFont(const QFont& font) { mFont = font; }

    // Clears the device to its back colour.
    virtual void clear() = 0;
    // Shows what was drawn.
    virtual void refresh() = 0;

    // Plays a recording into a rectangle of the device (pixels); by default
    // onto the persistent image.
    virtual void play(const std::shared_ptr<const MetaFile>& recording, const QRectF& destination);

protected:
    QColor mBackColor = Qt::white;
    QColor mForeColor = Qt::black;
    QFont mFont;
};

// Millimetres of a length in pixels at a resolution, whole.
int pixelsToMillimetres(int pixels, int dotsPerInch);

} // namespace vulbl

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <variant>
#include <vector>

class QPainter;

namespace vulbl {

// A rectangle as four edges (left, top, right, bottom), right and bottom
// outside it.
struct RectL
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const RectL&, const RectL&) = default;
};

// A pen of the recording: the surface's pen style (0 solid, 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, 5 none, 6 inside frame), its width in
// reference pixels (0 and 1 draw one device pixel wide) and its colour.
struct MetaPen
{
    int style = 0;
    int width = 0;
    QColor color;
    friend bool operator==(const MetaPen&, const MetaPen&) = default;
};

// A line from one point to the other.
struct MetaLine
{
    QPoint from;
    QPoint to;
    MetaPen pen;
};

// A rectangle outlined with its pen and filled with its brush colour.
struct MetaRectangle
{
    RectL rect;
    MetaPen pen;
    QColor fill;
};

// A text written at one point, the point being the top left corner of its
// first character cell. The font is sized in reference pixels; cell height,
// ascent and advance are measured when recorded so that an opaque background
// covers the same cells at any size.
struct MetaText
{
    QPoint at;
    QString text;
    QFont font;
    int cellHeight = 0;
    int ascent = 0;
    int advance = 0;
    int escapement = 0;  // tenths of a degree, counter-clockwise
    QColor color;
    QColor backColor;
    bool opaque = false;
};

// A bitmap stretched into a rectangle.
struct MetaImage
{
    RectL target;
    QImage image;
};

using MetaRecord = std::variant<MetaLine, MetaRectangle, MetaText, MetaImage>;

// A recorded picture: drawing operations in pixels of the device it was
// recorded against, and its frame in hundredths of a millimetre. Playing it
// maps the frame onto a destination rectangle of any painter.
class MetaFile
{
public:
    MetaFile(const RectL& frame, QSize deviceMillimetres, QSize devicePixels);

    const RectL& frame() const { return mFrame; }
    QSize deviceMillimetres() const { return mDeviceMillimetres; }
    QSize devicePixels() const { return mDevicePixels; }

    // The frame in pixels of the recording's device.
    QRectF framePixels() const;

    const std::vector<MetaRecord>& records() const { return mRecords; }
    void add(MetaRecord record) { mRecords.push_back(std::move(record)); }

    // Plays every record onto the painter, the frame scaled onto destination
    // (in the painter's units).
    void play(QPainter& painter, const QRectF& destination) const;

private:
    RectL mFrame;
    QSize mDeviceMillimetres;
    QSize mDevicePixels;
    std::vector<MetaRecord> mRecords;
};

} // namespace vulbl

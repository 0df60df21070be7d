/*
 * Replays recorded drawing operations onto a painter, scaled so that the recording's frame fills a
 * destination rectangle. framePixels converts the frame from hundredths of a millimetre to pixels
 * of the recording device, the unit the records use; play builds the transform from it and passes
 * each record, in recorded order, to the Player overload for its type. Later records therefore
 * paint over earlier ones.
 */
#include "labelctl/engine/metafile.h"

#include <QPainter>

namespace vulbl {

namespace {

QPen qtPen(const MetaPen& pen)
{
    if (pen.style == 5)
        return QPen(Qt::NoPen);
    // Wide pens draw solid whatever their style, as the pens of the
    // original graphics interface did.
    Qt::PenStyle style = Qt::SolidLine;
    if (pen.width <= 1) {
        switch (pen.style) {
        case 1: style = Qt::DashLine; break;
        case 2: style = Qt::DotLine; break;
        case 3: style = Qt::DashDotLine; break;
        case 4: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale; a wider pen scales with
    // the picture.
    QPen qpen(pen.color, pen.width <= 1 ? 0 : pen.width, style, Qt::SquareCap, Qt::MiterJoin);
    return qpen;
}

struct Player
{
    QPainter& painter;

    void operator()(const MetaLine& line) const
    {
        painter.setPen(qtPen(line.pen));
        painter.drawLine(line.from, line.to);
    }

    void operator()(const MetaRectangle& box) const
    {
        const RectL& r = box.rect;
        painter.fillRect(QRectF(r.left, r.top, r.width(), r.height()), box.fill);
        const QPen pen = qtPen(box.pen);
        if (pen.style() == Qt::NoPen)
            return;
        // The outline lies on the rectangle's inner pixels.
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A rectangle from 0 to 10 gets its outline from 0 to 9, since right and bottom lie
        // outside it.
        painter.drawRect(QRectF(r.left, r.top, r.width() - 1, r.height() - 1));
    }

    void operator()(const MetaText& text) const
    {
        painter.save();
        painter.translate(text.at);
        // Qt turns clockwise for positive angles while escapement counts counter-clockwise tenths,
        // so 900 becomes -90 degrees.
        if (text.escapement != 0)
            painter.rotate(-text.escapement / 10.0);
        if (text.opaque)
            painter.fillRect(QRectF(0, 0, text.advance, text.cellHeight), text.backColor);
        painter.setFont(text.font);
        painter.setPen(text.color);
        // drawText takes the baseline, which lies one ascent below the cell's top.
        painter.drawText(QPointF(0, text.ascent), text.text);
        painter.restore();
    }

    void operator()(const MetaImage& picture) const
    {
        const RectL& r = picture.target;
        painter.drawImage(QRectF(r.left, r.top, r.width(), r.height()), picture.image);
    }
};

} // namespace

MetaFile::MetaFile(const RectL& frame, QSize deviceMillimetres, QSize devicePixels)
    : mFrame(frame), mDeviceMillimetres(deviceMillimetres), mDevicePixels(devicePixels)
{
}

QRectF MetaFile::framePixels() const
{
    // With 1280 pixels over 320 mm the factor is 0.04, so a frame edge at 2500 lands on pixel 100.
    // A device size of 0 gives the factor 0 and so an empty frame, which play skips.
    const double sx = mDeviceMillimetres.width() > 0
                          ? mDevicePixels.width() / (mDeviceMillimetres.width() * 100.0)
                          : 0.0;
    const double sy = mDeviceMillimetres.height() > 0
                          ? mDevicePixels.height() / (mDeviceMillimetres.height() * 100.0)
                          : 0.0;
    return QRectF(QPointF(mFrame.left * sx, mFrame.top * sy),
                  QPointF(mFrame.right * sx, mFrame.bottom * sy));
}

void MetaFile::play(QPainter& painter, const QRectF& destination) const
{
    const QRectF frame = framePixels();
    if (mRecords.empty() || frame.width() <= 0 || frame.height() <= 0 || destination.isEmpty())
        return;
    painter.save();
    // Points pass through these steps in reverse: the frame's corner moves to the origin, the size
    // is scaled, then the result shifts to the destination.
    painter.translate(destination.topLeft());
    painter.scale(destination.width() / frame.width(), destination.height() / frame.height());
    painter.translate(-frame.topLeft());
    Player player{painter};
    for (const MetaRecord& record : mRecords)
        std::visit(player, record);
    painter.restore();
}

} // namespace vulbl

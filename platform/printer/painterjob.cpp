#include "platform/printer/painterjob.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

namespace pendrel {

void PainterJob::beginPage(const PageSetup& setup)
{
    const bool first = !mStarted;
    mStarted = true;
    if (!first && !ready())
        return;  // the job already failed to begin
    QPagedPaintDevice* device = prepare(setup, first);
    if (!device)
        return;
    if (first) {
        mDevice = device;
        if (!mPainter.begin(device))
            return;
    } else {
        mDevice->newPage();
    }
    mScale = mDevice->logicalDpiX() / 1440.0;
}

QPointF PainterJob::toPixels(QPointF twips) const
{
    return twips * mScale;
}

QRectF PainterJob::toPixels(const QRectF& twips) const
{
    return QRectF(twips.topLeft() * mScale, twips.size() * mScale);
}

void PainterJob::drawText(QPointF topLeft, const QString& text, const QFont& font,
                          const QColor& color)
{
    if (!ready())
        return;
    mPainter.setFont(font);
    mPainter.setPen(color);
    const QFontMetricsF metrics(font, mDevice);
    const QPointF at = toPixels(topLeft);
    mPainter.drawText(QPointF(at.x(), at.y() + metrics.ascent()), text);
}

void PainterJob::drawLine(QPointF from, QPointF to, const QColor& color, int width,
                          Qt::PenStyle style)
{
    if (!ready())
        return;
    mPainter.setPen(QPen(color, width, style));
    mPainter.setBrush(Qt::NoBrush);
    mPainter.drawLine(toPixels(from), toPixels(to));
}

void PainterJob::drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                         Qt::PenStyle style)
{
    if (!ready())
        return;
    if (filled) {
        mPainter.fillRect(toPixels(box), color);
        return;
    }
    mPainter.setPen(QPen(color, width, style));
    mPainter.setBrush(Qt::NoBrush);
    mPainter.drawRect(toPixels(box));
}

void PainterJob::drawPicture(const QRectF& target, const QImage& picture)
{
    if (!ready())
        return;
    mPainter.drawImage(toPixels(target), picture);
}

bool PainterJob::endPainting()
{
    if (!mPainter.isActive())
        return false;
    return mPainter.end();
}

} // namespace pendrel

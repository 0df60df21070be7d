/*
 * Turns drawing calls given in twips into QPainter calls in device pixels. beginPage comes first:
 * it opens the painter on the device prepare returns, and until that succeeds the drawing methods
 * do nothing. Filled boxes are held back, so whatever else paints, turns the page or ends painting
 * flushes them first, which keeps the order asked for.
 */
#include "platform/printer/painterjob.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>

namespace pendrel {

void PainterJob::beginPage(const PageSetup& setup)
{
    const bool first = !mStarted;
    // Set before anything can fail, so that after a failed first page later calls stop at the
    // check below.
    mStarted = true;
    if (!first && !ready())
        return;  // the job already failed to begin
    // The boxes held back belong to the page before, so they are drawn before newPage.
    flushBoxes();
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
    // An inch is 1440 twips: at 600 dots per inch, 720 twips become 300 pixels.
    mScale = mDevice->logicalDpiX() / 1440.0;
    forgetState();
}

void PainterJob::forgetState()
{
    mPen.reset();
    mBrush.reset();
    mFont.reset();
}

void PainterJob::usePen(const QPen& pen)
{
    if (mPen && *mPen == pen)
        return;
    mPainter.setPen(pen);
    mPen = pen;
}

void PainterJob::useBrush(const QBrush& brush)
{
    if (mBrush && *mBrush == brush)
        return;
    mPainter.setBrush(brush);
    mBrush = brush;
}

void PainterJob::flushBoxes()
{
    if (mBoxes.isEmpty())
        return;
    if (ready()) {
        usePen(Qt::NoPen);
        useBrush(mBoxColor);
        mPainter.drawRects(mBoxes.constData(), int(mBoxes.size()));
    }
    mBoxes.clear();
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
    flushBoxes();
    if (!mFont || *mFont != font) {
        mPainter.setFont(font);
        mFont = font;
        // QPainter places text by its baseline, so drawing adds this ascent, in device pixels, to
        // the top.
        mAscent = QFontMetricsF(font, mDevice).ascent();
    }
    usePen(QPen(color));
    const QPointF at = toPixels(topLeft);
    mPainter.drawText(QPointF(at.x(), at.y() + mAscent), text);
}

void PainterJob::drawLine(QPointF from, QPointF to, const QColor& color, int width,
                          Qt::PenStyle style)
{
    if (!ready())
        return;
    flushBoxes();
    usePen(QPen(color, width, style));
    useBrush(Qt::NoBrush);
    mPainter.drawLine(toPixels(from), toPixels(to));
}

void PainterJob::drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                         Qt::PenStyle style)
{
    if (!ready())
        return;
    if (filled) {
        // The held boxes share one colour, so those of the old colour are drawn before it changes.
        if (color != mBoxColor)
            flushBoxes();
        mBoxColor = color;
        mBoxes.append(toPixels(box));
        return;
    }
    flushBoxes();
    usePen(QPen(color, width, style));
    useBrush(Qt::NoBrush);
    mPainter.drawRect(toPixels(box));
}

void PainterJob::drawPicture(const QRectF& target, const QImage& picture)
{
    if (!ready())
        return;
    flushBoxes();
    mPainter.drawImage(toPixels(target), picture);
}

bool PainterJob::endPainting()
{
    flushBoxes();
    // Not active here means that painting never began or has already ended.
    if (!mPainter.isActive())
        return false;
    return mPainter.end();
}

} // namespace pendrel

#pragma once

#include "platform/printer/printerdevice.h"

#include <QList>
#include <QPainter>

#include <optional>

class QPagedPaintDevice;

namespace pendrel {

// A job that paints on a paged device (a PDF file, a print queue): twips
// become device pixels at the device's resolution, with no painter scaling,
// so fonts keep their point sizes. The painter's font, pen and brush are set
// only when they change, and filled boxes of one colour in a row (the bars
// of a bar code) are drawn together, in the same order as asked.
class PainterJob : public PrintJob
{
public:
    void beginPage(const PageSetup& setup) override;
    void drawText(QPointF topLeft, const QString& text, const QFont& font,
                  const QColor& color) override;
    void drawLine(QPointF from, QPointF to, const QColor& color, int width,
                  Qt::PenStyle style) override;
    void drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                 Qt::PenStyle style) override;
    void drawPicture(const QRectF& target, const QImage& picture) override;

protected:
    // The device, ready for a page of that set-up; nullptr when the job
    // cannot paint (its failure is raised when it finishes).
    virtual QPagedPaintDevice* prepare(const PageSetup& setup, bool firstPage) = 0;
    // Ends painting; true when the painter ended cleanly.
    bool endPainting();
    // Draws the filled boxes still held back.
    void flushBoxes();

    QPainter mPainter;

private:
    QPointF toPixels(QPointF twips) const;
    QRectF toPixels(const QRectF& twips) const;
    bool ready() const { return mPainter.isActive(); }
    void usePen(const QPen& pen);
    void useBrush(const QBrush& brush);
    // The painter's state is unknown again (a new painter or page).
    void forgetState();

    double mScale = 1.0;
    bool mStarted = false;
    QPagedPaintDevice* mDevice = nullptr;
    // What the painter holds now, as far as this job set it.
    std::optional<QPen> mPen;
    std::optional<QBrush> mBrush;
    std::optional<QFont> mFont;
    qreal mAscent = 0;
    // Filled boxes not drawn yet, all in mBoxColor.
    QList<QRectF> mBoxes;
    QColor mBoxColor;
};

} // namespace pendrel

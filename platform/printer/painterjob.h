#pragma once

#include "platform/printer/printerdevice.h"

#include <QPainter>

class QPagedPaintDevice;

namespace pendrel {

// A job that paints on a paged device (a PDF file, a print queue): twips
// become device pixels at the device's resolution, with no painter scaling,
// so fonts keep their point sizes.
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

    QPainter mPainter;

private:
    QPointF toPixels(QPointF twips) const;
    QRectF toPixels(const QRectF& twips) const;
    bool ready() const { return mPainter.isActive(); }

    double mScale = 1.0;
    bool mStarted = false;
    QPagedPaintDevice* mDevice = nullptr;
};

} // namespace pendrel

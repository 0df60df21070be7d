#pragma once

#include "platform/printer/printerdevice.h"

#include <memory>

class QIODevice;

namespace pendrel {

class PdfDocument;

// A print job drawn by our own PDF writer: what "Print to PDF" writes and
// what a print queue receives, so that paper shows what the file shows.
// Drawing is moved from the corner of the page's printable area to the
// paper's; pens are device pixels at the device's resolution. The device
// the document goes to and when it is done are the subclass's.
class PdfWriterJob : public PrintJob
{
public:
    ~PdfWriterJob() override;

    void drawText(QPointF topLeft, const QString& text, const QFont& font,
                  const QColor& color) override;
    void drawLine(QPointF from, QPointF to, const QColor& color, int width,
                  Qt::PenStyle style) override;
    void drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                 Qt::PenStyle style) override;
    void drawPicture(const QRectF& target, const QImage& picture) override;

protected:
    explicit PdfWriterJob(int resolution);

    // Whether the document has begun (on its first page).
    bool documentBegun() const { return mDocument != nullptr; }
    // Begins the document on that device, before its first page.
    void beginDocument(QIODevice& out, const QString& title);
    // Begins a page of that size in points, as it lies, whose printable
    // area's corner is `origin` twips from the paper's.
    void beginDocumentPage(QSizeF points, QPointF origin = QPointF());
    // Writes the rest of the document and lets it go; false when no page
    // was begun.
    bool finishDocument();
    // Lets the document go unfinished (before its device goes).
    void dropDocument();

private:
    std::unique_ptr<PdfDocument> mDocument;
    QPointF mOrigin;
    double mPenTwips;
};

} // namespace pendrel

/*
 * Turns the drawing calls of a print job into calls on one PdfDocument, adding the page's origin
 * to each position and turning pen widths into twips on the way. beginDocument() has to come
 * first, and beginDocumentPage() before the drawing of each page; without a document the calls
 * draw nothing. finishDocument() or dropDocument() ends it.
 */
#include "platform/printer/pdfjob.h"

#include "platform/printer/pdfdocument.h"

namespace pendrel {

// At 1200 dots an inch a pixel is 1440 / 1200 = 1.2 twips, so a pen 5 pixels wide draws 6 twips.
PdfWriterJob::PdfWriterJob(int resolution) : mPenTwips(1440.0 / resolution) {}

PdfWriterJob::~PdfWriterJob() = default;

void PdfWriterJob::beginDocument(QIODevice& out, const QString& title)
{
    mDocument = std::make_unique<PdfDocument>(out, title, QStringLiteral("Pendrel"));
}

void PdfWriterJob::beginDocumentPage(QSizeF points, QPointF origin)
{
    if (!mDocument)
        return;
    mOrigin = origin;
    mDocument->beginPage(points);
}

bool PdfWriterJob::finishDocument()
{
    const bool written = mDocument && mDocument->finish();
    // Released whether or not finish() succeeded, so documentBegun() is false again.
    mDocument.reset();
    return written;
}

void PdfWriterJob::dropDocument()
{
    mDocument.reset();
}

void PdfWriterJob::drawText(QPointF topLeft, const QString& text, const QFont& font,
                            const QColor& color)
{
    if (mDocument)
        mDocument->drawText(topLeft + mOrigin, text, font, color);
}

void PdfWriterJob::drawLine(QPointF from, QPointF to, const QColor& color, int width,
                            Qt::PenStyle style)
{
    if (mDocument)
        mDocument->drawLine(from + mOrigin, to + mOrigin, color, width * mPenTwips, style);
}

void PdfWriterJob::drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                           Qt::PenStyle style)
{
    if (mDocument)
        mDocument->drawBox(box.translated(mOrigin), color, filled, width * mPenTwips, style);
}

void PdfWriterJob::drawPicture(const QRectF& target, const QImage& picture)
{
    if (mDocument)
        mDocument->drawPicture(target.translated(mOrigin), picture);
}

} // namespace pendrel

/*
 * Records print output in memory so that it can be read back from the device. startJob makes a
 * RecordingJob, which appends a document to the device's list and then fills it with pages and
 * drawings. A page must begin before anything is drawn. The job refers to the device without
 * owning it, so the device must outlive it.
 */
#include "platform/printer/recordingprinter.h"

#include "platform/errors/apperror.h"

#include <QFontMetricsF>

namespace pendrel {

namespace {

class RecordingJob : public PrintJob
{
public:
    RecordingJob(RecordingPrinter& device, const QString& name) : mDevice(device)
    {
        mDevice.documents.append(RecordingPrinter::Document{name, {}, false});
        // An index stays good when another job's append moves the list's elements, where a pointer
        // would not; entries must not be removed while a job runs.
        mIndex = mDevice.documents.size() - 1;
    }

    void beginPage(const PageSetup& setup) override
    {
        document().pages.append(RecordingPrinter::Page{setup, {}});
    }

    void drawText(QPointF topLeft, const QString& text, const QFont& font,
                  const QColor& color) override
    {
        RecordingPrinter::Drawing drawing;
        drawing.kind = RecordingPrinter::Drawing::Text;
        // The text is not measured: QSizeF() has width and height -1, so only the corner means
        // anything.
        drawing.rect = QRectF(topLeft, QSizeF());
        drawing.text = text;
        drawing.color = color;
        drawing.font = font;
        add(drawing);
    }

    void drawLine(QPointF from, QPointF to, const QColor& color, int width,
                  Qt::PenStyle style) override
    {
        // The rectangle is not normalized, so direction survives: a line from x 100 to x 20 has
        // width -80.
        add({RecordingPrinter::Drawing::Line, QRectF(from, to), QString(), color, QFont(), width,
             style});
    }

    void drawBox(const QRectF& box, const QColor& color, bool filled, int width,
                 Qt::PenStyle style) override
    {
        add({filled ? RecordingPrinter::Drawing::FilledBox : RecordingPrinter::Drawing::Box, box,
             QString(), color, QFont(), width, style});
    }

    void drawPicture(const QRectF& target, const QImage&) override
    {
        add({RecordingPrinter::Drawing::Picture, target, QString(), QColor(), QFont(), 0,
             Qt::NoPen});
    }

    void finish() override
    {
        // Raised before the flag is set, so a failed document stays listed with its pages and
        // `finished` false.
        if (mDevice.failEndWith != 0)
            raiseError(mDevice.failEndWith);
        document().finished = true;
    }

private:
    RecordingPrinter::Document& document() { return mDevice.documents[mIndex]; }

    void add(const RecordingPrinter::Drawing& drawing)
    {
        // Must not return here, since last() needs a list that is not empty.
        if (document().pages.isEmpty())
            raiseError(5);  // the printer object begins a page before any output
        document().pages.last().drawings.append(drawing);
    }

    RecordingPrinter& mDevice;
    qsizetype mIndex = 0;
};

} // namespace

RecordingPrinter::RecordingPrinter(const QString& name) : mName(name)
{
    // In tenths of a millimetre: 2159 by 2794 is 215.9 by 279.4 mm, or 8.5 by 11 inches.
    paperList = {paper(1, QStringLiteral("Letter"), 2159, 2794),
                 paper(20, QStringLiteral("Envelope #10"), 1048, 2413)};
}

std::unique_ptr<PrintJob> RecordingPrinter::startJob(const QString& documentName)
{
    return std::make_unique<RecordingJob>(*this, documentName);
}

PrinterPaper paper(int number, const QString& name, int widthTenths, int lengthTenths)
{
    PrinterPaper result;
    result.number = number;
    result.name = name;
    result.tenthsMm = QSize(widthTenths, lengthTenths);
    return result;
}

} // namespace pendrel

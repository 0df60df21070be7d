#pragma once

#include "platform/printer/printerdevice.h"

namespace pendrel {

// "Print to PDF": always in the collection. A document becomes one PDF file,
// written under a temporary name beside the target and renamed into place
// when the document ends, so a failed job leaves no file.
class PdfPrinter : public PrinterDevice
{
public:
    static constexpr int Resolution = 1200;

    QString deviceName() const override;
    QString port() const override { return QStringLiteral("PDF:"); }
    QList<PrinterPaper> papers() const override;
    int defaultPaperNumber() const override { return 1; }
    int resolution() const override { return Resolution; }
    QPoint physicalOffset(const PageSetup&) const override { return QPoint(0, 0); }
    // A file has no trays: every bin prints the same.
    bool offersBin(int) const override { return false; }
    std::unique_ptr<PrintJob> startJob(const QString& documentName) override;

    // The file the next document is written to; the documents folder's
    // "Print to PDF.pdf" until one is set.
    QString outputFile() const;
    void setOutputFile(const QString& path);

private:
    QString mOutputFile;
};

} // namespace pendrel

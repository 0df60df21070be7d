#pragma once

#include "platform/printer/printerdevice.h"

namespace pendrel {

// "Print to PDF": always in the collection. A document becomes one PDF file,
// written under a temporary name beside the target and renamed into place
// when the document ends, so a failed job leaves no file. Each document goes
// to a file the user chose for it: a file chosen for one print is never
// written again by the next.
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

    // A file every document is written to without asking, for runs that
    // nobody attends (tests, benchmarks); empty, as the program leaves it,
    // asks for each document.
    QString outputFile() const { return mOutputFile; }
    void setOutputFile(const QString& path) { mOutputFile = path; }

    // The folder of the file chosen last; the documents folder until then.
    QString lastFolder() const;
    // A name for a document's file that no file has yet, in lastFolder().
    QString proposedFile(const QString& documentName) const;
    // The file the user chose for the next document; the document after it
    // asks again. Empty forgets a file chosen but not used.
    void setNextFile(const QString& path);
    // Makes sure the next document has a file: one already chosen, the
    // unattended one, or one the user chooses now in the save dialog. False
    // when the user cancelled.
    bool chooseNextFile(const QString& documentName);

private:
    QString mOutputFile;
    QString mNextFile;
    QString mLastFolder;
};

} // namespace pendrel

#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace pendrel {

// A print to a file writes only a file the user chose for that document, and
// replaces an existing one only after asking. The report print dialog, the
// label preview and the PDF printer itself all ask through these.

// A name no file has yet in that folder: "<stem>.pdf", else "<stem> (2).pdf",
// "<stem> (3).pdf" and on.
QString newPrintFileName(const QString& folder, const QString& stem);

// What the program calls one of its own files that `path` reaches (its
// "options database file", say), or "" for any other file: installed by the
// program, so that no print writes over one. Without a rule none is refused.
using OwnFileRule = std::function<QString(const QString& path)>;
void setOwnFileRule(OwnFileRule rule);

// Whether a print may write that file: false, after telling the user why,
// when it is one of the program's own files (see setOwnFileRule); true when
// there is none, else the user's answer to the question whether to replace
// it.
bool mayReplacePrintFile(const QString& path);

// The save dialog for a print to a file, proposing `proposed` (a whole path):
// the chosen path, or "" when cancelled. A file that exists is replaced only
// after Yes; No, or a file of the program's own, shows the dialog again.
QString askPrintFile(const QString& proposed);

class PdfPrinter;
class PrinterDevice;

// Held while one document is printed on a device (the current printer unless
// named): when the device writes files, the document goes to one the user
// chose, asked for now with a name made from `documentName` unless a print
// dialog already chose it. A file chosen for a print that then printed
// nothing is forgotten at the end, never left for the next document.
class PrintFileScope
{
public:
    explicit PrintFileScope(const QString& documentName);
    PrintFileScope(const std::shared_ptr<PrinterDevice>& device, const QString& documentName);
    ~PrintFileScope();
    PrintFileScope(const PrintFileScope&) = delete;
    PrintFileScope& operator=(const PrintFileScope&) = delete;

    // False when the user cancelled: print nothing.
    bool chosen() const { return mChosen; }

private:
    std::shared_ptr<PdfPrinter> mPdf;
    bool mChosen = true;
};

} // namespace pendrel

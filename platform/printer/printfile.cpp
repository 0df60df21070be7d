/*
 * Settles which file a print to PDF goes to, with the user's consent before one is replaced.
 * askPrintFile shows the save dialog in a loop and hands each path to mayReplacePrintFile, which
 * tries the installed rule, then the disk, then a question. PrintFileScope has the PDF printer
 * choose a file when a document starts and clears that choice when it ends.
 */
#include "platform/printer/printfile.h"

#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/prompts/prompts.h"

#include <QDir>
#include <QFileInfo>

namespace pendrel {

namespace {

// The caption of both questions: the printer the user picked.
QString caption()
{
    return QStringLiteral("Print to PDF");
}

// Built at the first call and empty until setOwnFileRule fills it; mayReplacePrintFile tests it
// first because calling an empty std::function throws.
OwnFileRule& ownFileRule()
{
    static OwnFileRule rule;
    return rule;
}

} // namespace

void setOwnFileRule(OwnFileRule rule)
{
    ownFileRule() = std::move(rule);
}

QString newPrintFileName(const QString& folder, const QString& stem)
{
    // Characters a file name cannot hold would put the file somewhere else.
    QString name = stem.trimmed();
    // A stem of "/tmp/x" would count as absolute and make filePath ignore the folder; here it
    // becomes "-tmp-x".
    name.replace(u'/', u'-');
    if (name.isEmpty())
        name = QStringLiteral("Pendrel");
    const QDir dir(folder);
    QString candidate = dir.filePath(name + QStringLiteral(".pdf"));
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(n));
    return candidate;
}

bool mayReplacePrintFile(const QString& path)
{
    // Told before the question to replace it: the answer could not be Yes.
    if (const QString own = ownFileRule() ? ownFileRule()(path) : QString(); !own.isEmpty()) {
        MsgBox(QStringLiteral("The file you are trying to print to is the same as your %1.  Please "
                              "choose another file.")
                   .arg(own),
               vbOKOnly | vbExclamation, caption());
        return false;
    }
    if (!QFileInfo::exists(path))
        return true;
    // No is the default button, so a stray Enter keeps the file.
    return MsgBox(QDir::toNativeSeparators(path)
                      + QStringLiteral("\r\nThis file already exists.\r\n\r\nReplace existing file?"),
                  vbYesNo | vbExclamation | vbDefaultButton2, caption())
           == vbYes;
}

QString askPrintFile(const QString& proposed)
{
    const QString folder = QFileInfo(proposed).absolutePath();
    // A refusal starts the dialog again from `proposed`, not from the refused name.
    for (;;) {
        FileChoice choice;
        choice.title = caption();
        choice.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf");
        choice.initialFolder = folder;
        choice.fileName = proposed;
        choice.defaultExt = QStringLiteral("pdf");
        // The replace question is asked below, the same way for every print.
        choice.confirmOverwrite = false;
        if (!prompts().saveFile(choice) || choice.fileName.trimmed().isEmpty())
            return QString();
        // A relative name lands in the proposal's folder, an absolute one stays there.
        const QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(choice.fileName));
        if (mayReplacePrintFile(path))
            return path;
    }
}

PrintFileScope::PrintFileScope(const QString& documentName)
    : PrintFileScope(printer().device(), documentName)
{
}

PrintFileScope::PrintFileScope(const std::shared_ptr<PrinterDevice>& device,
                               const QString& documentName)
    : mPdf(std::dynamic_pointer_cast<PdfPrinter>(device))
{
    // A device that is no PdfPrinter leaves mPdf null and mChosen at its initial true, so the
    // print goes ahead.
    if (mPdf)
        mChosen = mPdf->chooseNextFile(documentName);
}

PrintFileScope::~PrintFileScope()
{
    if (mPdf)
        mPdf->setNextFile(QString());
}

} // namespace pendrel

#include "platform/report/reportdesign.h"

#include "platform/dao/database.h"
#include "platform/printer/goneprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/printfile.h"
#include "platform/prompts/prompts.h"
#include "platform/report/formulatext.h"
#include "platform/report/reportrenderer.h"
#include "platform/runtime/clock.h"

#include <QDir>

namespace pendrel::report {

namespace {

[[noreturn]] void raiseMissing(const QString& what, const QString& name)
{
    throw AppError(438, QStringLiteral("The report has no %1 named \"%2\".").arg(what, name));
}

} // namespace

ParameterField& ParameterFields::GetItemByName(const QString& name) const
{
    if (ParameterField* field = find(name))
        return *field;
    raiseMissing(QStringLiteral("parameter field"), name);
}

void ReportDatabase::Verify() const
{
    for (const auto& table : mTables) {
        dao::OpenOptions options;
        options.readOnly = true;
        dao::Database check(table->Location(), options);
    }
}

ReportDesign::ReportDesign(const QString& name) : mName(name) {}

Section& ReportDesign::addSection(const QString& name, AreaKind kind, int height)
{
    Section& added = mSections.add(std::make_unique<Section>(name, kind));
    added.setHeight(height);
    added.mDesign = this;
    return added;
}

Section& ReportDesign::section(const QString& name) const
{
    if (Section* found = mSections.find(name))
        return *found;
    raiseMissing(QStringLiteral("section"), name);
}

bool ReportDesign::hasObject(const QString& name) const
{
    for (const auto& s : mSections)
        if (s->ReportObjects().find(name))
            return true;
    return false;
}

ReportObject& ReportDesign::object(const QString& name) const
{
    for (const auto& s : mSections)
        if (ReportObject* found = s->ReportObjects().find(name))
            return *found;
    raiseMissing(QStringLiteral("object"), name);
}

ReportDesign& ReportDesign::OpenSubreport(const QString& name) const
{
    for (const auto& s : mSections)
        for (const auto& o : s->ReportObjects())
            if (o->subreport()
                && (o->Name().compare(name, Qt::CaseInsensitive) == 0
                    || o->subreport()->name().compare(name, Qt::CaseInsensitive) == 0))
                return *o->subreport();
    raiseMissing(QStringLiteral("subreport"), name);
}

ParameterField& ReportDesign::addParameter(const QString& name)
{
    return mParameters.add(std::make_unique<ParameterField>(name));
}

FormulaField& ReportDesign::addFormula(const QString& name)
{
    return mFormulas.add(std::make_unique<FormulaField>(name));
}

QVariantMap ReportDesign::globals() const
{
    QVariantMap values;
    for (const auto& formula : mFormulas)
        readFormulaGlobals(formula->Text(), values);
    return values;
}

void ReportDesign::SelectPrinter(const QString& driver, const QString& printerName,
                                 const QString& port)
{
    mDriver = driver;
    mPrinter = printerName;
    mPort = port;
}

QDate ReportDesign::printDate() const
{
    return mPrintDate.isValid() ? mPrintDate : Now().date();
}

namespace {

// The device the design prints on: the one it names, else the current one.
std::shared_ptr<PrinterDevice> deviceNamed(const QString& name)
{
    if (!name.isEmpty())
        for (const auto& device : Printers())
            if (device->deviceName().compare(name, Qt::CaseInsensitive) == 0)
                return device;
    if (auto current = printer().device())
        return current;
    raiseError(482);
}

} // namespace

void ReportDesign::PrintOut(bool prompt)
{
    ReportRenderer renderer(*this);
    renderer.layoutAll();
    PrintChoice choice;
    // A printer gone since is said once before the dialog offers another.
    std::shared_ptr<PrinterDevice> offered = deviceNamed(mPrinter);
    if (prompt && !(offered = printerToOffer(offered)))
        raiseError(482);
    choice.printerName = offered->deviceName();
    choice.pageCount = renderer.pageCount();  // printed sheets
    // The dialog's file box proposes a file that is not there yet.
    for (const auto& device : Printers())
        if (auto* pdf = dynamic_cast<PdfPrinter*>(device.get()))
            choice.outputFile = pdf->proposedFile(documentName());
    std::shared_ptr<PrinterDevice> device;
    for (;;) {
        if (prompt && !prompts().printDialog(choice))
            return;
        device = deviceNamed(choice.printerName);
        if (prompt && !device->isUsable()) {
            // Gone while the dialog was open: back to it, on the printer in
            // its place, with the pages and copies as the user left them.
            const auto other = printerToOffer(device);
            if (!other)
                raiseError(482);
            choice.printerName = other->deviceName();
            continue;
        }
        auto* pdf = dynamic_cast<PdfPrinter*>(device.get());
        const QString typed = choice.outputFile.trimmed();
        if (!prompt || !pdf || typed.isEmpty())
            break;
        // A bare name goes to the folder the proposal was in.
        const QString path = QDir::cleanPath(QDir(pdf->lastFolder()).absoluteFilePath(typed));
        if (mayReplacePrintFile(path)) {
            pdf->setNextFile(path);
            break;
        }
        // No: back to the dialog as the user left it; the file stays.
    }
    // An empty file box, or no dialog at all, asks with the save dialog.
    const PrintFileScope file(device, documentName());
    if (!file.chosen())
        return;
    renderer.print(*device, choice.fromPage, choice.toPage, choice.copies);
}

void ReportDesign::PrinterSetup(int /*flags*/)
{
    PrinterSetupChoice choice;
    const auto device = printerToOffer(deviceNamed(mPrinter));
    if (!device)
        raiseError(482);
    choice.printerName = device->deviceName();
    choice.paperSize = mPaperSize > 0 ? mPaperSize : device->defaultPaperNumber();
    const int shownPaper = choice.paperSize;
    choice.orientation = mOrientation == 2 ? 2 : 1;
    choice.paperSource = mPaperSource;
    choice.duplex = mDuplex;
    if (!prompts().printerSetup(choice))
        return;
    // Gone while the dialog was open (the printer chosen, or the current one
    // the caller may turn next): said once, the collection found again, and
    // a choice made on a gone printer is not taken.
    const auto chosen = deviceNamed(choice.printerName);
    if (printerToOffer(chosen) != chosen)
        return;
    if (chosen->deviceName().compare(choice.printerName, Qt::CaseInsensitive) == 0)
        SelectPrinter(chosen->driverName(), chosen->deviceName(), chosen->port());
    // A paper of the design's own size stays until another paper is chosen:
    // the dialog offers only the printer's papers.
    if (choice.paperSize != shownPaper)
        mCustomPaper = QSizeF();
    mPaperSize = choice.paperSize;
    mOrientation = choice.orientation;
    mPaperSource = choice.paperSource;
    mDuplex = choice.duplex;
}

} // namespace pendrel::report

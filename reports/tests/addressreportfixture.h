/*
 * Runs each report test against its own database, printer list and freshly registered designs, so
 * nothing a previous case changed on a kept design carries over. A test calls build, which passes
 * the kind through the global CurrentActivity and lets RefreshOEReport fill the view and the
 * Report pointer. The results are then read back from the design through shown and global, or from
 * the view's fields. PdfReport adds a PDF printer on top of either edition and sends the built
 * report to a file.
 */
#pragma once

// An address book of either edition, a recording printer with letter, legal
// and A4 paper, the address designs registered afresh and a view that
// records what the report build shows.

#include "data/datastate.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/reportdesign.h"
#include "reports/addressreports/addressreportbuild.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/designinstances.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/recordingmainwindow.h"

namespace pendrel::test {

// Each call overwrites its field, so after several builds the values are those of the last call.
// maximized and visible go to true and are not reset between builds.
class RecordingView : public AddressReportView
{
public:
    QString caption;
    int helpTopic = 0;
    bool busy = false;
    bool maximized = false;
    bool visible = false;
    int zoom = 0;
    report::ReportDesign* shown = nullptr;

    void setCaption(const QString& text) override { caption = text; }
    void setHelpTopic(int topic) override { helpTopic = topic; }
    void setBusy(bool value) override { busy = value; }
    void zoomViewer(int percent) override { zoom = percent; }
    void maximize() override { maximized = true; }
    void viewReport(report::ReportDesign& design) override { shown = &design; }
    void makeVisible() override { visible = true; }
};

// Sizes are tenths of a millimetre: Letter's 2159 by 2794 is 215.9 by 279.4 mm, or 8.5 by 11
// inches.
inline PrinterPaper paperOf(int number, const QString& name, int width, int height)
{
    PrinterPaper paper;
    paper.number = number;
    paper.name = name;
    paper.tenthsMm = QSize(width, height);
    return paper;
}

template <bool Office>
class AddressReportTest : public AddressBookDatabase<Office>
{
protected:
    // The base goes first because MainDatabase.path() is read right after it. Old design instances
    // are dropped before the designs are registered.
    void SetUp() override
    {
        AddressBookDatabase<Office>::SetUp();
        MainDatabasePath = MainDatabase.path();
        device = std::make_shared<RecordingPrinter>();
        device->paperList = {paperOf(1, QStringLiteral("Letter"), 2159, 2794),
                             paperOf(5, QStringLiteral("Legal"), 2159, 3556),
                             paperOf(9, QStringLiteral("A4"), 2100, 2970)};
        installPrinters({device});
        printer().setPaperSize(1);
        printer().setOrientation(1);
        forgetDesignInstances();
        registerAddressDesigns();
        PictureFont = FontRecord();
        CurrentActivity = QStringLiteral("A");
    }

    void TearDown() override
    {
        installPrinters({});
        forgetDesignInstances();
        CurrentActivity = QStringLiteral(" ");
        MainDatabasePath.clear();
        AddressBookDatabase<Office>::TearDown();
    }

    // Builds the report of `kind` into the recording view.
    report::ReportDesign* build(const QString& kind)
    {
        CurrentActivity = kind;
        RefreshOEReport(view, Report);
        return Report;
    }

    // Reads the last built design, so a build must have run first; Report starts null.
    bool shown(const QString& name) const { return !Report->object(name).Suppress(); }

    // Matches assignments, not declarations: "ShowCountry = False" gives "False", while "global
    // ShowCountry as boolean" does not start with the name. Text values keep their double quotes.
    QString global(const QString& name) const
    {
        const QString formula = Report->FormulaFields().Item(1).Text();
        for (const QString& line : formula.split(QStringLiteral("\r\n")))
            if (line.startsWith(name + QStringLiteral(" = ")))
                return line.mid(name.size() + 3);
        return QStringLiteral("<none>");
    }

    std::shared_ptr<RecordingPrinter> device;
    RecordingMainWindow mainWindow;
    RecordingView view;
    report::ReportDesign* Report = nullptr;
};

using OfficeReport = AddressReportTest<true>;
using HomeReport = AddressReportTest<false>;

// A report test of either edition (OfficeReport or HomeReport) whose
// reports print through "Print to PDF", the printer chosen first.
template <class Edition>
class PdfReport : public Edition
{
protected:
    void SetUp() override
    {
        Edition::SetUp();
        pdf = std::make_shared<PdfPrinter>();
        // Replaces the list the base installed; the recording printer stays available as second.
        installPrinters({pdf, this->device});
    }

    // Builds the report of `kind` and prints it to a file of the folder.
    QString printToPdf(const QString& kind)
    {
        this->build(kind);
        const QString path = this->mFolder.filePath(kind + QStringLiteral(".pdf"));
        pdf->setOutputFile(path);
        this->Report->SelectPrinter(QString(), pdf->deviceName(), QString());
        this->Report->PrintOut(false);
        return path;
    }

    std::shared_ptr<PdfPrinter> pdf;
};

} // namespace pendrel::test

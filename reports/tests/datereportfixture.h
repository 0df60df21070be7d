/*
 * Prepares databases, printers and shell globals so that a test can open the date report window
 * and watch what it does. The template sits on top of an edition's database fixture and fills it
 * through that fixture's own helpers. SetUp runs the base first, then resets the globals, which
 * outlive a single test, and adds the data. A test then calls open() and reads the main window's
 * log, where rebuilds() finds its count.
 */
#pragma once

// A small address book with birthdays and anniversaries, every household
// and individual chosen for reports, printers for the report and a recording
// main window: what the date report window's tests share.

#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "labels/labeltexts/labelrun.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/reportdesign.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/designs/datereportdesign.h"
#include "reports/reportdialogs.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/printers.h"
#include "tests/support/recordingmainwindow.h"

namespace pendrel::test {

// Base has to supply addRoof, addPerson, text and date. They are called through this-> because
// names from a base that depends on a template parameter are not found otherwise.
template <class Base>
class DateReportFixture : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        pdf = std::make_shared<PdfPrinter>();
        recorder = std::make_shared<RecordingPrinter>();
        PrinterPaper letter;
        letter.number = 1;
        letter.name = QStringLiteral("Letter");
        // The size is in tenths of a millimetre: 2159 by 2794 is 215.9 by 279.4 mm.
        letter.tenthsMm = QSize(2159, 2794);
        recorder->paperList = {letter};
        installPrinters({recorder, pdf});
        registerDateReportDesign();
        CurrentActivity = QStringLiteral("B");
        ReturnActivity.clear();
        ReturnToAddressBook = false;
        DialogCancelled = false;
        ReportMonth = 0;
        labelRun() = LabelRun{};
        setReportSelectCommand({});
        setReportPreferencesCommand({});

                this->addRoof(1, {{QStringLiteral("RoofName"), this->text("Able")}, {QStringLiteral("FirstName"), this->text("Ann")},
                          {QStringLiteral("LastName"), this->text("Able")},
                          {QStringLiteral("Birthdate"), this->date(1971, 3, 10)},
                          {QStringLiteral("Anniversary"), this->date(1995, 7, 4)}});
        // The year 3964 marks a birthday stored without a year.
        this->addRoof(2, {{QStringLiteral("RoofName"), this->text("Baker")}, {QStringLiteral("FirstName"), this->text("Bob")},
                          {QStringLiteral("LastName"), this->text("Baker")},
                          {QStringLiteral("Birthdate"), this->date(3964, 12, 30)}});
        // This household is selected but has no dates, so it gives the report nothing to list.
        this->addRoof(3, {{QStringLiteral("RoofName"), this->text("Cole")}, {QStringLiteral("Company"), this->text("Cole Ltd")}});
        this->addPerson(1, 10, {{QStringLiteral("FirstName"), this->text("Eve")}, {QStringLiteral("LastName"), this->text("Dale")},
                                {QStringLiteral("BirthDate"), this->date(1990, 3, 5)},
                                {QStringLiteral("Anniversary"), this->date(2010, 12, 28)}});
        selectEverybody();
    }

    void TearDown() override
    {
        // The commands may hold references to a test's local variables, so they are dropped before
        // the next test.
        setReportSelectCommand({});
        setReportPreferencesCommand({});
        CurrentActivity = QStringLiteral(" ");
        ReturnActivity.clear();
        labelRun() = LabelRun{};
        Base::TearDown();
        installPrinters({});
    }

    // Chooses every household and individual for reports.
    static void selectEverybody()
    {
        // The old selections go first, so a test can call this again without doubling them. The
        // numbers are written out and must follow the households and individuals added in SetUp.
        OptionsDatabase.execute(QStringLiteral("delete from RoofSelections"));
        OptionsDatabase.execute(QStringLiteral("delete from PersonSelections"));
        OptionsDatabase.execute(QStringLiteral(
            "insert into RoofSelections (RoofNumber) values (1), (2), (3)"));
        OptionsDatabase.execute(QStringLiteral(
            "insert into PersonSelections (PersonNumber) values (10)"));
    }

    // Opens the report of a code as the report dispatcher does.
    static frmBDayRpt* open(const QString& code = QStringLiteral("B"))
    {
        showDateReport(code);
        return frmBDayRpt::loaded();
    }

    // The number of rebuilds so far (each disables the toolbar once).
    int rebuilds() const { return int(mainWindow.callsStartingWith(QStringLiteral("setToolbarEnabled 0")).size()); }

    RecordingMainWindow mainWindow;
    std::shared_ptr<PdfPrinter> pdf;
    std::shared_ptr<RecordingPrinter> recorder;
};

} // namespace pendrel::test

// A report's Print and Printer Setup when the print queue they were to offer
// went away while the report was open: one box in the program's own words,
// then the dialog on a printer that is (a queue, or "Print to PDF"), and the
// report printed where the user chose. The queues are a scheduler's started
// for the test, found as the program finds them.

#include "reports/tests/addressreportfixture.h"
#include "reports/tests/datereportfixture.h"

#include "platform/forms/forms.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "tests/support/outcomes.h"
#include "tests/support/privatescheduler.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

const QString Front = u"FrontDesk"_s;
const QString Back = u"BackOffice"_s;
const QString Pdf = u"Print to PDF"_s;

QString goneBox(const QString& queue)
{
    return u"Printer Not Available: The printer '%1' is no longer available. Choose another "
           u"printer."_s.arg(queue);
}

// The boxes shown, title and text.
QStringList boxes()
{
    QStringList shown;
    for (const auto& asked : scriptedPrompts().asked)
        if (asked.kind == ScriptedPrompts::Asked::Kind::Box)
            shown << asked.title + u": "_s + asked.text;
    return shown;
}

// The printers the print and set-up dialogs were shown on.
QStringList offered()
{
    QStringList names;
    for (const auto& asked : scriptedPrompts().asked)
        if (asked.kind == ScriptedPrompts::Asked::Kind::PrintDialog)
            names << asked.print.printerName;
        else if (asked.kind == ScriptedPrompts::Asked::Kind::PrinterSetup)
            names << asked.setup.printerName;
    return names;
}

// Two queues of a scheduler of the test's own, the first the default, as the
// system's printers.
class Queues
{
public:
    Queues() { restore(); }

    // Both queues there, found again as at start-up: the default current.
    void restore()
    {
        for (const QString& name : {Front, Back})
            if (!scheduler.addQueue(name, u"laserjet.ppd"_s))
                return;
        scheduler.admin(u"lpadmin"_s, {u"-d"_s, Front});
        resetPrinters();
        Printers();
    }

    void remove(const QString& queue)
    {
        ASSERT_TRUE(scheduler.admin(u"lpadmin"_s, {u"-x"_s, queue}));
    }

    PrivateScheduler scheduler;
};

class DateReportQueueGone : public DateReportFixture<OfficeDatabase>
{
protected:
    void SetUp() override
    {
        DateReportFixture::SetUp();
        ASSERT_TRUE(queues.scheduler.failure().isEmpty())
            << queues.scheduler.failure().toStdString();
        queues.restore();
    }

    Queues queues;
    QTemporaryDir out;
};

// The report's own queue gone, the default (current) one, and every queue:
// one box, the print dialog on the printer in its place, and the report
// printed where the user picked. The next print asks nothing more.
TEST_F(DateReportQueueGone, PrintTellsOnceAndPrintsWhereTheUserChooses)
{
    const struct
    {
        const char* name;
        QString ownPrinter;  // the design's; empty: the current printer
        QStringList removed;
        QString told;
        QString shown;
        QString pick;
    } cases[] = {
        {"its own queue", Back, {Back}, Back, Front, Front},
        {"the default queue", QString(), {Front}, Front, Back, Pdf},
        {"every queue", QString(), {Front, Back}, Front, Pdf, Pdf},
    };
    frmBDayRpt* window = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        queues.restore();
        window->Report()->SelectPrinter(QString(), c.ownPrinter, QString());
        for (const QString& queue : c.removed)
            queues.remove(queue);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        PrintChoice choice;
        choice.printerName = c.pick;
        choice.outputFile = out.filePath(QString::fromUtf8(c.name) + u".pdf"_s);
        scriptedPrompts().answerPrint(choice);
        const int before = c.pick == Pdf ? 0 : queues.scheduler.jobCount(c.pick);
        window->PrintReport();
        EXPECT_EQ(boxes(), QStringList{goneBox(c.told)});
        EXPECT_EQ(offered(), QStringList{c.shown});
        const QString document =
            c.pick == Pdf ? choice.outputFile : queues.scheduler.lastDocument(c.pick);
        if (c.pick != Pdf) {
            EXPECT_EQ(queues.scheduler.jobCount(c.pick), before + 1);
        }
        EXPECT_TRUE(outputOf(u"pdftotext"_s, {document, u"-"_s}).contains(u"Eve Dale"_s));

        // Said once: the next print is offered the same printer, and Cancel
        // prints nothing.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerPrint(std::nullopt);
        window->PrintReport();
        EXPECT_EQ(boxes(), QStringList());
        EXPECT_EQ(offered(), QStringList{c.shown});
    }
}

TEST_F(DateReportQueueGone, PrinterSetupTellsOnceAndRebuildsForTheChoice)
{
    frmBDayRpt* window = open();
    queues.remove(Front);
    const int before = rebuilds();
    scriptedPrompts().answer(vbOK);
    PrinterSetupChoice choice;
    choice.printerName = Back;
    choice.paperSize = 1;
    choice.orientation = 2;
    scriptedPrompts().answerSetup(choice);
    window->PrinterSetup();
    EXPECT_EQ(boxes(), QStringList{goneBox(Front)});
    EXPECT_EQ(offered(), QStringList{Back});
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_EQ(window->Report()->PrinterName(), Back);
    EXPECT_EQ(window->Report()->PaperOrientation(), 2);
}

class AddressReportQueueGone : public OfficeReport
{
protected:
    void SetUp() override
    {
        OfficeReport::SetUp();
        ASSERT_TRUE(queues.scheduler.failure().isEmpty())
            << queues.scheduler.failure().toStdString();
        queues.restore();
        addRoof(1, {{u"sortName"_s, text("Baker")}, {u"RoofName"_s, text("Baker")}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (1)"_s);
        window = Forms::create<frmAddressRpt>();
        CurrentActivity = u"A"_s;
        window->RefreshOEReport();
    }

    Queues queues;
    frmAddressRpt* window = nullptr;
};

// The set-up turns the current printer as well: with that printer gone it is
// told once, and the report is rebuilt on the choice.
TEST_F(AddressReportQueueGone, PrinterSetupAndPrintTellOnceAndCarryOn)
{
    ASSERT_NE(window->Report, nullptr);
    queues.remove(Front);
    scriptedPrompts().answer(vbOK);
    PrinterSetupChoice choice;
    choice.printerName = Back;
    choice.paperSize = 1;
    choice.orientation = 2;
    scriptedPrompts().answerSetup(choice);
    window->PrinterSetup();
    EXPECT_EQ(boxes(), QStringList{goneBox(Front)});
    EXPECT_EQ(offered(), QStringList{Back});
    EXPECT_EQ(printer().DeviceName(), Back);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_TRUE(window->Report->name().startsWith(u'l')) << "rebuilt across the page";

    // The queue the set-up chose goes too: Print tells of it and offers
    // "Print to PDF", which writes the report.
    queues.remove(Back);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    PrintChoice print;
    print.printerName = Pdf;
    print.outputFile = mFolder.filePath(u"baker.pdf"_s);
    scriptedPrompts().answerPrint(print);
    window->PrintReport();
    EXPECT_EQ(boxes(), QStringList{goneBox(Back)});
    EXPECT_EQ(offered(), QStringList{Pdf});
    EXPECT_TRUE(outputOf(u"pdftotext"_s, {print.outputFile, u"-"_s}).contains(u"Baker"_s));
}

} // namespace
} // namespace pendrel::test

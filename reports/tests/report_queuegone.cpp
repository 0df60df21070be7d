// A report's Print and Printer Setup when the print queue they were to offer
// went away while the report was open: one box in the program's own words,
// then the dialog on a printer that is (a queue, or "Print to PDF"), and the
// report printed where the user chose. The queues are a scheduler's started
// for the test, found as the program finds them.

#include "reports/tests/addressreportfixture.h"
#include "reports/tests/datereportfixture.h"

#include "platform/forms/forms.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "tests/support/gonequeues.h"
#include "tests/support/outcomes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

const QString& Front = FrontQueue;
const QString& Back = BackQueue;
const QString& Pdf = PdfPrinterName;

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

// The set-up answered on that printer, Letter across, after the box that
// tells of a gone queue.
void answerSetupOn(const QString& printerName)
{
    scriptedPrompts().answer(vbOK);
    PrinterSetupChoice choice;
    choice.printerName = printerName;
    choice.paperSize = 1;
    choice.orientation = 2;
    scriptedPrompts().answerSetup(choice);
}

// The set-up answered OK on that printer, Letter across, or cancelled
// (nullopt), with the queue shown removed while the dialog is open; the box
// told answered OK.
void removeWhileSetupIsOpen(GoneQueues& queues, const std::optional<QString>& pick, bool told)
{
    scriptedPrompts().asked.clear();
    scriptedPrompts().onAsk = [&queues] {
        const auto& asked = scriptedPrompts().asked.last();
        if (asked.kind == ScriptedPrompts::Asked::Kind::PrinterSetup) {
            EXPECT_TRUE(queues.remove(asked.setup.printerName));
        }
    };
    if (pick) {
        PrinterSetupChoice choice;
        choice.printerName = *pick;
        choice.paperSize = 1;
        choice.orientation = 2;
        scriptedPrompts().answerSetup(choice);
    } else {
        scriptedPrompts().answerSetup(std::nullopt);
    }
    if (told)
        scriptedPrompts().answer(vbOK);
}

// How the set-up was left: OK on the queue removed while it was open, or on
// another one, or by Cancel, Escape or its close box (all three cancel it).
struct SetupLeft
{
    const char* name;
    std::optional<QString> pick;  // nullopt: cancelled
    QStringList boxes;
    bool taken;  // the choice is the design's
};

const SetupLeft setupOks[] = {
    {"OK on the gone queue", FrontQueue, {printerGoneBox(FrontQueue)}, false},
    {"OK on another queue", BackQueue, {}, true},
};

class DateReportQueueGone : public DateReportFixture<OfficeDatabase>
{
protected:
    void SetUp() override
    {
        DateReportFixture::SetUp();
        ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
    }

    GoneQueues queues;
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
        ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
        window->Report()->SelectPrinter(QString(), c.ownPrinter, QString());
        for (const QString& queue : c.removed)
            ASSERT_TRUE(queues.remove(queue));
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        PrintChoice choice;
        choice.printerName = c.pick;
        choice.outputFile = out.filePath(QString::fromUtf8(c.name) + u".pdf"_s);
        scriptedPrompts().answerPrint(choice);
        const int before = c.pick == Pdf ? 0 : queues.scheduler.jobCount(c.pick);
        window->PrintReport();
        EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(c.told)});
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
        EXPECT_EQ(boxesShown(), QStringList());
        EXPECT_EQ(offered(), QStringList{c.shown});
    }
}

TEST_F(DateReportQueueGone, PrinterSetupTellsOnceAndRebuildsForTheChoice)
{
    frmBDayRpt* window = open();
    ASSERT_TRUE(queues.remove(Front));
    const int before = rebuilds();
    answerSetupOn(Back);
    window->PrinterSetup();
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
    EXPECT_EQ(offered(), QStringList{Back});
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_EQ(window->Report()->PrinterName(), Back);
    EXPECT_EQ(window->Report()->PaperOrientation(), 2);
}

// A queue removed while the set-up of a birthday or reminder report is open,
// then OK: one box where the choice was the gone queue, which is then not
// taken, and the report rebuilt on the printer in its place.
TEST_F(DateReportQueueGone, AQueueGoneWhileTheSetUpIsOpenIsToldOnce)
{
    for (const QString& code : {u"B"_s, u"R"_s})
        for (const SetupLeft& c : setupOks) {
            SCOPED_TRACE(code.toStdString() + ", " + c.name);
            ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
            frmBDayRpt* window = open(code);
            window->Report()->SelectPrinter(QString(), QString(), QString());
            window->Report()->setPaperOrientation(1);
            const int before = rebuilds();
            removeWhileSetupIsOpen(queues, c.pick, !c.boxes.isEmpty());
            window->PrinterSetup();
            scriptedPrompts().onAsk = nullptr;
            EXPECT_EQ(boxesShown(), c.boxes);
            EXPECT_EQ(scriptedPrompts().pending(), 0);
            EXPECT_EQ(rebuilds(), before + 1);
            EXPECT_EQ(printer().DeviceName(), Back);
            EXPECT_EQ(window->Report()->PrinterName(), c.taken ? Back : QString());
            EXPECT_EQ(window->Report()->PaperOrientation(), c.taken ? 2 : 1);
        }
}

class AddressReportQueueGone : public OfficeReport
{
protected:
    void SetUp() override
    {
        OfficeReport::SetUp();
        ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
        addRoof(1, {{u"sortName"_s, text("Baker")}, {u"RoofName"_s, text("Baker")}});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (1)"_s);
        window = Forms::create<frmAddressRpt>();
        CurrentActivity = u"A"_s;
        window->RefreshOEReport();
    }

    GoneQueues queues;
    frmAddressRpt* window = nullptr;
};

// The set-up turns the current printer as well: with that printer gone it is
// told once, and the report is rebuilt on the choice.
TEST_F(AddressReportQueueGone, PrinterSetupAndPrintTellOnceAndCarryOn)
{
    ASSERT_NE(window->Report, nullptr);
    ASSERT_TRUE(queues.remove(Front));
    answerSetupOn(Back);
    window->PrinterSetup();
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
    EXPECT_EQ(offered(), QStringList{Back});
    EXPECT_EQ(printer().DeviceName(), Back);
    EXPECT_EQ(printer().Orientation(), 2);
    EXPECT_TRUE(window->Report->name().startsWith(u'l')) << "rebuilt across the page";

    // The queue the set-up chose goes too: Print tells of it and offers
    // "Print to PDF", which writes the report.
    ASSERT_TRUE(queues.remove(Back));
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    PrintChoice print;
    print.printerName = Pdf;
    print.outputFile = mFolder.filePath(u"baker.pdf"_s);
    scriptedPrompts().answerPrint(print);
    window->PrintReport();
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Back)});
    EXPECT_EQ(offered(), QStringList{Pdf});
    EXPECT_TRUE(outputOf(u"pdftotext"_s, {print.outputFile, u"-"_s}).contains(u"Baker"_s));
}

// A queue removed while the set-up of an address, phone, detail or custom
// report is open, then OK or Cancel: one box where the choice was the gone
// queue or the set-up was left on it, and the report rebuilt on the printer
// in its place, turned as chosen only where the choice was taken.
TEST_F(AddressReportQueueGone, AQueueGoneWhileTheSetUpIsOpenIsToldOnce)
{
    // Left on the current queue that went away, the set-up turns the printer
    // in its place.
    const SetupLeft leaving[] = {
        setupOks[0], setupOks[1], {"Cancel", std::nullopt, {printerGoneBox(FrontQueue)}, false}};
    for (const QString& code : {u"A"_s, u"P"_s, u"D"_s, u"C"_s})
        for (const SetupLeft& c : leaving) {
            SCOPED_TRACE(code.toStdString() + ", " + c.name);
            ASSERT_TRUE(queues.restore()) << queues.failure().toStdString();
            CurrentActivity = code;
            window->RefreshOEReport();
            ASSERT_NE(window->Report, nullptr);
            window->Report->SelectPrinter(QString(), QString(), QString());
            window->Report->setPaperOrientation(1);
            removeWhileSetupIsOpen(queues, c.pick, !c.boxes.isEmpty());
            window->PrinterSetup();
            scriptedPrompts().onAsk = nullptr;
            EXPECT_EQ(boxesShown(), c.boxes);
            EXPECT_EQ(scriptedPrompts().pending(), 0);
            EXPECT_EQ(printer().DeviceName(), Back);
            EXPECT_EQ(printer().Orientation(), c.taken ? 2 : 1);
            ASSERT_NE(window->Report, nullptr);
            EXPECT_EQ(window->Report->name().startsWith(u'l'), c.taken) << "rebuilt as turned";
        }
}

// A report built while the current printer is gone (opened, or rebuilt on
// new preferences) tells of it once and is laid out on the printer in its
// place; its Print then asks nothing more.
TEST_F(AddressReportQueueGone, BuildingTellsOnceAndLaysOutOnThePrinterInItsPlace)
{
    ASSERT_TRUE(queues.remove(Front));
    scriptedPrompts().answer(vbOK);
    window->RefreshOEReport();
    EXPECT_EQ(boxesShown(), QStringList{printerGoneBox(Front)});
    ASSERT_NE(window->Report, nullptr);
    EXPECT_NE(printer().DeviceName(), Front);

    scriptedPrompts().asked.clear();
    PrintChoice print;
    print.printerName = Pdf;
    print.outputFile = mFolder.filePath(u"baker.pdf"_s);
    scriptedPrompts().answerPrint(print);
    window->PrintReport();
    EXPECT_EQ(boxesShown(), QStringList{});
    EXPECT_TRUE(outputOf(u"pdftotext"_s, {print.outputFile, u"-"_s}).contains(u"Baker"_s));
}

} // namespace
} // namespace pendrel::test

// The duplicate warning and the progress window, alone and as the seams of a
// real import run.

#include "exchange/import/frmduplicatewarning.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/import/recordimporter.h"
#include "foundation/options/databases.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/scriptedprompts.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Drives the two import windows, first directly and then behind an ImportRun built on
// windowImportSeams(). A modal question blocks its caller, so a test queues a zero-delay timer
// first; it fires inside the window's own event loop and does the clicking there. The duplicate
// question hands its answer back in the dialog's Tag, a confirmed cancel goes through the global
// ImportCancelled, and message boxes take the answers queued in scriptedPrompts(). Windows are
// found by form name, so a test and the run it drives work on the same instance.
class ImportDialogs : public test::HomeDatabase
{
protected:
    void TearDown() override
    {
        // One test opens the help window and leaves it up, so it is closed here before the base
        // fixture takes its own things down.
        closeHelpWindow();
        test::HomeDatabase::TearDown();
    }

    // An answered dialog is hidden but stays loaded, so a later call finds the same one with its
    // old tick and Tag. A test has to set whatever it relies on.
    frmDuplicateWarning* warning()
    {
        return Forms::findOrCreate<frmDuplicateWarning>(u"frmDuplicateWarning"_s);
    }

    // The statement must name its result column n, as it is read back by that name.
    static qint64 count(const QString& sql)
    {
        return MainDatabase.openRecordset(sql).field(u"n"_s).toLongLong();
    }
};

TEST_F(ImportDialogs, EveryButtonOfTheDuplicateWarningLeavesItsAnswer)
{
    const struct
    {
        // A pointer to member lets the table name a button before any dialog is at hand; it is
        // applied to the dialog in the loop below.
        QPushButton* frmDuplicateWarning::*button;
        bool tick;
        const char* tag;
    } cases[] = {
        {&frmDuplicateWarning::CommandAdd, false, "add"},
        {&frmDuplicateWarning::CommandAdd, true, "addall"},
        {&frmDuplicateWarning::CommandReplace, false, "replace"},
        {&frmDuplicateWarning::CommandReplace, true, "replaceall"},
        {&frmDuplicateWarning::Commandskip, false, "skip"},
        {&frmDuplicateWarning::Commandskip, true, "skipall"},
        {&frmDuplicateWarning::CommandStopImporting, false, "cancelimport"},
        {&frmDuplicateWarning::CommandStopImporting, true, "cancelimport"},
    };
    for (const auto& c : cases) {
        frmDuplicateWarning* dialog = warning();
        dialog->CheckDoAlways->setChecked(c.tick);
        // Both Stop cases expect the same tag, so a leftover from the first would let the second
        // pass without a click.
        dialog->Tag.clear();
        // Queued before showModal(), which returns only once the dialog is hidden. Holding c by
        // reference is enough, since the click happens within this turn of the loop.
        QTimer::singleShot(0, dialog, [dialog, &c] { (dialog->*(c.button))->click(); });
        dialog->showModal();
        EXPECT_EQ(dialog->Tag, QString::fromUtf8(c.tag)) << c.tag;
        EXPECT_FALSE(dialog->isVisible());
        // The caller reads Tag after the window has gone from the screen, so the form has to
        // outlive its answer.
        EXPECT_TRUE(dialog->isFormLoaded()) << "hidden, not unloaded";
    }
}

TEST_F(ImportDialogs, EscStopsImportingAndHelpLeavesTheQuestionOpen)
{
    frmDuplicateWarning* dialog = warning();
    // With the tick on, Esc must still give the plain cancelimport, just as the Stop button does.
    dialog->CheckDoAlways->setChecked(true);
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->CommandHelp->click();
        ASSERT_NE(helpWindow(), nullptr);
        EXPECT_EQ(helpWindow()->currentContext(), 2560);
        EXPECT_TRUE(dialog->isVisible());
        // The key is sent to the dialog itself, so it does not matter that the help window was
        // opened last.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    dialog->showModal();
    EXPECT_EQ(dialog->Tag, u"cancelimport"_s);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ImportDialogs, CancelImportAsksAndSetsTheFlagOnlyOnYes)
{
    // Starting from the cancelled value shows that creating the form resets the flag, not that it
    // happened to be 0 already.
    ImportCancelled = -1;
    auto* progress = Forms::create<frmImportProgress>();
    EXPECT_EQ(ImportCancelled, 0) << "loading clears the flag";
    progress->showRow(3, 4);
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 3 of 4"_s);
    // 3 of 4 rows is 75 percent.
    EXPECT_EQ(progress->ProgressBar1->value(), 75);

    scriptedPrompts().answer(vbNo);
    progress->CommandCancelImport->click();
    EXPECT_EQ(ImportCancelled, 0);
    scriptedPrompts().answer(vbYes);
    // Esc takes the same way as the button: the loop below finds the same question asked both
    // times, and only the Yes given here sets the flag.
    QTest::keyClick(progress, Qt::Key_Escape);
    EXPECT_EQ(ImportCancelled, -1);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    for (const auto& asked : scriptedPrompts().asked) {
        EXPECT_EQ(asked.text, u"Are you sure you want to cancel the import?"_s);
        EXPECT_EQ(asked.title, u"Cancel Import Warning"_s);
        EXPECT_EQ(asked.style, vbYesNo);
    }
    EXPECT_TRUE(progress->isVisible()) << "the window stays up";
}

TEST_F(ImportDialogs, ARunThroughTheWindowsAsksShowsProgressAndHonoursCancel)
{
    // A record of the same name makes the first imported row a duplicate, which brings up the
    // question.
    addRoof(1, {{u"RoofName"_s, text("Smith")}});
    ImportRun run(windowImportSeams());
    frmDuplicateWarning* dialog = warning();
    // The run opens this same dialog by name. Its text is checked from the timer because the run
    // fills it in only when it asks.
    QTimer::singleShot(0, dialog, [dialog] {
        EXPECT_TRUE(dialog->LabelWarningText->text().startsWith(
            u"An existing record has been found for Smith"_s));
        dialog->CheckDoAlways->setChecked(true);
        dialog->CommandAdd->click();
    });
    ImportRecord first;
    first.RoofName = u"Smith"_s;
    run.ImportPNDRecord(first, 1, 3);
    // Tick and Add together give "addall", which the run keeps as its status.
    EXPECT_EQ(run.Status, importstatus::AddAll);

    // Looked up and not created, so a null result would mean that the run never opened the window.
    auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 1 of 3"_s);
    // 1 of 3 is 33.3 percent, shown as 33.
    EXPECT_EQ(progress->ProgressBar1->value(), 33);

    // A confirmed cancel ends the run at the next record.
    scriptedPrompts().answer(vbYes);
    progress->CommandCancelImport->click();
    ImportRecord second;
    second.RoofName = u"Jones"_s;
    run.ImportPNDRecord(second, 2, 3);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    // Two rows were offered, but Jones came after the cancel and is not written. Smith still
    // counts, and finish() succeeds for a cancelled run too.
    EXPECT_EQ(run.Counts.Imported, 1);
    EXPECT_TRUE(run.finish());
}

// A long run brings the progress window up to date only now and then; these
// are the moments it must not miss.
TEST_F(ImportDialogs, TheProgressWindowKeepsUpWithARunWhereTheUserLooks)
{
    ImportRun run(windowImportSeams());
    // The names passed in are all different, so no row stops the run with a duplicate question
    // that nobody here would answer.
    const auto import = [&run](const QString& name, int row, int count) {
        ImportRecord record;
        record.RoofName = name;
        run.ImportPNDRecord(record, row, count);
    };
    import(u"Ames"_s, 1, 500);
    auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s));
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 1 of 500"_s);

    // Hidden by a reader's own question: shown again by the next row, with it.
    progress->hide();
    import(u"Baker"_s, 2, 500);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 2 of 500"_s);

    for (int row = 3; row <= 500; ++row)
        import(u"Name "_s + QString::number(row), row, 500);
    // Read before finish(), so it is the last row itself, where row equals count, that must
    // refresh the window.
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 500 of 500"_s);
    EXPECT_EQ(progress->ProgressBar1->value(), 100);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(run.Counts.Imported, 500);
}

TEST_F(ImportDialogs, ARunStoppedAtAQuestionEndsOnTheRowAsked)
{
    addRoof(1, {{u"RoofName"_s, text("Smith")}});
    ImportSeams seams = windowImportSeams();
    // Only the question is replaced, by the tag the Stop button would leave; the progress window
    // is still the real one.
    seams.askDuplicate = [](const QString&) { return u"cancelimport"_s; };
    ImportRun run(seams);
    const QStringList names{u"Ames"_s, u"Baker"_s, u"Cole"_s, u"Smith"_s, u"Dunn"_s};
    for (int row = 1; row <= names.size() && run.Status != importstatus::Cancel; ++row) {
        ImportRecord record;
        record.RoofName = names.at(row - 1);
        // The total of 9 is larger than the list, so row 4 is neither the first nor the last row
        // and the window can show it only because the run stopped there.
        run.ImportPNDRecord(record, row, 9);
    }
    EXPECT_TRUE(run.finish());
    // Ames, Baker and Cole are written; Smith, the row asked about, is not, and Dunn is never
    // offered.
    EXPECT_EQ(run.Counts.Imported, 3);
    auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->LabelProgress->text(), u"Importing record 4 of 9"_s);
}

TEST_F(ImportDialogs, ACancelClickWaitingWhenTheRunStartsEndsItAfterTheFirstRow)
{
    // The click comes through the event loop, as the user's does: queued
    // before the first row, it is taken when that row lets events run.
    ImportRun run(windowImportSeams());
    // The progress window does not exist yet, so the timer hangs on the application and looks the
    // form up when it fires.
    QTimer::singleShot(0, qApp, [] {
        scriptedPrompts().answer(vbYes);
        if (auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s)))
            progress->CommandCancelImport->click();
    });
    int calls = 0;
    for (const QString& name : {u"Ames"_s, u"Baker"_s, u"Cole"_s}) {
        ImportRecord record;
        record.RoofName = name;
        // Row 1 is written and lets the click in, which sets the flag; row 2 finds it set and
        // returns Cancel, so Cole is never offered.
        run.ImportPNDRecord(record, ++calls, 3);
        if (run.Status == importstatus::Cancel)
            break;
    }
    EXPECT_EQ(calls, 2) << "the row after the click returns Cancel unwritten";
    EXPECT_EQ(ImportCancelled, -1);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(run.Counts.Imported, 1);
    EXPECT_EQ(count(u"select count(*) as n from Roof where RoofName = 'Ames'"_s), 1)
        << "the row written before the cancel is kept";
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 1);
}

TEST_F(ImportDialogs, ControlsSitApartWithRoomForTheirCaptions)
{
    frmDuplicateWarning* dialog = warning();
    dialog->show();
    EXPECT_EQ(test::layoutFaults(dialog), QStringList());
    auto* progress = Forms::create<frmImportProgress>();
    // Six-digit numbers make a long caption, so the label is measured with little room to spare.
    progress->showRow(100000, 100000);
    EXPECT_EQ(test::layoutFaults(progress), QStringList());
}

TEST_F(ImportDialogs, Screenshot)
{
    frmDuplicateWarning* dialog = warning();
    dialog->LabelWarningText->setText(
        u"An existing record has been found for The O'Neil Family\r\n\r\nYou may skip the record "
        u"or add an additional entry with the same name."_s);
    dialog->show();
    // Without the variable the picture goes to the test's own folder, so saving is checked either
    // way. A folder named there must already exist, as saving does not create it.
    const QString folder = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    const QImage shot = dialog->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save((folder.isEmpty() ? mFolder.path() : folder)
                          + u"/frmduplicatewarning.png"_s));
}

} // namespace
} // namespace pendrel

// The options dialog: what it shows of options never set, the reminder
// mapping, the day-box checks, and the Office edition's database location.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "tests/support/childprocess.h"
#include "shell/frmoptions.h"
#include "shell/optionsrules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Drives the options dialog from its plain rules up to its effect on the open database. Two table
// tests call the reminder mapping and the day-text check directly. The dialog tests start the
// program in a chosen edition through a fixture, open the form, work its controls and read the
// numbered options back from the store. A derived fixture starts the Office edition and answers
// the folder chooser by script, so that Browse can be followed through the global database path,
// the open database and the folders' contents. Scripted answers and the chooser are set before the
// click that uses them, because the handlers ask while they run.
TEST(ReminderMapping, OptionsToDialogAndBack)
{
    // The two stored numbers count as flags: -1 and 2 are as good as 1, so {-1, 2} gives a ticked
    // box and Both. With neither set the box is unticked, yet the entry still falls on Both, so
    // the disabled list is not left blank.
    const struct { double birthdays, anniversaries; bool ticked; int entry; } shown[] = {
        {1, 1, true, ReminderBoth},          {1, 0, true, ReminderBirthdays},
        {0, 1, true, ReminderAnniversaries}, {0, 0, false, ReminderBoth},
        {-1, 2, true, ReminderBoth},
    };
    for (const auto& c : shown) {
        const ReminderChoice choice = reminderChoiceFromOptions(c.birthdays, c.anniversaries);
        EXPECT_EQ(choice.ticked, c.ticked) << c.birthdays << " " << c.anniversaries;
        EXPECT_EQ(choice.entry, c.entry) << c.birthdays << " " << c.anniversaries;
    }
    // The tick decides first: unticked gives {0, 0} even with no entry chosen (-1). Ticked with -1
    // gives no value at all, which differs from {0, 0}: the caller then has nothing to store and
    // the old options stand.
    const struct { bool ticked; int entry; std::optional<std::pair<int, int>> stored; } stored[] = {
        {true, ReminderBirthdays, std::pair{1, 0}},   {true, ReminderAnniversaries, std::pair{0, 1}},
        {true, ReminderBoth, std::pair{1, 1}},        {true, -1, std::nullopt},
        {false, ReminderBirthdays, std::pair{0, 0}},  {false, -1, std::pair{0, 0}},
    };
    for (const auto& c : stored) {
        const auto got = reminderOptionsFromChoice(c.ticked, c.entry);
        // Fatal on purpose: the block below reads c.stored whenever got has a value, which is
        // valid only if both are filled or both empty.
        ASSERT_EQ(got.has_value(), c.stored.has_value()) << c.ticked << " " << c.entry;
        if (got) {
            EXPECT_EQ(got->birthdays, c.stored->first);
            EXPECT_EQ(got->anniversaries, c.stored->second);
        }
    }
}

TEST(ReminderDays, NumbersFromZeroUp)
{
    for (const char* good : {"0", "7", "99"})
        EXPECT_TRUE(validReminderDays(QString::fromLatin1(good))) << good;
    // "3a" shows that the whole text must be a number; a leading 3 is not enough. The empty text
    // is refused too, it does not count as 0.
    for (const char* bad : {"", "x", "-1", "3a"})
        EXPECT_FALSE(validReminderDays(QString::fromLatin1(bad))) << bad;
}

// Starting the program is left to each test, since the edition has to be picked before the start.
class OptionsDialog : public ShellTest
{
protected:
    // The edition is set first because the start depends on it. The helper returns void since a
    // fatal gtest assertion needs that, and such a failure leaves only this helper, not the test
    // that called it.
    void startIn(bool office)
    {
        useEdition(office);
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
    }

    // The chooser goes first, so that no folder lambda of this test is still in place for the next
    // one; the program is shut down before the base fixture clears up.
    void TearDown() override
    {
        setFolderChooser({});
        shutDown();
        ShellTest::TearDown();
    }

    // Shown, activated and with its events processed, so that the focus checks and key presses of
    // the tests meet a window that is really up.
    frmOptions* open()
    {
        auto* dialog = Forms::create<frmOptions>();
        dialog->show();
        dialog->activateWindow();
        QCoreApplication::processEvents();
        return dialog;
    }

    frmMDI* main = nullptr;
};

// Nothing is stored before the dialog opens, so each value seen here is a default.
TEST_F(OptionsDialog, OptionsNeverSetShowTheirDefaults)
{
    startIn(false);
    frmOptions* dialog = open();
    EXPECT_FALSE(dialog->CheckAddressRecall->isChecked());
    EXPECT_TRUE(dialog->chkMaximized->isChecked());
    EXPECT_FALSE(dialog->chkDisplayReminders->isChecked());
    EXPECT_EQ(dialog->cmbReminderType->currentText(), u"Both"_s);
    // With reminders unticked the type list and the days box are disabled but still filled, so
    // ticking the box later offers usable values.
    EXPECT_FALSE(dialog->cmbReminderType->isEnabled());
    EXPECT_FALSE(dialog->txtDays->isEnabled());
    EXPECT_EQ(dialog->txtDays->text(), u"30"_s);
    EXPECT_EQ(dialog->txtDaysPast->text(), u"7"_s);
    EXPECT_EQ(dialog->cmbReminderType->itemText(1), u"Important Dates"_s);
    // isVisibleTo asks about the frame's own state relative to the dialog, so the result does not
    // depend on whether the dialog itself is on the screen.
    EXPECT_FALSE(dialog->fraDatabase->isVisibleTo(dialog));
    // Two characters are what keep a typed number of days within the 99 that the messages name.
    EXPECT_EQ(dialog->txtDays->maxLength(), 2);
}

TEST_F(OptionsDialog, OkStoresTheDialogAndEachDayBoxIsCheckedFirst)
{
    startIn(false);
    // One row for each way to fail. In the last row the first box holds a valid 5, so the check
    // gets past it and the second box's own message and focus are seen.
    const struct { const char* days; const char* past; const char* message; const char* focus; } refused[] = {
        {"", "7", "You must enter a numeric number of days for reminders between 0 and 99", "txtDays"},
        {"a", "7", "You must enter a numeric number of days for reminders between 0 and 99", "txtDays"},
        {"5", "-1", "You must enter a numeric number of days past for reminders between 0 and 99", "txtDaysPast"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.focus);
        frmOptions* dialog = open();
        // Changed as well, although it is valid, so that a store made before the day checks would
        // show up in option 150 below.
        dialog->CheckAddressRecall->setChecked(true);
        dialog->chkDisplayReminders->setChecked(true);
        dialog->txtDays->setText(QString::fromLatin1(c.days));
        dialog->txtDaysPast->setText(QString::fromLatin1(c.past));
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        dialog->cmdOK_Click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].text, QString::fromLatin1(c.message));
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Invalid Reminder Period"_s);
        EXPECT_TRUE(dialog->isFormLoaded());
        // focusWidget() may be null, in which case the comparison fails on an empty name and does
        // not crash.
        EXPECT_EQ(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(),
                  QString::fromLatin1(c.focus));
        // The second argument is what comes back for an option never stored. The dialog would
        // store 0 or 1 here, so -5 proves that nothing was written.
        EXPECT_EQ(GetNOption(150, -5), -5);
        // Closes the refused dialog, so that the next row starts with a fresh one.
        dialog->cmdCancel_Click();
    }

    frmOptions* dialog = open();
    dialog->CheckAddressRecall->setChecked(true);
    dialog->chkMaximized->setChecked(false);
    dialog->chkDisplayReminders->setChecked(true);
    dialog->cmbReminderType->setCurrentIndex(ReminderAnniversaries);
    dialog->txtDays->setText(u"99"_s);
    dialog->txtDaysPast->setText(u"0"_s);
    dialog->cmdOK_Click();
    EXPECT_FALSE(dialog->isFormLoaded());
    // Each control lands in its own option: address recall ticked gives 150 = 1, maximized
    // unticked gives 704 = 0, the anniversaries entry gives the pair 160 = 0 and 161 = 1, and the
    // day boxes give 162 = 99 and 163 = 0. The last two are the ends of the accepted range.
    EXPECT_EQ(GetNOption(150, -5), 1);
    EXPECT_EQ(GetNOption(704, -5), 0);
    EXPECT_EQ(GetNOption(160, -5), 0);
    EXPECT_EQ(GetNOption(161, -5), 1);
    EXPECT_EQ(GetNOption(162, -5), 99);
    EXPECT_EQ(GetNOption(163, -5), 0);

    // Reopened: the stored state shows; a typed text that is no entry keeps
    // options 160 and 161.
    dialog = open();
    EXPECT_TRUE(dialog->chkDisplayReminders->isChecked());
    EXPECT_EQ(dialog->cmbReminderType->currentIndex(), int(ReminderAnniversaries));
    dialog->cmbReminderType->setEditText(u"Someday"_s);
    dialog->cmdOK_Click();
    EXPECT_EQ(GetNOption(160, -5), 0);
    EXPECT_EQ(GetNOption(161, -5), 1);
}

TEST_F(OptionsDialog, EscCancelsAndEnterPressesOk)
{
    startIn(false);
    frmOptions* dialog = open();
    dialog->txtDays->setText(u"12"_s);
    // Two controls are changed before Esc, so the checks for -5 below have something that could
    // have been stored.
    dialog->CheckAddressRecall->setChecked(true);
    dialog->txtDays->setFocus();
    // Sent to the text box and not to the form, so the key has to get from the focused child to
    // the form's Cancel.
    QTest::keyClick(dialog->txtDays, Qt::Key_Escape);
    EXPECT_TRUE(helpTopics.isEmpty()) << "Esc opens no help";
    EXPECT_FALSE(dialog->isFormLoaded());
    EXPECT_EQ(GetNOption(162, -5), -5) << "nothing stored";
    EXPECT_EQ(GetNOption(150, -5), -5);

    dialog = open();
    dialog->txtDays->setText(u"12"_s);
    // The same text as before, now ended with Return: 162 becomes 12, which shows that the -5
    // above came from Esc and not from the text.
    QTest::keyClick(dialog->txtDays, Qt::Key_Return);
    EXPECT_FALSE(dialog->isFormLoaded());
    EXPECT_EQ(GetNOption(162, -5), 12);
}

// The Office edition's database location.
class DatabaseLocation : public OptionsDialog
{
protected:
    void SetUp() override
    {
        OptionsDialog::SetUp();
        startIn(true);
        // Read only after the start, when the path names the database the program has opened.
        originalPath = MainDatabasePath;
    }

    // A folder for the chooser to answer with; made when `make` is set.
    QString folder(const QString& name, bool make = true)
    {
        const QString path = at(name);
        if (make)
            QDir().mkpath(path);
        // The path is captured by value because the chooser runs later, at the Browse click. Each
        // call replaces the answer of the one before.
        setFolderChooser([path](QWidget*) { return path; });
        return path;
    }

    // The database in use before any Browse, to which a cancelled dialog must return.
    QString originalPath;
};

TEST_F(DatabaseLocation, BrowseToAFolderWithADatabaseSwitchesWithoutCopying)
{
    const QString other = folder(u"other"_s);
    // A database already in the folder is what makes Browse switch to it; without one the folder
    // would get a copy.
    schema::writeStartingMainDatabase(other + u"/qlnpnd.mdb"_s);
    frmOptions* dialog = open();
    dialog->btnBrowse_Click();
    EXPECT_TRUE(dialog->locationChanged());
    EXPECT_EQ(MainDatabasePath, other + u"/qlnpnd.mdb"_s);
    EXPECT_EQ(DataFolder, other + u"/"_s);
    EXPECT_TRUE(MainDatabase.isOpen());
    // Canonical paths are compared, so that a link or another spelling of the same file does not
    // fail the test.
    EXPECT_EQ(QFileInfo(MainDatabase.path()).canonicalFilePath(),
              QFileInfo(other + u"/qlnpnd.mdb"_s).canonicalFilePath());
    // Copying would bring Images.mdb along, so its absence shows that nothing was copied.
    EXPECT_FALSE(QFileInfo::exists(other + u"/Images.mdb"_s));
    EXPECT_EQ(dialog->lblDatabaseLocation->text(), DataFolder);
    EXPECT_TRUE(dialog->cmdOK->isEnabled());
}

TEST_F(DatabaseLocation, BrowseToAnEmptyFolderCopiesDatabaseAndImages)
{
    const QString empty = folder(u"empty"_s);
    frmOptions* dialog = open();
    dialog->btnBrowse_Click();
    EXPECT_TRUE(QFileInfo::exists(empty + u"/qlnpnd.mdb"_s));
    EXPECT_TRUE(QFileInfo::exists(empty + u"/Images.mdb"_s));
    // The original must survive: Browse copies and does not move.
    EXPECT_TRUE(QFileInfo::exists(originalPath));
    EXPECT_EQ(MainDatabasePath, empty + u"/qlnpnd.mdb"_s);
    EXPECT_TRUE(MainDatabase.isOpen());
}

TEST_F(DatabaseLocation, BrowseToTheCurrentFolderInOtherCaseChangesNothing)
{
    QString current = DataFolder;
    // DataFolder in capitals stands for the same folder, so Browse has to treat it as no change:
    // no switch, no copy and no question.
    setFolderChooser([current](QWidget*) { return current.toUpper(); });
    frmOptions* dialog = open();
    scriptedPrompts().asked.clear();
    dialog->btnBrowse_Click();
    EXPECT_FALSE(dialog->locationChanged());
    EXPECT_EQ(MainDatabasePath, originalPath);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(DatabaseLocation, OkRefusesADatabaseWithoutRoofAndStoresAGoodOne)
{
    const QString empty = folder(u"moved"_s);
    frmOptions* dialog = open();
    dialog->btnBrowse_Click();
    ASSERT_TRUE(dialog->locationChanged());

    // The chosen database loses its Roof table: refused, option 12 unchanged.
    MainDatabase.execute(u"alter table Roof rename to RoofGone"_s);
    scriptedPrompts().answer(vbOK);
    dialog->cmdOK_Click();
    // The list was not cleared before, so the count of one also shows that Browse itself asked
    // nothing.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"The file you are trying to open is not a valid Korvex Pendrel database file."_s);
    EXPECT_TRUE(dialog->isFormLoaded());
    // Option 12 reads as empty until an OK goes through.
    EXPECT_EQ(GetSOption(12), QString());

    MainDatabase.execute(u"alter table RoofGone rename to Roof"_s);
    // The same dialog takes a second OK once the table is back, so a refusal must leave the chosen
    // location standing. What is stored is the folder with its closing slash, not the file.
    dialog->cmdOK_Click();
    EXPECT_FALSE(dialog->isFormLoaded());
    EXPECT_EQ(GetSOption(12), empty + u"/"_s);
    EXPECT_EQ(MainDatabasePath, empty + u"/qlnpnd.mdb"_s);
    EXPECT_TRUE(MainDatabase.isOpen());
}

// Closed without OK, by any way: the program is back on the stored database
// and the chosen folder holds nothing that the Browse made there.
TEST_F(DatabaseLocation, CancelOrEscAfterBrowseReturnsToTheStoredDatabase)
{
    const struct
    {
        const char* how;
        std::function<void(frmOptions*)> close;
    } cases[] = {
        {"Cancel", [](frmOptions* dialog) { dialog->cmdCancel->click(); }},
        {"Esc", [](frmOptions* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }},
        {"close box", [](frmOptions* dialog) { dialog->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // A folder of its own for each way of closing, such as "elsewhere-Cancel", so that
        // leftovers of one round cannot hide in the next.
        const QString chosen = folder(u"elsewhere-"_s + QString::fromLatin1(c.how));
        frmOptions* dialog = open();
        dialog->btnBrowse_Click();
        // Makes sure that Browse really moved away and copied; without that the checks after
        // closing would pass with nothing to undo.
        ASSERT_NE(MainDatabasePath, originalPath);
        ASSERT_TRUE(QFileInfo::exists(chosen + u"/qlnpnd.mdb"_s));
        c.close(dialog);
        EXPECT_FALSE(dialog->isFormLoaded());
        EXPECT_EQ(MainDatabasePath, originalPath);
        EXPECT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(QFileInfo(MainDatabase.path()).canonicalFilePath(),
                  QFileInfo(originalPath).canonicalFilePath());
        EXPECT_EQ(GetSOption(12), QString());
        // Hidden entries are listed too, so any hidden leftover beside the copy would be caught.
        EXPECT_EQ(QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

// Several Browses in one visit: only the folder chosen in the end keeps
// what was copied; a database that was there before is never touched, and
// neither is anything else in a folder left again.
TEST_F(DatabaseLocation, OnlyTheFolderKeptInTheEndKeepsACopy)
{
    const QString first = folder(u"first"_s);
    // A foreign file that must outlive the cleaning up, so the folder cannot simply be emptied or
    // removed.
    QFile note(first + u"/notes.txt"_s);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.close();
    const QString withDatabase = at(u"withdb"_s);
    QDir().mkpath(withDatabase);
    schema::writeStartingMainDatabase(withDatabase + u"/qlnpnd.mdb"_s);
    const QString last = at(u"last"_s);
    QDir().mkpath(last);
    const auto entries = [](const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };

    // First, then the folder with a database, then back to the first, then
    // the last one: OK keeps the last.
    frmOptions* dialog = open();
    // The first folder comes up twice, so a copy is made there, left, needed again and left again.
    // Each step is checked at once, because a Browse that failed would make the later checks
    // meaningless.
    for (const QString& path : {first, withDatabase, first, last}) {
        setFolderChooser([path](QWidget*) { return path; });
        dialog->btnBrowse_Click();
        ASSERT_EQ(MainDatabasePath, path + u"/qlnpnd.mdb"_s);
    }
    dialog->cmdOK_Click();
    EXPECT_FALSE(dialog->isFormLoaded());
    EXPECT_EQ(GetSOption(12), last + u"/"_s);
    EXPECT_TRUE(QFileInfo::exists(last + u"/qlnpnd.mdb"_s));
    EXPECT_TRUE(QFileInfo::exists(last + u"/Images.mdb"_s));
    EXPECT_EQ(entries(first), QStringList{u"notes.txt"_s});
    EXPECT_TRUE(entries(withDatabase).contains(u"qlnpnd.mdb"_s));
    // The folder was only switched to, so no images may have been put beside its database.
    EXPECT_FALSE(entries(withDatabase).contains(u"Images.mdb"_s));
    EXPECT_TRUE(QFileInfo::exists(originalPath));

    // Away to the first folder again and cancelled: the first is left as
    // it was, the database in use stays.
    setFolderChooser([first](QWidget*) { return first; });
    dialog = open();
    dialog->btnBrowse_Click();
    ASSERT_TRUE(QFileInfo::exists(first + u"/qlnpnd.mdb"_s));
    // The stored database is now the one in the last folder, so Cancel returns there and not to
    // originalPath.
    dialog->cmdCancel_Click();
    EXPECT_EQ(entries(first), QStringList{u"notes.txt"_s});
    EXPECT_EQ(MainDatabasePath, last + u"/qlnpnd.mdb"_s);
    EXPECT_TRUE(QFileInfo::exists(last + u"/qlnpnd.mdb"_s));
}

// Another user who found the copy in the shared folder and opened it before
// this user cancelled keeps it: the copy, its lock file and what that user
// saved there stay whole.
TEST_F(DatabaseLocation, ACopyAnotherProgramOpenedMeanwhileStays)
{
    const QString chosen = folder(u"shared"_s);
    frmOptions* dialog = open();
    dialog->btnBrowse_Click();
    const QString copy = chosen + u"/qlnpnd.mdb"_s;
    ASSERT_TRUE(QFileInfo::exists(copy));
    // Runs the lambda in a child process that then holds on. The database is static there so that
    // it stays open after the lambda returns; a local one would be closed by then and nobody would
    // be using the copy.
    HoldingChild otherUser([copy] {
        static dao::Database open;
        dao::OpenOptions options;
        options.sharedFolder = true;
        open = dao::Database(copy, options);
        open.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (77, ?, ?)"_s,
                     {u"Other"_s, u"Other"_s});
        return open.isOpen();
    });
    ASSERT_TRUE(otherUser.holding());

    dialog->cmdCancel->click();

    EXPECT_EQ(MainDatabasePath, originalPath);
    ASSERT_TRUE(QFileInfo::exists(copy));
    // Opened afresh to see what the file holds: the integrity check shows that it is whole, and
    // row 77 that the other user's insert was kept.
    dao::Database kept(copy);
    EXPECT_TRUE(kept.integrityCheck());
    EXPECT_EQ(kept.openRecordset(u"select count(*) as n from Roof where RoofNumber = 77"_s)
                  .field(u"n"_s)
                  .toLongLong(),
              1);
}

} // namespace
} // namespace pendrel::test

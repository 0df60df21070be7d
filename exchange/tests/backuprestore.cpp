/*
 * Runs the backup and restore functions against real database files and checks what they leave
 * behind: the files, the open database, the message boxes and the calls to the main window. A test
 * queues its answers in scriptedPrompts() before the call, since the boxes come up while the
 * function runs, and reads the log of asked boxes afterwards. The log and the window's calls pile
 * up over a test, so a second call in one test needs them cleared first. The fixture leaves two
 * households in the running database; a test gives its backup another count where it must tell the
 * two apart. The disk tests run in a lambda on a small file system and report through its result
 * number.
 */
#include "exchange/backup/backuprestore.h"
#include "exchange/backup/frmshowdata.h"
#include "exchange/tests/backupfixture.h"
#include "platform/forms/forms.h"
#include "tests/support/childprocess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStorageInfo>
#include <QTabBar>
#include <QTimer>

#include <sys/mount.h>
#include <sys/stat.h>

namespace pendrel {

using test::scriptedPrompts;

namespace {

// Must hold a Users table with at least one row and neither Roof nor Font, since the tests use it
// both as a readable file and as an invalid backup.
const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");

// The one wording expected for each kind of bad backup, whether the file is damaged, foreign or
// lacks a table.
const QString kInvalidBackup = u"The file you are trying to restore is not a valid Korvex Pendrel backup file."_s;

// The path stands on a line of its own, exactly as MainDatabasePath spells it; another spelling of
// the same file would fail the comparison.
QString databaseInUseText(const QString& database)
{
    return u"Others have the database open:\r\n\r\n"_s + database
           + u"\r\n\r\nThe backup can be restored once they have all closed Korvex Pendrel.  "
             "Your database has not been changed."_s;
}

// The tests pass 2, the number of rows in Roof once startProgram has added the second household.
QString completeText(int count)
{
    return u"Database successfully backed up. \r\n"_s + QString::number(count)
           + u" records were backed up and verified!\r\n\r\nClick Yes to view data, or No to continue with Pendrel."_s;
}

} // namespace

// ---------------------------------------------------------------------------
// VerifyDatabase and ParseFileName

TEST_F(BackupTest, VerifyCountsEveryRowOntoTheCallersCounter)
{
    // Roof is emptied first, so that the expected count rests on the rows inserted below and not
    // on what the starting copy holds.
    const QString path = placeMain(u"check/big.pnd"_s, {u"delete from Roof"_s});
    {
        // More rows than a 16-bit counter holds.
        dao::Database db(path);
        // One transaction spares a commit for each of the 40000 rows. It must be committed before
        // the block ends, because VerifyDatabase opens the file by its path and sees committed
        // rows.
        db.beginTrans();
        for (int i = 1; i <= 40000; ++i)
            db.execute(u"insert into Roof (RoofNumber, RoofName) values (?, ?)"_s, {i, u"House %1"_s.arg(i)});
        db.commitTrans();
    }
    // Starts above zero to tell adding from overwriting: 5 + 40000 gives 40005, while an
    // overwritten counter would show 40000. A signed 16-bit counter would end at 32767.
    int32_t counter = 5;
    EXPECT_TRUE(VerifyDatabase(path, u"Roof"_s, counter));
    EXPECT_EQ(counter, 40005);
    // The counter may be left out, and the table is found whatever the case of its name.
    EXPECT_TRUE(VerifyDatabase(path, u"roof"_s));
}

// Each case must give false and nothing else: no exception leaves VerifyDatabase and no box comes
// up, so the caller decides what the user is told.
TEST_F(BackupTest, VerifyRefusesWhatIsNoReadableTable)
{
    const QString main = placeMain(u"check/main.pnd"_s, {});
    const QByteArray whole = contents(main);
    // The first half of a real database begins as a sound file does, so looking at its start is
    // not enough to refuse it.
    writeFile(at(u"check/truncated.pnd"_s), whole.left(whole.size() / 2));
    writeFile(at(u"check/text.pnd"_s), "Name,Address\r\nSmith,1 Oak St\r\n");
    {
        // The block closes the new database before VerifyDatabase opens the same file.
        dao::Database foreign = dao::Database::create(at(u"check/foreign.pnd"_s));
        foreign.execute(u"create table Things (Id integer)"_s);
    }
    // The name appears through SCOPED_TRACE in a failure's output, which otherwise would not tell
    // the cases apart.
    struct Case
    {
        const char* name;
        QString path;
        QString table;
    };
    const Case cases[] = {
        {"missing file", at(u"check/missing.pnd"_s), u"Roof"_s},
        {"missing table", main, u"NoSuchTable"_s},
        {"truncated file", at(u"check/truncated.pnd"_s), u"Roof"_s},
        {"text file", at(u"check/text.pnd"_s), u"Roof"_s},
        {"another program's database", at(u"check/foreign.pnd"_s), u"Roof"_s},
        {"Jet file without the table", kJet4File, u"Roof"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t counter = 3;
        EXPECT_FALSE(VerifyDatabase(c.path, c.table, counter));
    }
    // The log has not been cleared since the fixture started the program, so this holds for that
    // start as well.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty()) << "the check reports nothing";
}

// Compares the file's bytes from before and after the check, so that even a changed header would
// show. The count need only be above zero, as it depends on the test file.
TEST_F(BackupTest, VerifyReadsALegacyJetFileWithoutWritingIt)
{
    const QByteArray before = contents(kJet4File);
    int32_t counter = 0;
    EXPECT_TRUE(VerifyDatabase(kJet4File, u"Users"_s, counter));
    EXPECT_GT(counter, 0);
    EXPECT_EQ(contents(kJet4File), before);
}

// Needs no database and so does without the fixture. Both kinds of slash count as separators on
// any platform. A name without a separator gives an empty string, not the name itself:
// "Backup.pnd" gives "", while "/media/backup/Backup.pnd" gives "Backup.pnd".
TEST(ParseFileName, TakesTheTextAfterTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"Backup.pnd", ""}, {"/media/backup/Backup.pnd", "Backup.pnd"},
        {"C:\\Data\\My Backup.pnd", "My Backup.pnd"}, {"/media/backup/", ""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ParseFileName(QString::fromUtf8(path)), QString::fromUtf8(expected)) << path;
}

// ---------------------------------------------------------------------------
// BackupDatabase

TEST_F(BackupTest, BackupMakesTheMissingFoldersAndReportsTheCount)
{
    // None of these folders is made here; the backup has to create the whole chain. The variable
    // is compared again after the call, to show that the caller's path is left as it was.
    QString path = at(u"media/one/two/Saved.pnd"_s);
    // No declines the viewer, which would otherwise come up modally and hold the test until
    // something closed it.
    scriptedPrompts().answer(vbNo);

    BackupDatabase(path, u"Saved.pnd"_s);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, u"Back Up Complete"_s);
    EXPECT_EQ(box.text, completeText(2));
    EXPECT_EQ(box.style, vbYesNo);
    // Opens the copy as a database of its own, so this also shows that the file can be read.
    EXPECT_EQ(households(path), 2);
    EXPECT_EQ(path, at(u"media/one/two/Saved.pnd"_s));
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), 2);
    // Compares the calls from the first pointer reset to the end, in order: the address book is
    // shown again before the menus are set. What the backup calls before that reset is left open.
    EXPECT_EQ(window->calls.mid(window->calls.indexOf(u"setBusyPointer 0"_s)),
              (QStringList{u"setBusyPointer 0"_s, u"setBusyPointer 0"_s, u"showAddressBook"_s,
                           u"SetMenuOptions Select"_s}));
}

TEST_F(BackupTest, BackupReplacesAnOlderFileWithTheNewCopy)
{
    QString path = at(u"media/Backup.pnd"_s);
    // The older file holds no households, so the 2 found later can come from the new copy alone.
    placeMain(u"media/Backup.pnd"_s, {u"delete from Roof"_s});
    scriptedPrompts().answer(vbNo);

    BackupDatabase(path);

    EXPECT_EQ(households(path), 2);
    // Hidden files are listed too, so a temporary file left beside the backup fails the test.
    EXPECT_EQ(QDir(at(u"media"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"Backup.pnd"_s});
}

// BackupDatabase does not return until the viewer is closed, so the viewer has to be read and
// closed from inside its own event loop. A timer started beforehand does that.
TEST_F(BackupTest, BackupYesShowsTheCopyInTheViewerWhileTheDatabaseIsClosed)
{
    QString path = at(u"media/Backup.pnd"_s);
    scriptedPrompts().answer(vbYes);
    // Both values start as ones the checks below reject, so the test fails if the viewer never
    // comes up.
    int listed = -1;
    bool mainOpenMeanwhile = true;
    // The viewer comes up modally once the copy is checked.
    QTimer poll;
    // With an interval of 0 the timer fires on each turn of the event loop. The early return lets
    // it wait until the viewer both exists and is shown modally.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<frmShowData*>(Forms::find(u"frmShowData"_s));
        if (viewer == nullptr || !viewer->isShownModally())
            return;
        // Stopped before the click, so that closing the viewer cannot run this handler a second
        // time.
        poll.stop();
        listed = viewer->rows->rowCount();
        mainOpenMeanwhile = MainDatabase.isOpen();
        viewer->cmdClose->click();
    });
    poll.start(0);

    BackupDatabase(path);

    EXPECT_EQ(listed, 2);
    EXPECT_FALSE(mainOpenMeanwhile);
    EXPECT_EQ(Forms::find(u"frmShowData"_s), nullptr);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(window->calls.contains(u"SetMenuOptions Select"_s));
}

// The Office database may be written by others meanwhile: its copy is taken
// as one consistent state, beside a second user's open session.
TEST_F(BackupTest, OfficeBackupBesideAnotherUsersSession)
{
    scriptedPrompts().answer(vbNo);  // not the Home edition's records
    startProgram(true);
    // Drops the question asked by the Office start, so that the size check below counts the
    // backup's boxes alone.
    scriptedPrompts().asked.clear();
    dao::OpenOptions shared;
    // Opens the file as a second user in a shared folder would; this session stays open through
    // the backup to the end of the test.
    shared.sharedFolder = true;
    dao::Database otherUser(MainDatabasePath, shared);
    QString path = at(u"media/Office.pno"_s);
    scriptedPrompts().answer(vbNo);

    BackupDatabase(path);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().text, completeText(2));
    EXPECT_EQ(households(path), 2);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(QDir(at(u"media"_s)).entryList(QDir::Files | QDir::Hidden), QStringList{u"Office.pno"_s});
}

// A target that takes no complete copy (a full disk, told in the program's
// words; a read-only file system, in the error report) is reported, then
// "Back Up Incomplete"; the older file there stays as it was, no partial file
// is left and the database is open again.
TEST_F(BackupTest, BackupThatCannotBeWrittenKeepsTheOlderFile)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        const QString folder = at(readOnly ? u"readonly"_s : u"full"_s);
        // Both databases are closed first, because the lambda starts the program afresh in another
        // folder.
        MainDatabase.close();
        OptionsDatabase.close();
        // The lambda's result tells where it stopped: 10 to 12 mean that the scene could not be
        // set, 1 to 4 name a failed check and 0 is success. A negative value means that the file
        // system could not be mounted.
        const int result = test::runOnSmallFileSystem(folder, 48, [&] {
            pendrel::Setup();
            if (!MainDatabase.isOpen())
                return 10;
            // The program has started: a full disk met now is the user's.
            StartupInProgress = false;
            {
                // The block closes the file before the remount below, as Linux refuses to make a
                // file system read-only while a file on it is open for writing.
                QFile older(folder + u"/Backup.pnd"_s);
                if (!older.open(QIODevice::WriteOnly) || older.write("older") != 5)
                    return 11;
            }
            // A remount changes the flags of the file system already there, so no source or type
            // is given. It has to follow the writing of the older file.
            if (readOnly
                && ::mount(nullptr, QFile::encodeName(folder).constData(), nullptr, MS_REMOUNT | MS_RDONLY,
                           nullptr)
                       != 0)
                return 12;
            scriptedPrompts().asked.clear();
            // A full disk is told once, naming the folder; a read-only one
            // gets the error and then the backup's own word.
            if (readOnly)
                scriptedPrompts().answer(u"Ignore"_s);
            // Answers are used in the order given: the read-only round takes Ignore for the error
            // report and then OK, the full disk takes OK alone.
            scriptedPrompts().answer(vbOK);
            QString path = folder + u"/Backup.pnd"_s;
            // As the menu command runs it: one command of the user's.
            bool ran = false;
            // Queued, so that the backup runs from the event loop and not directly from the test's
            // own code.
            QMetaObject::invokeMethod(
                qApp, [&] { BackupDatabase(path); ran = true; }, Qt::QueuedConnection);
            // Turns the event loop until the queued call has returned; WaitForMoreEvents sleeps
            // between events instead of spinning.
            while (!ran)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            const auto& asked = scriptedPrompts().asked;
            if (readOnly
                && (asked.size() != 2 || asked.at(0).title != u"Error 70 in BackupDatabase"
                    || asked.at(1).title != u"Back Up Incomplete"
                    || asked.at(1).text
                           != u"There was a problem backing up the database, please try again!"
                    || asked.at(1).style != (vbOKOnly | vbExclamation)))
                return 1;
            if (!readOnly
                && (asked.size() != 1 || asked.at(0).title != u"Not Enough Room"
                    || !asked.at(0).text.contains(QDir(folder).absolutePath())))
                return 1;
            // contents() gives "<missing>" for a file it cannot open, so a deleted backup fails
            // here as well as a changed one.
            if (contents(path) != "older")
                return 2;
            if (QDir(folder).entryList(QDir::Files | QDir::Hidden) != QStringList{u"Backup.pnd"_s})
                return 3;
            if (!MainDatabase.isOpen())
                return 4;
            return 0;
        });
        // The skip leaves the whole test, so when the first round cannot mount, the second is not
        // tried.
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 0) << "1: wrong messages; 2: older file changed; 3: file left behind; "
                                "4: database closed";
    }
}

// ---------------------------------------------------------------------------
// RestoreDatabase

TEST_F(BackupTest, RestoreRefusesTheOpenDatabaseBeforeClosingIt)
{
    scriptedPrompts().answer(vbOK);

    RestoreDatabase(MainDatabasePath);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"The file you are trying to restore is the same as your database file."_s);
    EXPECT_TRUE(MainDatabase.isOpen());
    // No call at all to the main window shows that the refusal comes before the restore touches
    // the screen or the menus.
    EXPECT_TRUE(window->calls.isEmpty());
}

TEST_F(BackupTest, RestoreRefusesFilesThatAreNoValidBackup)
{
    const QString main = placeMain(u"backups/sound.pnd"_s, {});
    const QByteArray whole = contents(main);
    writeFile(at(u"backups/truncated.pnd"_s), whole.left(whole.size() / 2));
    writeFile(at(u"backups/text.pnd"_s), "not a database");
    {
        // This file does have a table named Roof, but with a single Id column and no Font, so
        // finding that name must not be enough.
        dao::Database foreign = dao::Database::create(at(u"backups/foreign.pnd"_s));
        foreign.execute(u"create table Roof (Id integer)"_s);
    }
    struct Case
    {
        const char* name;
        QString path;
    };
    // The first two are sound databases short of one table each, which shows that Roof and Font
    // are both required.
    const Case cases[] = {
        {"no Font", placeMain(u"backups/nofont.pnd"_s, {u"drop table Font"_s})},
        {"no Roof", placeMain(u"backups/noroof.pnd"_s, {u"drop table Roof"_s})},
        {"truncated", at(u"backups/truncated.pnd"_s)},
        {"no database", at(u"backups/text.pnd"_s)},
        {"another program's database", at(u"backups/foreign.pnd"_s)},
        {"Jet file without Roof or Font", kJet4File},
    };
    const QByteArray database = contents(MainDatabasePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts with an empty log and call list; otherwise the size check would count
        // the earlier rounds' boxes and an old menu call would satisfy the last check.
        scriptedPrompts().asked.clear();
        window->calls.clear();
        scriptedPrompts().answer(vbOK);

        RestoreDatabase(c.path);

        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked.first().text, kInvalidBackup);
        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(households(MainDatabase), 2);
        // A refused backup must still leave the user with working menus, as after a completed
        // restore.
        EXPECT_TRUE(window->calls.contains(u"SetMenuOptions Select"_s));
    }
}

TEST_F(BackupTest, RestoreAsksAndReplacesTheDatabaseOnlyOnYes)
{
    // The starting copy's one household and these two make 3, against 2 in the running database,
    // so the count tells which of them is open.
    const QString backup = placeMain(u"backups/Backup.pnd"_s,
                                     {u"insert into Roof (RoofNumber, RoofName) values (7, 'Brown')"_s,
                                      u"insert into Roof (RoofNumber, RoofName) values (8, 'Green')"_s});
    ASSERT_EQ(households(backup), 3);

    scriptedPrompts().answer(vbNo);
    RestoreDatabase(backup);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Restoring Database"_s);
    EXPECT_EQ(scriptedPrompts().asked.first().style, vbYesNo);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), 2);

    scriptedPrompts().asked.clear();
    window->calls.clear();
    // Yes answers the question whether to restore, OK the closing message.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    RestoreDatabase(backup);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.at(1).title, u"Restore Complete"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(1).text, u"Database successfully restored!"_s);
    ASSERT_TRUE(MainDatabase.isOpen());
    // Three means that the file was replaced: adding the backup's two new households to the
    // running database would have given at least four.
    EXPECT_EQ(households(MainDatabase), 3);
    EXPECT_FALSE(window->calls.contains(u"showAddressBook"_s)) << "the restore loads no address book";
    EXPECT_TRUE(window->calls.contains(u"SetMenuOptions Select"_s));
    // Looks for files named after the database with something appended and for temporary files.
    // The latter begin with a dot, so QDir::Hidden is needed to see them.
    const QStringList leftovers = QDir(DataFolder).entryList({u"qlnpnd.mdb.*"_s, u".pendwin-tmp-*"_s}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(leftovers.isEmpty()) << qPrintable(leftovers.join(u", "_s));
}

// While another user has the Office database open, the restore replaces
// nothing and says why in one box, before it asks anything; once the other
// has closed it, the restore runs.
TEST_F(BackupTest, OfficeRestoreIsRefusedWhileAnotherUserHoldsTheDatabase)
{
    // Not the Home edition's records: the Office database starts anew.
    scriptedPrompts().answer(vbNo);
    startProgram(true);
    scriptedPrompts().asked.clear();
    const QString backup = placeMain(u"backups/Backup.pno"_s,
                                     {u"insert into Roof (RoofNumber, RoofName) values (7, 'Brown')"_s,
                                      u"insert into Roof (RoofNumber, RoofName) values (8, 'Green')"_s});
    dao::OpenOptions shared;
    shared.sharedFolder = true;
    // Stays open until close() below, which is what separates the refused restore from the one
    // that succeeds.
    dao::Database otherUser(MainDatabasePath, shared);
    // The program has started: a lock met now is the user's to decide on.
    StartupInProgress = false;

    // One answer is enough, because the refusal comes in place of the question whether to restore.
    scriptedPrompts().answer(vbOK);
    RestoreDatabase(backup);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.at(0).title, u"Database In Use"_s);
    EXPECT_EQ(scriptedPrompts().asked.at(0).text, databaseInUseText(MainDatabasePath));
    EXPECT_EQ(scriptedPrompts().asked.at(0).style, vbExclamation | vbOKOnly);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), 2);
    // The other session must go on reading its own database undisturbed.
    EXPECT_EQ(households(otherUser), 2);

    otherUser.close();
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    RestoreDatabase(backup);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.at(1).title, u"Restore Complete"_s);
    EXPECT_EQ(households(MainDatabase), 3);
}

// A restore into a disk without room for the backup: one box that says
// so and how much room it needs; the database stays as it was, and no
// partial copy is left beside it.
TEST_F(BackupTest, RestoreIntoAFullDiskSaysHowMuchRoomItNeeds)
{
    const QString backup = placeMain(u"backups/Big.pnd"_s, {});
    {
        dao::Database db(backup);
        db.beginTrans();
        // 2000 rows with 400 characters of notes each make about 800,000 characters, which takes
        // the backup past the 512 KB asserted below and so well past the 256 KB left free later.
        for (int i = 10; i < 2010; ++i)
            db.execute(u"insert into Roof (RoofNumber, RoofName, Notes) values (?, ?, ?)"_s,
                       {i, u"House %1"_s.arg(i), QString(400, u'n')});
        db.commitTrans();
    }
    const qint64 backupSize = QFileInfo(backup).size();
    ASSERT_GT(backupSize, 512 * 1024);
    // cleanPath drops a trailing slash, so that names can be joined with "/" and the folder reads
    // as it does in the message.
    const QString folder = QDir::cleanPath(DataFolder);
    MainDatabase.close();
    OptionsDatabase.close();
    // Read after closing, when the files are complete, and kept in memory because the small file
    // system needs its own copies written into it.
    const QByteArray database = contents(folder + u"/qlnpnd.mdb"_s);
    const QByteArray options = contents(folder + u"/options.mdb"_s);

    const int result = test::runOnSmallFileSystem(folder, 4096, [&] {
        writeFile(folder + u"/qlnpnd.mdb"_s, database);
        writeFile(folder + u"/options.mdb"_s, options);
        pendrel::Setup();
        if (!MainDatabase.isOpen())
            return 10;
        // All but a little room taken.
        {
            // Leaves 256 KB: with 3 MB free the filler takes 2.75 MB. The file is closed at the
            // end of the block, before the restore meets the full disk.
            const qint64 free = QStorageInfo(folder).bytesAvailable();
            QFile filler(folder + u"/filler"_s);
            if (!filler.open(QIODevice::WriteOnly)
                || filler.write(QByteArray(free - 256 * 1024, 'x')) != free - 256 * 1024)
                return 11;
        }
        // Taken after the filler is written, so the same list must come back after the failed
        // restore.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbYes);
        scriptedPrompts().answer(vbOK);

        RestoreDatabase(backup);

        const auto& asked = scriptedPrompts().asked;
        EXPECT_EQ(titlesAsked(), (QStringList{u"Restoring Database"_s, u"Not Enough Room"_s}));
        // Rounds up to whole megabytes, so the user is never told too little: 1,200,000 bytes give
        // 2, and 900,000 bytes give 1.
        const qint64 megabytes = (backupSize + 1024 * 1024 - 1) / (1024 * 1024);
        // value(1) gives an empty entry if the second box never came, so the check fails without
        // reading past the end of the list.
        EXPECT_EQ(asked.value(1).text,
                  u"There is not enough room on the disk to restore the backup:\r\n\r\n"_s + backup
                      + u"\r\n\r\nThe restore needs about %1 MB free in the database's folder:"
                        "\r\n\r\n"_s.arg(megabytes)
                      + folder
                      + u"\r\n\r\nYour database has not been changed.  Make room on that disk, "
                        "then restore again."_s);
        EXPECT_EQ(asked.value(1).style, vbExclamation | vbOKOnly);
        EXPECT_TRUE(MainDatabase.isOpen());
        // EXPECT_TRUE goes on after a failure, so the count is guarded against a closed database.
        if (MainDatabase.isOpen()) {
            EXPECT_EQ(households(MainDatabase), 2);
        }
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files) << "a copy was left behind";
        MainDatabase.close();
        OptionsDatabase.close();
        // Turns failed checks inside the lambda into a result, since that number is what the test
        // outside compares.
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "see the child's report above (10: not started; 11: not filled)";
}

// The restored database keeps the mode of the file it replaces, whatever the
// umask of the account that restores it: whoever could use the database
// before still can.
TEST_F(BackupTest, RestoredDatabaseKeepsTheModeOfTheFileItReplaces)
{
    const QString backup = placeMain(u"backups/Backup.pnd"_s,
                                     {u"insert into Roof (RoofNumber, RoofName) values (7, 'Brown')"_s});
    // In both pairs the umask would take rights away from a newly created file. With umask 0022 a
    // file made as 0666 ends as 0644 and loses the group's write right of 0664; with 0077 it ends
    // as 0600 and loses the read rights of 0644.
    for (const auto& [umaskValue, mode] : {std::pair{0022, 0664}, std::pair{0077, 0644}}) {
        const QByteArray database = QFile::encodeName(MainDatabasePath);
        ASSERT_EQ(::chmod(database.constData(), mode_t(mode)), 0);
        // The umask belongs to the whole process, so the old one is put back right after the
        // restore, before a failing ASSERT could leave the test with it changed.
        const mode_t before = ::umask(mode_t(umaskValue));
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbYes);
        scriptedPrompts().answer(vbOK);

        RestoreDatabase(backup);

        ::umask(before);
        ASSERT_EQ(titlesAsked(), (QStringList{u"Restoring Database"_s, u"Restore Complete"_s}));
        struct stat info = {};
        ASSERT_EQ(::stat(database.constData(), &info), 0);
        // st_mode also holds the file's type; the mask 07777 keeps the permission bits along with
        // setuid, setgid and sticky.
        EXPECT_EQ(info.st_mode & 07777, mode_t(mode)) << "umask " << umaskValue;
    }
}

} // namespace pendrel

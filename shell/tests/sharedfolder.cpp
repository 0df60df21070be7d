// Office users who log in with accounts of their own share one database
// through a folder of their group, set up as the README says (a group, a
// set-group-ID folder the group may write), each account with the umask most
// accounts have. Every session is a child process with that account's rights;
// each has its own documents and application-data folders.

#include "shell/tests/shellfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "data/folders/databasefolders.h"
#include "data/schema/schema.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/backup/frmshowdata.h"
#include "exchange/export/csvexport.h"
#include "exchange/export/databaseexport.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/locks/rowlocks.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "shell/frmoptions.h"
#include "exchange/exchangewindows.h"
#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmimport.h"
#include "exchange/upload/frmuploaddatabase.h"
#include "platform/runtime/clock.h"
#include "platform/forms/formcatalog.h"
#include "tests/support/childprocess.h"
#include "tests/support/folderevents.h"
#include "tests/support/sandbox.h"
#include "tests/support/uploadservers.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <new>
#include <utility>

#include <grp.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The group the accounts share, and the two accounts, each with a group of
// its own as well.
constexpr gid_t kStaff = 61000;
const Account kAlice{61001, 61001, {61001, kStaff}};
const Account kBob{61002, 61002, {61002, kStaff}};
// An account of the machine outside the group.
const Account kCarol{61003, 61003, {61003}};

// Becomes the account in a process of its own (HoldingChild's).
bool become(const Account& account)
{
    ::umask(022);
    return ::setgroups(account.groups.size(), account.groups.data()) == 0
           && ::setgid(account.group) == 0 && ::setuid(account.user) == 0;
}

class SharedFolder : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBookRoom();
        useEdition(true);
        openToEveryone(at(u"program"_s));
        // As the README has it: chgrp staff DIR && chmod 2775 DIR.
        QDir().mkpath(shared());
        ASSERT_EQ(::chown(QFile::encodeName(shared()).constData(), 0, kStaff), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared()).constData(), 02775), 0);
        for (const Account& account : {kAlice, kBob, kCarol}) {
            const QByteArray home = QFile::encodeName(homeOf(account));
            QDir().mkpath(homeOf(account));
            ASSERT_EQ(::chown(home.constData(), account.user, account.group), 0);
        }
    }

    void TearDown() override
    {
        setFolderChooser({});
        FormCatalog::clear();
        ShellTest::TearDown();
    }

    QString shared() const { return at(u"shared"_s); }
    QString database() const { return shared() + u"/qlnpnd.mdb"_s; }
    QString homeOf(const Account& account) const
    {
        return at(account.user == kAlice.user ? u"alice"_s
                  : account.user == kBob.user ? u"bob"_s
                                              : u"carol"_s);
    }

    // Runs one session of the program as the account: started with its own
    // folders, `work` done in the running program, then ended. 0 when
    // everything the session checked held.
    int session(const Account& account, const std::function<void()>& work)
    {
        return runAsAccount(homeOf(account), account, sessionBody(account, work));
    }

    // What a session of the account runs, in its own process.
    std::function<int()> sessionBody(const Account& account, const std::function<void()>& work)
    {
        return [this, account, work] {
            qputenv("TMPDIR", "/tmp");
            pointShellFoldersAt(homeOf(account));
            setFolderChooser([this](QWidget*) { return shared(); });
            frmMDI* main = start();
            EXPECT_TRUE(main->isFormLoaded() && main->isVisible());
            if (main->isFormLoaded())
                work();
            EXPECT_TRUE(shutDown());
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    // Chooses the shared folder in the options dialog and keeps it with OK.
    static void chooseSharedFolder()
    {
        auto* dialog = Forms::create<frmOptions>();
        dialog->show();
        dialog->btnBrowse_Click();
        dialog->cmdOK_Click();
    }

    // Adds a household through the address book.
    static void addHousehold(const QString& first, const QString& last)
    {
        auto* book = dynamic_cast<AddressBookOE*>(addressBook());
        ASSERT_NE(book, nullptr);
        static_cast<QPushButton*>(book->control(u"cmdAdd(1)"_s))->click();
        book->setTextOf(u"txtName"_s, first);
        book->setTextOf(u"txtLast"_s, last);
        static_cast<QPushButton*>(book->control(u"cmdOK(0)"_s))->click();
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    }

    // The names of the households in the open database.
    static QStringList households()
    {
        QStringList names;
        dao::Recordset rs = MainDatabase.openRecordset(u"select RoofName from Roof order by RoofName"_s,
                                                       dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            names << rs.field(u"RoofName"_s).toString();
        return names;
    }

    // The key of the household of that name in the shared database.
    int keyOf(const QString& name) const
    {
        dao::OpenOptions reading;
        reading.readOnly = true;   // and so in the journal mode the folder gave it
        dao::Database db(database(), reading);
        dao::Recordset rs = db.openRecordset(u"select RoofNumber from Roof where RoofName = ?"_s,
                                             dao::RecordsetType::Snapshot, {name});
        return rs.eof() ? 0 : rs.field(u"RoofNumber"_s).toLongLong();
    }

    // Backs the database up into the shared folder's Backup folder.
    static void backUp(const QString& target)
    {
        scriptedPrompts().answer(vbNo);
        QString path = target;
        BackupDatabase(path);
        ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(scriptedPrompts().asked.last().title, u"Back Up Complete"_s);
        scriptedPrompts().asked.clear();
    }
};

// What every account of the group may do with an entry of the shared folder:
// it has the group, which may read and change it (and pass through a folder,
// which passes the group on).
void expectSharedWithTheGroup(const QString& path)
{
    struct stat info = {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    EXPECT_EQ(info.st_gid, kStaff) << path.toStdString();
    const mode_t wanted = S_ISDIR(info.st_mode) ? S_IRWXG | S_ISGID : S_IRGRP | S_IWGRP;
    EXPECT_EQ(info.st_mode & wanted, wanted)
        << path.toStdString() << " has mode " << std::oct << (info.st_mode & 07777);
}

TEST_F(SharedFolder, TwoAccountsOfOneGroupShareOneDatabase)
{
    const QString backup = shared() + u"/Backup/Backup.pnd"_s;

    // The first user chooses the folder: the database goes there.
    ASSERT_EQ(session(kAlice,
                      [&] {
                          chooseSharedFolder();
                          EXPECT_EQ(MainDatabasePath, database());
                          addHousehold(u"Alice"_s, u"Ash"_s);
                          backUp(backup);
                      }),
              0);
    for (const QString& made : {database(), shared() + u"/Images.mdb"_s, shared() + u"/Backup"_s,
                                backup, shared() + u"/qlnpnd.bak"_s})
        expectSharedWithTheGroup(made);

    // The second chooses the folder the first made and finds the database.
    ASSERT_EQ(session(kBob,
                      [&] {
                          chooseSharedFolder();
                          EXPECT_EQ(MainDatabasePath, database());
                          EXPECT_TRUE(households().contains(u"Alice Ash"_s));
                          addHousehold(u"Bob"_s, u"Birch"_s);
                          EXPECT_TRUE(households().contains(u"Bob Birch"_s));
                          backUp(backup);
                      }),
              0);

    // A row the one holds locked is refused to the other through the lock
    // file they share.
    const int alices = keyOf(u"Alice Ash"_s);
    const int bobs = keyOf(u"Bob Birch"_s);
    ASSERT_NE(alices, 0);
    ASSERT_NE(bobs, 0);
    {
        const QString path = database();
        HoldingChild bobHolds([&] {
            static std::unique_ptr<RowLocks> locks;
            if (!become(kBob))
                return false;
            locks = std::make_unique<RowLocks>(path);
            return locks->tryLock(RoofTable, alices);
        });
        ASSERT_TRUE(bobHolds.holding());
        expectSharedWithTheGroup(RowLocks::lockFilePath(path));
        EXPECT_EQ(runAsAccount(homeOf(kAlice), kAlice,
                               [&] {
                                   RowLocks locks(path);
                                   EXPECT_FALSE(locks.tryLock(RoofTable, alices));
                                   EXPECT_TRUE(locks.tryLock(RoofTable, bobs));
                                   return ::testing::Test::HasFailure() ? 1 : 0;
                               }),
                  0);
    }

    // The second user's program ends in the middle of a write that had
    // already reached the file: the journal it leaves is played back by the
    // first user's next start.
    EXPECT_EQ(runAsAccount(homeOf(kBob), kBob,
                           [&] {
                               sqlite3* db = nullptr;
                               sqlite3_open(QFile::encodeName(database()).constData(), &db);
                               const int rc = sqlite3_exec(
                                   db,
                                   "PRAGMA cache_size = 5; BEGIN IMMEDIATE;"
                                   "CREATE TABLE unfinished (x);"
                                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < 300) INSERT INTO unfinished SELECT randomblob(2000) "
                                   "FROM n;",
                                   nullptr, nullptr, nullptr);
                               return rc == SQLITE_OK ? 0 : 1;   // and no commit
                           }),
              0);
    const QString journal = database() + u"-journal"_s;
    ASSERT_TRUE(QFileInfo::exists(journal)) << folderListing(shared());
    expectSharedWithTheGroup(journal);

    // The first user's next start opens the shared database, as it was
    // before the write that was cut short, with both households.
    ASSERT_EQ(session(kAlice,
                      [&] {
                          EXPECT_EQ(MainDatabasePath, database());
                          const QStringList names = households();
                          EXPECT_TRUE(names.contains(u"Alice Ash"_s)) << names.join(u", "_s).toStdString();
                          EXPECT_TRUE(names.contains(u"Bob Birch"_s));
                          dao::Recordset rs = MainDatabase.openRecordset(
                              u"select count(*) as n from sqlite_master where name = 'unfinished'"_s,
                              dao::RecordsetType::Snapshot);
                          EXPECT_EQ(rs.field(u"n"_s).toLongLong(), 0);
                      }),
              0);
    EXPECT_FALSE(QFileInfo::exists(journal));
}

// Everything a session makes in the shared folder, under a umask that gives
// the group nothing, is made whole under a name of its own and only then
// takes its name, as the group's: the database and its journal, the lock
// file, the Backup folder and the backup copies, exports and what an import
// stages there. No other account ever finds one of them with less.
TEST_F(SharedFolder, EverythingMadeInTheFolderIsTheGroupsBeforeItBearsItsName)
{
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        dao::Database exportTemplate = dao::Database::create(at(u"program/data/Export.mdb"_s), options);
        schema::createMainDatabase(exportTemplate);
    }
    const QString names = homeOf(kAlice) + u"/names.csv"_s;
    {
        QFile file(names);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Ann,Ash\r\n");
    }
    ASSERT_EQ(::chown(QFile::encodeName(names).constData(), kAlice.user, kAlice.group), 0);
    registerExchangeWindows();
    FolderEvents events(shared());
    ASSERT_TRUE(events.watching());

    const auto work = [&] {
        ::umask(077);
        chooseSharedFolder();
        addHousehold(u"Alice"_s, u"Ash"_s);
        // Changed and kept: the listing's lock and the write.
        auto* book = dynamic_cast<AddressBookOE*>(addressBook());
        ASSERT_NE(book, nullptr);
        static_cast<QPushButton*>(book->control(u"cmdChange(1)"_s))->click();
        book->setTextOf(u"txtLast"_s, u"Aspen"_s);
        static_cast<QPushButton*>(book->control(u"cmdOK(0)"_s))->click();
        backUp(shared() + u"/Backup/Backup.pnd"_s);
        int32_t count = 0;
        scriptedPrompts().answer(vbOK);
        EXPECT_TRUE(ExportCSV(shared() + u"/export.csv"_s, {0}, true, count));
        scriptedPrompts().answer(vbOK);
        EXPECT_TRUE(ExportDatabase(shared() + u"/export.mdb"_s, {0}, count));
        scriptedPrompts().asked.clear();
        // The comma-delimited import stages the file beside the database.
        auto* chooser = static_cast<frmImport*>(FormCatalog::create(u"frmImport"_s, true));
        ASSERT_NE(chooser, nullptr);
        chooser->ComboCategory->setCurrentIndex(chooser->ComboCategory->findData(7));
        chooser->Tag = names;
        Form* staging = FormCatalog::create(u"frmCommaDelimitedImport"_s, true);
        ASSERT_NE(staging, nullptr);
        Forms::unload(staging);
        Forms::unload(chooser);
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty())
            << scriptedPrompts().asked.value(0).title.toStdString();
        scriptedPrompts().asked.clear();
    };
    ASSERT_EQ(session(kAlice, work), 0);

    EXPECT_TRUE(events.changedUnderTheirNames().isEmpty())
        << "given their permissions under their names: "
        << events.changedUnderTheirNames().join(u", "_s).toStdString();
    for (const QString& name : {u"qlnpnd.mdb"_s, u"qlnpnd.mdb-journal"_s, u"qlnpnd.mdb.locks"_s,
                                u"Backup"_s, u"qlnpnd.bak"_s, u"export.csv"_s, u"export.mdb"_s})
        EXPECT_TRUE(events.appeared(name)) << name.toStdString() << " was never made";
    // The import's staged copy and its mark, under a name of the load's own.
    const QRegularExpression staged(u"^PNDImport-[A-Za-z0-9]{6}\\.txt$"_s);
    QString copy;
    for (const FolderEvents::Event& event : events.events())
        if (staged.match(event.name).hasMatch())
            copy = event.name;
    ASSERT_FALSE(copy.isEmpty()) << "no staged copy was ever made";
    EXPECT_TRUE(events.appeared(copy + u".staging"_s));
    const QDir folder(shared());
    for (const QString& name : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        expectSharedWithTheGroup(folder.filePath(name));
}

// The lock file of the shared database, as an earlier version left it to its
// maker alone (as the umask made it): another account's Change is told why in
// one box of the program's words, after a few tries a moment apart, and
// nothing changes; the program goes on as it was.
TEST_F(SharedFolder, ChangeThatCannotOpenTheLockFileIsExplainedInOneBox)
{
    ASSERT_EQ(session(kAlice,
                      [&] {
                          chooseSharedFolder();
                          addHousehold(u"Alice"_s, u"Ash"_s);
                      }),
              0);
    const QString lock = RowLocks::lockFilePath(database());
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chown(QFile::encodeName(lock).constData(), kAlice.user, kStaff), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(lock).constData(), 0644), 0);
    const QByteArray before = fileBytes(database());

    const QString told =
        u"Korvex Pendrel cannot open the file in which it notes which listings are being "
        "changed:\r\n\r\n"_s
        + lock
        + u"\r\n\r\nYour account does not have permission to change this file.\r\n\r\n"
          "Nothing has been changed.  Ask the person who manages this computer to give you "
          "permission to read and change the file and its folder, then try again."_s;
    const auto changeAlicesListing = [&] {
        chooseSharedFolder();
        auto* book = dynamic_cast<AddressBookOE*>(addressBook());
        ASSERT_NE(book, nullptr);
        const QString title = book->windowTitle();
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        static_cast<QPushButton*>(book->control(u"cmdChange(1)"_s))->click();

        const auto& asked = scriptedPrompts().asked;
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, u"Permission Needed"_s);
        EXPECT_FALSE(asked[0].isMsgBox2) << "no Abort, Retry or Ignore";
        EXPECT_EQ(asked[0].text, told);
        EXPECT_EQ(book->windowTitle(), title) << "no change was begun";
        EXPECT_TRUE(frmMDI::instance()->isVisible());
        EXPECT_TRUE(households().contains(u"Alice Ash"_s));
        scriptedPrompts().asked.clear();
    };
    ASSERT_EQ(session(kBob, changeAlicesListing), 0);
    EXPECT_EQ(fileBytes(database()), before) << "the shared database is left as it was";
}

// What a backup makes in the shared folder is the group's from the moment it
// is made: the program ends while the backup's viewer is open, before it
// opens the database again, and another account of the group reads and
// changes each of the files.
TEST_F(SharedFolder, BackupIsTheGroupsFromTheMomentItIsMade)
{
    ASSERT_EQ(session(kAlice, [&] { chooseSharedFolder(); }), 0);
    const QString backup = shared() + u"/Backup/Backup.pnd"_s;

    ASSERT_EQ(session(kAlice,
                      [&] {
                          QTimer poll;
                          QObject::connect(&poll, &QTimer::timeout, [&] {
                              auto* viewer = qobject_cast<frmShowData*>(Forms::find(u"frmShowData"_s));
                              if (viewer == nullptr || !viewer->isShownModally())
                                  return;
                              std::fflush(stderr);
                              ::_exit(::testing::Test::HasFailure() ? 1 : 0);
                          });
                          poll.start(0);
                          scriptedPrompts().answer(vbYes);
                          QString path = backup;
                          BackupDatabase(path);
                          ADD_FAILURE() << "the viewer did not come up";
                      }),
              0);

    const QStringList files = {backup, shared() + u"/qlnpnd.bak"_s, database()};
    for (const QString& made : files + QStringList{shared() + u"/Backup"_s})
        expectSharedWithTheGroup(made);
    EXPECT_EQ(runAsAccount(homeOf(kBob), kBob,
                           [&] {
                               for (const QString& path : files) {
                                   QFile file(path);
                                   EXPECT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
                               }
                               return ::testing::Test::HasFailure() ? 1 : 0;
                           }),
              0);
}

// A shared database an earlier version left that only its maker may change
// (as the umask made it): another account that chooses the folder is told
// so, and goes on with its own database to the main window, at once and at
// every later start, instead of ending every start for good.
TEST_F(SharedFolder, AccountRefusedTheSharedDatabaseGoesOnWithItsOwn)
{
    ASSERT_EQ(session(kAlice, [&] { chooseSharedFolder(); }), 0);
    const QByteArray file = QFile::encodeName(database());
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    const QByteArray before = fileBytes(database());

    ASSERT_EQ(session(kBob,
                      [&] {
                          const QString own = MainDatabasePath;
                          scriptedPrompts().answer(vbOK);
                          scriptedPrompts().answer(u"My Data Folder"_s);
                          chooseSharedFolder();
                          const auto& asked = scriptedPrompts().asked;
                          ASSERT_EQ(asked.size(), 2);
                          // Choosing the folder tells why it cannot be used; keeping
                          // it with OK, as every later start would, offers a way on.
                          EXPECT_FALSE(asked[0].isMsgBox2);
                          EXPECT_EQ(asked[0].title, u"Permission Needed"_s);
                          EXPECT_TRUE(asked[1].isMsgBox2);
                          EXPECT_EQ(asked[1].title, u"Permission Needed"_s);
                          EXPECT_EQ(asked[1].buttons, u"Another Folder,My Data Folder,Exit"_s);
                          EXPECT_EQ(MainDatabasePath, own);
                          EXPECT_TRUE(MainDatabase.isOpen());
                          EXPECT_TRUE(frmMDI::instance()->isVisible());
                          scriptedPrompts().asked.clear();
                      }),
              0);
    ASSERT_EQ(session(kBob,
                      [&] {
                          EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
                          EXPECT_TRUE(MainDatabasePath.startsWith(homeOf(kBob)));
                      }),
              0);
    EXPECT_EQ(fileBytes(database()), before) << "the shared database is left as it was";
}

// An account outside the folder's group that chooses the shared folder in
// the options dialog is told that it lacks permission, as the start tells
// it, and never that the database is invalid. Cancel then leaves the
// program on its own database and its options as they were; OK offers the
// start's ways on.
TEST_F(SharedFolder, AccountOutsideTheGroupIsToldItLacksPermissionInOptions)
{
    ASSERT_EQ(session(kAlice, [&] { chooseSharedFolder(); }), 0);
    const QString advice =
        u"\r\n\r\nAsk the person who manages this computer to give you permission to read and "
        "change the file and its folder, then start Korvex Pendrel again."_s;
    const QString unreadable = u"Korvex Pendrel cannot read the database:\r\n\r\n"_s + database()
                               + u"\r\n\r\nYour account does not have permission to read this "
                                 "file."_s
                               + advice;
    const QString unchangeable = u"Korvex Pendrel cannot save changes to the database:\r\n\r\n"_s
                                 + database()
                                 + u"\r\n\r\nYour account does not have permission to change "
                                   "this file."_s
                                 + advice;
    // A folder of the group that holds no database yet.
    const QString empty = at(u"empty"_s);
    QDir().mkpath(empty);
    ASSERT_EQ(::chown(QFile::encodeName(empty).constData(), 0, kStaff), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(empty).constData(), 02775), 0);
    const QString noRoom = u"Korvex Pendrel cannot save changes to the database:\r\n\r\n"_s + empty
                           + u"/qlnpnd.mdb\r\n\r\nYour account does not have permission to "
                             "create files in its folder:\r\n\r\n"_s
                           + empty + advice;
    const struct
    {
        const char* name;
        QString folder;
        mode_t mode;
        bool ok;
        QString problem;
    } cases[] = {
        {"group only, Cancel", shared(), 0660, false, unreadable},
        {"group only, OK", shared(), 0660, true, unreadable},
        {"others may read, Cancel", shared(), 0664, false, unchangeable},
        {"no database yet, Cancel", empty, 0664, false, noRoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(database()).constData(), c.mode), 0);
        const QByteArray before = fileBytes(database());

        ASSERT_EQ(session(kCarol,
                          [&] {
                              const QString own = MainDatabasePath;
                              setFolderChooser([&](QWidget*) { return c.folder; });
                              auto* dialog = Forms::create<frmOptions>();
                              dialog->show();
                              scriptedPrompts().answer(vbOK);
                              if (c.ok)
                                  scriptedPrompts().answer(u"My Data Folder"_s);
                              dialog->btnBrowse_Click();
                              if (c.ok)
                                  dialog->cmdOK_Click();
                              else
                                  dialog->cmdCancel_Click();
                              const auto& asked = scriptedPrompts().asked;
                              EXPECT_EQ(asked.size(), c.ok ? 2 : 1);
                              EXPECT_EQ(asked.value(0).title, u"Permission Needed"_s);
                              EXPECT_FALSE(asked.value(0).isMsgBox2);
                              EXPECT_EQ(asked.value(0).text, c.problem);
                              if (c.ok) {
                                  EXPECT_EQ(asked.value(1).title, u"Permission Needed"_s);
                                  EXPECT_EQ(asked.value(1).buttons,
                                            u"Another Folder,My Data Folder,Exit"_s);
                              }
                              EXPECT_EQ(Forms::find(u"frmOptions"_s), nullptr);
                              EXPECT_EQ(MainDatabasePath, own);
                              EXPECT_TRUE(MainDatabase.isOpen());
                              EXPECT_EQ(GetSOption(kDatabaseLocationOption), QString());
                              scriptedPrompts().asked.clear();
                          }),
                  0);
        EXPECT_EQ(fileBytes(database()), before) << "the shared database is left as it was";
        EXPECT_TRUE(QDir(empty).isEmpty());
    }
}

// A restore while another account has the shared database open says so in
// one box, before it asks anything, and changes nothing.
TEST_F(SharedFolder, RestoreWhileAnotherAccountHasTheDatabaseOpen)
{
    const QString backup = shared() + u"/Backup/Backup.pnd"_s;
    ASSERT_EQ(session(kAlice,
                      [&] {
                          chooseSharedFolder();
                          backUp(backup);
                          addHousehold(u"Alice"_s, u"Ash"_s);
                      }),
              0);
    const QString path = database();
    HoldingChild bobHasItOpen([&] {
        static dao::Database open;
        if (!become(kBob))
            return false;
        dao::OpenOptions options;
        options.sharedFolder = true;
        open = dao::Database(path, options);
        return open.isOpen();
    });
    ASSERT_TRUE(bobHasItOpen.holding());

    ASSERT_EQ(session(kAlice,
                      [&] {
                          scriptedPrompts().answer(vbOK);
                          RestoreDatabase(backup);
                          const auto& asked = scriptedPrompts().asked;
                          EXPECT_EQ(asked.size(), 1);
                          EXPECT_EQ(asked.value(0).title, u"Database In Use"_s);
                          EXPECT_EQ(asked.value(0).text,
                                    u"Others have the database open:\r\n\r\n"_s + path
                                        + u"\r\n\r\nThe backup can be restored once they have "
                                          "all closed Korvex Pendrel.  Your database has not been "
                                          "changed."_s);
                          EXPECT_TRUE(MainDatabase.isOpen());
                          EXPECT_TRUE(households().contains(u"Alice Ash"_s));
                          scriptedPrompts().asked.clear();
                      }),
              0);
    EXPECT_NE(keyOf(u"Alice Ash"_s), 0) << "the restore changed the database";
}

// What the exports make in the shared folder is the group's from the moment
// it is made, also under a umask that gives the group nothing: another
// account of the group reads and changes it.
TEST_F(SharedFolder, ExportsAreTheGroupsAsTheyAreMade)
{
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        dao::Database exportTemplate = dao::Database::create(at(u"program/data/Export.mdb"_s), options);
        schema::createMainDatabase(exportTemplate);
    }
    const QStringList made = {shared() + u"/export.csv"_s, shared() + u"/export.mdb"_s};
    ASSERT_EQ(session(kAlice,
                      [&] {
                          chooseSharedFolder();
                          addHousehold(u"Alice"_s, u"Ash"_s);
                          ::umask(077);
                          int32_t count = 0;
                          scriptedPrompts().answer(vbOK);
                          EXPECT_TRUE(ExportCSV(made[0], {0}, true, count));
                          scriptedPrompts().answer(vbOK);
                          EXPECT_TRUE(ExportDatabase(made[1], {0}, count));
                          EXPECT_GT(count, 0);
                          scriptedPrompts().asked.clear();
                      }),
              0);
    for (const QString& path : made)
        expectSharedWithTheGroup(path);
    EXPECT_EQ(runAsAccount(homeOf(kBob), kBob,
                           [&] {
                               for (const QString& path : made) {
                                   QFile file(path);
                                   EXPECT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
                               }
                               return ::testing::Test::HasFailure() ? 1 : 0;
                           }),
              0);
}

// What two accounts' sessions tell each other, in memory they share.
struct Meeting
{
    std::atomic<bool> loading[2] = {false, false};   // the load is half way
    std::atomic<bool> counted[2] = {false, false};   // and has looked at the folder
    int copies[2] = {0, 0};   // the staged copies it saw there
    std::atomic<bool> sent[2] = {false, false};
};

// Waits until the flag is set, for a generous while; whether it was.
bool await(const std::atomic<bool>& flag)
{
    const QDeadlineTimer giveUp(30000);
    while (!flag && !giveUp.hasExpired())
        QThread::msleep(2);
    return flag;
}

// Assigns list column `column` the field `field` through the column chooser.
void assign(frmCommaDelimitedImport* window, int column, const QString& field)
{
    QTimer::singleShot(0, [&] {
        auto* chooser = static_cast<frmColumnSelect*>(Forms::find(u"frmColumnSelect"_s));
        ASSERT_NE(chooser, nullptr);
        const auto found = chooser->ListItems->findItems(field, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << field.toStdString();
        chooser->ListItems->setCurrentItem(found.first());
        chooser->CommandOk->click();
    });
    window->ListView1_ColumnClick(column);
}

// Two accounts import comma-delimited files at the same moment, each load
// staging a copy of its own beside the shared database, and then each sends
// its data, one after the other: both go through with no box but the
// closing ones, and each sends its own report.
TEST_F(SharedFolder, TwoAccountsImportAtOnceAndThenSendTheirData)
{
    registerExchangeWindows();
    ASSERT_EQ(session(kAlice, [&] { chooseSharedFolder(); }), 0);
    ASSERT_EQ(session(kBob, [&] { chooseSharedFolder(); }), 0);
    // A Schema.ini of a user's beside the database: each load asks about it
    // half way, which is where the two loads meet.
    const QString schema = shared() + u"/Schema.ini"_s;
    {
        QFile file(schema);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[PNDImport.txt]\r\nColNameHeader=False\r\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(schema).constData(), 0664), 0);
    const QStringList lines{u"Ann,Alpha\r\n"_s, u"Bob,Beta\r\n"_s};
    for (int who : {0, 1}) {
        const Account& account = who == 0 ? kAlice : kBob;
        const QString names = homeOf(account) + u"/names.csv"_s;
        QFile file(names);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.at(who).toUtf8());
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(names).constData(), account.user, account.group), 0);
    }
    FtpServer ftp;
    const int notifyPort = freePort();
    {
        QFile ini(at(u"program/upload.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(u"[Upload]\r\nFtpHost=127.0.0.1\r\nFtpPort=%1\r\nFtpUser=support\r\n"
                  "FtpPassword=secret\r\nFtpFolder=incoming\r\nNotifyHost=127.0.0.1:%2\r\n"_s
                      .arg(ftp.port)
                      .arg(notifyPort)
                      .toUtf8());
    }
    auto* meeting = static_cast<Meeting*>(::mmap(nullptr, sizeof(Meeting), PROT_READ | PROT_WRITE,
                                                 MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(meeting, MAP_FAILED);
    new (meeting) Meeting;
    const auto stagedCopies = [&] {
        return int(QDir(shared()).entryList({u"PNDImport-*.txt"_s}, QDir::Files).size());
    };

    const auto work = [&](int who) {
        const Account& me = who == 0 ? kAlice : kBob;
        setFixedNow(QDateTime(QDate(2026, 5, 4), QTime(10, 0, who * 10)));
        scriptedPrompts().asked.clear();
        // Each load waits, half way, until the other has come as far, and
        // both look at the folder meanwhile.
        bool met = false;
        scriptedPrompts().onAsk = [&] {
            if (std::exchange(met, true))
                return;
            meeting->loading[who] = true;
            EXPECT_TRUE(await(meeting->loading[1 - who])) << "the other account's load never came";
            meeting->copies[who] = stagedCopies();
            meeting->counted[who] = true;
            EXPECT_TRUE(await(meeting->counted[1 - who]));
        };
        scriptedPrompts().answer(vbNo);
        auto* chooser = static_cast<frmImport*>(FormCatalog::create(u"frmImport"_s, true));
        ASSERT_NE(chooser, nullptr);
        chooser->Tag = homeOf(me) + u"/names.csv"_s;
        auto* window = static_cast<frmCommaDelimitedImport*>(
            FormCatalog::create(u"frmCommaDelimitedImport"_s, true));
        ASSERT_NE(window, nullptr);
        window->show();
        assign(window, 1, u"First Name"_s);
        assign(window, 2, u"Last Name"_s);
        scriptedPrompts().answer(vbOK);
        window->CommandImport->click();
        EXPECT_EQ(chooser->Tag, u"complete"_s);
        Forms::unload(chooser);

        // Alice sends first, then Bob, through Help > Send Us Your Data.
        if (who == 1) {
            EXPECT_TRUE(await(meeting->sent[0]));
        }
        {
            NotifyPage page{quint16(notifyPort)};
            bool clicked = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* upload = qobject_cast<frmUploadDatabase*>(Forms::find(u"frmUploadDatabase"_s));
                if (clicked || upload == nullptr || !upload->isVisible())
                    return;
                clicked = true;
                upload->TextName->setText(who == 0 ? u"Alice"_s : u"Bob"_s);
                upload->TextEmail->setText(u"staff@example.org"_s);
                upload->TextDescription->setPlainText(u"After the import"_s);
                scriptedPrompts().answer(vbOK);
                upload->cmdUpload->click();
            });
            poll.start(10);
            frmMDI::instance()->menuItem(u"mn_SendUsYourData"_s)->trigger();
            poll.stop();
            EXPECT_TRUE(clicked);
            // The form goes out on its own as the closing box shows.
            EXPECT_TRUE(waitFor([&] { return page.wasPosted; }));
        }
        meeting->sent[who] = true;
        QStringList titles;
        for (const auto& asked : scriptedPrompts().asked)
            titles.append(asked.title);
        ASSERT_EQ(titles.size(), 3) << titles.join(u" | "_s).toStdString();
        EXPECT_TRUE(scriptedPrompts().asked.at(0).text.startsWith(
            u"There is already a schema.ini file in your data folder."_s));
        EXPECT_EQ(titles.at(1), u"Import Successful"_s);
        EXPECT_EQ(titles.at(2), u"Upload Complete"_s);
        scriptedPrompts().asked.clear();
    };
    {
        AccountChild alice(homeOf(kAlice), kAlice, sessionBody(kAlice, [&] { work(0); }));
        AccountChild bob(homeOf(kBob), kBob, sessionBody(kBob, [&] { work(1); }));
        EXPECT_EQ(alice.result(), 0);
        EXPECT_EQ(bob.result(), 0);
    }
    // The two loads overlapped: each saw both copies.
    EXPECT_EQ(meeting->copies[0], 2);
    EXPECT_EQ(meeting->copies[1], 2);
    ::munmap(meeting, sizeof(Meeting));

    EXPECT_NE(keyOf(u"Ann Alpha"_s), 0);
    EXPECT_NE(keyOf(u"Bob Beta"_s), 0);
    EXPECT_EQ(stagedCopies(), 0);
    EXPECT_EQ(ftp.storedNames(),
              (QStringList{u"2026-05-04-100000-qlnpnd.mdb"_s, u"2026-05-04-100000-upload.txt"_s,
                           u"2026-05-04-100010-qlnpnd.mdb"_s, u"2026-05-04-100010-upload.txt"_s}));
    EXPECT_TRUE(fileBytes(ftp.stored(u"2026-05-04-100000-upload.txt"_s)).startsWith("Name: Alice\r\n"));
    EXPECT_TRUE(fileBytes(ftp.stored(u"2026-05-04-100010-upload.txt"_s)).startsWith("Name: Bob\r\n"));
    const QString report = shared() + u"/upload.txt"_s;
    expectSharedWithTheGroup(report);
    EXPECT_TRUE(fileBytes(report).startsWith("Name: Bob\r\n"));
}

} // namespace
} // namespace pendrel::test

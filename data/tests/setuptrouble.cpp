// Start-up meeting a main or options database it cannot simply open, in both
// editions: what the user is shown (one message that says why, never a
// cascade of error reports), whether the program goes on, and that the
// user's file is left byte for byte as it was unless it was repaired or its
// version row mended. Cases that need an ordinary user's rights run in a
// child process that gives up the superuser's.

#include "data/folders/databasefolders.h"
#include "data/startup/setup.h"
#include "data/tests/setupfixture.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "platform/runtime/clock.h"
#include "platform/dao/recordset.h"
#include "tests/support/childprocess.h"
#include "tests/support/sandbox.h"
#include "tests/support/specialfiles.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <thread>

namespace pendrel {
namespace {

using test::scriptedPrompts;


enum class Which { Main, Options };

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A sound SQLite database of some other program, in the rollback-journal mode.
void writeForeignDatabase(const QString& path)
{
    QFile::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = DELETE; CREATE TABLE notes (id INTEGER, body TEXT);"
                           "INSERT INTO notes VALUES (1, 'kept as it is');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

const auto kReadOnlyFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
const auto kReadOnlyFolder = kReadOnlyFile | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

struct TroubleCase
{
    const char* name;
    Which which;
    // Spoils the file at the path; run as the superuser.
    std::function<void(const QString& path)> spoil;
    QStringList titles;   // the messages shown, in order
    bool goesOn;
    bool sameBytes;
    bool ordinaryUser = false;
    // The options database, in the same folder, is refused before the main
    // database is reached.
    bool optionsRefusedFirst = false;
};

class SetupTrouble : public SetupTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        useEdition(GetParam());
        shipStartingFiles();
        // A first run puts both databases in place.
        pendrel::Setup();
        ASSERT_TRUE(MainDatabase.isOpen());
        mMain = MainDatabasePath;
        mOptions = OptionsDatabase.path();
        closeBoth();
    }

    void closeBoth()
    {
        MainDatabase.close();
        OptionsDatabase.close();
    }

    // Puts both databases back as the first run left them and forgets what
    // was asked; the path of the one named.
    QString freshCase(Which which)
    {
        if (mMainAsShipped.isEmpty()) {
            mMainAsShipped = contents(mMain);
            mOptionsAsShipped = contents(mOptions);
        }
        scriptedPrompts().asked.clear();
        writeFile(mMain, mMainAsShipped);
        writeFile(mOptions, mOptionsAsShipped);
        return which == Which::Main ? mMain : mOptions;
    }

    // Runs the set-up again, answering each message with OK.
    void runSetupAgain(int messages)
    {
        runSetupAgain(QStringList(messages, QString()));
    }

    // Runs the set-up again with these answers: "" for OK in the system's
    // box, else a caption of the program's own box.
    void runSetupAgain(const QStringList& answers)
    {
        queue(answers);
        mShutDowns = 0;
        ShuttingDown = false;
        pendrel::Setup();
    }

    static void queue(const QStringList& answers)
    {
        for (const QString& answer : answers) {
            if (answer.isEmpty())
                scriptedPrompts().answer(vbOK);
            else
                scriptedPrompts().answer(answer);
        }
    }

    // How the user ends the start at each message of the case: a refused
    // main database of the Office edition asks which way to go on (there is
    // always another folder to choose), which Exit answers.
    QStringList endingAnswers(const TroubleCase& c) const
    {
        QStringList answers;
        for (const QString& title : c.titles) {
            const bool wayOn = GetParam() && c.which == Which::Main && !c.optionsRefusedFirst
                               && (title == u"Invalid Database"_s || title == u"Permission Needed"_s
                                   || title == u"Unknown Database Version"_s);
            answers << (wayOn ? u"Exit"_s : QString());
        }
        return answers;
    }

    bool wentOn() const
    {
        return MainDatabase.isOpen() && OptionsDatabase.isOpen() && mShutDowns == 0;
    }

    // Runs the set-up in a child process with an ordinary user's rights;
    // the child checks the messages and whether the program went on. The
    // child is a fork of this process, not a new program: it needs no right
    // to the folders the test program lies in, and no time limit that a
    // loaded machine might not meet.
    void runSetupAsOrdinaryUser(const QStringList& titles, bool goesOn, const QStringList& answers)
    {
        const int result = test::runAsOrdinaryUser(mRootPath, [&] {
            qputenv("TMPDIR", "/tmp");
            queue(answers);
            mShutDowns = 0;
            ShuttingDown = false;
            pendrel::Setup();
            const bool wentOnThere = wentOn();
            const QStringList asked = titlesAsked();
            closeBoth();
            if (asked != titles || wentOnThere != goesOn) {
                std::fprintf(stderr, "asked: %s; went on: %d\n",
                             qPrintable(asked.join(u" | "_s)), int(wentOnThere));
                return 1;
            }
            return 0;
        });
        EXPECT_EQ(result, 0) << "expected: " << titles.join(u" | "_s).toStdString()
                             << "; going on: " << goesOn;
    }

    // An automatic backup holding household 77, "The Backup Family", last
    // changed on 4/28/2024 at 5:05 PM.
    void placeDatedBackup(const QString& path, const QString& marker)
    {
        placeMain(path,
                  {u"insert into Roof (RoofNumber, RoofName, sortName) values (77, 'The Backup "
                   "Family', 'Backup Family')"_s},
                  marker);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 4, 28), QTime(17, 5), Qt::UTC),
                                     QFileDevice::FileModificationTime));
    }

    // The one question the start asked: the problem, then the ways on from
    // it with the dated backup's, whose sentence ends with `kept`.
    void expectBackupOffered(const QString& title, const QString& problem, const QString& kept)
    {
        const bool office = GetParam();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& box = scriptedPrompts().asked.first();
        EXPECT_TRUE(box.isMsgBox2);
        EXPECT_EQ(box.title, title);
        EXPECT_EQ(box.buttons, office ? u"Use Backup,Another Folder,Exit"_s : u"Use Backup,Exit"_s);
        EXPECT_EQ(box.text,
                  problem
                      + u"  You can go on:\r\n\r\nUse Backup starts again from your newest "
                        "automatic backup, of 4/28/2024 5:05:00 PM.  "_s
                      + kept + u"\r\n"_s
                      + (office ? u"Another Folder opens the database in a folder you choose.\r\n"_s
                                : QString())
                      + u"Exit ends Korvex Pendrel."_s);
    }

    // Whether the start went on with the main database at its own path,
    // made from the backup marked so.
    void expectGoneOnFromBackup(const QString& marker)
    {
        ASSERT_TRUE(wentOn());
        EXPECT_EQ(MainDatabasePath, mMain);
        EXPECT_EQ(markerOf(MainDatabase), marker);
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofName from Roof where RoofNumber = 77"_s, dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"The Backup Family"_s);
    }

    QString mMain;
    QString mOptions;
    QByteArray mMainAsShipped;
    QByteArray mOptionsAsShipped;
};

// Holds a write lock on the file from another connection for a while, as
// another user's long save would.
class LongWrite
{
public:
    LongWrite(const QString& path, std::chrono::milliseconds length)
        : mThread([this, path, length] {
              sqlite3* db = nullptr;
              sqlite3_open(QFile::encodeName(path).constData(), &db);
              sqlite3_busy_timeout(db, 10000);
              mHolding = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
              mStarted = true;
              std::this_thread::sleep_for(length);
              sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
              sqlite3_close(db);
          })
    {
        while (!mStarted)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LongWrite() { mThread.join(); }
    bool holding() const { return mHolding; }

private:
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mHolding{false};
    std::thread mThread;
};

QByteArray pseudoRandomBytes(int size)
{
    QRandomGenerator generator(1234);
    QByteArray bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

void keepFirstPage(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.resize(4096));
}

void spoilVersionRow(const QString& path)
{
    dao::Database db(path);
    db.execute(u"UPDATE ProgramVersion SET ProgramVersion = 'five'"_s);
}

const QString kInvalid = u"Invalid Database"_s;
const QString kInvalidOptions = u"Invalid Options Database"_s;
const QString kPermission = u"Permission Needed"_s;

TEST_P(SetupTrouble, BadFilesGetOneClearMessageAndStayAsTheyWere)
{
    const auto write = [](QByteArray bytes) {
        return [bytes](const QString& path) { writeFile(path, bytes); };
    };
    const QByteArray text = "Name,Address\r\nSmith,Main Street\r\n";
    const TroubleCase cases[] = {
        {"empty main", Which::Main, write({}), {kInvalid}, false, true},
        {"empty options", Which::Options, write({}), {kInvalidOptions}, false, true},
        {"truncated main", Which::Main, keepFirstPage, {kInvalid}, false, true},
        {"truncated options", Which::Options, keepFirstPage, {kInvalidOptions}, false, true},
        {"random main", Which::Main, write(pseudoRandomBytes(65536)), {kInvalid}, false, true},
        {"random options", Which::Options, write(pseudoRandomBytes(65536)), {kInvalidOptions},
         false, true},
        {"text main", Which::Main, write(text), {kInvalid}, false, true},
        {"text options", Which::Options, write(text), {kInvalidOptions}, false, true},
        {"foreign main", Which::Main, writeForeignDatabase, {kInvalid}, false, true},
        {"foreign options", Which::Options, writeForeignDatabase, {kInvalidOptions}, false, true},
        {"spoilt version row", Which::Main, spoilVersionRow, {}, true, false},
        {"read-only main", Which::Main,
         [](const QString& path) { QFile::setPermissions(path, kReadOnlyFile); }, {kPermission},
         false, true, true},
        {"read-only options", Which::Options,
         [](const QString& path) { QFile::setPermissions(path, kReadOnlyFile); }, {kPermission},
         false, true, true},
        {"read-only main folder", Which::Main,
         [](const QString& path) {
             QFile::setPermissions(QFileInfo(path).absolutePath(), kReadOnlyFolder);
         },
         {kPermission}, false, true, true, true},
        {"read-only options folder", Which::Options,
         [](const QString& path) {
             QFile::setPermissions(QFileInfo(path).absolutePath(), kReadOnlyFolder);
         },
         {kPermission}, false, true, true},
    };
    const QByteArray mainAsShipped = contents(mMain);
    const QByteArray optionsAsShipped = contents(mOptions);
    for (const TroubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPrompts().asked.clear();
        writeFile(mMain, mainAsShipped);
        writeFile(mOptions, optionsAsShipped);
        const QString path = c.which == Which::Main ? mMain : mOptions;
        if (c.ordinaryUser)
            test::openToEveryone(mRootPath);
        c.spoil(path);
        const QByteArray spoilt = contents(path);

        if (c.ordinaryUser) {
            runSetupAsOrdinaryUser(c.titles, c.goesOn, endingAnswers(c));
            test::openToEveryone(mRootPath);
        } else {
            runSetupAgain(endingAnswers(c));
            EXPECT_EQ(titlesAsked(), c.titles);
            EXPECT_EQ(wentOn(), c.goesOn);
            if (c.goesOn) {
                EXPECT_EQ(DatabaseVersion, 5.0f);
            }
            closeBoth();
        }
        if (c.sameBytes) {
            EXPECT_EQ(contents(path), spoilt) << "the user's file is left as it was";
        }
        const QString other = c.which == Which::Main ? mOptions : mMain;
        EXPECT_EQ(contents(other), c.which == Which::Main ? optionsAsShipped : mainAsShipped);
    }
}

// A main database that names no version and lacks one of the tables of the
// current layout.
void spoilVersionAndLayout(const QString& path)
{
    dao::Database db(path);
    db.execute(u"DELETE FROM ProgramVersion"_s);
    db.execute(u"DROP TABLE Font"_s);
}

// A database that is refused at the start leaves every folder as it was:
// neither the examination nor the attempt to repair it leaves side files
// beside it, and nothing is made in its place.
TEST_P(SetupTrouble, RefusedFilesLeaveTheFoldersAsTheyWere)
{
    const auto write = [](QByteArray bytes) {
        return [bytes](const QString& path) { writeFile(path, bytes); };
    };
    const auto readOnly = [](const QString& path) { QFile::setPermissions(path, kReadOnlyFile); };
    const QByteArray text = "Name,Address\r\nSmith,Main Street\r\n";
    const TroubleCase cases[] = {
        {"truncated main", Which::Main, keepFirstPage, {kInvalid}, false, true},
        {"truncated options", Which::Options, keepFirstPage, {kInvalidOptions}, false, true},
        {"empty main", Which::Main, write({}), {kInvalid}, false, true},
        {"random main", Which::Main, write(pseudoRandomBytes(65536)), {kInvalid}, false, true},
        {"text main", Which::Main, write(text), {kInvalid}, false, true},
        {"text options", Which::Options, write(text), {kInvalidOptions}, false, true},
        {"foreign main", Which::Main, writeForeignDatabase, {kInvalid}, false, true},
        {"unknown version main", Which::Main, spoilVersionAndLayout,
         {u"Unknown Database Version"_s}, false, true},
        {"read-only main", Which::Main, readOnly, {kPermission}, false, true, true},
        {"read-only options", Which::Options, readOnly, {kPermission}, false, true, true},
    };
    const QByteArray mainAsShipped = contents(mMain);
    const QByteArray optionsAsShipped = contents(mOptions);
    for (const TroubleCase& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPrompts().asked.clear();
        writeFile(mMain, mainAsShipped);
        writeFile(mOptions, optionsAsShipped);
        if (c.ordinaryUser)
            test::openToEveryone(mRootPath);
        c.spoil(c.which == Which::Main ? mMain : mOptions);
        const std::string before = test::folderListing(mRootPath);

        if (c.ordinaryUser) {
            runSetupAsOrdinaryUser(c.titles, c.goesOn, endingAnswers(c));
            test::openToEveryone(mRootPath);
        } else {
            runSetupAgain(endingAnswers(c));
            EXPECT_EQ(titlesAsked(), c.titles);
            EXPECT_FALSE(wentOn());
            closeBoth();
        }
        EXPECT_EQ(test::folderListing(mRootPath), before);
    }
}

// Another user's save that holds the file locked for five seconds is
// waited for: no message, and the start goes on.
TEST_P(SetupTrouble, FileLockedByAnotherUsersWriteIsWaitedFor)
{
    // The waits between tries take real time here, as the other's save does.
    setHeldFileSleeper([](int ms) { QThread::msleep(ms); });
    for (const QString& path : {mMain, mOptions}) {
        SCOPED_TRACE(path.toStdString());
        LongWrite other(path, std::chrono::seconds(5));
        ASSERT_TRUE(other.holding());
        runSetupAgain(0);
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        EXPECT_TRUE(wentOn());
        closeBoth();
    }
}

// A main database damaged beyond repair: the start offers the newest
// automatic backup that is sound (the newest copy may be the damaged file's,
// taken at the last exit) and goes on from it, the damaged file kept beside
// it under a name that no earlier kept file has.
TEST_P(SetupTrouble, InvalidMainDatabaseStartsFromTheNewestSoundBackup)
{
    setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    const auto freeClock = qScopeGuard([] { setFixedNow(std::nullopt); });
    const QString newest = automaticBackupPath(1);
    const QString second = automaticBackupPath(2);
    QDir().mkpath(QFileInfo(newest).absolutePath());
    writeFile(newest, pseudoRandomBytes(65536));
    placeDatedBackup(second, u"second generation"_s);
    const QString folder = QFileInfo(mMain).absolutePath() + u'/';
    const QString keptNames[] = {u"qlnpnd damaged 2024-05-01.mdb"_s,
                                 u"qlnpnd damaged 2024-05-01 (2).mdb"_s};
    QByteArray keptBefore;
    for (const QString& kept : keptNames) {
        SCOPED_TRACE(kept.toStdString());
        keepFirstPage(mMain);
        const QByteArray spoilt = contents(mMain);
        scriptedPrompts().asked.clear();

        runSetupAgain(QStringList{u"Use Backup"_s});

        expectBackupOffered(u"Invalid Database"_s,
                            u"The database you are trying to open: \r\n\r\n"_s + mMain
                                + u"\r\n\r\nis invalid: it is damaged and cannot be repaired."_s,
                            u"The invalid file is kept beside it as \""_s + kept + u"\"."_s);
        expectGoneOnFromBackup(u"second generation"_s);
        closeBoth();
        EXPECT_EQ(contents(folder + kept), spoilt) << "the damaged file is kept as it was";
        if (!keptBefore.isEmpty()) {
            EXPECT_EQ(contents(folder + keptNames[0]), keptBefore) << "an earlier kept file stays";
        }
        keptBefore = spoilt;
    }
}

// A main database whose version the program cannot tell (its own file with
// the version row and a table gone, or a legacy file whose conversion was
// refused) is no damaged one: the start offers the same ways on, and the file
// is kept beside the backup's copy byte for byte, under a name that says
// what it is.
TEST_P(SetupTrouble, UnknownVersionMainDatabaseStartsFromTheNewestSoundBackup)
{
    setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    const auto freeClock = qScopeGuard([] { setFixedNow(std::nullopt); });
    placeDatedBackup(automaticBackupPath(1), u"first generation"_s);
    const QString folder = QFileInfo(mMain).absolutePath() + u'/';
    const QString kept = u"qlnpnd unknown version 2024-05-01.mdb"_s;
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> spoil;
    } cases[] = {
        {"no version row and a table gone", spoilVersionAndLayout},
        {"legacy file not accepted",
         [](const QString& path) {
             writeFile(path, contents(QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb")));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshCase(Which::Main);
        c.spoil(mMain);
        const QByteArray unknown = contents(mMain);

        runSetupAgain(QStringList{u"Use Backup"_s});

        expectBackupOffered(
            u"Unknown Database Version"_s,
            u"The database:\r\n\r\n"_s + mMain
                + u"\r\n\r\ndoes not say which version of Korvex Pendrel it belongs to, and its "
                  "tables are not those of this version, so it cannot be brought up to date "
                  "safely.  It has been left as it was."_s,
            u"The file is kept beside it as \"qlnpnd unknown version 2024-05-01.mdb\"."_s);
        expectGoneOnFromBackup(u"first generation"_s);
        closeBoth();
        EXPECT_EQ(contents(folder + kept), unknown) << "the user's file is kept as it was";
        EXPECT_FALSE(QFileInfo::exists(folder + u"qlnpnd damaged 2024-05-01.mdb"_s));
        QFile::remove(folder + kept);
    }
}

// Without a sound automatic backup the Home edition has no way on from a
// main database of an unknown version, and says so as it always did; the
// Office edition still offers another folder. Either way the file and its
// folder stay as they were.
TEST_P(SetupTrouble, UnknownVersionWithoutASoundBackupLeavesTheFileAsItWas)
{
    const bool office = GetParam();
    const QString backup = automaticBackupPath(1);
    QDir().mkpath(QFileInfo(backup).absolutePath());
    writeFile(backup, pseudoRandomBytes(65536));
    freshCase(Which::Main);
    spoilVersionAndLayout(mMain);
    const std::string before = test::folderSnapshot(QFileInfo(mMain).absolutePath());

    runSetupAgain(QStringList{office ? u"Exit"_s : QString()});

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, u"Unknown Database Version"_s);
    const QString problem =
        u"The database:\r\n\r\n"_s + mMain
        + u"\r\n\r\ndoes not say which version of Korvex Pendrel it belongs to, and its tables "
          "are not those of this version, so it cannot be brought up to date safely.  It has been "
          "left as it was."_s;
    if (office) {
        EXPECT_TRUE(box.isMsgBox2);
        EXPECT_EQ(box.buttons, u"Another Folder,Exit"_s);
        EXPECT_EQ(box.text, problem
                                + u"  You can go on:\r\n\r\nAnother Folder opens the database in "
                                  "a folder you choose.\r\nExit ends Korvex Pendrel."_s);
    } else {
        EXPECT_FALSE(box.isMsgBox2);
        EXPECT_EQ(box.text,
                  problem + u"  Please restore it from a backup or try a different file."_s);
    }
    EXPECT_FALSE(wentOn());
    closeBoth();
    EXPECT_EQ(test::folderSnapshot(QFileInfo(mMain).absolutePath()), before);
}

// A main database the user may not change: the Office edition offers the
// database of another folder and the user's own, and goes on with the one
// chosen, which the next start opens too; the Home edition has no other
// database to offer and keeps its message. Run with an ordinary user's rights.
TEST_P(SetupTrouble, MainDatabaseRefusedForPermissionOffersOtherFolders)
{
    const bool office = GetParam();
    const QString shared = at(u"server/office/"_s);
    const QString elsewhere = at(u"elsewhere/"_s);
    placeMain(shared + u"qlnpnd.mdb"_s, {}, u"shared"_s);
    placeMain(elsewhere + u"qlnpnd.mdb"_s, {}, u"elsewhere"_s);
    const QString refused = office ? shared + u"qlnpnd.mdb"_s : mMain;
    const QByteArray refusedBytes = contents(refused);

    const struct
    {
        const char* name;
        QStringList answers;   // to the question, asked again after a cancelled chooser
        QStringList folders;   // what the folder chooser answers, in turn
        QString marker;        // of the database the start goes on with
        QString location;      // option 12 afterwards
    } cases[] = {
        {"my data folder", {u"My Data Folder"_s}, {}, QString(), QString()},
        {"another folder", {u"Another Folder"_s, u"Another Folder"_s}, {QString(), elsewhere},
         u"elsewhere"_s, elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!office && !c.folders.isEmpty())
            continue;
        if (office) {
            OptionsDatabase = dao::Database(mOptions);
            SetSOption(kDatabaseLocationOption, shared);
            OptionsDatabase.close();
        }
        test::openToEveryone(mRootPath);
        QFile::setPermissions(refused, kReadOnlyFile);
        const int result = test::runAsOrdinaryUser(mRootPath, [&] {
            qputenv("TMPDIR", "/tmp");
            QStringList folders = c.folders;
            setFolderChooser([&](QWidget*) { return folders.isEmpty() ? QString() : folders.takeFirst(); });
            scriptedPrompts().asked.clear();
            if (office)
                queue(c.answers);
            else
                scriptedPrompts().answer(vbOK);
            mShutDowns = 0;
            pendrel::Setup();
            const auto& asked = scriptedPrompts().asked;
            if (!office) {
                // No way on: the message as it always was, and the end.
                EXPECT_EQ(titlesAsked(), QStringList{kPermission});
                EXPECT_FALSE(asked.value(0).isMsgBox2);
                EXPECT_FALSE(wentOn());
                closeBoth();
                return ::testing::Test::HasFailure() ? 1 : 0;
            }
            EXPECT_EQ(titlesAsked(), QStringList(c.answers.size(), kPermission));
            EXPECT_EQ(asked.value(0).buttons, u"Another Folder,My Data Folder,Exit"_s);
            EXPECT_EQ(asked.value(0).text,
                      u"Korvex Pendrel cannot save changes to the database:\r\n\r\n"_s + refused
                          + u"\r\n\r\nYour account does not have permission to change this "
                            "file.\r\n\r\nAsk the person who manages this computer to give you "
                            "permission to read and change the file and its folder, then start "
                            "Korvex Pendrel again.  Or go on now:\r\n\r\nAnother Folder opens "
                            "the database in a folder you choose.\r\nMy Data Folder goes back to "
                            "the database in your own data folder.\r\nExit ends Korvex "
                            "Pendrel."_s);
            EXPECT_TRUE(folders.isEmpty());
            EXPECT_TRUE(wentOn());
            EXPECT_EQ(markerOf(MainDatabase), c.marker);
            EXPECT_EQ(GetSOption(kDatabaseLocationOption), c.location);
            closeBoth();
            // The next start goes to the same database without a word.
            scriptedPrompts().asked.clear();
            pendrel::Setup();
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_TRUE(wentOn());
            EXPECT_EQ(markerOf(MainDatabase), c.marker);
            closeBoth();
            setFolderChooser({});
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        EXPECT_EQ(result, 0) << "see the child's report above";
        EXPECT_EQ(contents(refused), refusedBytes);
    }
}

// A chosen folder the account may only read, with a database in it that
// anyone may change but no "Backup" folder yet, or with nothing in it: the
// start says that the folder cannot be written, with the ways on, and
// leaves it as it was.
TEST_P(SetupTrouble, ChosenFolderTheAccountMayNotWriteOffersOtherFolders)
{
    if (!GetParam())
        GTEST_SKIP() << "only the Office edition keeps its database in a chosen folder";
    const QString chosen = at(u"server/readonly"_s);
    const QString database = chosen + u"/qlnpnd.mdb"_s;
    const struct
    {
        const char* name;
        bool withDatabase;
    } cases[] = {{"with its database", true}, {"empty", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(chosen).removeRecursively();
        QDir().mkpath(chosen);
        if (c.withDatabase) {
            placeMain(database, {}, u"shared"_s);
            ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0666), 0);
        }
        OptionsDatabase = dao::Database(mOptions);
        SetSOption(kDatabaseLocationOption, chosen + u'/');
        OptionsDatabase.close();
        test::openToEveryone(mRootPath);
        ASSERT_EQ(::chmod(QFile::encodeName(chosen).constData(), 0555), 0);
        const std::string before = test::folderSnapshot(chosen);

        const int result = test::runAsOrdinaryUser(mRootPath, [&] {
            qputenv("TMPDIR", "/tmp");
            scriptedPrompts().asked.clear();
            queue({u"My Data Folder"_s});
            mShutDowns = 0;
            pendrel::Setup();
            const auto& asked = scriptedPrompts().asked;
            EXPECT_EQ(titlesAsked(), QStringList{kPermission});
            EXPECT_TRUE(asked.value(0).isMsgBox2);
            EXPECT_EQ(asked.value(0).buttons, u"Another Folder,My Data Folder,Exit"_s);
            EXPECT_EQ(asked.value(0).text,
                      u"Korvex Pendrel cannot save changes to the database:\r\n\r\n"_s + database
                          + u"\r\n\r\nYour account does not have permission to create files in "
                            "its folder:\r\n\r\n"_s
                          + chosen
                          + u"\r\n\r\nAsk the person who manages this computer to give you "
                            "permission to read and change the file and its folder, then start "
                            "Korvex Pendrel again.  Or go on now:\r\n\r\nAnother Folder opens "
                            "the database in a folder you choose.\r\nMy Data Folder goes back to "
                            "the database in your own data folder.\r\nExit ends Korvex "
                            "Pendrel."_s);
            EXPECT_TRUE(wentOn());
            EXPECT_EQ(MainDatabasePath, mMain);
            EXPECT_EQ(GetSOption(kDatabaseLocationOption), QString());
            closeBoth();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        ::chmod(QFile::encodeName(chosen).constData(), 0755);
        EXPECT_EQ(result, 0) << "see the child's report above";
        EXPECT_EQ(test::folderSnapshot(chosen), before);
    }
}

// A legacy file that is no database of the program (here the samples of
// two other programs) is converted to be looked at, then refused: the start
// says so, and every file that was there stays as it was, the copies an
// earlier conversion kept among them; nothing is added.
TEST_P(SetupTrouble, RefusedLegacyFileLeavesExactlyTheFilesThatWereThere)
{
    const struct
    {
        const char* name;
        Which which;
        QString sample;
        QString title;
    } cases[] = {
        {"Jet 3 main", Which::Main, u"jackcess-testV1997.mdb"_s, u"Unknown Database Version"_s},
        {"Jet 4 main", Which::Main, u"node-adodb.mdb"_s, u"Unknown Database Version"_s},
        {"Jet 3 options", Which::Options, u"jackcess-testV1997.mdb"_s, kInvalidOptions},
        {"Jet 4 options", Which::Options, u"node-adodb.mdb"_s, kInvalidOptions},
    };
    // What earlier conversions of the main and the options database kept.
    const QStringList kEarlierCopies = {u"conversionbackup.mdb"_s, u"convertedfile.mdb"_s,
                                        u"options.jet"_s};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = freshCase(c.which);
        const QString beside = QFileInfo(path).absolutePath() + u'/';
        writeFile(path, contents(QStringLiteral(PENDREL_TESTDATA "/jet/") + c.sample));
        for (const QString& earlier : kEarlierCopies)
            writeFile(beside + earlier, "kept from earlier: " + earlier.toUtf8());
        const std::string before = test::folderSnapshot(beside);

        // The Office edition offers another folder for the main database,
        // which Exit declines.
        const bool wayOn = GetParam() && c.which == Which::Main;
        runSetupAgain(QStringList{wayOn ? u"Exit"_s : QString()});

        EXPECT_EQ(titlesAsked(), QStringList{c.title});
        EXPECT_FALSE(wentOn());
        closeBoth();
        EXPECT_EQ(test::folderSnapshot(beside), before);
        for (const QString& earlier : kEarlierCopies)
            QFile::remove(beside + earlier);
    }
}

// What stands at a database's path may be no file at all: a named pipe or a
// socket is no database ("Invalid Database", never waited on, the way on
// declined), a link that
// leads nowhere cannot be read (and is no missing file, to be put in place
// from the automatic backup). Each gets its one message within moments (the
// child that runs the start is stopped after ten seconds) and everything is
// left as it was.
TEST_P(SetupTrouble, EntriesThatAreNoFileGetTheirAnswerAtOnce)
{
    using test::SpecialEntry;
    const QString kCannotRead = u"Cannot Read Database"_s;
    const struct
    {
        SpecialEntry entry;
        Which which;
        QString title;
    } cases[] = {
        {SpecialEntry::Pipe, Which::Main, kInvalid},
        {SpecialEntry::Pipe, Which::Options, kInvalidOptions},
        {SpecialEntry::Socket, Which::Main, kInvalid},
        {SpecialEntry::Socket, Which::Options, kInvalidOptions},
        {SpecialEntry::LinkLoop, Which::Main, kCannotRead},
        {SpecialEntry::LinkLoop, Which::Options, kCannotRead},
        {SpecialEntry::DanglingLink, Which::Main, kCannotRead},
        {SpecialEntry::DanglingLink, Which::Options, kCannotRead},
    };
    // A missing main database would come back from here.
    placeMain(u"appdata/"_s + AppSubFolder + (GetParam() ? u"/Backups/Backup1.pno"_s
                                                         : u"/Backups/Backup1.pnd"_s),
              {});
    for (const auto& c : cases) {
        SCOPED_TRACE(test::specialEntryName(c.entry));
        SCOPED_TRACE(c.which == Which::Main ? "as the main database" : "as the options database");
        const QString path = freshCase(c.which);
        QFile::remove(path);
        ASSERT_TRUE(test::makeSpecialEntry(c.entry, path));
        const QString kind = test::entryKindAt(path);
        const std::string before = test::folderListing(mRootPath);

        // The automatic backup is a way on from a main database that is no
        // database, which Exit declines.
        const bool wayOn = c.which == Which::Main && c.title == kInvalid;
        const int result = test::runWithin(10, [&] {
            runSetupAgain(QStringList{wayOn ? u"Exit"_s : QString()});
            const bool asExpected = titlesAsked() == QStringList{c.title} && !wentOn();
            if (!asExpected)
                std::fprintf(stderr, "asked: %s\n", qPrintable(titlesAsked().join(u" | "_s)));
            closeBoth();
            return asExpected ? 0 : 1;
        });

        EXPECT_EQ(result, 0) << "-1: the start waited; 1: another answer";
        EXPECT_EQ(test::entryKindAt(path), kind);
        EXPECT_EQ(test::folderListing(mRootPath), before);
        QFile::remove(path);
        QFile::remove(path + u".loop"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, SetupTrouble, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel

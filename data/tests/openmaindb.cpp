// Opening the main database: a current file, a file held by another user, a
// damaged file rebuilt, files that are no database, ten failed attempts, a
// legacy Jet file converted on the way, and closing.

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"
#include "tests/support/childprocess.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

const QString kJet3File = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");
const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A main database at the current layout holding `households` households,
// its stored version set to `version`.
void makeMainDatabase(const QString& path, double version = 5.0, int households = 3)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    db.execute(u"UPDATE ProgramVersion SET ProgramVersion = ?"_s, {version});
    db.beginTrans();
    for (int i = 1; i <= households; ++i)
        db.execute(u"INSERT INTO Roof (RoofNumber, RoofName, sortName) VALUES (?, ?, ?)"_s,
                   {i, u"Household %1"_s.arg(i), u"Sort %1"_s.arg(i, 5, 10, QChar(u'0'))});
    db.commitTrans();
    db.close();
}

// The page size a database file's header names, read from an open file.
int pageSizeOf(QFile& file)
{
    file.seek(0);
    const QByteArray header = file.read(100);
    const int size = qFromBigEndian<quint16>(header.constData() + 16);
    return size == 1 ? 65536 : size;
}

// The first page of one of Roof's indexes.
int rootPageOfAnIndex(const QString& path)
{
    dao::Database db(path);
    dao::Statement query(db.connection()->handle(),
                         u"SELECT rootpage FROM sqlite_schema WHERE type = 'index' "
                         "AND tbl_name = 'Roof' AND rootpage > 1 ORDER BY rootpage DESC"_s,
                         dao::SqlContext::Read);
    return query.step() ? int(query.value(0).toLongLong()) : 0;
}

// Overwrites one page of the file with noise.
void damagePage(const QString& path, int page)
{
    ASSERT_GT(page, 1);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int pageSize = pageSizeOf(file);
    ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
    file.write(QByteArray(pageSize, '\x5A'));
}

// Overwrites the first page of one of Roof's indexes with noise: the rows
// stay readable, the file fails its integrity check.
void damageAnIndex(const QString& path)
{
    damagePage(path, rootPageOfAnIndex(path));
}

// Overwrites a page in the middle of the file, far from the first pages of
// the tables and indexes: only a pass over the whole file finds it.
void damageAPageDeepInside(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int pageSize = pageSizeOf(file);
    const qint64 pages = file.size() / pageSize;
    ASSERT_GT(pages, 40);
    ASSERT_TRUE(file.seek((pages * 2 / 3) * pageSize));
    file.write(QByteArray(pageSize, '\x5A'));
}

// Leaves the file as a run that is killed in the middle of a save leaves it:
// another process saves `saved` individuals named Ann, then renames them all
// and adds `unsaved` more without saving, and is killed. With a small page
// cache the unsaved pages reach the disk: in WAL mode as pages of the log,
// with a rollback journal in the file itself, the journal holding what they
// were before.
void killWriterMidSave(const QString& path, bool wal, int saved, int unsaved)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK)
            ::_exit(1);
        dao::registerTextFunctions(db);
        const auto run = [db](const char* sql) {
            if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
                ::_exit(2);
        };
        run(wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE");
        run("PRAGMA cache_size = 10");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Person (RoofNumber, PersonNumber, FirstName, LastName) "
                           "VALUES (1, ?, 'Ann', 'Lee')",
                           -1, &insert, nullptr);
        const auto add = [insert](int from, int count) {
            for (int n = from; n < from + count; ++n) {
                sqlite3_bind_int(insert, 1, n);
                if (sqlite3_step(insert) != SQLITE_DONE)
                    ::_exit(3);
                sqlite3_reset(insert);
            }
        };
        run("BEGIN IMMEDIATE");
        add(1, saved);
        run("COMMIT");
        run("BEGIN IMMEDIATE");
        run("UPDATE Person SET FirstName = 'Bob'");
        add(saved + 1, unsaved);
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    const bool writing = ::read(ready[0], &byte, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ASSERT_TRUE(writing) << "the writer failed before it was killed";
}

// Whether SQLite takes the rollback journal beside the file for one to play
// back: not empty, its header not zeroed.
bool journalIsHot(const QString& path)
{
    QFile journal(path + u"-journal"_s);
    if (!journal.open(QIODevice::ReadOnly))
        return false;
    const QByteArray first = journal.read(1);
    return first.size() == 1 && first[0] != '\0';
}

// The header of a write-ahead log, as SQLite writes it before the first page.
QByteArray logHeader(const QString& folder)
{
    const QString path = folder + u"/header.db"_s;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; CREATE TABLE t (x)", nullptr, nullptr, nullptr);
    const QByteArray header = contents(path + u"-wal"_s).left(32);
    sqlite3_close(db);
    QFile::remove(path);
    return header;
}

int countRows(dao::Database& db, const QString& table)
{
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from "_s + table,
                                         dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

// How many individuals have the first name.
int countNamed(dao::Database& db, const QString& firstName)
{
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from Person where FirstName = ?"_s,
                                         dao::RecordsetType::Snapshot, {firstName});
    return int(rs.field(u"n"_s).toLongLong());
}

// Lines of the debug log that report a failed attempt.
QStringList attemptErrorLines()
{
    QStringList lines;
    for (const QString& line : DebugLog::text().split(u"\r\n"_s))
        if (line.contains(u":OpenMainDB Error hit: "_s))
            lines.prepend(line.section(u": "_s, 1));   // oldest first, time stamp dropped
    return lines;
}

class OpenMainDBTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DebugLog::setText(QString());
        MainDatabase.close();
        DatabaseVersion = 0.0f;
        DataFolder = mDir.path() + u'/';
        MainDatabasePath = DataFolder + u"qlnpnd.mdb"_s;
        setHeldFileSleeper([this](int ms) {
            mWaits.append(ms);
            if (mOnWait)
                mOnWait();
        });
        setSplashCaptionHook([this](const QString& caption) { mCaptions.append(caption); });
        setShutDownHook([this] { ++mShutDowns; });
    }

    void TearDown() override
    {
        MainDatabase.close();
        setHeldFileSleeper({});
        setSplashCaptionHook({});
        setShutDownHook({});
        ShuttingDown = false;
    }

    QString at(const QString& name) const { return DataFolder + name; }
    test::ScriptedPrompts& prompts() { return test::scriptedPrompts(); }

    QTemporaryDir mDir;
    QList<int> mWaits;
    QStringList mCaptions;
    std::function<void()> mOnWait;
    int mShutDowns = 0;
};

TEST_F(OpenMainDBTest, CurrentFileOpensAtOnceAndReplacesTheEarlierDatabase)
{
    makeMainDatabase(MainDatabasePath, 5.0);
    makeMainDatabase(at(u"earlier.mdb"_s));
    MainDatabase = dao::Database(at(u"earlier.mdb"_s));
    const dao::ConnectionPtr earlier = MainDatabase.connection();

    OpenMainDB();

    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(QFileInfo(MainDatabase.path()).fileName(), u"qlnpnd.mdb"_s);
    EXPECT_EQ(earlier->db, nullptr) << "the earlier database is closed";
    EXPECT_EQ(DatabaseVersion, 5.0f);
    EXPECT_TRUE(prompts().asked.isEmpty());
    EXPECT_TRUE(mWaits.isEmpty());
    EXPECT_EQ(mCaptions, QStringList{u"Opening Database"_s});
    EXPECT_TRUE(attemptErrorLines().isEmpty());
    EXPECT_EQ(DebugLog::text().count(u"Opening ADODB Connection"_s), 1);
    EXPECT_EQ(countRows(MainDatabase, u"Roof"_s), 3);
}

TEST_F(OpenMainDBTest, ChecksAndIndexesOfAnEarlierFormAreBroughtUpToDateOnOpening)
{
    // Earlier versions of the database layer wrote one trigger statement per
    // rule, and had no index that covers the listing in sort-name order (nor
    // one on the household name before a first import); such a file gets
    // the current form the first time it is opened.
    makeMainDatabase(MainDatabasePath, 5.0);
    const QStringList speedIndexes{u"pendrel_help_Roof_sortName_RoofName_RoofNumber"_s,
                                   u"pendrel_help_Roof_RoofName"_s,
                                   u"pendrel_help_Roof_LastName_FirstName"_s,
                                   u"pendrel_help_Roof_Company"_s};
    {
        dao::Database db(MainDatabasePath);
        for (const QString& index : speedIndexes)
            db.execute(u"DROP INDEX "_s + index);
        for (const QString& sql : {
                 u"DROP TRIGGER \"pendrel_dao_ins_RoofTypeAssignment\""_s,
                 u"DROP TRIGGER \"pendrel_dao_upd_RoofTypeAssignment\""_s,
                 u"CREATE TRIGGER \"pendrel_dao_ins_RoofTypeAssignment\" BEFORE INSERT ON "
                 "\"RoofTypeAssignment\" BEGIN "
                 "SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW.\"RoofNumber\" IS NULL; "
                 "SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW.\"RoofType\" IS NULL; END"_s,
                 u"CREATE TRIGGER \"pendrel_dao_upd_RoofTypeAssignment\" BEFORE UPDATE ON "
                 "\"RoofTypeAssignment\" BEGIN "
                 "SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW.\"RoofNumber\" IS NULL; "
                 "SELECT RAISE(ABORT, 'dao:3058:') WHERE NEW.\"RoofType\" IS NULL; END"_s})
            db.execute(sql);
    }

    OpenMainDB();

    ASSERT_TRUE(MainDatabase.isOpen());
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select sql from sqlite_schema where type = 'trigger' "
        "and tbl_name = 'RoofTypeAssignment'"_s,
        dao::RecordsetType::Snapshot);
    int triggers = 0;
    for (; !rs.eof(); rs.moveNext(), ++triggers)
        EXPECT_TRUE(rs.field(u"sql"_s).toString().contains(u"SELECT CASE WHEN"_s));
    EXPECT_EQ(triggers, 2);
    try {
        MainDatabase.execute(
            u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (1, null)"_s);
        ADD_FAILURE() << "Null in a Required index was stored";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3058);
    }
    EXPECT_EQ(dao::SchemaEditor(MainDatabase).updateCheckTriggers(), 0);
    for (const QString& name : speedIndexes) {
        dao::Recordset index = MainDatabase.openRecordset(
            u"select name from sqlite_schema where type = 'index' and name = ?"_s,
            dao::RecordsetType::Snapshot, {name});
        EXPECT_FALSE(index.eof()) << name.toStdString();
    }
}

// An earlier program holds the file open, its statement on the household
// names prepared, while this one opens it and adds the indexes for speed:
// the earlier program reads and writes on as before, and the indexes hold
// its rows.
TEST_F(OpenMainDBTest, IndexesAddedWhileAnEarlierProgramHoldsTheFileLeaveItWorking)
{
    makeMainDatabase(MainDatabasePath, 5.0);
    {
        dao::Database db(MainDatabasePath);
        for (const char* index : {"pendrel_help_Roof_LastName_FirstName", "pendrel_help_Roof_Company"})
            db.execute(u"DROP INDEX "_s + QString::fromLatin1(index));
        db.execute(u"UPDATE Roof SET FirstName = 'Ann', LastName = 'Lee' WHERE RoofNumber = 1"_s);
    }
    int ready[2];
    int added[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(added), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::close(added[1]);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(MainDatabasePath).constData(), &db,
                            SQLITE_OPEN_READWRITE, nullptr)
            != SQLITE_OK)
            ::_exit(1);
        dao::registerTextFunctions(db);
        sqlite3_stmt* named = nullptr;
        if (sqlite3_prepare_v2(db,
                               "SELECT count(*) FROM Roof WHERE LastName = 'Lee' "
                               "AND FirstName = 'Ann'",
                               -1, &named, nullptr)
            != SQLITE_OK)
            ::_exit(2);
        const auto count = [named] {
            sqlite3_reset(named);
            return sqlite3_step(named) == SQLITE_ROW ? sqlite3_column_int(named, 0) : -1;
        };
        if (count() != 1)
            ::_exit(3);
        sqlite3_reset(named);
        char byte = 1;
        if (::write(ready[1], &byte, 1) != 1 || ::read(added[0], &byte, 1) != 1)
            ::_exit(4);
        if (sqlite3_exec(db,
                         "INSERT INTO Roof (RoofNumber, RoofName, sortName, FirstName, LastName) "
                         "VALUES (100, 'Ann Lee', 'Lee', 'Ann', 'Lee')",
                         nullptr, nullptr, nullptr)
            != SQLITE_OK)
            ::_exit(5);
        if (count() != 2)
            ::_exit(6);
        sqlite3_finalize(named);
        sqlite3_close(db);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(added[0]);
    char byte = 0;
    const bool holding = ::read(ready[0], &byte, 1) == 1;

    OpenMainDB();

    const bool told = ::write(added[1], &byte, 1) == 1;
    int status = -1;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(added[1]);
    ASSERT_TRUE(holding && told);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ASSERT_TRUE(MainDatabase.isOpen());
    for (const char* index : {"pendrel_help_Roof_LastName_FirstName", "pendrel_help_Roof_Company"}) {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select name from sqlite_schema where type = 'index' and name = ?"_s,
            dao::RecordsetType::Snapshot, {QString::fromLatin1(index)});
        EXPECT_FALSE(rs.eof()) << index;
    }
    dao::Recordset check = MainDatabase.openRecordset(
        u"select integrity_check as result from pragma_integrity_check()"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(check.field(u"result"_s).toString(), u"ok"_s);
    dao::Recordset named = MainDatabase.openRecordset(
        u"select count(*) as n from Roof where LastName = 'Lee' and FirstName = 'Ann'"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(named.field(u"n"_s).toLongLong(), 2);
}

TEST_F(OpenMainDBTest, StoredVersionIsRead)
{
    for (double stored : {5.0, 5.5}) {
        makeMainDatabase(MainDatabasePath, stored);
        OpenMainDB();
        EXPECT_EQ(DatabaseVersion, float(stored));
        MainDatabase.close();
        QFile::remove(MainDatabasePath);
    }
}

// A version row that says nothing usable never starts the upgrade chain and
// never lets the version of an earlier open stand in: on a file with the
// current tables the row is written anew; on any other file nothing is
// changed and the user is told.
TEST_F(OpenMainDBTest, SpoiltVersionRowIsDecidedByTheTables)
{
    const struct
    {
        const char* name;
        QString spoil;
    } spoilt[] = {
        {"no row", u"DELETE FROM ProgramVersion"_s},
        {"Null", u"UPDATE ProgramVersion SET ProgramVersion = NULL"_s},
        {"text", u"UPDATE ProgramVersion SET ProgramVersion = 'five'"_s},
        {"negative", u"UPDATE ProgramVersion SET ProgramVersion = -3"_s},
        {"zero", u"UPDATE ProgramVersion SET ProgramVersion = 0"_s},
        {"no table", u"DROP TABLE ProgramVersion"_s},
    };
    for (const auto& c : spoilt) {
        SCOPED_TRACE(c.name);
        QFile::remove(MainDatabasePath);
        makeMainDatabase(MainDatabasePath);
        {
            dao::Database db(MainDatabasePath);
            db.execute(u"UPDATE Roof SET RoofName = 'Kept As Stored' WHERE RoofNumber = 1"_s);
            db.execute(c.spoil);
        }
        DatabaseVersion = 1.5f;   // an earlier open's version must not be taken
        OpenMainDB();

        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(DatabaseVersion, 5.0f);
        EXPECT_TRUE(prompts().asked.isEmpty());
        EXPECT_TRUE(attemptErrorLines().isEmpty());
        dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s,
                                                       dao::RecordsetType::Snapshot);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(u"ProgramVersion"_s).toDouble(), 5.0);
        rs.moveNext();
        EXPECT_TRUE(rs.eof()) << "one row";
        dao::Recordset name = MainDatabase.openRecordset(
            u"select RoofName from Roof where RoofNumber = 1"_s, dao::RecordsetType::Snapshot);
        EXPECT_EQ(name.field(u"RoofName"_s).toString(), u"Kept As Stored"_s) << "no step ran";
        MainDatabase.close();
    }

    // An older layout whose row is spoilt: which steps it needs cannot be told.
    QFile::remove(MainDatabasePath);
    {
        dao::Database db = dao::Database::create(MainDatabasePath);
        schema::createBaseMainDatabase(db, 1.0);
        db.execute(u"DELETE FROM ProgramVersion"_s);
    }
    const QByteArray before = contents(MainDatabasePath);
    prompts().answer(vbOK);
    DatabaseVersion = 5.0f;
    OpenMainDB();
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Unknown Database Version"_s);
    EXPECT_TRUE(prompts().asked[0].text.contains(MainDatabasePath));
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(MainDatabasePath, at(u"qlnpnd.mdb"_s));
    EXPECT_EQ(contents(MainDatabasePath), before) << "the file is left as it was";
}

// A database whose texts a later version orders by a collation this one
// lacks: told in the program's words, never repaired, left byte for byte.
TEST_F(OpenMainDBTest, FileOfALaterTextOrderIsToldAndLeftAsItWas)
{
    makeMainDatabase(MainDatabasePath);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(MainDatabasePath).constData(), &db), SQLITE_OK);
    sqlite3_create_collation_v2(db, "NOCASE_U9", SQLITE_UTF8, nullptr,
                                [](void*, int, const void*, int, const void*) { return 0; },
                                nullptr);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE Later (Name TEXT COLLATE NOCASE_U9);"
                           "CREATE INDEX LaterName ON Later (Name)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const QByteArray before = contents(MainDatabasePath);
    prompts().answer(vbOK);

    OpenMainDB();

    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Unknown Database Version"_s);
    EXPECT_EQ(prompts().asked[0].text,
              u"The database:\r\n\r\n"_s + MainDatabasePath + u"\r\n\r\n"_s
                  + u"was made or changed by a later version of Korvex Pendrel: it orders its "
                    "texts in a way that this version does not know, so this version cannot "
                    "use it.  It has been left as it was.  Please restore it from a backup or "
                    "try a different file."_s);
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(contents(MainDatabasePath), before) << "the file is left as it was";
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"qlnpnd.mdb"_s});
}

const QString kRepairText =
    u"The database must be repaired.  In order to do this all users must exit Korvex Pendrel. "
    "\r\nAfter the users exit the software press OK to try again."_s;

// A sound file that another user holds is waited for: never repaired, and
// the user is asked nothing.
TEST_F(OpenMainDBTest, HeldFileIsWaitedForAndNeverRepaired)
{
    makeMainDatabase(MainDatabasePath);
    const QByteArray before = contents(MainDatabasePath);
    dao::OpenOptions exclusive;
    exclusive.exclusive = true;
    dao::Database holder(MainDatabasePath, exclusive);
    mOnWait = [&] {
        EXPECT_EQ(contents(MainDatabasePath), before);
        holder.close();   // the other user leaves meanwhile
    };

    OpenMainDB();

    EXPECT_TRUE(prompts().asked.isEmpty());
    EXPECT_EQ(mWaits, QList<int>{1000});
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(countRows(MainDatabase, u"Roof"_s), 3);
    EXPECT_FALSE(QFile::exists(at(u"RepairBackup.mdb"_s)));
    // One line for each attempt, the one that met the held file included.
    EXPECT_EQ(DebugLog::text().count(u"Opening ADODB Connection"_s), 2);
    const QStringList errors = attemptErrorLines();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(u"1:OpenMainDB Error hit: 3356 Desc: "_s)) << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].endsWith(u" Line: 30"_s)) << qPrintable(errors[0]);
}

// A damaged file that another user has open cannot be rebuilt under them.
TEST_F(OpenMainDBTest, DamagedFileHeldByAnotherUserCancelEndsTheProgram)
{
    makeMainDatabase(MainDatabasePath, 5.0, 600);
    damageAnIndex(MainDatabasePath);
    const QByteArray before = contents(MainDatabasePath);
    dao::Database other(MainDatabasePath);   // another user's shared open

    prompts().answer(vbCancel);
    OpenMainDB();

    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Database Repair"_s);
    EXPECT_EQ(prompts().asked[0].text, kRepairText);
    EXPECT_EQ(prompts().asked[0].style, int(vbOKCancel));
    EXPECT_EQ(mShutDowns, 1);
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_TRUE(mWaits.isEmpty());
    EXPECT_EQ(mCaptions, (QStringList{u"Opening Database"_s, u"Compacting Database"_s}));
    EXPECT_FALSE(QFile::exists(at(u"RepairBackup.mdb"_s)));
    other.close();
    EXPECT_EQ(contents(MainDatabasePath), before);
}

TEST_F(OpenMainDBTest, DamagedFileHeldByAnotherUserOkTriesAgainAfterTheWait)
{
    makeMainDatabase(MainDatabasePath, 5.0, 600);
    damageAnIndex(MainDatabasePath);
    dao::Database other(MainDatabasePath);
    mOnWait = [&] { other.close(); };   // the other user leaves meanwhile

    prompts().answer(vbOK);   // Database Repair
    prompts().answer(vbOK);   // Repair Complete
    OpenMainDB();

    ASSERT_EQ(prompts().asked.size(), 2);
    EXPECT_EQ(prompts().asked[0].title, u"Database Repair"_s);
    EXPECT_EQ(prompts().asked[1].title, u"Repair Complete"_s);
    EXPECT_EQ(mShutDowns, 0);
    EXPECT_EQ(mWaits, (QList<int>{1000, 1000}));
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    EXPECT_EQ(countRows(MainDatabase, u"Roof"_s), 600);
}

TEST_F(OpenMainDBTest, DamagedFileIsRebuiltWithItsRows)
{
    makeMainDatabase(MainDatabasePath, 5.0, 600);
    damageAnIndex(MainDatabasePath);
    {
        dao::Database check(MainDatabasePath);
        ASSERT_FALSE(check.integrityCheck());
    }

    prompts().answer(vbOK);
    OpenMainDB();

    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Repair Complete"_s);
    EXPECT_EQ(prompts().asked[0].text, u"Database was successfully repaired"_s);
    EXPECT_EQ(mWaits, QList<int>{1000}) << "the repaired file opens in the next attempt";
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    EXPECT_EQ(countRows(MainDatabase, u"Roof"_s), 600);
    EXPECT_EQ(DatabaseVersion, 5.0f);
    EXPECT_FALSE(QFile::exists(at(u"RepairBackup.mdb"_s)));
    // The database layer's tables, indexes and checks came back with the rows.
    makeMainDatabase(at(u"fresh.mdb"_s));
    dao::Database fresh(at(u"fresh.mdb"_s));
    dao::SchemaEditor editor(MainDatabase);
    dao::SchemaEditor freshEditor(fresh);
    EXPECT_EQ(editor.tables(), freshEditor.tables());
    for (const QString& table : freshEditor.tables())
        EXPECT_EQ(editor.indexes(table).size(), freshEditor.indexes(table).size())
            << qPrintable(table);
    try {
        MainDatabase.execute(u"INSERT INTO Roof (RoofNumber, RoofName) VALUES (1, ?)"_s,
                             {QString(60, u'x')});
        ADD_FAILURE() << "a name longer than its field was stored";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3163);
    }
}

TEST_F(OpenMainDBTest, FilesThatAreNoDatabaseAreReportedInvalid)
{
    const struct
    {
        const char* name;
        QByteArray bytes;   // empty name: no file at all
        bool exists;
    } cases[] = {
        {"text", "Name,Address\r\nSmith,Main Street\r\n", true},
        {"empty", QByteArray(), true},
        {"missing", QByteArray(), false},
        {"newer legacy format", QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21)
                                    + QByteArray(8192, '\0'),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(at(u"qlnpnd.mdb"_s));
        MainDatabasePath = at(u"qlnpnd.mdb"_s);
        if (c.exists)
            writeFile(MainDatabasePath, c.bytes);
        prompts().asked.clear();
        prompts().answer(vbOK);

        OpenMainDB();

        ASSERT_EQ(prompts().asked.size(), 1);
        EXPECT_EQ(prompts().asked[0].title, u"Invalid Database"_s);
        EXPECT_EQ(prompts().asked[0].style, int(vbCritical));
        EXPECT_EQ(prompts().asked[0].text,
                  u"The database you are trying to open: \r\n\r\n"_s + at(u"qlnpnd.mdb"_s)
                      + u"\r\n\r\nis invalid.  Please try a different file"_s);
        EXPECT_TRUE(MainDatabasePath.isEmpty());
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_EQ(QFile::exists(at(u"qlnpnd.mdb"_s)), c.exists);
        if (c.exists) {
            EXPECT_EQ(contents(at(u"qlnpnd.mdb"_s)), c.bytes) << "the file is left as it was";
        }
        EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.exists ? 1 : 0);
    }
    EXPECT_TRUE(mWaits.isEmpty());
}

// While the program starts, a disk without room for what opening needs (the
// log's index of a file in WAL mode, the rebuilt copy of a damaged file) is
// told as a full disk at once, and the file is left as it was for a start
// once there is room. What is no database, or cannot be rebuilt at all, is
// still told invalid.
TEST_F(OpenMainDBTest, AFullDiskIsToldAsSuchAndDamageStillAsDamage)
{
    const QString small = at(u"small"_s);
    const QString path = small + u"/qlnpnd.mdb"_s;
    const QString filler = small + u"/filler"_s;
    // Files made on the small disk before it is filled.
    auto makeWithLog = [&] { makeMainDatabase(path, 5.0, 600); };
    auto makeWithJournal = [&] {
        makeMainDatabase(path, 5.0, 600);
        dao::Database(path, {.sharedFolder = true}).close();
    };
    const struct
    {
        const char* name;
        std::function<void()> make;
        bool invalid;   // told invalid; else told the disk is full
    } cases[] = {
        {"sound, with a log", makeWithLog, false},
        {"damaged index, with a log", [&] { makeWithLog(); damageAnIndex(path); }, false},
        {"damaged index, with a rollback journal",
         [&] { makeWithJournal(); damageAnIndex(path); }, false},
        {"first page overwritten",
         [&] {
             makeWithLog();
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.write(QByteArray(4096, '\x5A'));
         },
         true},
        {"no database", [&] { writeFile(path, "Name,Address\r\nSmith,Main Street\r\n"); }, true},
    };
    const int result = test::runOnSmallFileSystem(small, 2048, [&] {
        StartupInProgress = true;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            for (const QString& name : QDir(small).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(small + u'/' + name);
            c.make();
            const QByteArray before = contents(path);
            const QStringList files = QDir(small).entryList(QDir::Files | QDir::Hidden);
            if (test::fillLeaving(filler, 0) < 0)
                return 10;
            MainDatabasePath = path;
            FullDiskToldAtStartUp = false;
            prompts().asked.clear();
            prompts().answer(vbOK);

            OpenMainDB();

            QFile::remove(filler);
            EXPECT_FALSE(MainDatabase.isOpen());
            EXPECT_EQ(prompts().asked.size(), 1);
            if (c.invalid) {
                EXPECT_EQ(prompts().asked.value(0).title, u"Invalid Database"_s);
                EXPECT_TRUE(MainDatabasePath.isEmpty());
                continue;
            }
            EXPECT_EQ(prompts().asked.value(0).title, u"Not Enough Room"_s);
            EXPECT_EQ(prompts().asked.value(0).text,
                      u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
                          + small
                          + u"\r\n\r\nKorvex Pendrel cannot open your records until there is "
                            "room there.  Make room on that disk, then start Korvex Pendrel "
                            "again."_s);
            EXPECT_EQ(MainDatabasePath, path);
            EXPECT_EQ(contents(path), before);
            EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), files);
            EXPECT_TRUE(mWaits.isEmpty()) << "no second try";
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    StartupInProgress = false;
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "10: the small disk could not be filled";
}

// A file another user never lets go: nine attempts logged, one second
// apart, then one message; no repair, no error report, the file unchanged.
TEST_F(OpenMainDBTest, TenAttemptsOnAHeldFileEndWithOneMessage)
{
    makeMainDatabase(MainDatabasePath);
    const QByteArray before = contents(MainDatabasePath);
    dao::OpenOptions exclusive;
    exclusive.exclusive = true;
    dao::Database holder(MainDatabasePath, exclusive);   // never let go

    prompts().answer(vbOK);
    OpenMainDB();

    EXPECT_EQ(mWaits, QList<int>(9, 1000));
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(MainDatabasePath, at(u"qlnpnd.mdb"_s));
    EXPECT_EQ(DebugLog::text().count(u"Opening ADODB Connection"_s), 10);
    const QStringList errors = attemptErrorLines();
    ASSERT_EQ(errors.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(errors[i].startsWith(u"%1:OpenMainDB Error hit: 3356 Desc: "_s.arg(i + 1)))
            << qPrintable(errors[i]);
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Database In Use"_s);
    EXPECT_TRUE(prompts().asked[0].text.contains(MainDatabasePath));
    EXPECT_EQ(mShutDowns, 0);
    holder.close();
    EXPECT_EQ(contents(MainDatabasePath), before);
    EXPECT_FALSE(QFile::exists(at(u"RepairBackup.mdb"_s)));
}

// A legacy file is converted on the way. The sample is no database of the
// program (no version row, none of its tables), so once converted it is
// refused rather than guessed at: the file stays as it was, and nothing of
// the conversion is left beside it.
TEST_F(OpenMainDBTest, LegacyFileOfAnotherProgramIsRefusedAndLeftAsItWas)
{
    const QByteArray original = contents(kJet4File);
    writeFile(MainDatabasePath, original);
    const QStringList files = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);

    prompts().answer(vbOK);
    OpenMainDB();

    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Unknown Database Version"_s);
    EXPECT_TRUE(prompts().asked[0].text.contains(u"It has been left as it was."_s));
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(contents(MainDatabasePath), original);
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), files);
    EXPECT_TRUE(mWaits.isEmpty());
    EXPECT_TRUE(attemptErrorLines().isEmpty());
}

TEST_F(OpenMainDBTest, OldDatabaseIsUpgradedToTheCurrentVersion)
{
    {
        dao::Database db = dao::Database::create(MainDatabasePath);
        schema::createBaseMainDatabase(db, 1.0);
    }
    OptionsDatabase = dao::Database::create(at(u"options.mdb"_s));
    schema::createOptionsDatabase(OptionsDatabase);

    OpenMainDB();
    OptionsDatabase.close();

    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(DatabaseVersion, 1.0f) << "the version as it was read before the steps";
    dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s,
                                                   dao::RecordsetType::Snapshot);
    EXPECT_EQ(float(rs.field(u"ProgramVersion"_s).toDouble()), 5.0f);
    EXPECT_TRUE(dao::SchemaEditor(MainDatabase).tableExists(u"PersonSelections"_s));
    EXPECT_TRUE(prompts().asked.isEmpty());
    EXPECT_TRUE(attemptErrorLines().isEmpty());
}

TEST_F(OpenMainDBTest, DatabaseVersionOfEachKindOfFile)
{
    makeMainDatabase(at(u"current.mdb"_s));
    makeMainDatabase(at(u"damaged.mdb"_s), 5.0, 600);
    damageAnIndex(at(u"damaged.mdb"_s));
    makeMainDatabase(at(u"held.mdb"_s));
    dao::OpenOptions exclusive;
    exclusive.exclusive = true;
    dao::Database holder(at(u"held.mdb"_s), exclusive);
    writeFile(at(u"text.mdb"_s), "not a database");

    const struct
    {
        QString path;
        int32_t version;
    } cases[] = {
        {at(u"current.mdb"_s), 4},
        {at(u"CURRENT.MDB"_s), 4},   // names are found without regard to case
        {kJet3File, 3},
        {kJet4File, 3},
        {at(u"missing.mdb"_s), -3024},
        {at(u"text.mdb"_s), -3343},
        {at(u"damaged.mdb"_s), -3343},
        {at(u"held.mdb"_s), -3356},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDatabaseVersion(c.path), c.version) << qPrintable(c.path);
}

// A start reads no more of the file than its first pages, also after a run
// that did not close the file: SQLite plays back the log or journal that run
// left, which undoes the save it was killed in, and damage deep inside the
// file (which only a pass over the whole file would find) is no reason to
// repair it. A log without pages or a journal that is empty or zeroed is no
// sign of such a run at all.
TEST_F(OpenMainDBTest, FileLeftOpenByAKilledRunOpensWithoutAWholeFileCheck)
{
    const QByteArray header = logHeader(mDir.path());
    ASSERT_EQ(header.size(), 32);
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> leave;
        int saved;   // individuals saved before the run ended
    } cases[] = {
        {"log holding an unsaved write",
         [](const QString& path) {
             killWriterMidSave(path, true, 2000, 1000);
             ASSERT_GT(QFileInfo(path + u"-wal"_s).size(), 32);
         },
         2000},
        {"rollback journal to play back",
         [](const QString& path) {
             killWriterMidSave(path, false, 2000, 1000);
             ASSERT_TRUE(journalIsHot(path));
         },
         2000},
        {"empty log", [](const QString& path) { writeFile(path + u"-wal"_s, {}); }, 0},
        {"log header alone",
         [&](const QString& path) { writeFile(path + u"-wal"_s, header); }, 0},
        {"empty journal", [](const QString& path) { writeFile(path + u"-journal"_s, {}); }, 0},
        {"journal with a zeroed header",
         [](const QString& path) {
             writeFile(path + u"-journal"_s, QByteArray(512, '\0') + QByteArray(4096, 'x'));
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainDatabase.close();
        prompts().asked.clear();
        for (const QString& name : QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(at(name));
        makeMainDatabase(MainDatabasePath, 5.0, 5000);
        damageAPageDeepInside(MainDatabasePath);
        c.leave(MainDatabasePath);

        OpenMainDB();

        EXPECT_TRUE(prompts().asked.isEmpty()) << "the whole file was checked";
        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(countRows(MainDatabase, u"Person"_s), c.saved);
        EXPECT_EQ(countNamed(MainDatabase, u"Ann"_s), c.saved);
        EXPECT_FALSE(journalIsHot(MainDatabasePath));
    }

    // The log of the database this program holds open itself is examined
    // like any other.
    makeMainDatabase(at(u"sound.mdb"_s), 5.0, 10);
    MainDatabasePath = at(u"sound.mdb"_s);
    OpenMainDB();
    ASSERT_TRUE(MainDatabase.isOpen());
    ASSERT_TRUE(QFile::exists(MainDatabasePath + u"-wal"_s));
    EXPECT_EQ(GetDatabaseVersion(MainDatabasePath), 4);
    EXPECT_TRUE(prompts().asked.isEmpty());
}

// A file whose first pages are damaged is repaired after a run that did not
// close it as after any other: the save the run was killed in is undone
// first, and what was saved before comes back with the rest.
TEST_F(OpenMainDBTest, FileLeftOpenByAKilledRunAndDamagedIsRepaired)
{
    for (const bool wal : {true, false}) {
        SCOPED_TRACE(wal ? "log" : "rollback journal");
        MainDatabase.close();
        prompts().asked.clear();
        for (const QString& name : QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(at(name));
        makeMainDatabase(MainDatabasePath, 5.0, 600);
        const int indexRoot = rootPageOfAnIndex(MainDatabasePath);
        killWriterMidSave(MainDatabasePath, wal, 2000, 1000);
        damagePage(MainDatabasePath, indexRoot);

        prompts().answer(vbOK);
        OpenMainDB();

        ASSERT_EQ(prompts().asked.size(), 1);
        EXPECT_EQ(prompts().asked[0].title, u"Repair Complete"_s);
        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_TRUE(MainDatabase.integrityCheck());
        EXPECT_EQ(countRows(MainDatabase, u"Roof"_s), 600);
        EXPECT_EQ(countRows(MainDatabase, u"Person"_s), 2000);
        EXPECT_EQ(countNamed(MainDatabase, u"Ann"_s), 2000);
    }
}

TEST_F(OpenMainDBTest, CloseMainDBClosesAndReportsWhenNothingIsOpen)
{
    makeMainDatabase(MainDatabasePath);
    OpenMainDB();
    ASSERT_TRUE(MainDatabase.isOpen());
    CloseMainDB();
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_TRUE(prompts().asked.isEmpty());

    prompts().answer(u"Ignore"_s);
    CloseMainDB();
    ASSERT_EQ(prompts().asked.size(), 1);
    EXPECT_EQ(prompts().asked[0].title, u"Error 3420 in CloseMainDB"_s);
    EXPECT_FALSE(MainDatabase.isOpen());
}

} // namespace

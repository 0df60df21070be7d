// Opening database files (never creating one, open modes, lock errors),
// statements with bound parameters, transactions, compaction and the
// integrity check.

#include "dao_fixture.h"

#include "platform/dao/transactionguard.h"
#include "tests/support/childprocess.h"
#include "tests/support/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <thread>

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;
using pendrel::test::runOnSmallFileSystem;
using pendrel::test::sandboxRoot;

namespace {

// Runs the database layer against real files and compares the error numbers it raises. The fixture
// gives a test its own temporary folder with an empty database, and errorOf turns a thrown
// AppError into its number, with 0 for a call that returned, so refusals and successes are checked
// alike. Where one connection is not enough, the tests add a second Database, a raw sqlite3
// handle, a thread, or this same program started again as a child that takes its task from an
// environment variable and prints its error number. Tests about full disks run inside a callback
// that hands back an int.
class DaoDatabase : public DaoTest
{
protected:
    // Number of rows of table Roof.
    static int roofCount(Database& db)
    {
        // A count query yields exactly one row even for an empty table, so the field is read
        // without asking for eof first.
        Recordset rs =
            db.openRecordset(u"select count(*) as n from Roof"_s, RecordsetType::Snapshot);
        return int(rs.field(u"n"_s).toLongLong());
    }

    // The empty DayOfMonthski is needed because roofTable makes that text required but lets it
    // have zero length. The number is the primary key, so adding the same one twice raises 3022.
    static void addRoof(Database& db, int number)
    {
        db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (?, ?, '')"_s,
                   {number, u"Name %1"_s.arg(number)});
    }
};

TEST_F(DaoDatabase, OpeningRefusesWhatIsNotAnOpenableDatabase)
{
    QFile text(path(u"notes.mdb"_s));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("This is a text file, long enough to fill an SQLite header and more of it.\n");
    text.close();
    // Leaves a file of zero bytes. SQLite itself would take such a file for a new empty database,
    // so the 3343 expected below has to come from the layer.
    QFile(path(u"empty.mdb"_s)).open(QIODevice::WriteOnly);

    // A path that names a folder counts as a missing file (3024), while a missing folder on the
    // way to the file is 76. Both open modes must give the same number.
    const struct
    {
        QString path;
        int error;
    } cases[] = {
        {path(u"missing.mdb"_s), 3024},
        {path(u"nofolder/qlnpnd.mdb"_s), 76},
        {path(u"notes.mdb"_s), 3343},
        {path(u"empty.mdb"_s), 3343},
        {mDir.path(), 3024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(errorOf([&] { Database db(c.path); }), c.error);
        EXPECT_EQ(errorOf([&] { Database db(c.path, {.readOnly = true}); }), c.error);
    }
    // Ten refused opens, five paths in two modes, may leave no trace: no file, no folder, and not
    // even a header written into the empty file.
    EXPECT_FALSE(QFileInfo::exists(path(u"missing.mdb"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"nofolder"_s)));
    EXPECT_EQ(QFileInfo(path(u"empty.mdb"_s)).size(), 0);
    // Looks only at the wording. That this path throws at all is settled by the 3024 case in the
    // table above.
    try {
        Database db(path(u"missing.mdb"_s));
    } catch (const AppError& error) {
        EXPECT_EQ(error.description(), u"Could not find file '%1'."_s.arg(path(u"missing.mdb"_s)));
    }
}

TEST_F(DaoDatabase, ExclusiveOpenKeepsOthersOut)
{
    {
        // Held until the end of the block, where its destructor releases the file for the shared
        // opens that follow.
        Database first = open({.exclusive = true});
        EXPECT_EQ(errorOf([&] { open(); }), 3356);
        EXPECT_EQ(errorOf([&] { open({.readOnly = true}); }), 3356);
        EXPECT_EQ(errorOf([&] { open({.exclusive = true}); }), 3356);
    }
    Database shared = open();
    Database second = open();   // shared opens coexist
    // The number depends on who holds the file: 3356 when the holder is exclusive, 3045 when an
    // exclusive open meets shared holders.
    EXPECT_EQ(errorOf([&] { open({.exclusive = true}); }), 3045);
    shared.close();
    second.close();
    // Both variables are still in scope here, so it is close() itself, not destruction, that must
    // give up the hold.
    EXPECT_EQ(errorOf([&] { open({.exclusive = true}); }), 0);
}

TEST_F(DaoDatabase, ExecuteBindsParametersAndCountsRows)
{
    Database db = openWithRoof();
    EXPECT_EQ(db.version(), u"4.0"_s);
    // Pasted into the SQL, this name would end the literal and start a second statement. As a
    // bound value it has to come back character for character.
    const QString name = u"O'Brien\"; drop table Roof; --"_s;
    EXPECT_EQ(db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) "
                         "values (?, ?, ?)"_s,
                         {1, name, u"12"_s}),
              1);
    addRoof(db, 2);
    addRoof(db, 3);
    // Values bind in the order of the question marks: Cell gets 555 and the limit is 1, so rows 2
    // and 3 change and the call returns 2.
    EXPECT_EQ(db.execute(u"update Roof set Cell = ? where RoofNumber > ?"_s, {u"555"_s, 1}), 2);
    Recordset rs(db, u"select RoofName from Roof where RoofNumber = ?"_s,
                 RecordsetType::Snapshot, {1});
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), name);

    const struct
    {
        QString sql;
        int error;
    } cases[] = {
        {u"select * from Roof"_s, 3065},
        {u"delete from Roof; delete from Roof"_s, 3142},
        {u"delete from Nowhere"_s, 3078},
        {u"delete Roof where"_s, 3075},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { db.execute(c.sql); }), c.error) << c.sql.toStdString();
    // Still three rows: in the refused pair of deletes, the first one may not have run before the
    // second was noticed.
    EXPECT_EQ(roofCount(db), 3);
}

// Texts are written as UTF-8 of one to four bytes a character, several to a
// statement; one with a lone surrogate is written as QString::toUtf8 writes it.
TEST_F(DaoDatabase, TextsOfEveryWidthAreStoredAsGiven)
{
    Database db = openWithRoof();
    // The characters take one byte (Smith), two (é), three (日) and four (the emoji). The last text
    // is 20 characters but 40 bytes, so it fits Cell's 25 only when characters are counted.
    const QString texts[] = {
        u"Smith"_s, u"Émile Lefèvre"_s, u"日本 한국"_s, u"a\U0001F600b"_s,
        u"x"_s + QChar(0xD800) + u"y"_s, u""_s, QString(20, u'ő'),
    };
    int number = 0;
    // All 49 ordered pairs are tried, so a text of one width is bound next to each of the others
    // in the same statement, after a name that itself holds a two-byte character.
    for (const QString& first : texts) {
        for (const QString& second : texts) {
            ++number;
            const QString name = u"Näme %1"_s.arg(number);
            db.execute(u"insert into Roof (RoofNumber, RoofName, Cell, Notes, DayOfMonthski) "
                       "values (?, ?, ?, ?, '')"_s,
                       {number, name, first, second});
            Recordset rs(db, u"select RoofName, Cell, Notes from Roof where RoofNumber = ?"_s,
                         RecordsetType::Snapshot, {number});
            ASSERT_FALSE(rs.eof());
            EXPECT_EQ(rs.field(u"RoofName"_s).toString(), name);
            // The expected value makes the same trip through UTF-8, because a lone surrogate
            // cannot survive it. For well-formed text the trip changes nothing.
            EXPECT_EQ(rs.field(u"Cell"_s).toString(), QString::fromUtf8(first.toUtf8()));
            EXPECT_EQ(rs.field(u"Notes"_s).toString(), QString::fromUtf8(second.toUtf8()));
        }
    }
}

// Statements are kept for reuse by their text, only so many of them: with
// more texts than that in turns, some given as the caller keeps them and some
// made anew, each text still runs its own statement.
TEST_F(DaoDatabase, EachTextRunsItsOwnStatementHoweverManyAreKept)
{
    Database db = openWithRoof();
    constexpr int kTexts = 100;   // more than a connection keeps
    QStringList texts;
    for (int i = 1; i <= kTexts; ++i) {
        addRoof(db, i);
        texts.append(u"update Roof set Cell = ? where RoofNumber = %1"_s.arg(i));
    }
    for (int round = 0; round < 4; ++round) {
        for (int k = 0; k < kTexts; ++k) {
            // Even rounds go up and odd rounds come down, so round 1 starts with the text that
            // round 0 used last and ends with the one used longest ago.
            const int i = round % 2 == 0 ? k : kTexts - 1 - k;
            // This QString constructor copies the characters, so rounds 2 and 3 pass equal text at
            // a new address, while rounds 0 and 1 pass the list's own strings. Reuse has to go by
            // content in both cases.
            const QString sql =
                round >= 2 ? QString(texts[i].constData(), texts[i].size()) : texts[i];
            // Round 2 with i = 4 writes "2/5" into row 5. A statement mixed up with another would
            // put the value into the wrong row, which the ordered read after the round reveals.
            ASSERT_EQ(db.execute(sql, {u"%1/%2"_s.arg(round).arg(i + 1)}), 1);
        }
        Recordset rs(db, u"select Cell from Roof order by RoofNumber"_s, RecordsetType::Snapshot);
        for (int i = 1; i <= kTexts; ++i, rs.moveNext()) {
            ASSERT_FALSE(rs.eof());
            EXPECT_EQ(rs.field(u"Cell"_s).toString(), u"%1/%2"_s.arg(round).arg(i));
        }
    }
}

TEST_F(DaoDatabase, LocalFilesUseWalAndSharedFolderFilesARollbackJournal)
{
    // Bytes 18 and 19 of the file header: 2 in WAL mode, 1 with a rollback journal.
    auto journalBytes = [&] {
        QFile file(path());
        file.open(QIODevice::ReadOnly);
        const QByteArray header = file.read(20);
        return std::pair(int(header[18]), int(header[19]));
    };
    // Opening is enough to set the mode. SQLite makes a new file with a rollback journal, so the
    // first open has to switch it to WAL and the shared-folder open has to switch it back.
    open().close();
    EXPECT_EQ(journalBytes(), std::pair(2, 2));
    open({.sharedFolder = true}).close();
    EXPECT_EQ(journalBytes(), std::pair(1, 1));
}

TEST_F(DaoDatabase, AWalFileOthersHoldOpenStaysWalUntilAnOpenHasItAlone)
{
    {
        Database local = openWithRoof();   // WAL, and held open
        addRoof(local, 1);
        // SQLite can leave WAL mode only when no other connection has the file, so these two opens
        // must carry on in WAL instead of failing, and all three connections must see each other's
        // rows.
        Database shared = open({.sharedFolder = true});
        Database another = open({.sharedFolder = true});
        addRoof(shared, 2);
        addRoof(another, 3);
        addRoof(local, 4);
        EXPECT_EQ(roofCount(shared), 4);
        EXPECT_EQ(roofCount(local), 4);
        EXPECT_TRUE(QFileInfo::exists(path() + u"-wal"_s));
    }
    // The three connections of the block are closed by now, so this open can change the mode.
    Database alone = open({.sharedFolder = true});
    addRoof(alone, 5);
    // Checked after a write and with the database still open: had the file stayed in WAL mode,
    // that write would have made the log again.
    EXPECT_FALSE(QFileInfo::exists(path() + u"-wal"_s));
    EXPECT_EQ(roofCount(alone), 5);
    EXPECT_TRUE(alone.integrityCheck());
    alone.close();
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(20).mid(18, 2), QByteArray("\x01\x01", 2));
}

TEST_F(DaoDatabase, ABusyDatabaseRaisesLockErrorsAfterTheTimeout)
{
    for (const bool sharedFolder : {false, true}) {
        SCOPED_TRACE(sharedFolder ? "rollback journal" : "WAL");
        // Each pass starts from a new file, removed again at its end. Otherwise the second pass
        // would find table Roof already there and the first pass's journal mode in the header.
        makeEmptyDatabase(path(u"busy.mdb"_s));
        Database first(path(u"busy.mdb"_s), {.sharedFolder = sharedFolder});
        SchemaEditor(first).createTable(roofTable());
        // A short timeout keeps the expected refusals quick, since each of them is waited out in
        // full.
        Database second(path(u"busy.mdb"_s), {.sharedFolder = sharedFolder, .busyTimeoutMs = 50});

        first.beginTrans();
        addRoof(first, 1);
        EXPECT_EQ(errorOf([&] { addRoof(second, 2); }), 3218);
        // The refusal comes from beginTrans itself, not from the first write after it. The depth
        // must then stay 0, or the later insert would count as part of a transaction that was
        // never begun.
        EXPECT_EQ(errorOf([&] { second.beginTrans(); }), 3218);
        EXPECT_EQ(second.transactionDepth(), 0);
        // The same held lock has another number when it stops a schema change: 3211 instead of
        // 3218.
        EXPECT_EQ(errorOf([&] { SchemaEditor(second).deleteTable(u"Roof"_s); }), 3211);
        first.rollback();

        addRoof(second, 2);
        // Row 1 went with the rollback, so the only row left is the one the second connection
        // added, read here through the first.
        EXPECT_EQ(roofCount(first), 1);
        first.close();
        second.close();
        QFile::remove(path(u"busy.mdb"_s));
    }
}

// Another user who keeps saving, one short save after another, for longer
// than a statement's patience: the statement waits until it gets its turn
// rather than fail, in both journal modes.
TEST_F(DaoDatabase, AWriteWaitsAsLongAsAnotherUserKeepsSaving)
{
    for (const bool sharedFolder : {false, true}) {
        SCOPED_TRACE(sharedFolder ? "rollback journal" : "WAL");
        makeEmptyDatabase(path(u"saving.mdb"_s));
        {
            Database setUp(path(u"saving.mdb"_s), {.sharedFolder = sharedFolder});
            SchemaEditor(setUp).createTable(roofTable());
        }
        Database waiting(path(u"saving.mdb"_s),
                         {.sharedFolder = sharedFolder, .busyTimeoutMs = 1000});
        // Set once the other user holds the write lock, so that the waiting write cannot slip in
        // before the contention has started.
        std::atomic<bool> saving{false};
        std::atomic<int> saves{0};
        std::thread other([&] {
            sqlite3* db = nullptr;
            sqlite3_open(QFile::encodeName(path(u"saving.mdb"_s)).constData(), &db);
            // The other user also has to wait when the tested write gets its turn; without a
            // timeout its next BEGIN IMMEDIATE could fail at once.
            sqlite3_busy_timeout(db, 5000);
            // Three times the waiting statement's patience, which is itself
            // long enough that a loaded machine's pause between two saves
            // does not pass for a user who holds the lock.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            saving = true;
            // Keys from 1000 up stay clear of the key 1 that the waiting connection inserts.
            for (int key = 1000; std::chrono::steady_clock::now() < until; ++key) {
                const QByteArray insert = "INSERT INTO Roof (RoofNumber, RoofName, DayOfMonthski) "
                                          "VALUES (" + QByteArray::number(key) + ", 'x', '')";
                sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr);
                // The next save begins at once: the write lock is free only
                // for a moment between two.
                sqlite3_exec(db, "COMMIT; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                ++saves;
            }
            // Ends the transaction that the last pass began and put nothing into.
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        });
        while (!saving)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        EXPECT_EQ(errorOf([&] { addRoof(waiting, 1); }), 0);
        // The waiting write may get through while the other user is still saving, so the counts
        // are final only after the join.
        other.join();
        EXPECT_GT(saves.load(), 0);
        // One row for each save and one for the write that waited; a lost row on either side
        // breaks the sum.
        EXPECT_EQ(roofCount(waiting), saves.load() + 1);
        waiting.close();
        QFile::remove(path(u"saving.mdb"_s));
    }
}

TEST_F(DaoDatabase, ASchemaChangeThatCannotCommitLeavesNoLockBehind)
{
    Database reader = openWithRoof();
    // The first open put the file in WAL mode, where a reader does not stop a commit. It must be
    // closed before the shared-folder open, which can change the mode only when it has the file
    // alone.
    reader.close();
    reader = open({.sharedFolder = true});
    addRoof(reader, 1);
    addRoof(reader, 2);
    Database changer = open({.sharedFolder = true, .busyTimeoutMs = 50});
    TableDef extra;
    extra.name = u"Extra"_s;
    extra.fields = {{u"N"_s, FieldType::Long}};
    const std::function<void()> changes[] = {
        [&] { SchemaEditor(changer).createTable(extra); },
        [&] { SchemaEditor(changer).deleteTable(u"Roof"_s); },
    };
    for (const auto& change : changes) {
        // A read in progress: with a rollback journal the change cannot commit.
        sqlite3_stmt* read = nullptr;
        // Prepared on the reader's own handle and stepped just once, the select stays active and
        // keeps its shared lock on the file until it is finalized.
        ASSERT_EQ(sqlite3_prepare_v2(reader.connection()->db, "select * from Roof", -1, &read,
                                     nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
        EXPECT_EQ(errorOf(change), 3211);
        sqlite3_finalize(read);
        // Nothing of it stays, neither the change nor its lock.
        EXPECT_FALSE(changer.inTransaction());
        // Succeeds only if the failed change released its lock, since the reader's insert needs
        // the write lock for itself.
        EXPECT_EQ(errorOf([&] { addRoof(reader, 3); }), 0);
        // Frees key 3 for the next pass, whose insert would otherwise fail with 3022.
        reader.execute(u"delete from Roof where RoofNumber = 3"_s);
        EXPECT_TRUE(SchemaEditor(reader).tableExists(u"Roof"_s));
        EXPECT_FALSE(SchemaEditor(reader).tableExists(u"Extra"_s));
    }
}

// What another process meets: this test program run again for the child
// test below, which reports the error number of its task.
int childError(const QString& task, const QString& path)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PENDREL_DAO_CHILD"_s, task + u':' + path);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=DaoDatabaseChild.*"_s});
    // A child that does not finish within 30 seconds gives -1, as does one that prints no number.
    // No expected value is negative, so both show up as failures in the caller.
    if (!child.waitForFinished(30000))
        return -1;
    // The test framework writes its own lines to standard output as well, so the number is
    // searched for in the whole text.
    const auto match = QRegularExpression(u"child-error=(\\d+)"_s)
                           .match(QString::fromUtf8(child.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST(DaoDatabaseChild, RunsATaskForAnotherProcessTest)
{
    const QString task = qEnvironmentVariable("PENDREL_DAO_CHILD");
    // In an ordinary run the variable is not set and this test is skipped; it has work only when
    // childError starts it.
    if (task.isEmpty())
        GTEST_SKIP() << "run by the tests of two processes";
    // Takes all that follows the first colon, so a path with colons of its own stays whole:
    // "write:/a:b" gives "/a:b".
    const QString path = task.section(u':', 1);
    const int error = errorOf([&] {
        Database db(path, {.sharedFolder = true, .busyTimeoutMs = 50});
        // The task "open" stops after opening the file, which is enough to meet an exclusive
        // holder.
        if (task.startsWith(u"write:"))
            db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) "
                       "values (2, 'Child', '')"_s);
    });
    std::printf("child-error=%d\n", error);
}

TEST_F(DaoDatabase, AnotherProcessMeetsTheOpenModeAndTheWriteLock)
{
    {
        Database exclusive = open({.exclusive = true});
        // The refusal must reach a separate process too, so bookkeeping inside this process alone
        // would not be enough.
        EXPECT_EQ(childError(u"open"_s, path()), 3356);
    }
    EXPECT_EQ(childError(u"open"_s, path()), 0);

    Database first = open({.sharedFolder = true});
    SchemaEditor(first).createTable(roofTable());
    first.beginTrans();
    addRoof(first, 1);
    // Opening and closing the file once more in this process keeps the lock.
    Database(path(), {.sharedFolder = true}).close();
    // POSIX locks belong to the process and go when any descriptor of the file is closed. A 0 here
    // would mean that the extra open and close above had dropped the first connection's write
    // lock.
    EXPECT_EQ(childError(u"write"_s, path()), 3218);
    first.rollback();
    EXPECT_EQ(childError(u"write"_s, path()), 0);
    // Row 1 was rolled back, so the one row is the child's.
    EXPECT_EQ(roofCount(first), 1);
}

// The number of descriptors this process has open.
int openDescriptors()
{
    // The listing includes the descriptor opened for reading it. That adds the same one to each
    // count, so comparing two counts still works.
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    ::closedir(dir);
    return count;
}

TEST_F(DaoDatabase, ClosedDatabasesGiveBackTheirDescriptors)
{
    {
        Database setup = open();
        SchemaEditor(setup).createTable(roofTable());
    }
    makeEmptyDatabase(path(u"second.mdb"_s));
    // Taken with all databases closed, as the level that later counts must return to.
    const int before = openDescriptors();
    ASSERT_GT(before, 0);

    const struct
    {
        const char* name;
        OpenOptions options;
    } modes[] = {
        {"WAL", {}},
        {"rollback journal", {.sharedFolder = true}},
        {"exclusive", {.exclusive = true}},
        {"read-only", {.readOnly = true}},
    };
    // Runs on across the modes, which share one file: three writable modes of 20 rounds make 60
    // rows, and the read-only rounds must each find those 60.
    int rows = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        for (int i = 0; i < 20; ++i) {
            Database db = open(mode.options);
            if (!mode.options.readOnly)
                addRoof(db, ++rows);
            EXPECT_EQ(roofCount(db), rows);
        }
        EXPECT_EQ(openDescriptors(), before);
    }

    // Several files and several opens of one file at once, closed in any order.
    {
        Database first = open();
        Database second(path(u"second.mdb"_s), {.sharedFolder = true});
        Database third = open({.sharedFolder = true});
        // Key 1000 lies above the 60 keys used so far.
        addRoof(third, 1000);
        first.close();
        // Opened and closed again while the file is still open here: the
        // descriptors are reused, not piled up.
        const int meanwhile = openDescriptors();
        for (int i = 0; i < 20; ++i)
            open().close();
        // The level to keep was measured after the first connection had closed but with the third
        // still on the same file. Twenty more opens may not raise it by even one.
        EXPECT_EQ(openDescriptors(), meanwhile);
        EXPECT_EQ(roofCount(third), rows + 1);
    }
    EXPECT_EQ(openDescriptors(), before);

    // And the open modes still hold after all that.
    Database exclusive = open({.exclusive = true});
    EXPECT_EQ(errorOf([&] { open(); }), 3356);
    exclusive.close();
    Database shared = open();
    EXPECT_EQ(errorOf([&] { open({.exclusive = true}); }), 3045);
}

TEST_F(DaoDatabase, TransactionsRollBackAndNestAsSavepoints)
{
    Database db = openWithRoof();
    db.beginTrans();
    addRoof(db, 1);
    db.rollback();
    EXPECT_EQ(roofCount(db), 0);

    db.beginTrans();
    addRoof(db, 1);
    // This inner level is a savepoint: its rollback takes row 2 and leaves row 1 in the outer
    // transaction, which stays open.
    db.beginTrans();
    addRoof(db, 2);
    db.rollback();   // only the inner part goes
    db.beginTrans();
    addRoof(db, 3);
    db.commitTrans();
    // The inner commit only steps down one level. Row 3 becomes final with the outer commit that
    // follows.
    EXPECT_EQ(db.transactionDepth(), 1);
    db.commitTrans();
    Recordset rs(db, u"Roof"_s);
    rs.moveLast();
    // Rows 1 and 3 are left, so the count is 2 and the last key is 3.
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 3);

    {
        // Goes out of scope without commit(), so row 4 is undone as well, although the insert that
        // failed was the one repeating key 1.
        TransactionGuard guard(db);
        addRoof(db, 4);
        EXPECT_EQ(errorOf([&] { addRoof(db, 1); }), 3022);   // one failure inside
    }
    {
        TransactionGuard guard(db);
        addRoof(db, 5);
        guard.commit();
    }
    // Rows 1, 3 and 5: the uncommitted guard contributed nothing and the committed one added its
    // row.
    EXPECT_EQ(roofCount(db), 3);
    // With no transaction open, ending one in either way raises 3034.
    EXPECT_EQ(errorOf([&] { db.commitTrans(); }), 3034);
    EXPECT_EQ(errorOf([&] { db.rollback(); }), 3034);
}

TEST_F(DaoDatabase, ReadOnlyOpenRefusesWrites)
{
    // The table has to be made through a writable connection first, since the read-only one
    // refuses schema changes as well.
    openWithRoof().close();
    Database db = open({.readOnly = true});
    EXPECT_EQ(errorOf([&] { addRoof(db, 1); }), 3027);
    Recordset rs(db, u"Roof"_s);
    EXPECT_FALSE(rs.isUpdatable());
    EXPECT_EQ(errorOf([&] { rs.addNew(); }), 3027);
    EXPECT_EQ(errorOf([&] { SchemaEditor(db).addField(u"Roof"_s, {u"Extra"_s}); }), 3027);
}

// A write that finds no room raises 3026 with what lacks it as its source:
// the database whose disk is full (its log cannot grow), or the folder of the
// engine's temporary files when that is the disk without room, however much
// room the database has.
TEST_F(DaoDatabase, AWriteWithoutRoomNamesWhatLacksIt)
{
    struct Case
    {
        const char* name;
        QString smallDisk;   // mounted small, then filled
        QString database;
        QString named;
    };
    const QString temporary = QDir::tempPath();
    // The fixture's folder lies under the system's temporary folder, which the second case covers
    // with the small disk. The database that must keep its room therefore goes elsewhere.
    const QString roomy = sandboxRoot() + u"/roomy"_s;
    const Case cases[] = {
        {"database", path(u"small"_s), path(u"small/qlnpnd.mdb"_s),
         path(u"small/qlnpnd.mdb"_s)},
        {"temporary files", temporary, roomy + u"/qlnpnd.mdb"_s, temporary},
    };
    ASSERT_TRUE(QDir().mkpath(roomy));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = runOnSmallFileSystem(c.smallDisk, 256, [&] {
            makeEmptyDatabase(c.database);
            Database db(c.database);
            SchemaEditor(db).createTable(roofTable());
            {
                // Writes blocks until one fails. The flush matters because QFile buffers: a write
                // alone could report success with the disk already full. The file stays after it
                // is closed, so the space remains taken.
                QFile filler(c.smallDisk + u"/filler"_s);
                if (!filler.open(QIODevice::WriteOnly))
                    return 10;
                const QByteArray block(4096, 'x');
                while (filler.write(block) == block.size() && filler.flush()) {
                }
            }
            // Rows that outgrow a small cache: the pages go to their file.
            const QString rows = u"with recursive n(i) as (select 1 union all select i + 1 "
                                 "from n where i < 2000) "_s;
            try {
                db.execute(u"pragma temp.cache_size = 8"_s);
                db.execute(u"create temp table spill (x)"_s);
                // About 2 MB (2000 rows of 1000 bytes) against a cache of 8 pages. With the
                // temporary folder full this statement fails; in the other case it passes and the
                // insert into Roof is the one to run out of room.
                db.execute(rows + u"insert into temp.spill select randomblob(1000) from n"_s);
                db.execute(rows + u"insert into Roof (RoofNumber, RoofName, Notes, "
                                  "DayOfMonthski) select i, 'Name', hex(randomblob(500)), '' "
                                  "from n"_s);
            } catch (const AppError& error) {
                if (error.number() != 3026)
                    return 1;
                return error.source() == c.named ? 0 : 2;
            }
            return 3;
        });
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 0) << "1: another number; 2: another source; 3: no failure; 10: not "
                                "filled";
    }
}

TEST_F(DaoDatabase, CompactionWritesACopyThatHoldsTheRows)
{
    Database db = openWithRoof();
    for (int i = 1; i <= 50; ++i)
        addRoof(db, i);
    db.execute(u"delete from Roof where RoofNumber > 10"_s);
    const QString target = path(u"compact.mdb"_s);
    db.compactInto(target);
    // The target now exists, and compaction refuses to write over it (3204); a missing folder is
    // 3044. The listing afterwards includes hidden files because the temporary names begin with a
    // dot.
    EXPECT_EQ(errorOf([&] { db.compactInto(target); }), 3204);
    EXPECT_EQ(errorOf([&] { db.compactInto(path(u"nofolder/x.mdb"_s)); }), 3044);
    EXPECT_EQ(QDir(mDir.path()).entryList({u"compact.mdb.*"_s, u".pendwin-tmp-*"_s}, QDir::Files | QDir::Hidden), QStringList());

    Database copy(target);
    EXPECT_EQ(roofCount(copy), 10);
    EXPECT_TRUE(copy.integrityCheck());
    EXPECT_EQ(SchemaEditor(copy).indexes(u"Roof"_s).size(), 1);
    // The copy's index has to be enforced, not just listed: key 3 is among the ten rows kept, so
    // adding it again is a duplicate.
    EXPECT_EQ(errorOf([&] { addRoof(copy, 3); }), 3022);

    // Beside an existing target: a new name of its own, the target untouched.
    const QByteArray before = [&] {
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    OwnTemporaryFile held = db.compactBeside(target);
    const QString beside = held.fileName();
    EXPECT_TRUE(QRegularExpression(u"^\\.pendwin-tmp-compact\\.mdb-[A-Za-z0-9]{6}$"_s)
                    .match(QFileInfo(beside).fileName())
                    .hasMatch())
        << beside.toStdString();
    // The new file must lie in the target's own folder, not in the system's temporary one.
    EXPECT_EQ(QFileInfo(beside).absolutePath(), QFileInfo(target).absolutePath());
    Database compacted(beside);
    EXPECT_EQ(roofCount(compacted), 10);
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(errorOf([&] { db.compactBeside(path(u"nofolder/x.mdb"_s)); }), 3044);
}

TEST_F(DaoDatabase, CompactingLeavesTheConnectionSyncingAsItWas)
{
    // The copy is written without the engine's syncs and made durable
    // afterwards: the connection's own saves sync as they did before.
    Database db = openWithRoof();
    for (int number = 1; number <= 3; ++number)
        addRoof(db, number);
    sqlite3* handle = db.connection()->db;
    // Asks the engine for the connection's current level. A failed query gives -1, which matches
    // none of the levels tried.
    const auto synchronous = [&] {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, "PRAGMA synchronous", -1, &statement, nullptr);
        const int level =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
        sqlite3_finalize(statement);
        return level;
    };
    // Trying all four levels catches a compaction that puts back a fixed value: one that left 2
    // behind would pass for 2 and fail for 0, 1 and 3.
    for (const int level : {0, 1, 2, 3}) {
        sqlite3_exec(handle, ("PRAGMA synchronous = " + QByteArray::number(level)).constData(),
                     nullptr, nullptr, nullptr);
        OwnTemporaryFile held = db.compactBeside(path(u"compact.mdb"_s));
        EXPECT_EQ(synchronous(), level);
        // Declared after held, so it is destroyed first and the copy is closed before its holder
        // goes.
        Database compacted(held.fileName(), {.readOnly = true});
        EXPECT_EQ(roofCount(compacted), 3) << level;
    }
}

TEST_F(DaoDatabase, IntegrityCheckFindsADamagedFile)
{
    {
        Database db = openWithRoof();
        db.beginTrans();
        for (int i = 1; i <= 400; ++i)
            addRoof(db, i);
        db.commitTrans();
        // Starts with an entry so that a check that finds nothing is seen to clear the list, not
        // merely to add nothing to it.
        QStringList problems{u"stale"_s};
        EXPECT_TRUE(db.integrityCheck(&problems));
        EXPECT_TRUE(problems.isEmpty());
        // Moves the rows from the log into the main file and empties the log, so that the damage
        // done below hits the pages a later read uses.
        db.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
    // Overwrite pages in the middle of the file, leaving its header intact.
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The damage covers bytes 8192 to 16383, so the file must be larger than 16384 bytes for it to
    // fall inside. The first page stays whole, which lets the open below succeed and leaves the
    // finding to the integrity check.
    ASSERT_GT(file.size(), 4 * 4096);
    file.seek(2 * 4096);
    file.write(QByteArray(2 * 4096, '\x5a'));
    file.close();

    Database db = open();
    QStringList problems;
    EXPECT_FALSE(db.integrityCheck(&problems));
    EXPECT_FALSE(problems.isEmpty());
}

TEST_F(DaoDatabase, AClosedDatabaseAndItsRecordsetsRaise3420)
{
    Database db = openWithRoof();
    addRoof(db, 1);
    Recordset rs(db, u"Roof"_s);
    // The recordset is still on a row at this point. It must notice the close and raise 3420
    // instead of using the connection that is gone.
    db.close();
    EXPECT_FALSE(db.isOpen());
    EXPECT_EQ(errorOf([&] { rs.field(u"RoofName"_s); }), 3420);
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), 3420);
    EXPECT_EQ(errorOf([&] { db.execute(u"delete from Roof"_s); }), 3420);
    EXPECT_EQ(errorOf([&] { Recordset(db, u"Roof"_s); }), 3420);
}

} // namespace

namespace pendrel::dao::test {
namespace {

TEST_F(DaoTest, CreateMakesAnEmptyDatabaseButNeverOverwrites)
{
    const QString fresh = path(u"fresh.mdb"_s);
    {
        Database db = Database::create(fresh);
        SchemaEditor(db).createTable(roofTable());
        EXPECT_EQ(db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (1, 'A', 'x')"_s), 1);
    }
    // The temporary Database lives until the end of the full expression, so the recordset is
    // counted while its connection is still open.
    EXPECT_EQ(Database(fresh).openRecordset(u"Roof"_s).recordCount(), 1);
    EXPECT_EQ(errorOf([&] { Database::create(fresh); }), 3204);
    // The refused create must have left the existing file and its row alone.
    EXPECT_EQ(Database(fresh).openRecordset(u"Roof"_s).recordCount(), 1);
    EXPECT_EQ(errorOf([&] { Database::create(path(u"no/such/folder/x.mdb"_s)); }), 76);
    // Covers the successful create and both refused ones: none may leave a temporary file behind,
    // hidden ones included.
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".pendwin-tmp-"_s).size(), 0);
}

// A disk without room is told as such (3026, naming the database), whatever
// the engine needed the room for: the index of a log that opening makes, the
// first page of a new file, or a page that a write adds. It is never told as
// a failing disk (3043), which the opening takes for damage.
TEST_F(DaoTest, ADiskWithoutRoomIsToldAsSuch)
{
    const QString small = path(u"small"_s);
    const QString withLog = small + u"/log.mdb"_s;
    const QString withJournal = small + u"/journal.mdb"_s;
    const QString fresh = small + u"/fresh.mdb"_s;
    const int result = pendrel::test::runOnSmallFileSystem(small, 1024, [&] {
        // Both files get their table and their journal mode while there is still room. Each is
        // closed at the end of its pass, so the cases below open it anew on the full disk.
        for (const QString& file : {withLog, withJournal}) {
            makeEmptyDatabase(file);
            OpenOptions options;
            options.sharedFolder = file == withJournal;
            Database db(file, options);
            SchemaEditor(db).createTable(roofTable());
        }
        if (pendrel::test::fillLeaving(small + u"/filler"_s, 0) < 0)
            return 10;
        const struct
        {
            const char* name;
            QString file;
            std::function<void()> call;
        } cases[] = {
            {"opening a file in WAL mode", withLog, [&] { Database db(withLog); }},
            {"making a file", fresh, [&] { Database::create(fresh); }},
            {"adding a page", withJournal,
             [&] {
                 Database db(withJournal, {.sharedFolder = true});
                 db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski, Notes) "
                            "values (1, 'A', '', ?)"_s,
                            {QString(20000, u'n')});
             }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            try {
                c.call();
                ADD_FAILURE() << "no error";
            } catch (const AppError& error) {
                EXPECT_EQ(error.number(), 3026);
                EXPECT_EQ(error.description().toStdString(), "Not enough space on disk.");
                EXPECT_EQ(error.source().toStdString(), c.file.toStdString());
            }
        }
        // Failures noted inside the callback are passed out as a number, so that the check after
        // it fails as well.
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "10: the small disk could not be filled";
}

} // namespace
} // namespace pendrel::dao::test

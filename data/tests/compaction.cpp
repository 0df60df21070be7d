// Compaction with its two generations of backup copies in both editions, a
// file held by another user, a compaction killed at any moment and the
// clean-up after it, the backup names, and the legacy conversion in place.

#include "data/compaction/compaction.h"
#include "platform/locks/owntemporary.h"
#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/errors/apperror.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "tests/support/childprocess.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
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

// A main database with `households` households, after many more were added
// and deleted again, so that compaction has space to give back.
void makeLooseDatabase(const QString& path, int households = 5, int added = 2000,
                       int notesLength = 200)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    db.beginTrans();
    for (int i = 1; i <= added; ++i)
        db.execute(u"INSERT INTO Roof (RoofNumber, RoofName, Notes) VALUES (?, ?, ?)"_s,
                   {i, u"Household %1"_s.arg(i), QString(notesLength, u'n')});
    db.execute(u"DELETE FROM Roof WHERE RoofNumber > ?"_s, {households});
    db.commitTrans();
    db.close();
}

// The names of the files in a folder, in order, for messages that read.
std::string filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

int households(const QString& path)
{
    dao::Database db(path);
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s,
                                         dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

// The households of a database that passes the integrity check; -1 when it
// does not, or cannot be opened.
int householdsOfSoundDatabase(const QString& path)
{
    try {
        dao::Database db(path);
        if (!db.integrityCheck())
            return -1;
        db.close();
        return households(path);
    } catch (const AppError&) {
        return -1;
    }
}

class Compaction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFolder = mDir.path() + u'/';
        MainDatabasePath = DataFolder + u"qlnpnd.mdb"_s;
        CachedOfficeEdition = false;
        setShutDownHook([this] { ++mShutDowns; });
    }
    void TearDown() override
    {
        CachedOfficeEdition = false;
        setShutDownHook({});
        ShuttingDown = false;
    }
    QString at(const QString& name) const { return DataFolder + name; }

    QTemporaryDir mDir;
    int mShutDowns = 0;
};

TEST_F(Compaction, HomeEditionRotatesTheBackupCopies)
{
    const struct
    {
        const char* name;
        bool backupBefore;
        bool previousBefore;
    } cases[] = {
        {"no backup copy yet", false, false},
        {"a backup copy", true, false},
        {"both copies", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* name : {"qlnpnd.mdb", "qlnpnd.bak", "qlnpnd.bak2"})
            QFile::remove(at(QString::fromLatin1(name)));
        makeLooseDatabase(at(u"qlnpnd.mdb"_s));
        const qint64 looseSize = QFileInfo(at(u"qlnpnd.mdb"_s)).size();
        if (c.backupBefore)
            writeFile(at(u"qlnpnd.bak"_s), "the last compaction");
        if (c.previousBefore)
            writeFile(at(u"qlnpnd.bak2"_s), "the one before");

        CompactDatabase();

        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), contents(at(u"qlnpnd.mdb"_s)))
            << "the backup copy is the compacted database";
        EXPECT_LT(QFileInfo(at(u"qlnpnd.mdb"_s)).size(), looseSize / 4) << "compacted";
        EXPECT_EQ(households(at(u"qlnpnd.mdb"_s)), 5);
        if (c.backupBefore) {
            EXPECT_EQ(contents(at(u"qlnpnd.bak2"_s)), QByteArray("the last compaction"));
        } else {
            EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak2"_s)));
        }
    }
}

TEST_F(Compaction, HeldFileIsLeftAsItWasWithoutAMessage)
{
    for (bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office edition" : "Home edition");
        CachedOfficeEdition = office;
        for (const char* name : {"qlnpnd.mdb", "qlnpnd.bak", "qlnpnd.bak2"})
            QFile::remove(at(QString::fromLatin1(name)));
        makeLooseDatabase(at(u"qlnpnd.mdb"_s));
        writeFile(at(u"qlnpnd.bak"_s), "the last compaction");
        const QByteArray before = contents(at(u"qlnpnd.mdb"_s));
        {
            // Another user has the file open.
            dao::Database other(at(u"qlnpnd.mdb"_s));
            CompactDatabase();
        }
        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(contents(at(u"qlnpnd.mdb"_s)), before) << "not compacted";
        if (office) {
            // The backup copy is a copy of the database as it stands; the
            // one before it became the previous backup copy.
            ASSERT_TRUE(QFile::exists(at(u"qlnpnd.bak"_s)));
            EXPECT_EQ(households(at(u"qlnpnd.bak"_s)), 5);
            EXPECT_EQ(contents(at(u"qlnpnd.bak2"_s)), QByteArray("the last compaction"));
        } else {
            // Nothing was compacted: the backup copy stays as it was.
            EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), QByteArray("the last compaction"));
            EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak2"_s)));
        }
        EXPECT_EQ(filesIn(mDir.path()),
                  office ? "qlnpnd.bak qlnpnd.bak2 qlnpnd.mdb" : "qlnpnd.bak qlnpnd.mdb");
    }
}

// In the Office edition a file that another user holds in the middle of a
// save, longer than a reading waits, keeps the backup copy it had: a copy of
// its bytes could hold half the save. No message.
TEST_F(Compaction, FileHeldInTheMiddleOfASaveKeepsItsBackupCopy)
{
    CachedOfficeEdition = true;
    makeLooseDatabase(at(u"qlnpnd.mdb"_s));
    writeFile(at(u"qlnpnd.bak"_s), "the last compaction");
    QByteArray before;
    {
        std::unique_ptr<dao::Database> other;
        const test::HoldingChild saving([&] {
            dao::OpenOptions shared;
            shared.sharedFolder = true;
            other = std::make_unique<dao::Database>(at(u"qlnpnd.mdb"_s), shared);
            return sqlite3_exec(other->connection()->db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr)
                   == SQLITE_OK;
        });
        ASSERT_TRUE(saving.holding());
        before = contents(at(u"qlnpnd.mdb"_s));

        CompactDatabase();
    }
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(contents(at(u"qlnpnd.mdb"_s)), before);
    EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), QByteArray("the last compaction"));
    EXPECT_EQ(filesIn(mDir.path()), "qlnpnd.bak qlnpnd.mdb");
}

TEST_F(Compaction, BackupCopyThatCannotBeRotatedStaysAndTheDatabaseWithIt)
{
    // The previous backup copy's name is taken by a folder.
    makeLooseDatabase(at(u"qlnpnd.mdb"_s));
    makeLooseDatabase(at(u"qlnpnd.bak"_s), 2, 10);
    ASSERT_TRUE(QDir(mDir.path()).mkdir(u"qlnpnd.bak2"_s));
    const qint64 looseSize = QFileInfo(at(u"qlnpnd.mdb"_s)).size();
    const QByteArray backup = contents(at(u"qlnpnd.bak"_s));
    test::scriptedPrompts().answer(u"Ignore"_s);

    CompactDatabase();

    ASSERT_EQ(test::scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(test::scriptedPrompts().asked[0].title, u"Error 75 in CompactDatabase"_s);
    EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), backup);
    // The database is replaced only by a new backup copy, never the old one.
    EXPECT_EQ(households(at(u"qlnpnd.mdb"_s)), 5);
    EXPECT_EQ(QFileInfo(at(u"qlnpnd.mdb"_s)).size(), looseSize) << "not compacted";
    EXPECT_EQ(filesIn(mDir.path()), "qlnpnd.bak qlnpnd.mdb")
        << "the compacted copy that was not kept is gone";
}

// A compaction in a process of its own, for the tests that kill it: the
// folder comes in PENDREL_COMPACTION_CHILD; "compacting" is written just
// before the compaction begins, "done" once it has ended.
TEST(CompactionChild, CompactsForAnotherProcessTest)
{
    const QString folder = qEnvironmentVariable("PENDREL_COMPACTION_CHILD");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the tests that kill a compaction";
    DataFolder = folder + u'/';
    MainDatabasePath = DataFolder + u"qlnpnd.mdb"_s;
    CachedOfficeEdition = false;
    std::printf("compacting\n");
    std::fflush(stdout);
    CompactDatabase();
    std::printf("done\n");
    std::fflush(stdout);
}

// Starts the compaction of `folder` in a child process and kills it `delay`
// milliseconds after it began, or lets it end when `delay` is negative; the
// time from its beginning to its end (or kill), -1 when it did not start.
qint64 compactInChild(const QString& folder, qint64 delay)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"PENDREL_COMPACTION_CHILD"_s, folder);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=CompactionChild.*"_s});
    QByteArray output;
    while (!output.contains("compacting\n")) {
        if (!child.waitForReadyRead(30000))
            return -1;
        output += child.readAllStandardOutput();
    }
    QElapsedTimer timer;
    timer.start();
    if (delay >= 0) {
        QThread::usleep(quint64(delay) * 1000);
        child.kill();   // SIGKILL: no clean-up of any kind
        child.waitForFinished(30000);
        return timer.elapsed();
    }
    while (!output.contains("done\n")) {
        if (!child.waitForReadyRead(30000))
            return -1;
        output += child.readAllStandardOutput();
    }
    const qint64 elapsed = timer.elapsed();
    child.waitForFinished(30000);
    return elapsed;
}

TEST_F(Compaction, KilledAtAnyMomentItLeavesTheDatabaseAndABackupCopy)
{
    // The database to compact, the backup copy of the last compaction and
    // the one before it, told apart by their households.
    const QString original = mDir.path() + u"/original"_s;
    ASSERT_TRUE(QDir().mkpath(original));
    makeLooseDatabase(original + u"/qlnpnd.mdb"_s, 3000, 6000, 1000);
    makeLooseDatabase(original + u"/qlnpnd.bak"_s, 2, 10);
    makeLooseDatabase(original + u"/qlnpnd.bak2"_s, 1, 10);
    const QStringList names = {u"qlnpnd.bak"_s, u"qlnpnd.bak2"_s, u"qlnpnd.mdb"_s};
    const QString folder = mDir.path() + u"/run"_s;
    auto prepare = [&] {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        for (const QString& name : names)
            QFile::copy(original + u'/' + name, folder + u'/' + name);
    };

    // How long a whole compaction takes here.
    prepare();
    const qint64 whole = compactInChild(folder, -1);
    ASSERT_GT(whole, -1);
    ASSERT_EQ(householdsOfSoundDatabase(folder + u"/qlnpnd.bak"_s), 3000);
    ASSERT_EQ(householdsOfSoundDatabase(folder + u"/qlnpnd.bak2"_s), 2);

    int litterSeen = 0;
    constexpr int kMoments = 16;
    for (int moment = 0; moment <= kMoments; ++moment) {
        const qint64 delay = whole * moment / kMoments;
        SCOPED_TRACE(QStringLiteral("killed after %1 of %2 ms").arg(delay).arg(whole).toStdString());
        prepare();
        ASSERT_GT(compactInChild(folder, delay), -1);

        // The database as it was, or compacted: the same households either way.
        EXPECT_EQ(householdsOfSoundDatabase(folder + u"/qlnpnd.mdb"_s), 3000);
        // A backup copy at every moment: the last one, or the new one once
        // the last one became the previous one.
        const int backup = householdsOfSoundDatabase(folder + u"/qlnpnd.bak"_s);
        const int previous = householdsOfSoundDatabase(folder + u"/qlnpnd.bak2"_s);
        EXPECT_TRUE(backup == 2 || backup == 3000) << backup;
        EXPECT_TRUE(previous == 1 || previous == 2) << previous;
        if (backup == 3000) {
            EXPECT_EQ(previous, 2);
        }

        // The next start removes what the killed compaction left. The
        // database's own journal (left when the kill fell in the hold's
        // switch to a rollback journal) is SQLite's to roll back or reuse
        // and is never removed.
        const QString journal = folder + u"/qlnpnd.mdb-journal"_s;
        const bool journalLeft = QFile::exists(journal);
        if (QDir(folder).entryList(QDir::Files | QDir::Hidden).size() > names.size() + (journalLeft ? 1 : 0))
            ++litterSeen;
        removeInterruptedLeftovers(folder + u"/qlnpnd.mdb"_s);
        EXPECT_EQ(QFile::exists(journal), journalLeft);
        QFile::remove(journal);
        EXPECT_EQ(filesIn(folder), "qlnpnd.bak qlnpnd.bak2 qlnpnd.mdb");
    }
    RecordProperty("killsThatLeftLitter", litterSeen);
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST_F(Compaction, StartUpRemovesExactlyWhatAnInterruptedRunLeft)
{
    const struct
    {
        const char* name;
        bool leftover;
    } cases[] = {
        // The compaction's copy and its journal, other temporary copies.
        {".pendwin-tmp-qlnpnd.bak-AbCdEf", true},
        {".pendwin-tmp-qlnpnd.bak-AbCdEf-journal", true},
        {".pendwin-tmp-QLNPND.BAK-x1Y2z3-wal", true},
        {".pendwin-tmp-qlnpnd.bak-AbCdEf-shm", true},
        {".pendwin-tmp-qlnpnd.bak2-QrStUv", true},
        {".pendwin-tmp-qlnpnd.mdb-GhIjKl", true},
        {".pendwin-tmp-conversionbackup.mdb-MnOpQr", true},
        {".pendwin-tmp-convertedfile.mdb-AbCdEf", true},
        {".pendwin-tmp-Images.mdb-AbCdEf", true},
        {".pendwin-tmp-images.mdb-AbCdEf-journal", true},
        // The lock file and side files, made under a name of their own.
        {".pendwin-tmp-qlnpnd.mdb.locks-AbCdEf", true},
        {".pendwin-tmp-qlnpnd.mdb-journal-AbCdEf", true},
        {".pendwin-tmp-.pendwin-tmp-qlnpnd.bak-AbCdEf-journal-GhIjKl", true},
        // The repair's and the conversion's partial databases.
        {"RepairBackup.mdb.repairing", true},
        {"RepairBackup.mdb.repairing-journal", true},
        {".pendwin-tmp-RepairBackup.mdb.repairing-AbCdEf", true},
        {"convertedfile.mdb.converting", true},
        {"convertedfile.mdb.converting-journal", true},
        {".pendwin-tmp-convertedfile.mdb-AbCdEf.converting", true},
        {".pendwin-tmp-convertedfile.mdb-AbCdEf.converting-journal", true},
        // What the program keeps, and names that only look alike.
        {"qlnpnd.mdb", false},
        {"qlnpnd.mdb-wal", false},
        {"qlnpnd.mdb-shm", false},
        {"qlnpnd.mdb.locks", false},
        {"qlnpnd.bak", false},
        {"qlnpnd.bak2", false},
        {"conversionbackup.mdb", false},
        {"convertedfile.mdb", false},
        {"options.mdb", false},
        {"Images.mdb", false},
        {".pendwin-tmp-qlnpnd.mdb-AbCdE", false},
        {".pendwin-tmp-qlnpnd.mdb-AbCdEfG", false},
        {".pendwin-tmp-qlnpnd.mdb-Ab-dEf", false},
        {".pendwin-tmp-qlnpnd.mdb-AbCdEf.txt", false},
        {".pendwin-tmp-qlnpnd.mdb-AbCdEf-journal2", false},
        {".PENDWIN-TMP-qlnpnd.mdb-AbCdEf", false},
        {"pendwin-tmp-qlnpnd.mdb-AbCdEf", false},
        {"x.pendwin-tmp-qlnpnd.mdb-AbCdEf", false},
        {"RepairBackup.mdb.repairing.old", false},
        // A file of the repair copy's name: the user's, until a repair needs the name.
        {"RepairBackup.mdb", false},
        {"RepairBackup.mdb-journal", false},
        {"convertedfile.mdb.converting.old", false},
        // Copies users made themselves, whatever they look like.
        {"qlnpnd.mdb.backup", false},
        {"qlnpnd.mdb.Backup", false},
        {"qlnpnd.mdb.before", false},
        {"QLNPND.MDB.keep01", false},
        {"Images.mdb.backup", false},
        {"Images.mdb.before", false},
        {"qlnpnd.bak.AbCdEf", false},
        {"qlnpnd.bak.AbCdEf-journal", false},
        {"qlnpnd.mdb.locks.AbCdEf", false},
        {"qlnpnd.mdb-journal.AbCdEf", false},
        {"conversionbackup.mdb.MnOpQr", false},
        {"RepairBackup.mdb.repairing.AbCdEf.new", false},
        {"Backup", false},
    };
    for (const auto& c : cases)
        writeFile(at(QString::fromLatin1(c.name)), c.name);
    ASSERT_TRUE(QDir(mDir.path()).mkdir(u".pendwin-tmp-qlnpnd.bak-FoLdEr"_s));

    removeInterruptedLeftovers(MainDatabasePath);

    for (const auto& c : cases) {
        const QString path = at(QString::fromLatin1(c.name));
        EXPECT_EQ(QFile::exists(path), !c.leftover) << c.name;
        if (!c.leftover)
            EXPECT_EQ(contents(path), QByteArray(c.name)) << c.name;
    }
    EXPECT_TRUE(QFileInfo(at(u".pendwin-tmp-qlnpnd.bak-FoLdEr"_s)).isDir())
        << "folders are never removed";
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

TEST_F(Compaction, StartUpKeepsTheRepairCopyWhenItIsAllThereIs)
{
    writeFile(at(u"RepairBackup.mdb"_s), "the repaired database");
    writeFile(at(u"RepairBackup.mdb.repairing"_s), "half a repair");

    removeInterruptedLeftovers(MainDatabasePath);

    EXPECT_EQ(contents(at(u"RepairBackup.mdb"_s)), QByteArray("the repaired database"));
    EXPECT_FALSE(QFile::exists(at(u"RepairBackup.mdb.repairing"_s)));
}

TEST_F(Compaction, StartUpLeavesACopyAnotherProcessIsWriting)
{
    // Another user's compaction in the shared folder: its copy is locked
    // while it is written, and the temporary file its journal is made under
    // is held by its maker.
    writeFile(at(u"qlnpnd.mdb"_s), "x");
    const QString copy = at(u".pendwin-tmp-qlnpnd.bak-AbCdEf"_s);
    for (const QString& path : {copy, copy + u"-journal"_s, at(u".pendwin-tmp-qlnpnd.bak-ZyXwVu"_s)})
        writeFile(path, "x");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        const int fd = ::open(QFile::encodeName(copy).constData(), O_RDWR);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0x40000000;   // where SQLite takes its locks
        lock.l_len = 1;
        QString journal;
        const bool held = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0
                          && makeOwnTemporary(copy + u"-journal"_s, journal) >= 0;
        const QByteArray answer = held ? QFile::encodeName(journal) : QByteArray("n");
        if (::write(ready[1], answer.constData(), size_t(answer.size())) != answer.size())
            ::_exit(2);
        ::close(ready[1]);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ready[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, got);
    ::close(ready[0]);
    ASSERT_NE(answer, QByteArray("n"));
    const QString journalBeingMade = QFile::decodeName(answer);
    ASSERT_TRUE(QFile::exists(journalBeingMade));

    removeInterruptedLeftovers(MainDatabasePath);
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QFile::exists(copy + u"-journal"_s));
    EXPECT_TRUE(QFile::exists(journalBeingMade));
    EXPECT_FALSE(QFile::exists(at(u".pendwin-tmp-qlnpnd.bak-ZyXwVu"_s)));

    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    removeInterruptedLeftovers(MainDatabasePath);
    EXPECT_FALSE(QFile::exists(copy)) << "left over once its writer died";
    EXPECT_FALSE(QFile::exists(copy + u"-journal"_s));
    EXPECT_FALSE(QFile::exists(journalBeingMade));
}

// A copy of the database that another user's program makes and holds
// beside it (to send it, say) is no leftover of an interrupted run.
TEST_F(Compaction, StartUpLeavesACopyAnotherProgramHolds)
{
    makeLooseDatabase(MainDatabasePath);
    const QStringList before = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);
    std::unique_ptr<dao::PageCopy> held;
    const test::HoldingChild otherProgram([&] {
        held = std::make_unique<dao::PageCopy>(committedCopyBeside(MainDatabasePath, MainDatabasePath));
        return true;
    });
    ASSERT_TRUE(otherProgram.holding());
    QStringList copies = QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : before)
        copies.removeAll(name);
    ASSERT_EQ(copies.size(), 1);

    removeInterruptedLeftovers(MainDatabasePath);

    EXPECT_TRUE(QFile::exists(at(copies.first())));
}

TEST_F(Compaction, OfficeEditionKeepsItsCopiesBesideTheSharedFile)
{
    CachedOfficeEdition = true;
    ASSERT_TRUE(QDir(mDir.path()).mkpath(u"Shared/x.mdb"_s));
    MainDatabasePath = at(u"Shared/x.mdb/QLNPND.MDB"_s);
    makeLooseDatabase(MainDatabasePath);
    writeFile(at(u"Shared/x.mdb/QLNPND.bak"_s), "the last compaction");
    writeFile(at(u"qlnpnd.bak"_s), "the Home edition's copy");

    CompactDatabase();

    EXPECT_EQ(contents(at(u"Shared/x.mdb/QLNPND.bak"_s)), contents(MainDatabasePath));
    EXPECT_EQ(households(MainDatabasePath), 5);
    EXPECT_EQ(contents(at(u"Shared/x.mdb/QLNPND.bak2"_s)), QByteArray("the last compaction"));
    EXPECT_EQ(contents(at(u"qlnpnd.bak"_s)), QByteArray("the Home edition's copy"));
    EXPECT_FALSE(QFile::exists(at(u"qlnpnd.bak2"_s)));
}

TEST_F(Compaction, BackupNamesNeverEqualTheDatabase)
{
    const struct
    {
        const char* path;
        const char* backup;
        const char* previous;
    } cases[] = {
        {"/d/qlnpnd.mdb", "/d/qlnpnd.bak", "/d/qlnpnd.bak2"},
        {"/d/QLNPND.MDB", "/d/QLNPND.bak", "/d/QLNPND.bak2"},
        {"/d/x.mdb/qlnpnd.Mdb", "/d/x.mdb/qlnpnd.bak", "/d/x.mdb/qlnpnd.bak2"},
        {"/d/QLNPND.MDBqlnpnd.mdb", "/d/QLNPND.MDBqlnpnd.bak", "/d/QLNPND.MDBqlnpnd.bak2"},
        {"/d/data.db", "/d/data.db.bak", "/d/data.db.bak2"},
        {"/d/noext", "/d/noext.bak", "/d/noext.bak2"},
        {"/d/qlnpnd.bak", "/d/qlnpnd.bak.bak", "/d/qlnpnd.bak.bak2"},
        {"/d/qlnpnd.bak2", "/d/qlnpnd.bak2.bak", "/d/qlnpnd.bak2.bak2"},
    };
    for (const auto& c : cases) {
        const BackupCopyNames names = backupCopyNames(QString::fromLatin1(c.path));
        EXPECT_EQ(names.backup, QString::fromLatin1(c.backup)) << c.path;
        EXPECT_EQ(names.previous, QString::fromLatin1(c.previous)) << c.path;
    }
}

TEST_F(Compaction, LegacyFileIsConvertedInPlaceKeepingItsCopies)
{
    // A first conversion, then a second one in the same folder.
    writeFile(MainDatabasePath, contents(kJet3File));
    dao::Database db;
    ConvertTo2K(MainDatabasePath, db);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(dao::SchemaEditor(db).tables().size(), 4);
    EXPECT_EQ(contents(at(u"conversionbackup.mdb"_s)), contents(kJet3File));
    db.close();

    writeFile(MainDatabasePath, contents(kJet4File));
    ConvertTo2K(MainDatabasePath, db);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(QFileInfo(db.path()).fileName(), u"qlnpnd.mdb"_s);
    EXPECT_EQ(dao::SchemaEditor(db).tables(), QStringList{u"Users"_s});
    db.close();
    EXPECT_EQ(contents(at(u"conversionbackup.mdb"_s)), contents(kJet4File));
    dao::Database converted(at(u"convertedfile.mdb"_s));
    EXPECT_EQ(dao::SchemaEditor(converted).tables(), QStringList{u"Users"_s});
    converted.close();
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(filesIn(mDir.path()), "conversionbackup.mdb convertedfile.mdb qlnpnd.mdb");
}

TEST_F(Compaction, ConversionStopsWhenItsBackupCopyCannotBeWritten)
{
    // A backup copy of the same size as the file, in a folder that may not
    // be written: a copy that was not made must not pass for one that was.
    const QString folder = at(u"Locked"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = folder + u"/qlnpnd.mdb"_s;
    writeFile(source, contents(kJet3File));
    writeFile(folder + u"/conversionbackup.mdb"_s, QByteArray(contents(kJet3File).size(), 'x'));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // An ordinary user may pass through the folders above it.
    for (QDir above(mDir.path()); above.absolutePath().startsWith(test::sandboxRoot());
         above.cdUp()) {
        const QByteArray name = QFile::encodeName(above.absolutePath());
        struct stat info = {};
        ASSERT_EQ(::stat(name.constData(), &info), 0);
        ASSERT_EQ(::chmod(name.constData(), (info.st_mode & 07777) | S_IXOTH), 0);
    }

    // Run as an ordinary user, whom the folder's permissions stop (the tests
    // run as root); the child says which error it was asked about first.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(255);
        test::scriptedPrompts().answer(u"Abort"_s);
        dao::Database db;
        ConvertTo2K(source, db);
        const auto& asked = test::scriptedPrompts().asked;
        if (asked.isEmpty())
            ::_exit(0);
        ::_exit(asked[0].title == u"Error 70 in ConvertTo2K"_s
                        && asked[0].text.contains(u"Line Number: 40")
                    ? 70
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 255) << "could not become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 70) << "asked about error 70 at the copy of the backup";
    EXPECT_EQ(contents(source), contents(kJet3File));
}

// A legacy file that cannot be converted, or whose result the caller
// refuses, leaves its folder exactly as it was, the copies of an earlier
// conversion among it, without a message: the caller says what it is.
TEST_F(Compaction, LegacyFileThatIsNotConvertedLeavesItsFolderAsItWas)
{
    const QByteArray newer = QByteArray("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21)
                             + QByteArray(8192, '\0');
    const struct
    {
        const char* name;
        QByteArray file;
        ConversionTest acceptable;
        ConversionOutcome outcome;
    } cases[] = {
        {"a file of a newer format", newer, {}, ConversionOutcome::NotConvertible},
        {"a sample the caller refuses", contents(kJet3File),
         [](dao::Database& converted) { return dao::SchemaEditor(converted).tableExists(u"Roof"_s); },
         ConversionOutcome::NotAccepted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(MainDatabasePath, c.file);
        writeFile(at(u"convertedfile.mdb"_s), "an earlier result");
        writeFile(at(u"conversionbackup.mdb"_s), "an earlier backup");
        const std::string before = test::folderSnapshot(mDir.path());
        dao::Database db;

        EXPECT_EQ(ConvertTo2K(MainDatabasePath, db, c.acceptable), c.outcome);

        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(mShutDowns, 0);
        EXPECT_FALSE(db.isOpen());
        EXPECT_EQ(test::folderSnapshot(mDir.path()), before);
    }
}

} // namespace

// Row locks between sessions on one database: refusal and release, the errors
// a refusal raises, and a program that dies holding a lock.

#include "platform/errors/apperror.h"
#include "platform/locks/rowlocks.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;

namespace {

// The error number a call raises, or 0 when it returns.
template <class F>
int errorOf(F&& call)
{
    // Catches AppError alone, so an exception of another type leaves the call and fails the test
    // instead of passing as a number.
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

class RowLocksTest : public ::testing::Test
{
protected:
    // Declared before mDatabase, whose initialiser uses it; members are built in the order of
    // their declaration. Each test gets a fresh folder, so no lock file is carried over from one
    // to the next.
    QTemporaryDir mDir;
    QString mDatabase = mDir.filePath(QStringLiteral("qlnpnd.mdb"));
};

TEST_F(RowLocksTest, LockFileLiesBesideTheDatabase)
{
    RowLocks session(mDatabase);
    EXPECT_EQ(session.path(), mDir.filePath(QStringLiteral("qlnpnd.mdb.locks")));
    EXPECT_TRUE(QFileInfo::exists(session.path()));
    EXPECT_FALSE(QFileInfo::exists(mDatabase)) << "the database itself is never created";
}

TEST_F(RowLocksTest, LockFileTakesTheDatabasePermissionsAndIgnoresLinks)
{
    QFile database(mDatabase);
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    ASSERT_EQ(::chmod(QFile::encodeName(mDatabase).constData(), 0664), 0);
    // A file created with mode 0664 under this mask would end up 0664 & ~022 = 0644, so finding
    // 0664 below shows that the mode does not depend on the mask. The mask belongs to the whole
    // process and is put back as soon as the session is made.
    const mode_t mask = ::umask(022);
    RowLocks session(mDatabase);
    ::umask(mask);

    struct stat lockFile = {};
    ASSERT_EQ(::stat(QFile::encodeName(session.path()).constData(), &lockFile), 0);
    EXPECT_EQ(lockFile.st_mode & 0777, 0664u) << "other users of the database may lock too";

    // Both names must lead to one lock file. With a link.mdb.locks of its own, a session opened
    // through the link would not see the locks taken under the real name.
    const QString link = mDir.filePath(QStringLiteral("link.mdb"));
    ASSERT_TRUE(QFile::link(mDatabase, link));
    RowLocks viaLink(link);
    EXPECT_EQ(viaLink.path(), session.path());
    ASSERT_TRUE(session.tryLock(QStringLiteral("Roof"), 1));
    EXPECT_FALSE(viaLink.tryLock(QStringLiteral("Roof"), 1));
}

TEST_F(RowLocksTest, SecondSessionIsRefusedUntilTheFirstUnlocks)
{
    RowLocks first(mDatabase);
    // Both sessions live in one process, so a refusal here shows that a lock belongs to its
    // session. Classic fcntl record locks belong to the process and would let the second session
    // through.
    RowLocks second(mDatabase);

    ASSERT_TRUE(first.tryLock(QStringLiteral("Roof"), 7));
    EXPECT_FALSE(second.tryLock(QStringLiteral("Roof"), 7));
    EXPECT_FALSE(second.tryLock(QStringLiteral("ROOF"), 7)) << "table names ignore case";
    EXPECT_FALSE(second.holds(QStringLiteral("Roof"), 7));

    // Freed under another spelling than it was taken with: unlocking has to ignore case just as
    // locking does.
    first.unlock(QStringLiteral("roof"), 7);
    EXPECT_FALSE(first.holds(QStringLiteral("Roof"), 7));
    EXPECT_TRUE(second.tryLock(QStringLiteral("Roof"), 7));
    EXPECT_FALSE(first.tryLock(QStringLiteral("Roof"), 7)) << "now the first is refused";
}

TEST_F(RowLocksTest, ClosingOrDestroyingASessionFreesAllItsLocks)
{
    // Stays open through both blocks, so that it can test the locks after the session inside has
    // closed or gone.
    RowLocks other(mDatabase);
    {
        RowLocks session(mDatabase);
        ASSERT_TRUE(session.tryLock(QStringLiteral("Roof"), 1));
        ASSERT_TRUE(session.tryLock(QStringLiteral("Person"), 2));
        session.close();
        EXPECT_FALSE(session.isOpen());
        // The closed session's object still exists here, so close() itself must have freed the
        // row, not the destructor.
        EXPECT_TRUE(other.tryLock(QStringLiteral("Roof"), 1));
        // Gives Roof 1 back; otherwise the session of the next block would be refused it.
        other.unlockAll();
        // A closed session raises 3051 and does not return false, so a caller cannot mistake it
        // for a row locked by someone else.
        EXPECT_EQ(errorOf([&] { session.tryLock(QStringLiteral("Roof"), 1); }), 3051);
    }
    {
        // No close() this time: leaving the block has to free both rows.
        RowLocks session(mDatabase);
        ASSERT_TRUE(session.tryLock(QStringLiteral("Roof"), 1));
        ASSERT_TRUE(session.tryLock(QStringLiteral("Person"), 2));
        EXPECT_FALSE(other.tryLock(QStringLiteral("Person"), 2));
    }
    EXPECT_TRUE(other.tryLock(QStringLiteral("Roof"), 1));
    EXPECT_TRUE(other.tryLock(QStringLiteral("Person"), 2));
}

TEST_F(RowLocksTest, UnlockAllFreesEveryLockButKeepsTheSessionOpen)
{
    RowLocks first(mDatabase);
    RowLocks second(mDatabase);
    // The keys include -1 and the largest int, and two tables are used, so a release that covers
    // only one table or only the positive keys would show.
    ASSERT_TRUE(first.tryLock(QStringLiteral("Roof"), 1));
    ASSERT_TRUE(first.tryLock(QStringLiteral("Roof"), -1));
    ASSERT_TRUE(first.tryLock(QStringLiteral("Person"), 2147483647));
    first.unlockAll();
    EXPECT_TRUE(second.tryLock(QStringLiteral("Roof"), 1));
    EXPECT_TRUE(second.tryLock(QStringLiteral("Roof"), -1));
    EXPECT_TRUE(second.tryLock(QStringLiteral("Person"), 2147483647));
    // Refused with a plain false: had unlockAll closed the session, this call would raise an error
    // instead.
    EXPECT_FALSE(first.tryLock(QStringLiteral("Roof"), 1));
}

TEST_F(RowLocksTest, DifferentKeysTablesAndDatabasesDoNotConflict)
{
    RowLocks first(mDatabase);
    RowLocks second(mDatabase);
    RowLocks elsewhere(mDir.filePath(QStringLiteral("options.mdb")));

    // The same key under two tables and different keys under one table are separate locks,
    // including 0 and the negative keys down to the smallest int.
    const struct { const char* table; int key; } held[] = {
        {"Roof", 0}, {"Roof", 1}, {"Roof", -1}, {"Roof", -2147483647 - 1}, {"Person", 5},
    };
    for (const auto& row : held)
        ASSERT_TRUE(first.tryLock(QString::fromLatin1(row.table), row.key));

    // Keys 256 and 65536 would fall on the held key 0 if only the low 8 or 16 bits counted. Person
    // 1 repeats a key held under Roof, and RoofTypeAssignment begins with the name of a held
    // table.
    const struct { const char* table; int key; } free[] = {
        {"Roof", 2}, {"Roof", 256}, {"Roof", 65536}, {"Roof", 2147483647},
        {"Person", 1}, {"Person", 0}, {"RoofTypeAssignment", 1}, {"NumberOptions", 1},
    };
    for (const auto& row : free)
        EXPECT_TRUE(second.tryLock(QString::fromLatin1(row.table), row.key))
            << row.table << " " << row.key;
    for (const auto& row : held)
        EXPECT_TRUE(elsewhere.tryLock(QString::fromLatin1(row.table), row.key))
            << "another database has its own lock file";
}

TEST_F(RowLocksTest, OffsetsStayWithinTheFileRange)
{
    const QString tables[] = {QStringLiteral("Roof"), QStringLiteral("Person"),
                              QStringLiteral("x"), QString()};
    for (const QString& table : tables) {
        // The smallest int is written as a subtraction because 2147483648 does not fit an int; its
        // negation would have a wider type, and the list would no longer be of one type.
        for (int key : {0, 1, -1, 2147483647, -2147483647 - 1}) {
            // The key fills the low 32 bits unchanged: -1 gives 0xFFFFFFFF there, and the smallest
            // int gives 0x80000000. The rest of the offset lies in the bits above and must stay
            // below 2^62, which a signed 64-bit file offset can hold. An empty table name keeps to
            // the same bounds.
            const std::uint64_t offset = RowLocks::lockOffset(table, key);
            EXPECT_LT(offset, std::uint64_t(1) << 62);
            EXPECT_EQ(offset & 0xFFFFFFFFu, std::uint32_t(key));
        }
    }
    EXPECT_EQ(RowLocks::lockOffset(QStringLiteral("Roof"), 3),
              RowLocks::lockOffset(QStringLiteral("rOOF"), 3));
}

TEST_F(RowLocksTest, RefusalRaisesTheErrorOfThePurpose)
{
    RowLocks first(mDatabase);
    RowLocks second(mDatabase);
    ASSERT_TRUE(first.tryLock(QStringLiteral("Roof"), 9));

    // One and the same refusal is reported by the purpose of the caller: 3260 for Edit, 3218 for
    // Update.
    const struct { LockPurpose purpose; int number; const char* text; } cases[] = {
        {LockPurpose::Edit, 3260, "Could not update; currently locked by another user."},
        {LockPurpose::Update, 3218, "Could not update; currently locked."},
    };
    for (const auto& c : cases) {
        try {
            // The constructor has to throw. If it returns, the next line records a failure, since
            // no exception would reach the checks below.
            RowLock guard(second, QStringLiteral("Roof"), 9, c.purpose);
            ADD_FAILURE() << "the lock was not refused";
        } catch (const AppError& error) {
            EXPECT_EQ(error.number(), c.number);
            EXPECT_EQ(error.description(), QString::fromLatin1(c.text));
        }
        // Asking the session directly, without a guard, must raise the same number.
        EXPECT_EQ(errorOf([&] { second.lock(QStringLiteral("Roof"), 9, c.purpose); }), c.number);
    }
    // Four refused attempts, two for each purpose, must leave no trace of a hold in the second
    // session.
    EXPECT_FALSE(second.holds(QStringLiteral("Roof"), 9));
}

TEST_F(RowLocksTest, GuardHoldsForItsScopeAndLeavesAnOuterHoldInPlace)
{
    RowLocks session(mDatabase);
    RowLocks other(mDatabase);
    {
        RowLock guard(session, QStringLiteral("Person"), 4, LockPurpose::Edit);
        EXPECT_FALSE(other.tryLock(QStringLiteral("Person"), 4));
    }
    EXPECT_TRUE(other.tryLock(QStringLiteral("Person"), 4));
    other.unlock(QStringLiteral("Person"), 4);

    // A guard over a row the session already holds must not free that hold.
    ASSERT_TRUE(session.tryLock(QStringLiteral("Person"), 4));
    {
        // Taking a row this session already holds is not a refusal, even though another session
        // would be refused it.
        RowLock guard(session, QStringLiteral("Person"), 4, LockPurpose::Update);
        RowLock moved(std::move(guard));
        guard.release(); // released already by the move: nothing happens
    }
    // Both guards are gone by now, the moved-from and the moved-to one, and neither may have ended
    // the hold taken by tryLock above.
    EXPECT_TRUE(session.holds(QStringLiteral("Person"), 4));
    EXPECT_FALSE(other.tryLock(QStringLiteral("Person"), 4));
    session.unlock(QStringLiteral("Person"), 4);
    EXPECT_TRUE(other.tryLock(QStringLiteral("Person"), 4));
}

TEST_F(RowLocksTest, ALockDiesWithItsProgram)
{
    // The child reports through this pipe once it has tried the lock, so the parent needs no delay
    // to know that the row is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: takes the lock, says so, and waits to be killed.
        ::close(ready[0]);
        char answer = 'n';
        try {
            RowLocks session(mDatabase);
            if (session.tryLock(QStringLiteral("Roof"), 42))
                answer = 'y';
            if (::write(ready[1], &answer, 1) != 1)
                ::_exit(2);
            // Never leaves the block, so the destructor of the session cannot free the lock; only
            // the end of the process can.
            for (;;)
                ::pause();
        } catch (...) {
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child answers. If the child ends without writing, no write end is left
    // open, so the read returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    // Opened after the fork, so the child has no copy of this session.
    RowLocks session(mDatabase);
    EXPECT_FALSE(session.tryLock(QStringLiteral("Roof"), 42)) << "held by the other program";
    EXPECT_TRUE(session.tryLock(QStringLiteral("Roof"), 43));

    // SIGKILL cannot be caught: the child runs no clean-up of its own, and the system has to drop
    // the lock.
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting comes before the last tryLock. Once the child is reaped its files are closed;
    // without the wait the row might still be held for a moment.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(session.tryLock(QStringLiteral("Roof"), 42)) << "freed when the program died";
}

} // namespace

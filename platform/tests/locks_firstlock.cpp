// The first row lock of a folder that two accounts of one group share, taken
// by both at the same instant: each gets its lock, and no one ever opens the
// lock file while it has less than its final mode. A lock file that cannot
// be opened is tried again for a moment, then explained in the program's words.

#include "platform/errors/apperror.h"
#include "platform/locks/rowlocks.h"
#include "tests/support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr gid_t kStaff = 61000;
const test::Account kAlice{61001, 61001, {61001, kStaff}};
const test::Account kBob{61002, 61002, {61002, kStaff}};

constexpr int kRounds = 40;
// How long the watcher holds each open of the lock file (or of the file it is
// made under) before letting it through: both accounts are then still at
// their first lock when the other begins.
constexpr int kHoldOpenMs = 5;

qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What the processes of the test share: set by the accounts' children and the
// watcher, read by the test.
struct Shared
{
    struct Try
    {
        qint64 begun = 0;
        qint64 ended = 0;
        int error = 0;   // the error raised, 0 when the lock was taken
    };
    Try tries[kRounds][2];
    std::atomic<int> opensSeen{0};
    std::atomic<int> narrower{0};
    std::atomic<unsigned> narrowerMode{0};
    bool permissionEvents = false;   // the watcher saw every open as it happened
};

// The lock file's own name, or the name it is made under beside it.
bool isLockFileName(const QString& name, const QString& lockName)
{
    return name == lockName || name.startsWith(u".pendwin-tmp-"_s + lockName + u'-');
}

// Watches every open of a file in `folder` until `stop` is closed: an open
// of the lock file that finds a mode other than `finalMode` is counted. With
// the system's permission events each open waits while the file is looked
// at (and a little longer); without them the folder is polled as fast as
// it goes.
void watch(const QString& folder, const QString& lockPath, mode_t finalMode, Shared& shared,
           int ready, int stop)
{
    const QString lockName = QFileInfo(lockPath).fileName();
    const auto seen = [&](mode_t mode) {
        ++shared.opensSeen;
        if ((mode & 07777) != finalMode) {
            ++shared.narrower;
            shared.narrowerMode = mode & 07777;
        }
    };
    const int fan = ::fanotify_init(FAN_CLOEXEC | FAN_CLASS_CONTENT, O_RDONLY | O_CLOEXEC);
    shared.permissionEvents =
        fan >= 0
        && ::fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD,
                           QFile::encodeName(folder).constData())
               == 0;
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1)
        return;
    if (!shared.permissionEvents) {
        const QByteArray name = QFile::encodeName(lockPath);
        pollfd stopped{stop, POLLIN, 0};
        while (::poll(&stopped, 1, 0) == 0) {
            struct stat info = {};
            if (::stat(name.constData(), &info) == 0)
                seen(info.st_mode);
        }
        return;
    }
    pollfd fds[2] = {{fan, POLLIN, 0}, {stop, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return;
        alignas(fanotify_event_metadata) char buffer[4096];
        const ssize_t got = ::read(fan, buffer, sizeof buffer);
        if (got <= 0)
            continue;
        auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
        for (ssize_t left = got; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
            char path[PATH_MAX] = {};
            const QByteArray link = "/proc/self/fd/" + QByteArray::number(event->fd);
            const ssize_t length = ::readlink(link.constData(), path, sizeof path - 1);
            const QString name =
                QFileInfo(QFile::decodeName(QByteArray(path, int(std::max<ssize_t>(length, 0)))))
                    .fileName();
            if (isLockFileName(name, lockName)) {
                struct stat info = {};
                if (name == lockName && ::fstat(event->fd, &info) == 0)
                    seen(info.st_mode);
                ::usleep(kHoldOpenMs * 1000);
            }
            const fanotify_response allow{event->fd, FAN_ALLOW};
            if (::write(fan, &allow, sizeof allow) != sizeof allow)
                return;
            ::close(event->fd);
        }
    }
}

class FirstLockOfASharedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        // As the README has it: chgrp staff DIR && chmod 2775 DIR.
        QDir().mkpath(folder());
        ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), 0, kStaff), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 02775), 0);
        // The database as the first account left it for the group.
        QFile database(databasePath());
        ASSERT_TRUE(database.open(QIODevice::WriteOnly));
        database.close();
        const QByteArray name = QFile::encodeName(databasePath());
        ASSERT_EQ(::chown(name.constData(), kAlice.user, kStaff), 0);
        ASSERT_EQ(::chmod(name.constData(), 0664), 0);
    }

    QString folder() const { return mRoot.filePath(u"shared"_s); }
    QString databasePath() const { return folder() + u"/qlnpnd.mdb"_s; }
    QString lockPath() const { return RowLocks::lockFilePath(databasePath()); }

private:
    QTemporaryDir mRoot;
};

TEST_F(FirstLockOfASharedFolder, TwoAccountsAtOnceEachGetTheirLockAndNeverALesserFile)
{
    auto* shared = static_cast<Shared*>(::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                               MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    new (shared) Shared;

    int ready[2];
    int stop[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(stop), 0);
    const pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(stop[1]);
        watch(folder(), lockPath(), 0664, *shared, ready[1], stop[0]);
        ::_exit(0);
    }
    ASSERT_GT(watcher, 0);
    ::close(ready[1]);
    ::close(stop[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    const QString database = databasePath();
    for (int round = 0; round < kRounds; ++round) {
        for (const QString& name : QDir(folder()).entryList({u"qlnpnd.mdb.locks*"_s, u".pendwin-tmp-qlnpnd.mdb.locks-*"_s},
                                                                 QDir::Files | QDir::Hidden))
            QFile::remove(folder() + u'/' + name);
        // Both wait at the start line until it is taken away.
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        const auto firstLock = [&, round](int who) {
            return [&, round, who] {
                ::close(start[1]);
                char go = 0;
                if (::read(start[0], &go, 1) != 0)
                    return 3;
                Shared::Try& attempt = shared->tries[round][who];
                attempt.begun = nowNs();
                try {
                    RowLocks locks(database);
                    attempt.error = locks.tryLock(u"Roof"_s, who + 1) ? 0 : -1;
                } catch (const AppError& error) {
                    attempt.error = error.number();
                }
                attempt.ended = nowNs();
                return attempt.error == 0 ? 0 : 1;
            };
        };
        test::AccountChild alice(folder(), kAlice, firstLock(0));
        test::AccountChild bob(folder(), kBob, firstLock(1));
        ::close(start[0]);
        ::close(start[1]);
        EXPECT_EQ(alice.result(), 0) << "round " << round << ": error "
                                     << shared->tries[round][0].error;
        EXPECT_EQ(bob.result(), 0) << "round " << round << ": error "
                                   << shared->tries[round][1].error;
        struct stat made = {};
        ASSERT_EQ(::stat(QFile::encodeName(lockPath()).constData(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, 0664u) << "round " << round;
        EXPECT_EQ(made.st_gid, kStaff) << "round " << round;
        if (::testing::Test::HasFailure())
            break;
    }
    ::close(stop[1]);
    ::waitpid(watcher, nullptr, 0);

    EXPECT_EQ(shared->narrower.load(), 0)
        << "an open found the lock file with mode " << std::oct << shared->narrowerMode.load();
    EXPECT_GT(shared->opensSeen.load(), 0) << "the watcher saw no open of the lock file";
    // Both were making the folder's first lock at the same time.
    int overlapped = 0;
    for (const auto& round : shared->tries)
        if (std::max(round[0].begun, round[1].begun) < std::min(round[0].ended, round[1].ended))
            ++overlapped;
    EXPECT_GE(overlapped, kRounds / 2) << "the two accounts overlapped in " << overlapped
                                       << " of " << kRounds << " rounds";
    RecordProperty("permission_events", shared->permissionEvents ? "yes" : "no");
    RecordProperty("overlapped_rounds", overlapped);
    ::munmap(shared, sizeof(Shared));
}

// A lock file that no account of the group may change (an earlier version
// made it with its maker's umask): the other account is refused after a few
// tries, told in the program's words; once the file may be changed, within
// those tries, the lock is taken.
TEST_F(FirstLockOfASharedFolder, LockFileThatCannotBeOpenedIsTriedAgainThenExplained)
{
    {
        RowLocks maker(databasePath());
    }
    const QByteArray lockName = QFile::encodeName(lockPath());
    ASSERT_EQ(::chown(lockName.constData(), kAlice.user, kStaff), 0);
    ASSERT_EQ(::chmod(lockName.constData(), 0644), 0);

    const QString database = databasePath();
    const QString expected =
        u"Korvex Pendrel cannot open the file in which it notes which listings are being "
        "changed:\r\n\r\n"_s
        + lockPath()
        + u"\r\n\r\nYour account does not have permission to change this file.\r\n\r\n"
          "Nothing has been changed.  Ask the person who manages this computer to give you "
          "permission to read and change the file and its folder, then try again."_s;
    const auto refused = [&] {
        try {
            RowLocks locks(database);
            ADD_FAILURE() << "the lock file was opened";
        } catch (const LockFileRefused& refusal) {
            EXPECT_EQ(refusal.number(), 3051);
            EXPECT_EQ(refusal.title(), u"Permission Needed"_s);
            EXPECT_EQ(refusal.description(), expected);
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    };
    EXPECT_EQ(test::runAsAccount(folder(), kBob, refused), 0);

    // Its maker gives it to the group a moment after the other began.
    test::AccountChild bob(folder(), kBob, [&] {
        try {
            RowLocks locks(database);
            return locks.tryLock(u"Roof"_s, 1) ? 0 : 2;
        } catch (const AppError&) {
            return 1;
        }
    });
    ::usleep(150 * 1000);
    ASSERT_EQ(::chmod(lockName.constData(), 0664), 0);
    EXPECT_EQ(bob.result(), 0) << "1: refused, 2: lock not taken";
}

} // namespace

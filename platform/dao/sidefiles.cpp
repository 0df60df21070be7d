#include "platform/dao/sidefiles.h"

#include "platform/dao/openmodelock.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// A log no longer than its header holds no page.
constexpr qint64 kLogHeaderSize = 32;

} // namespace

SideFilesGuard::SideFilesGuard(const QString& databasePath)
    : mPath(databasePath),
      mHadLog(QFileInfo::exists(databasePath + u"-wal"_s)),
      mHadIndex(QFileInfo::exists(databasePath + u"-shm"_s))
{
}

SideFilesGuard::~SideFilesGuard()
{
    const QString log = mPath + u"-wal"_s;
    const QString index = mPath + u"-shm"_s;
    const bool newLog = !mHadLog && QFileInfo::exists(log);
    const bool newIndex = !mHadIndex && QFileInfo::exists(index);
    if (!newLog && !newIndex)
        return;
    // The file to this guard alone: no Database of the program has it open
    // (the open-mode lock), and no connection of another program uses it.
    int fd = -1;
    try {
        fd = acquireOpenModeLock(mPath, true);
    } catch (...) {
        return;
    }
    if (!engineLockHeld(fd)) {
        if (newLog && QFileInfo(log).size() <= kLogHeaderSize)
            ::unlink(QFile::encodeName(log).constData());
        // The index holds nothing the log does not: SQLite builds it anew.
        if (newIndex)
            ::unlink(QFile::encodeName(index).constData());
    }
    releaseOpenModeLock(fd);
}

bool markAsRollbackJournal(const QString& copyPath)
{
    // The header's write and read versions (offsets 18 and 19): 2 for WAL, 1
    // for a rollback journal.
    constexpr off_t kVersions = 18;
    const int fd = ::open(QFile::encodeName(copyPath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char header[20] = {};
    struct stat before = {};
    bool done = ::fstat(fd, &before) == 0
                && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    if (done && std::memcmp(header, "SQLite format 3", 16) == 0 && header[kVersions] == 2
        && header[kVersions + 1] == 2) {
        done = ::pwrite(fd, "\1\1", 2, kVersions) == 2 && ::fsync(fd) == 0;
        // The copy keeps the time of the database's last write, which tells
        // how old the copy is.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
    }
    ::close(fd);
    return done;
}

bool sideFilesHoldChanges(const QString& databasePath)
{
    const QFileInfo log(databasePath + u"-wal"_s);
    const QFileInfo journal(databasePath + u"-journal"_s);
    return (log.exists() && log.size() > kLogHeaderSize) || (journal.exists() && journal.size() > 0);
}

} // namespace pendrel::dao

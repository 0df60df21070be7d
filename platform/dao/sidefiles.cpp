#include "platform/dao/sidefiles.h"

#include "platform/dao/openmodelock.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// The bytes of the database file SQLite locks (pending, reserved and the
// shared range). A connection holds a lock there for as long as it has a
// file in WAL mode open, and while it reads or writes one in journal mode.
constexpr off_t kEngineLockStart = 0x40000000;
constexpr off_t kEngineLockLength = 512;

// A log no longer than its header holds no page.
constexpr qint64 kLogHeaderSize = 32;

// Whether any connection, of this process or another, holds a lock on the
// database file's engine bytes.
bool engineLockHeld(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kEngineLockStart;
    probe.l_len = kEngineLockLength;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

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

} // namespace pendrel::dao

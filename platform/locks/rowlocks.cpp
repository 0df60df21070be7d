#include "platform/locks/rowlocks.h"

#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendrel {

namespace {

constexpr int kCannotOpen = 3051;
constexpr int kLockedWhileEditing = 3260;
constexpr int kLockedWhileUpdating = 3218;

// FNV-1a over the case-folded name, folded to 30 bits.
std::uint32_t tableHash(const QString& table)
{
    const QByteArray bytes = table.toCaseFolded().toUtf8();
    std::uint32_t hash = 2166136261u;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return (hash >> 30) ^ (hash & 0x3FFFFFFFu);
}

[[noreturn]] void raiseNotOpen(const QString& path)
{
    raiseError(kCannotOpen, QStringLiteral("Could not open the lock file '%1'.").arg(path));
}

} // namespace

RowLocks::RowLocks(const QString& databasePath) : mPath(lockFilePath(databasePath))
{
    const QByteArray name = QFile::encodeName(mPath);
    bool created = false;
    do {
        mFd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        created = mFd >= 0;
        if (mFd < 0 && errno == EEXIST)
            mFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    } while (mFd < 0 && errno == EINTR);
    if (mFd < 0)
        raiseNotOpen(mPath);

    // Whoever may write the database must be able to lock its rows: a new
    // lock file takes the read and write permissions of the database, and
    // what its folder gives the accounts that share it.
    struct stat database = {};
    if (created && ::stat(QFile::encodeName(databasePath).constData(), &database) == 0)
        ::fchmod(mFd, database.st_mode & 0666);
    if (created)
        shareLikeItsFolder(mPath);
}

RowLocks::~RowLocks()
{
    close();
}

QString RowLocks::lockFilePath(const QString& databasePath)
{
    // Every program that reaches the database, through whatever link, uses
    // the lock file beside the file itself.
    const QString canonical = QFileInfo(databasePath).canonicalFilePath();
    return (canonical.isEmpty() ? databasePath : canonical) + QStringLiteral(".locks");
}

std::uint64_t RowLocks::lockOffset(const QString& table, std::int32_t key)
{
    return (std::uint64_t(tableHash(table)) << 32) | std::uint32_t(key);
}

// One fcntl on one byte: 0 when done, else the system's error number
// (EAGAIN or EACCES when another open of the file holds the byte).
int RowLocks::setLock(std::uint64_t offset, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    fl.l_pid = 0; // required for open-file-description locks
    int rc;
    do {
        rc = ::fcntl(mFd, F_OFD_SETLK, &fl);
    } while (rc < 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

bool RowLocks::tryLock(const QString& table, std::int32_t key)
{
    if (!isOpen())
        raiseNotOpen(mPath);
    const std::uint64_t offset = lockOffset(table, key);
    auto held = mHeld.find(offset);
    if (held != mHeld.end()) {
        ++held.value();
        return true;
    }
    const int error = setLock(offset, F_WRLCK);
    if (error == EAGAIN || error == EACCES)
        return false;
    if (error != 0)
        raiseError(kCannotOpen,
                   QStringLiteral("Could not lock a row in the lock file '%1'.").arg(mPath));
    mHeld.insert(offset, 1);
    return true;
}

void RowLocks::lock(const QString& table, std::int32_t key, LockPurpose purpose)
{
    if (tryLock(table, key))
        return;
    if (purpose == LockPurpose::Edit)
        raiseError(kLockedWhileEditing,
                   QStringLiteral("Could not update; currently locked by another user."));
    raiseError(kLockedWhileUpdating, QStringLiteral("Could not update; currently locked."));
}

void RowLocks::unlock(const QString& table, std::int32_t key)
{
    const std::uint64_t offset = lockOffset(table, key);
    auto held = mHeld.find(offset);
    if (held == mHeld.end())
        return;
    if (--held.value() > 0)
        return;
    mHeld.erase(held);
    if (isOpen())
        setLock(offset, F_UNLCK);
}

void RowLocks::unlockAll()
{
    mHeld.clear();
    if (!isOpen())
        return;
    struct flock fl = {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0; // to the end of every possible offset
    ::fcntl(mFd, F_OFD_SETLK, &fl);
}

bool RowLocks::holds(const QString& table, std::int32_t key) const
{
    return mHeld.contains(lockOffset(table, key));
}

void RowLocks::close()
{
    mHeld.clear();
    if (mFd >= 0) {
        ::close(mFd); // the system frees every lock of this open of the file
        mFd = -1;
    }
}

RowLock::RowLock(RowLocks& locks, const QString& table, std::int32_t key, LockPurpose purpose)
    : mLocks(&locks), mTable(table), mKey(key)
{
    locks.lock(table, key, purpose);
}

RowLock::~RowLock()
{
    release();
}

RowLock::RowLock(RowLock&& other) noexcept
    : mLocks(other.mLocks), mTable(std::move(other.mTable)), mKey(other.mKey)
{
    other.mLocks = nullptr;
}

void RowLock::release()
{
    if (mLocks) {
        mLocks->unlock(mTable, mKey);
        mLocks = nullptr;
    }
}

} // namespace pendrel

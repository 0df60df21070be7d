#include "platform/locks/rowlocks.h"

#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <utility>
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

// Opening a lock file is tried this often, this far apart, before the user
// is told; a file of that name made by another program meanwhile is opened at
// once, up to the most attempts in all.
constexpr int kOpenTries = 5;
constexpr int kOpenWaitMs = 200;
constexpr int kMostOpenAttempts = 20;

// The mode of a new lock file: the read and write permissions of the
// database, as far as it can be read; else what the umask gives.
mode_t newLockFileMode(const QString& databasePath)
{
    struct stat database = {};
    if (::stat(QFile::encodeName(databasePath).constData(), &database) == 0)
        return database.st_mode & 0666;
    return 0666 & ~processUmask();
}

const QString kBreak = QStringLiteral("\r\n\r\n");

// The folder of a path, for the user.
QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// The title and text of the box that says why the lock file cannot be used.
std::pair<QString, QString> refusalMessage(const QString& path, int error, bool making)
{
    const QString what =
        QStringLiteral("Korvex Pendrel cannot open the file in which it notes which listings "
                       "are being changed:")
        + kBreak + path + kBreak;
    const QString unchanged = kBreak + QStringLiteral("Nothing has been changed.  ");
    if (error == EACCES || error == EPERM) {
        const QString why =
            making ? QStringLiteral("Your account does not have permission to create files in "
                                    "its folder:")
                         + kBreak + folderOf(path)
                   : QStringLiteral("Your account does not have permission to change this file.");
        return {QStringLiteral("Permission Needed"),
                what + why + unchanged
                    + QStringLiteral("Ask the person who manages this computer to give you "
                                     "permission to read and change the file and its folder, "
                                     "then try again.")};
    }
    if (error == ENOSPC || error == EDQUOT)
        return {QStringLiteral("Not Enough Room"),
                what + QStringLiteral("There is not enough room on the disk to create it.")
                    + unchanged + QStringLiteral("Make room on that disk, then try again.")};
    if (error == EROFS)
        return {QStringLiteral("Cannot Lock Listings"),
                what + QStringLiteral("The disk it is on can only be read.") + unchanged
                    + QStringLiteral("Korvex Pendrel can show the listings, but not change them "
                                     "there.")};
    return {QStringLiteral("Cannot Lock Listings"),
            what + QStringLiteral("The system reported: %1.").arg(QString::fromLocal8Bit(
                std::strerror(error)))
                + unchanged + QStringLiteral("Please try again in a moment.")};
}

} // namespace

RowLocks::RowLocks(const QString& databasePath) : mPath(lockFilePath(databasePath))
{
    const QByteArray name = QFile::encodeName(mPath);
    int error = 0;
    bool making = false;
    for (int attempt = 1, waits = 0; attempt <= kMostOpenAttempts; ++attempt) {
        mFd = ::open(name.constData(), O_RDWR | O_CLOEXEC);
        if (mFd >= 0)
            return;
        error = errno;
        making = error == ENOENT;
        if (making) {
            // Made whole, with the mode that lets everyone who may write the
            // database lock its rows, before it takes its name: no one ever
            // opens it with less.
            mFd = createSharedFile(mPath, newLockFileMode(databasePath));
            if (mFd >= 0)
                return;
            error = errno;
            if (error == EEXIST)
                continue;   // another program made it first: that one is opened
        }
        if (error == EINTR)
            continue;
        // Refused: whatever stands in the way may be gone a moment later (a
        // lock file another program is still giving its rights, say).
        if (++waits >= kOpenTries)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenWaitMs));
    }
    throw LockFileRefused(mPath, error, making);
}

LockFileRefused::LockFileRefused(const QString& path, int error, bool making)
    : LockFileRefused(path, error, refusalMessage(path, error, making))
{
}

LockFileRefused::LockFileRefused(const QString& path, int error,
                                 const std::pair<QString, QString>& message)
    : ExplainedError(kCannotOpen, message.first, message.second, path), mError(error)
{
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

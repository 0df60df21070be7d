#include "platform/dao/openmodelock.h"

#include "platform/dao/daoerrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace pendrel::dao {

namespace {

// Far from the bytes SQLite locks (from 1 GiB on).
constexpr off_t kOpenModeByte = 0x7fff0000;

// The bytes of the database file SQLite locks (pending, reserved and the
// shared range).
constexpr off_t kEngineLockStart = 0x40000000;
constexpr off_t kEngineLockLength = 512;

// The descriptors this process holds on one database file.
struct OpenFile
{
    dev_t device = 0;
    ino_t inode = 0;
    int inUse = 0;   // handed out by acquireOpenModeLock and not yet released
    struct Idle
    {
        int fd;
        bool writable;
    };
    std::vector<Idle> idle;   // released while the file was still in use
    bool keepForever = false; // a connection to it may outlive its release
};

std::mutex& openFilesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<OpenFile>& openFiles()
{
    static std::vector<OpenFile> files;
    return files;
}

std::vector<OpenFile>::iterator findFile(dev_t device, ino_t inode)
{
    auto& files = openFiles();
    return std::find_if(files.begin(), files.end(), [&](const OpenFile& file) {
        return file.device == device && file.inode == inode;
    });
}

// An idle descriptor of the file, or a new one; -1 when it cannot be opened.
// The caller holds the mutex.
int descriptorFor(const QByteArray& name, bool writable)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0) {
        const auto file = findFile(info.st_dev, info.st_ino);
        if (file != openFiles().end()) {
            auto& idle = file->idle;
            const auto it = std::find_if(idle.begin(), idle.end(), [&](const OpenFile::Idle& entry) {
                return entry.writable == writable;
            });
            if (it != idle.end()) {
                const int fd = it->fd;
                idle.erase(it);
                ++file->inUse;
                return fd;
            }
        }
    }
    // Without waiting: a pipe put at the path would hold a plain open, and
    // anything but a regular file is no database.
    const int fd = ::open(name.constData(), (writable ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fd;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = ENXIO;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = findFile(info.st_dev, info.st_ino);
    if (file == openFiles().end()) {
        openFiles().push_back({info.st_dev, info.st_ino, 0, {}, false});
        file = openFiles().end() - 1;
    }
    ++file->inUse;
    return fd;
}

bool setLock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kOpenModeByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

int acquireOpenModeLock(const QString& path, bool exclusive)
{
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    {
        const std::lock_guard lock(openFilesMutex());
        fd = descriptorFor(name, exclusive);
        if (fd < 0 && exclusive)
            fd = descriptorFor(name, false);   // a read-only file: the lock is kept as far as it can be
    }
    if (fd < 0)
        raiseDao(errno == ENXIO ? UnrecognizedFormat : CannotOpen, path);
    if (setLock(fd, exclusive ? F_WRLCK : F_RDLCK))
        return fd;
    const int error = errno;
    if (error != EAGAIN && error != EACCES)
        return fd;   // a file system without such locks: the open mode is not enforced there

    // Held exclusively by another, or (for an exclusive open) held open by others.
    struct flock holder = {};
    holder.l_type = exclusive ? F_WRLCK : F_RDLCK;
    holder.l_whence = SEEK_SET;
    holder.l_start = kOpenModeByte;
    holder.l_len = 1;
    const bool exclusiveHolder = ::fcntl(fd, F_OFD_GETLK, &holder) == 0
                                 && holder.l_type == F_WRLCK;
    releaseOpenModeLock(fd);
    if (exclusive && !exclusiveHolder)
        raiseLock(FileInUse, path, path);
    raiseLock(ExclusivelyOpened, path);
}

bool engineLockHeld(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kEngineLockStart;
    probe.l_len = kEngineLockLength;
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

bool openElsewhere(int fd)
{
    // The holder's own lock does not conflict with a probe through its own
    // descriptor; every other Database's does.
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kOpenModeByte;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK)
        return true;
    return engineLockHeld(fd);
}

void releaseOpenModeLock(int fd, bool engineStillOpen)
{
    if (fd < 0)
        return;
    setLock(fd, F_UNLCK);
    const std::lock_guard lock(openFilesMutex());
    struct stat info = {};
    const auto file = ::fstat(fd, &info) == 0 ? findFile(info.st_dev, info.st_ino)
                                              : openFiles().end();
    if (file == openFiles().end()) {
        ::close(fd);   // not one of ours
        return;
    }
    const int mode = ::fcntl(fd, F_GETFL);
    file->idle.push_back({fd, mode >= 0 && (mode & O_ACCMODE) == O_RDWR});
    file->keepForever = file->keepForever || engineStillOpen;
    if (--file->inUse > 0 || file->keepForever)
        return;
    // No connection of this process has the file open any more, so SQLite
    // holds no lock on it that closing could drop.
    for (const OpenFile::Idle& idle : file->idle)
        ::close(idle.fd);
    openFiles().erase(file);
}

} // namespace pendrel::dao

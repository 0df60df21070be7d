#include "platform/dao/openmodelock.h"

#include "platform/dao/daoerrors.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace pendrel::dao {

namespace {

// Far from the bytes SQLite locks (from 1 GiB on).
constexpr off_t kOpenModeByte = 0x7fff0000;

// A descriptor whose lock was released, kept for reuse.
struct IdleDescriptor
{
    dev_t device;
    ino_t inode;
    bool writable;
    int fd;
};

std::vector<IdleDescriptor>& idleDescriptors()
{
    static std::vector<IdleDescriptor> idle;
    return idle;
}

// An idle descriptor of the file, or a new one; -1 when it cannot be opened.
int descriptorFor(const QByteArray& name, bool writable)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) == 0) {
        auto& idle = idleDescriptors();
        for (auto it = idle.begin(); it != idle.end(); ++it) {
            if (it->device == info.st_dev && it->inode == info.st_ino
                && it->writable == writable) {
                const int fd = it->fd;
                idle.erase(it);
                return fd;
            }
        }
    }
    return ::open(name.constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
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
    int fd = descriptorFor(name, exclusive);
    if (fd < 0 && exclusive)
        fd = descriptorFor(name, false);   // a read-only file: the lock is kept as far as it can be
    if (fd < 0)
        raiseDao(CannotOpen, path);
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
        raiseDao(FileInUse, path);
    raiseDao(ExclusivelyOpened);
}

void releaseOpenModeLock(int fd)
{
    if (fd < 0)
        return;
    setLock(fd, F_UNLCK);
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return;
    }
    const int mode = ::fcntl(fd, F_GETFL);
    idleDescriptors().push_back(
        {info.st_dev, info.st_ino, mode >= 0 && (mode & O_ACCMODE) == O_RDWR, fd});
}

} // namespace pendrel::dao

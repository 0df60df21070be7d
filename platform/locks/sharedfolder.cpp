#include "platform/locks/sharedfolder.h"

#include "platform/locks/owntemporary.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pendrel {

namespace {

// Gives the entry described by `entry` what the folder grants, through the
// calls that change its group and its mode.
void shareEntry(struct stat entry, const QString& folderPath,
                const std::function<bool(gid_t)>& changeGroup,
                const std::function<void(mode_t)>& changeMode)
{
    struct stat folder = {};
    if (S_ISLNK(entry.st_mode) || entry.st_uid != ::geteuid()
        || ::stat(QFile::encodeName(folderPath).constData(), &folder) != 0
        || !S_ISDIR(folder.st_mode) || (folder.st_mode & S_ISVTX))
        return;

    // Changing the group first: a change of group may clear a file's
    // set-ID bits, which the mode below does not set anyway.
    if (entry.st_gid != folder.st_gid && changeGroup(folder.st_gid))
        entry.st_gid = folder.st_gid;

    const bool directory = S_ISDIR(entry.st_mode);
    mode_t added = 0;
    if ((folder.st_mode & S_IWGRP) && entry.st_gid == folder.st_gid)
        added |= S_IRGRP | S_IWGRP | (directory ? S_IXGRP | (folder.st_mode & S_ISGID) : 0);
    if (folder.st_mode & S_IWOTH)
        added |= S_IROTH | S_IWOTH | (directory ? S_IXOTH : 0);
    const mode_t mode = entry.st_mode & 07777;
    if ((mode | added) != mode)
        changeMode(mode | added);
}

// Gives the temporary file its name unless that name is taken: 0, or the
// errno of the failure (EEXIST when taken, ENOTSUP when the file system can
// neither rename without replacing nor link).
int nameWithoutReplacing(const QByteArray& temporary, const QByteArray& name)
{
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE)
        == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A second name, which a file system without the rename above may give
    // without replacing either; the temporary one goes again.
    if (::link(temporary.constData(), name.constData()) == 0) {
        ::unlink(temporary.constData());
        return 0;
    }
    return errno == EPERM || errno == ENOSYS || errno == EOPNOTSUPP ? ENOTSUP : errno;
}

} // namespace

void shareLikeItsFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat entry = {};
    if (::lstat(name.constData(), &entry) != 0)
        return;
    shareEntry(
        entry, QFileInfo(path).absolutePath(),
        [&](gid_t group) { return ::chown(name.constData(), uid_t(-1), group) == 0; },
        [&](mode_t mode) { ::chmod(name.constData(), mode); });
}

void shareLikeItsFolder(int fd, const QString& folder)
{
    struct stat entry = {};
    if (fd < 0 || ::fstat(fd, &entry) != 0)
        return;
    shareEntry(
        entry, folder, [&](gid_t group) { return ::fchown(fd, uid_t(-1), group) == 0; },
        [&](mode_t mode) { ::fchmod(fd, mode); });
}

int createWholeFile(const QString& path, const std::function<void(int fd)>& finish)
{
    const QByteArray name = QFile::encodeName(path);
    // A temporary file that vanished before it took its name is made again.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QString made;
        const int fd = makeOwnTemporary(path, made);
        if (fd < 0)
            return -1;
        const QByteArray temporary = QFile::encodeName(made);
        finish(fd);
        const int error = nameWithoutReplacing(temporary, name);
        if (error == 0) {
            dropMakingLock(fd);
            return fd;
        }
        ::unlink(temporary.constData());
        releaseOwnTemporary(fd);
        if (error == ENOTSUP)
            break;
        if (error != ENOENT) {
            errno = error;
            return -1;
        }
    }
    // The best such a file system allows: made under its name, and at once
    // given what it is to have.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        finish(fd);
    return fd;
}

int createSharedFile(const QString& path, mode_t mode)
{
    const QString folder = QFileInfo(path).absolutePath();
    return createWholeFile(path, [&](int fd) {
        ::fchmod(fd, mode & 07777);
        shareLikeItsFolder(fd, folder);
    });
}

int createSharedFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QFileInfo info(path);
    QByteArray temporary = QFile::encodeName(
        info.absolutePath() + u'/' + QString::fromUtf16(kOwnTemporaryPrefix) + info.fileName()
        + QStringLiteral("-XXXXXX"));
    if (::mkdtemp(temporary.data()) == nullptr)
        return errno;
    const QString made = QFile::decodeName(temporary);
    ::chmod(temporary.constData(), 0777 & ~processUmask());
    shareLikeItsFolder(made);
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE)
        == 0)
        return 0;
    int error = errno;
    ::rmdir(temporary.constData());
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system that cannot rename without replacing: made under its
    // name, and at once given what it is to have.
    if (::mkdir(name.constData(), 0777) != 0)
        return errno;
    shareLikeItsFolder(path);
    return 0;
}

mode_t processUmask()
{
    // Read, not set: setting the umask to learn it would change it for every
    // thread of the program meanwhile.
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int value = 0;
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        std::fclose(status);
    }
    return mask;
}

} // namespace pendrel

#include "platform/locks/sharedfolder.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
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

} // namespace pendrel

#include "platform/locks/sharedfolder.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace pendrel {

void shareLikeItsFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const QByteArray folderName = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat entry = {};
    struct stat folder = {};
    if (::lstat(name.constData(), &entry) != 0 || S_ISLNK(entry.st_mode)
        || entry.st_uid != ::geteuid() || ::stat(folderName.constData(), &folder) != 0
        || !S_ISDIR(folder.st_mode))
        return;

    // Changing the group first: a change of group may clear a file's
    // set-ID bits, which the mode below does not set anyway.
    if (entry.st_gid != folder.st_gid && ::chown(name.constData(), uid_t(-1), folder.st_gid) == 0)
        entry.st_gid = folder.st_gid;

    const bool directory = S_ISDIR(entry.st_mode);
    mode_t added = 0;
    if ((folder.st_mode & S_IWGRP) && entry.st_gid == folder.st_gid)
        added |= S_IRGRP | S_IWGRP | (directory ? S_IXGRP | (folder.st_mode & S_ISGID) : 0);
    if (folder.st_mode & S_IWOTH)
        added |= S_IROTH | S_IWOTH | (directory ? S_IXOTH : 0);
    const mode_t mode = entry.st_mode & 07777;
    if ((mode | added) != mode)
        ::chmod(name.constData(), mode | added);
}

} // namespace pendrel

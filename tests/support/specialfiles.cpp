/*
 * Makes file system entries that are not regular files, and tells what kind of entry stands at a
 * path. Creation picks a POSIX call by kind and reports its success; nothing is removed first, so
 * a path already taken gives false.
 */
#include "tests/support/specialfiles.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace pendrel::test {

namespace {

// A socket file: bound, then its descriptor closed; the entry stays.
bool makeSocketFile(const QByteArray& name)
{
    sockaddr_un address = {};
    // The name must leave a byte for the closing zero, which the zeroed struct supplies: where
    // sun_path has 108 bytes, 107 fit and 108 are refused.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

} // namespace

bool makeSpecialEntry(SpecialEntry kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case SpecialEntry::Pipe: return ::mkfifo(name.constData(), 0666) == 0;
    case SpecialEntry::Socket: return makeSocketFile(name);
    case SpecialEntry::LinkLoop: {
        // Two links that lead to each other.
        const QByteArray other = name + ".loop";
        // A relative link target is looked up from the link's own folder, so the loop closes for
        // an absolute path or a bare name, not for "a/x".
        return ::symlink(other.constData(), name.constData()) == 0
               && ::symlink(name.constData(), other.constData()) == 0;
    }
    case SpecialEntry::DanglingLink:
        return ::symlink("no such folder/no such file", name.constData()) == 0;
    }
    return false;
}

QString entryKindAt(const QString& path)
{
    struct stat info = {};
    // lstat looks at the link itself; stat would fail on a loop or a dangling link and so report
    // "nothing".
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("nothing");
    if (S_ISFIFO(info.st_mode))
        return QStringLiteral("pipe");
    if (S_ISSOCK(info.st_mode))
        return QStringLiteral("socket");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link");
    if (S_ISREG(info.st_mode))
        return QStringLiteral("file");
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder");
    return QStringLiteral("other");
}

const char* specialEntryName(SpecialEntry kind)
{
    switch (kind) {
    case SpecialEntry::Pipe: return "a named pipe";
    case SpecialEntry::Socket: return "a socket";
    case SpecialEntry::LinkLoop: return "a link loop";
    case SpecialEntry::DanglingLink: return "a link to nothing";
    }
    return "";
}

} // namespace pendrel::test

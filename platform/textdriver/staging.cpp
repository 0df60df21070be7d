#include "platform/textdriver/staging.h"

#include "platform/errors/apperror.h"
#include "platform/textdriver/schemaini.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// A write lock over the whole file, held by this open of it.
bool lockWhole(int fd)
{
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;   // l_start 0, l_len 0: the whole file and beyond
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

[[noreturn]] void raiseWriteFailure(int error)
{
    raiseError(error == ENOSPC ? 61 : 75);
}

// The files a Schema.ini's sections describe, each a plain name in its
// folder.
QStringList describedFiles(const QString& schemaPath)
{
    QFile file(schemaPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(lineEnd)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(u'[') || !line.endsWith(u']'))
            continue;
        const QString name = line.mid(1, line.size() - 2).trimmed();
        if (!name.isEmpty() && !name.contains(u'/') && name != u"."_s && name != u".."_s)
            names.append(name);
    }
    return names;
}

// The entry of the folder named `name` without regard to case, or an empty
// text.
QString entryOf(const QDir& dir, const QString& name)
{
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

} // namespace

StagedCopy::StagedCopy(const QString& path) : mPath(path)
{
    errno = 0;
    mFd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (mFd < 0)
        raiseWriteFailure(errno);
    if (!lockWhole(mFd)) {
        const int error = errno;
        ::close(mFd);
        mFd = -1;
        if (error == EAGAIN || error == EACCES)
            raiseError(70);   // another load's copy
        raiseError(75);
    }
    errno = 0;
    if (::ftruncate(mFd, 0) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(path).constData());
        ::close(mFd);
        mFd = -1;
        raiseWriteFailure(error);
    }
}

StagedCopy::~StagedCopy()
{
    if (mFd < 0)
        return;
    // Removed while still held, so that no clean-up meets it unheld.
    ::unlink(QFile::encodeName(mPath).constData());
    ::close(mFd);
}

void StagedCopy::write(const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        errno = 0;
        const ssize_t written = ::write(mFd, next, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            raiseWriteFailure(errno);
        }
        next += written;
        left -= written;
    }
}

bool isStagedCopyInUse(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QStringList removeAbandonedStaging(const QString& folder)
{
    const QDir dir(folder);
    const QString schema = entryOf(dir, u"Schema.ini"_s);
    if (schema.isEmpty() || !isStagingSchema(schema))
        return {};
    QStringList copies;
    for (const QString& name : describedFiles(schema)) {
        const QString copy = entryOf(dir, name);
        if (copy.isEmpty())
            continue;
        if (isStagedCopyInUse(copy))
            return {};   // a load is running
        copies.append(copy);
    }
    QStringList removed;
    for (const QString& path : copies)
        if (QFile::remove(path))
            removed.append(path);
    // The mark goes last: a copy that stayed keeps it for the next time.
    if (removed.size() == copies.size() && QFile::remove(schema))
        removed.append(schema);
    return removed;
}

} // namespace pendrel

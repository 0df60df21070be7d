#include "platform/textdriver/staging.h"

#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"
#include "platform/textdriver/schemaini.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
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

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const char* next, size_t left)
{
    while (left > 0) {
        errno = 0;
        const ssize_t written = ::write(fd, next, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        next += written;
        left -= size_t(written);
    }
    return true;
}

// Opens the file for writing, or makes it when it is missing: whole, and with
// what its folder gives those who share it, before it bears its name, so that
// another account of a shared folder can read it and clear it away. The file,
// or -1 with errno set.
int openOrMakeShared(const QString& path, int flags)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(name.constData(), flags | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = createSharedFile(path, 0666 & ~processUmask());
        if (made >= 0 || errno != EEXIST)
            return made;
    }
    return -1;
}

// The file beside a staged copy that tells it is ours, whatever the folder's
// Schema.ini holds (a user's own may describe the copy).
QString markPathOf(const QString& copyPath)
{
    return copyPath + QLatin1StringView(kCopyMarkSuffix);
}

// Writes the mark of the staged copy at `copyPath`. Raises 61 on a full
// disk, 75 otherwise.
void writeCopyMark(const QString& copyPath)
{
    const QByteArray mark = QByteArray(kStagingMark) + "\r\n";
    errno = 0;
    const int fd = openOrMakeShared(markPathOf(copyPath), O_WRONLY | O_TRUNC);
    if (fd < 0)
        raiseWriteFailure(errno);
    const bool written = writeAll(fd, mark.constData(), size_t(mark.size()));
    const int error = errno;
    ::close(fd);
    if (!written) {
        ::unlink(QFile::encodeName(markPathOf(copyPath)).constData());
        raiseWriteFailure(error);
    }
}

void removeCopyMark(const QString& copyPath)
{
    ::unlink(QFile::encodeName(markPathOf(copyPath)).constData());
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
    // The mark comes first, so that the copy is never in the folder
    // without it.
    writeCopyMark(path);
    errno = 0;
    mFd = openOrMakeShared(path, O_WRONLY);
    if (mFd < 0) {
        const int error = errno;
        removeCopyMark(path);
        raiseWriteFailure(error);
    }
    if (!lockWhole(mFd)) {
        const int error = errno;
        ::close(mFd);
        mFd = -1;
        // The mark is the other load's as well.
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
        removeCopyMark(path);
        raiseWriteFailure(error);
    }
}

StagedCopy::~StagedCopy()
{
    if (mFd < 0)
        return;
    // Removed while still held, so that no clean-up meets it unheld; the
    // mark goes last.
    ::unlink(QFile::encodeName(mPath).constData());
    ::close(mFd);
    removeCopyMark(mPath);
}

void StagedCopy::write(const QByteArray& bytes)
{
    if (!writeAll(mFd, bytes.constData(), size_t(bytes.size())))
        raiseWriteFailure(errno);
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
    QString schema = entryOf(dir, u"Schema.ini"_s);
    if (!schema.isEmpty() && !isStagingSchema(schema))
        schema.clear();   // the user's own
    QStringList copies;
    const auto addCopy = [&](const QString& name) {
        const QString copy = entryOf(dir, name);
        if (!copy.isEmpty() && !copies.contains(copy))
            copies.append(copy);
    };
    if (!schema.isEmpty())
        for (const QString& name : describedFiles(schema))
            addCopy(name);
    const QLatin1StringView suffix(kCopyMarkSuffix);
    QStringList marks;   // names of the copies whose marks lie here
    for (const QString& entry :
         dir.entryList({u"*"_s + suffix}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isStagingSchema(dir.filePath(entry)))
            continue;
        marks.append(entry.chopped(suffix.size()));
        addCopy(marks.constLast());
    }
    for (const QString& copy : copies)
        if (isStagedCopyInUse(copy))
            return {};   // a load is running

    QStringList removed;
    for (const QString& path : copies)
        if (QFile::remove(path))
            removed.append(path);
    // The marks go last: a copy that stayed keeps them for the next time.
    for (const QString& name : marks)
        if (entryOf(dir, name).isEmpty() && QFile::remove(dir.filePath(name + suffix)))
            removed.append(dir.filePath(name + suffix));
    const bool copiesGone = std::all_of(copies.begin(), copies.end(),
                                        [&](const QString& copy) { return removed.contains(copy); });
    if (!schema.isEmpty() && copiesGone && QFile::remove(schema))
        removed.append(schema);
    return removed;
}

} // namespace pendrel

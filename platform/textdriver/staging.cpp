#include "platform/textdriver/staging.h"

#include "platform/errors/apperror.h"
#include "platform/locks/sharedfolder.h"
#include "platform/textdriver/schemaini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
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

// A full disk names the file written, so that the folder without room can
// be told.
[[noreturn]] void raiseWriteFailure(int error, const QString& path)
{
    if (error == ENOSPC)
        throw AppError(61, runtimeErrorText(61), path);
    raiseError(75);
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

// The file beside a staged copy that tells it is ours, whatever the folder's
// Schema.ini holds (a user's own may describe the copy).
QString markPathOf(const QString& copyPath)
{
    return copyPath + QLatin1StringView(kCopyMarkSuffix);
}

// Six letters or digits drawn at random, from the system's source: programs
// forked from one another draw apart.
QString randomTag()
{
    static constexpr char16_t kSigns[] =
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 6; ++i)
        tag += QChar(kSigns[QRandomGenerator::system()->bounded(62)]);
    return tag;
}

// Makes a new file at `path` that no one sees before it is whole: with what
// its folder gives those who share it (so that another account of a shared
// folder can clear it away after a kill), locked, and holding `content`
// before it takes its name. The file, or -1 with errno set (EEXIST when a
// file of that name was there first).
int makeHeldFile(const QString& path, const QByteArray& content)
{
    const QString folder = QFileInfo(path).absolutePath();
    int error = 0;
    const int fd = createWholeFile(path, [&](int made) {
        ::fchmod(made, 0666 & ~processUmask());
        shareLikeItsFolder(made, folder);
        errno = 0;
        if (!lockWhole(made))
            error = errno ? errno : ENOLCK;
        else if (!writeAll(made, content.constData(), size_t(content.size())))
            error = errno;
    });
    if (fd < 0)
        return -1;
    if (error != 0) {
        ::unlink(QFile::encodeName(path).constData());
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

void removeHeldFile(const QString& path, int& fd)
{
    if (fd < 0)
        return;
    // Removed while still held, so that no clean-up meets it unheld.
    ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
    fd = -1;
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

StagedCopy::StagedCopy(const QString& folder, const QString& prefix, const QString& suffix)
{
    const QDir dir(folder);
    const QByteArray mark = QByteArray(kStagingMark) + "\r\n";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString path = dir.filePath(prefix + randomTag() + suffix);
        // The mark comes first, so that the copy is never in the folder
        // without it.
        errno = 0;
        mMarkFd = makeHeldFile(markPathOf(path), mark);
        if (mMarkFd < 0) {
            if (errno == EEXIST)
                continue;
            raiseWriteFailure(errno, path);
        }
        errno = 0;
        mFd = makeHeldFile(path, {});
        if (mFd >= 0) {
            mPath = path;
            return;
        }
        const int error = errno;
        removeHeldFile(markPathOf(path), mMarkFd);
        // A file of that name was there first: another name.
        if (error != EEXIST)
            raiseWriteFailure(error, path);
    }
    raiseError(75);
}

StagedCopy::~StagedCopy()
{
    // The mark goes last.
    removeHeldFile(mPath, mFd);
    removeHeldFile(markPathOf(mPath), mMarkFd);
}

void StagedCopy::write(const QByteArray& bytes)
{
    if (!writeAll(mFd, bytes.constData(), size_t(bytes.size())))
        raiseWriteFailure(errno, mPath);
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
        // A live load's mark, and the copy it names, are that load's.
        if (isStagedCopyInUse(dir.filePath(entry)) || !isStagingSchema(dir.filePath(entry)))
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

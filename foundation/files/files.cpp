#include "foundation/files/files.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "platform/forms/keeppainting.h"
#include "platform/locks/sharedfolder.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kModule = QStringLiteral("Common");

constexpr int kFileNotFound = 53;
constexpr int kDiskFull = 61;
constexpr int kPermissionDenied = 70;
constexpr int kFileAccessError = 75;
constexpr int kPathNotFound = 76;

// The entry at the path, its name found without regard to case.
QFileInfo entryAt(const QString& path)
{
    return QFileInfo(resolvePathCase(path));
}

// A date and time in UTC without its milliseconds.
QDateTime toWholeSecondsUtc(const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
    const QTime time = utc.time();
    return QDateTime(utc.date(), QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
}

// The failure of a file device's last call: the errno it left when that
// says more, else what the device recorded.
int deviceFailure(const QFileDevice& device, int error)
{
    const int number = fileErrorNumber(error);
    if (number != 75)
        return number;
    switch (device.error()) {
    case QFileDevice::PermissionsError: return kPermissionDenied;
    case QFileDevice::ResourceError: return kDiskFull;
    default: return kFileAccessError;
    }
}

// Writes the file's bytes into the empty file open as `fd`, makes them
// durable and gives the copy the source's last-write time. The error number
// of a copy that was not made, or 0.
int copyBytesInto(const QFileInfo& from, int fd)
{
    QFile in(from.filePath());
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        return deviceFailure(in, errno);
    constexpr qint64 chunk = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError)
            return kFileAccessError;
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return fileErrorNumber(errno);
            done += put;
        }
        KeepPainting();
    }
    // A large file's wait for the disk is spent beside the event thread.
    const auto [synced, error] = paintingWhile([fd] {
        errno = 0;
        const int result = ::fdatasync(fd);
        return std::pair{result, errno};
    });
    if (synced != 0 && error != EINVAL)
        return fileErrorNumber(error);
    // The copy carries the source's last-write time.
    const qint64 ms = from.lastModified().toMSecsSinceEpoch();
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
    ::futimens(fd, times);
    return 0;
}

// Renames `from` over `to` beside the event thread: the file system frees
// the blocks of the file replaced inside the rename, which for a large file
// is a long wait for the disk. The rename's result, with errno set.
int renameBesideTheEventThread(const QByteArray& from, const QByteArray& to)
{
    const auto [result, error] = paintingWhile([&from, &to] {
        errno = 0;
        const int renamed = ::rename(from.constData(), to.constData());
        return std::pair{renamed, errno};
    });
    errno = error;
    return result;
}

// Copies the file's bytes through a temporary file that replaces the
// destination only once it is complete. The error number of a copy that was
// not made, or 0.
int copyThroughTemporary(const QFileInfo& from, const QString& to)
{
    OwnTemporaryFile temporary(to);
    errno = 0;
    if (!temporary.open())
        return fileErrorNumber(errno);
    // A file replaced keeps its permissions; a new one gets what the umask
    // leaves.
    struct stat existing = {};
    const mode_t mode = ::stat(QFile::encodeName(to).constData(), &existing) == 0
                            ? existing.st_mode & 07777
                            : 0666 & ~processUmask();
    ::fchmod(temporary.handle(), mode);
    // In a folder several accounts share, the copy is theirs from the start.
    shareLikeItsFolder(temporary.handle(), QFileInfo(to).absolutePath());
    if (const int number = copyBytesInto(from, temporary.handle()))
        return number;
    if (renameBesideTheEventThread(QFile::encodeName(temporary.fileName()),
                                   QFile::encodeName(to))
        != 0)
        return fileErrorNumber(errno);
    temporary.keep();
    return 0;
}

// Why a copy or rename from one entry to the other cannot be made, found
// before any file is touched; 0 when it can be tried.
int transferRefusal(const QFileInfo& from, const QFileInfo& target)
{
    if (!from.exists())
        return QFileInfo(from.absolutePath()).isDir() ? kFileNotFound : kPathNotFound;
    if (!from.isFile())
        return kFileAccessError;
    if (!QFileInfo(target.absolutePath()).isDir())
        return kPathNotFound;
    if (target.isDir())
        return kFileAccessError;
    // A read-only file is not replaced, though its folder would allow it.
    if (target.exists() && !target.isWritable())
        return kPermissionDenied;
    return 0;
}

// True when both name the same existing file.
bool sameFile(const QFileInfo& from, const QFileInfo& target)
{
    return target.exists() && target.canonicalFilePath() == from.canonicalFilePath();
}

// Copies a file over the destination; the error number of a copy that was
// not made, or 0.
int copyFile(const QString& source, const QString& destination)
{
    const QFileInfo from = entryAt(source);
    const QFileInfo target(resolvePathCase(destination));
    if (const int refusal = transferRefusal(from, target))
        return refusal;
    // Copying a file onto itself leaves it as it is.
    if (sameFile(from, target))
        return 0;
    return copyThroughTemporary(from, target.filePath());
}

} // namespace

bool FileExists(const QString& path)
{
    bool result = false;
    runProcedure(u"FileExists", kModule, [&](Steps& step) {
        step(10, [&] {
            const QFileInfo entry = entryAt(path);
            result = entry.exists() && !entry.isDir();
        });
    });
    return result;
}

bool DirExists(const QString& path)
{
    bool result = false;
    runProcedure(u"DirExists", kModule, [&](Steps& step) {
        step(10, [&] { result = !path.isEmpty() && entryAt(path).isDir(); });
    });
    return result;
}

bool PathExists(const QString& path)
{
    bool result = false;
    runProcedure(u"PathExists", kModule, [&](Steps& step) {
        step(10, [&] { result = !path.isEmpty() && entryAt(path).exists(); });
    });
    return result;
}

QString TrimNull(const QString& text)
{
    QString result;
    runProcedure(u"TrimNull", kModule, [&](Steps& step) {
        step(10, [&] {
            const qsizetype nul = text.indexOf(QChar(0));
            result = nul < 0 ? text : text.left(nul);
        });
    });
    return result;
}

QString ParseDir(const QString& path, const QString& keyword)
{
    QString result;
    runProcedure(u"ParseDir", kModule, [&](Steps& step) {
        const QString text = normalizeSeparators(path);
        const qsizetype length = text.size();
        // Positions count from 1: the name runs from start to end.
        qsizetype start = 1;
        qsizetype end = length;
        step(10, [&] {
            for (qsizetype i = length; i >= 1; --i) {
                const QChar c = text.at(i - 1);
                if (c == u'.') {
                    end = i - 1;
                } else if (c == u'/') {
                    start = i + 1;
                    break;
                }
            }
        });
        step(20, [&] {
            const QString key = keyword.toLower();
            if (key == u"dir") {
                result = text.left(start - 1);
            } else if (key == u"nameonly") {
                result = text.mid(start - 1, qMax<qsizetype>(0, end - start + 1));
            } else if (key == u"name" || key == u"filename") {
                result = text.mid(start - 1);
            } else if (key == u"ext" || key == u"extension") {
                result = text.mid(end + 1);
            } else if (key == u"prevdir" || key == u"previousdir") {
                result = text;
                for (qsizetype i = length - 1; i >= 1; --i) {
                    if (text.at(i - 1) == u'/') {
                        result = text.left(i);
                        break;
                    }
                }
            }
        });
    });
    return result;
}

void MkDir(const QString& path)
{
    const QString target = QDir::cleanPath(resolvePathCase(path));
    const QFileInfo entry(target);
    if (entry.exists())
        raiseError(75);
    if (!QFileInfo(entry.absolutePath()).isDir())
        raiseError(76);
    // Shared from the moment it bears its name: no other account of the
    // folder's group finds it without the right to make files in it.
    if (const int error = createSharedFolder(target))
        raiseError(error == ENOENT || error == ENOTDIR ? 76 : 75);
}

void makeFolderUnlessThere(const QString& path)
{
    if (DirExists(path))
        return;
    try {
        MkDir(path);
    } catch (const AppError& error) {
        if (error.number() != 75 || !DirExists(path))
            throw;
    }
}

void CreateFolder(const QString& path)
{
    runProcedure(u"CreateFolder", kModule, [&](Steps& step) {
        QStringList parts;
        step(10, [&] { parts = normalizeSeparators(path).split(u'/'); });
        if (parts.size() < 2)
            return;
        // The first part (the root, or the first name of a relative path) is
        // taken as it is.
        QString running = parts.first();
        for (qsizetype i = 1; i < parts.size(); ++i) {
            running += u'/' + parts.at(i);
            step(20, [&] { makeFolderUnlessThere(running); });
        }
    });
}

void CopyFile(const QString& source, const QString& destination)
{
    runProcedure(u"CopyFile", u"MISC", [&](Steps& step) {
        step(10, [&] {
            if (const int number = copyFile(source, destination))
                message(QStringLiteral("CopyFile %1 to %2 not made: error %3 %4")
                            .arg(source, destination, QString::number(number),
                                 runtimeErrorText(number)));
        });
    });
}

void copyFileChecked(const QString& source, const QString& destination)
{
    const int number = copyFile(source, destination);
    // A full disk is told naming the folder the copy was going to.
    if (number == kDiskFull)
        throw AppError(number, runtimeErrorText(number), destination);
    if (number)
        raiseError(number);
}

OwnTemporaryFile copyBesideChecked(const QString& source, const QString& target)
{
    const QFileInfo from = entryAt(source);
    const QFileInfo beside(resolvePathCase(target));
    // Checked as for a copy onto a name in that folder that no file has.
    if (const int refusal = transferRefusal(
            from, QFileInfo(beside.absolutePath() + u'/' + QString::fromUtf16(kOwnTemporaryPrefix))))
        raiseError(refusal);
    OwnTemporaryFile copy(beside.filePath());
    errno = 0;
    if (!copy.open())
        raiseError(fileErrorNumber(errno));
    ::fchmod(copy.handle(), 0666 & ~processUmask());
    shareLikeItsFolder(copy.handle(), beside.absolutePath());
    if (const int number = copyBytesInto(from, copy.handle()))
        raiseError(number);
    return copy;
}

bool isSameFile(const QString& first, const QString& second)
{
    struct stat a = {};
    struct stat b = {};
    return first == second
           || (!first.isEmpty() && !second.isEmpty()
               && ::stat(QFile::encodeName(resolvePathCase(first)).constData(), &a) == 0
               && ::stat(QFile::encodeName(resolvePathCase(second)).constData(), &b) == 0
               && a.st_dev == b.st_dev && a.st_ino == b.st_ino);
}

void giveModeAndGroupOf(const QString& original, const QString& path)
{
    struct stat before = {};
    const QByteArray name = QFile::encodeName(path);
    if (::stat(QFile::encodeName(original).constData(), &before) == 0) {
        ::chmod(name.constData(), before.st_mode & 07777);
        // Only a member of the group may hand the file to it; without that
        // right the file keeps the group it was made with.
        [[maybe_unused]] const int kept = ::chown(name.constData(), uid_t(-1), before.st_gid);
    }
    shareLikeItsFolder(path);
}

void renameFileOver(const QString& source, const QString& destination)
{
    const QFileInfo from = entryAt(source);
    const QFileInfo target(resolvePathCase(destination));
    if (const int refusal = transferRefusal(from, target))
        raiseError(refusal);
    if (sameFile(from, target))
        return;
    if (renameBesideTheEventThread(QFile::encodeName(from.filePath()),
                                   QFile::encodeName(target.filePath()))
        != 0)
        raiseError(fileErrorNumber(errno));
}

int fileErrorNumber(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    case ENOENT:
    case ENOTDIR:
        return kPathNotFound;
    default:
        return kFileAccessError;
    }
}

QDateTime GetSystemNow()
{
    return toWholeSecondsUtc(Now());
}

QDateTime ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
}

QDateTime SystemCreateDate(const QString& path)
{
    QDateTime result = ZeroDate();
    runProcedure(u"SystemCreateDate", kModule, [&](Steps& step) {
        QFile file;
        step(10, [&] {
            file.setFileName(resolvePathCase(path));
            if (!file.open(QIODevice::ReadOnly)) {
                MsgBox(QStringLiteral("Can't open the file."), vbExclamation);
                step.leave();
            }
        });
        QDateTime written;
        step(20, [&] { written = file.fileTime(QFileDevice::FileModificationTime); });
        if (!written.isValid())
            return;
        step(30, [&] { result = toWholeSecondsUtc(written); });
    });
    return result;
}

} // namespace pendrel

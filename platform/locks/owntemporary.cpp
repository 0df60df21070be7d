#include "platform/locks/owntemporary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The byte the maker's lock is held on: beside the byte of the database
// layer's open-mode lock, far from the bytes SQLite locks (from 1 GiB on).
constexpr off_t kMakingByte = 0x7fff0001;

// An open-file-description lock on the making byte: one per open of the
// file, so that a clean-up in this process sees the maker's lock too.
bool setMakingLock(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMakingByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether anyone but the holder of `fd` holds any lock on the file: a maker,
// another clean-up, a program of ours that has it open, an engine at work.
bool lockedByOthers(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;   // l_start 0, l_len 0: the whole file and beyond
    return ::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
}

// Whether `fd` is open on the file now at `path`.
bool sameFile(int fd, const QByteArray& path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// The file name of a temporary file of the program's own, split: the name
// it was made for, and what an engine or helper added after the six random
// letters or digits (a side file, a partial conversion or repair).
const QRegularExpression& ownName()
{
    static const QRegularExpression pattern(
        u"^\\.pendwin-tmp-(.+)-[A-Za-z0-9]{6}"
        "((?:\\.converting|\\.repairing)?(?:-journal|-wal|-shm)?)$"_s);
    return pattern;
}

// Removes the file at `path` if no one holds it; true when it was removed.
bool removeUnheld(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info = {};
    bool removed = false;
    // The clean-up's own lock keeps a maker from taking the file while it
    // is being removed; one who holds it already keeps it.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && setMakingLock(fd, F_RDLCK)
        && !lockedByOthers(fd) && sameFile(fd, name))
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

// Whether the temporary file that a side file belongs to is still held.
bool held(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT;
    const bool locked = lockedByOthers(fd);
    ::close(fd);
    return locked;
}

} // namespace

int makeOwnTemporary(const QString& target, QString& made)
{
    const QFileInfo info(target);
    const QString pattern =
        info.absoluteDir().filePath(QString::fromUtf16(kOwnTemporaryPrefix) + info.fileName() + u"-XXXXXX"_s);
    // A name whose file a clean-up was removing as it was made is given up
    // for another.
    for (int attempt = 0; attempt < 10; ++attempt) {
        QByteArray name = QFile::encodeName(pattern);
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (!setMakingLock(fd, F_WRLCK) && (errno == EAGAIN || errno == EACCES)) {
            ::close(fd);
            continue;
        }
        // (A file system without such locks: the file is made unheld.)
        if (!sameFile(fd, name)) {
            ::close(fd);
            continue;
        }
        made = QFile::decodeName(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

void releaseOwnTemporary(int fd)
{
    if (fd < 0)
        return;
    dropMakingLock(fd);
    ::close(fd);
}

void dropMakingLock(int fd)
{
    if (fd >= 0)
        setMakingLock(fd, F_UNLCK);
}

OwnTemporaryFile::~OwnTemporaryFile()
{
    remove();
}

OwnTemporaryFile::OwnTemporaryFile(OwnTemporaryFile&& other) noexcept
    : mTarget(std::move(other.mTarget)), mPath(std::move(other.mPath)), mFd(other.mFd)
{
    other.mPath.clear();
    other.mFd = -1;
}

OwnTemporaryFile& OwnTemporaryFile::operator=(OwnTemporaryFile&& other) noexcept
{
    if (this != &other) {
        remove();
        mTarget = std::move(other.mTarget);
        mPath = std::move(other.mPath);
        mFd = other.mFd;
        other.mPath.clear();
        other.mFd = -1;
    }
    return *this;
}

bool OwnTemporaryFile::open()
{
    remove();
    mFd = makeOwnTemporary(mTarget, mPath);
    if (mFd < 0) {
        mPath.clear();
        return false;
    }
    return true;
}

void OwnTemporaryFile::keep()
{
    mPath.clear();
    releaseOwnTemporary(mFd);
    mFd = -1;
}

void OwnTemporaryFile::remove()
{
    if (!mPath.isEmpty() && mFd >= 0 && sameFile(mFd, QFile::encodeName(mPath)))
        ::unlink(QFile::encodeName(mPath).constData());
    keep();
}

bool isOwnTemporaryName(const QString& fileName)
{
    return ownName().match(fileName).hasMatch();
}

QStringList removeOwnTemporaries(const QString& folder, const QString& targetName)
{
    QStringList removed;
    const QDir dir(folder);
    if (!dir.exists())
        return removed;
    const QString prefix = QString::fromUtf16(kOwnTemporaryPrefix);
    for (const QFileInfo& entry : dir.entryInfoList({prefix + u'*'},
                                                    QDir::Files | QDir::Hidden | QDir::System,
                                                    QDir::Name)) {
        const QString fileName = entry.fileName();
        const QRegularExpressionMatch match = ownName().match(fileName);
        if (!match.hasMatch() || entry.isSymLink())
            continue;
        if (!targetName.isEmpty()) {
            // The name made for, also through a side file's own temporary
            // name (".pendwin-tmp-.pendwin-tmp-<name>-…-journal-…").
            QString madeFor = match.captured(1);
            for (QRegularExpressionMatch inner = ownName().match(madeFor); inner.hasMatch();
                 inner = ownName().match(madeFor))
                madeFor = inner.captured(1);
            if (madeFor.compare(targetName, Qt::CaseInsensitive) != 0)
                continue;
        }
        // A side file goes with its temporary file: kept while that is held.
        const QString tail = match.captured(2);
        if (!tail.isEmpty()) {
            const QString base = entry.filePath().left(entry.filePath().size() - tail.size());
            if (held(base))
                continue;
        }
        if (removeUnheld(entry.filePath()))
            removed << entry.filePath();
    }
    return removed;
}

} // namespace pendrel

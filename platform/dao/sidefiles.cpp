#include "platform/dao/sidefiles.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// A log no longer than its header holds no page.
constexpr qint64 kLogHeaderSize = 32;

} // namespace

SideFilesGuard::SideFilesGuard(const QString& databasePath)
    : mPath(databasePath),
      mHadLog(QFileInfo::exists(databasePath + u"-wal"_s)),
      mHadIndex(QFileInfo::exists(databasePath + u"-shm"_s))
{
}

SideFilesGuard::~SideFilesGuard()
{
    const QString log = mPath + u"-wal"_s;
    const QString index = mPath + u"-shm"_s;
    const bool newLog = !mHadLog && QFileInfo::exists(log);
    const bool newIndex = !mHadIndex && QFileInfo::exists(index);
    if (!newLog && !newIndex)
        return;
    // The file to this guard alone: no Database of the program has it open
    // (the open-mode lock), and no connection of another program uses it.
    int fd = -1;
    try {
        fd = acquireOpenModeLock(mPath, true);
    } catch (...) {
        return;
    }
    if (!engineLockHeld(fd)) {
        if (newLog && QFileInfo(log).size() <= kLogHeaderSize)
            ::unlink(QFile::encodeName(log).constData());
        // The index holds nothing the log does not: SQLite builds it anew.
        if (newIndex)
            ::unlink(QFile::encodeName(index).constData());
    }
    releaseOpenModeLock(fd);
}

namespace {

const QString kReadingCopyPrefix = u"pendrel-reading-"_s;

bool meansFull(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The room a reading copy of the file takes: the file and what lies beside it.
qint64 roomForCopy(const QString& databasePath)
{
    qint64 bytes = QFileInfo(databasePath).size();
    for (const QString& side : {u"-wal"_s, u"-journal"_s})
        bytes += QFileInfo(databasePath + side).size();
    return bytes;
}

// Copies a file into the copy's folder, readable and writable by this
// process alone whatever the file allows. 0 when copied; else the errno of
// the failure, with `reading` telling whether it was the file's.
int copyOwn(const QString& from, const QString& to, bool& reading)
{
    reading = true;
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    reading = false;
    const int out =
        ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    static constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reading = true;
            error = errno;
            break;
        }
        if (got == 0)
            break;
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    ::close(in);
    if (::close(out) != 0 && error == 0)
        error = errno;
    return error;
}

// The file in a copy's folder whose lock its program holds for as long as
// the copy lives. A folder without one (being made, or left by a program
// that locked nothing) is never taken for an abandoned one.
const QString kOwnerFile = u"owner"_s;

// Takes the lock of a copy's folder without waiting; false when another
// process holds it.
bool lockOwnerFile(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether the file open as `fd` still stands at the path (another
// process's clean-up may have removed it before it was locked).
bool stillAt(int fd, const QByteArray& path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

} // namespace

ReadingCopyRefused::ReadingCopyRefused(const QString& databasePath, const QString& folder,
                                       bool full, qint64 needed)
    : AppError(full ? NotEnoughSpace : CannotOpen,
               full ? daoErrorText(NotEnoughSpace) : daoErrorText(CannotOpen, databasePath)),
      mDatabasePath(databasePath),
      mFolder(folder),
      mFull(full),
      mNeeded(needed)
{
}

void removeAbandonedReadingCopies()
{
    const QDir temporary(QDir::tempPath());
    const QStringList names = temporary.entryList({kReadingCopyPrefix + u'*'},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QString folder = temporary.filePath(name);
        struct stat info = {};
        // Another account's copies are its own, to be removed by its programs.
        if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        const QByteArray owner = QFile::encodeName(folder + u'/' + kOwnerFile);
        const int fd = ::open(owner.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A lock that can be taken has no program left to hold it. Held while
        // the folder goes, so that no new copy's program takes it meanwhile.
        if (lockOwnerFile(fd) && stillAt(fd, owner))
            QDir(folder).removeRecursively();
        ::close(fd);
    }
}

PrivateReadingCopy::PrivateReadingCopy(const QString& databasePath)
{
    const qint64 needed = roomForCopy(databasePath);
    makeFolder(databasePath, needed);

    // The copy keeps the engine's naming, by which it finds the log or
    // journal; the log's index is not taken: it is built anew from the log.
    const QString copy = mFolder + u"/database"_s;
    const auto refuse = [&](int error) {
        removeFolder();
        throw ReadingCopyRefused(databasePath, QDir::tempPath(), meansFull(error), needed);
    };
    bool reading = false;
    if (const int error = copyOwn(databasePath, copy, reading)) {
        if (reading) {
            removeFolder();
            raiseDao(CannotOpen, databasePath);
        }
        refuse(error);
    }
    for (const QString& side : {u"-wal"_s, u"-journal"_s}) {
        if (!QFileInfo::exists(databasePath + side))
            continue;
        if (const int error = copyOwn(databasePath + side, copy + side, reading)) {
            if (reading) {
                removeFolder();
                raiseDao(CannotOpen, databasePath);
            }
            refuse(error);
        }
    }

    // The changes played in, and the log put away into the file: then it is
    // read like any file with nothing beside it. A damaged copy is left as it
    // is, for its opening to report; one that the folder has no room to play
    // the changes into is refused as a copy that could not be made.
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema; PRAGMA journal_mode = DELETE",
                          nullptr, nullptr, nullptr);
    const int systemError = db ? sqlite3_system_errno(db) : 0;
    sqlite3_close(db);
    if (rc != SQLITE_OK && ((rc & 0xff) == SQLITE_FULL || meansFull(systemError)))
        refuse(ENOSPC);
    mPath = copy;
}

PrivateReadingCopy::~PrivateReadingCopy()
{
    removeFolder();
}

void PrivateReadingCopy::makeFolder(const QString& databasePath, qint64 needed)
{
    // The owner file is locked at once; one that another program's clean-up
    // took first (it found the lock free in the moment between) goes with its
    // folder, which is given up for a new one.
    const QString temporary = QDir::tempPath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(temporary + u'/' + kReadingCopyPrefix + u"XXXXXX"_s);
        if (::mkdtemp(name.data()) == nullptr) {
            const int error = errno;
            throw ReadingCopyRefused(databasePath, temporary, meansFull(error), needed);
        }
        const QByteArray owner = name + '/' + QFile::encodeName(kOwnerFile);
        const int fd =
            ::open(owner.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            ::rmdir(name.constData());
            throw ReadingCopyRefused(databasePath, temporary, meansFull(error), needed);
        }
        if (lockOwnerFile(fd) && stillAt(fd, owner)) {
            mFolder = QFile::decodeName(name);
            mOwnerFd = fd;
            return;
        }
        ::close(fd);
    }
    raiseDao(CannotOpen, databasePath);
}

void PrivateReadingCopy::removeFolder()
{
    if (mOwnerFd < 0)
        return;
    // Removed while still locked, so no clean-up of another program meets a
    // folder half gone.
    QDir(mFolder).removeRecursively();
    ::close(mOwnerFd);
    mOwnerFd = -1;
}

bool markAsRollbackJournal(const QString& copyPath)
{
    // The header's write and read versions (offsets 18 and 19): 2 for WAL, 1
    // for a rollback journal.
    constexpr off_t kVersions = 18;
    const int fd = ::open(QFile::encodeName(copyPath).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char header[20] = {};
    struct stat before = {};
    bool done = ::fstat(fd, &before) == 0
                && ::pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    if (done && std::memcmp(header, "SQLite format 3", 16) == 0 && header[kVersions] == 2
        && header[kVersions + 1] == 2) {
        done = ::pwrite(fd, "\1\1", 2, kVersions) == 2 && ::fsync(fd) == 0;
        // The copy keeps the time of the database's last write, which tells
        // how old the copy is.
        const struct timespec times[2] = {before.st_atim, before.st_mtim};
        ::futimens(fd, times);
    }
    ::close(fd);
    return done;
}

bool sideFilesHoldChanges(const QString& databasePath)
{
    const QFileInfo log(databasePath + u"-wal"_s);
    const QFileInfo journal(databasePath + u"-journal"_s);
    return (log.exists() && log.size() > kLogHeaderSize) || (journal.exists() && journal.size() > 0);
}

} // namespace pendrel::dao

#include "platform/dao/pagecopy.h"

#include "platform/dao/connection.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/gatheredwrites.h"
#include "platform/dao/openmodelock.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"
#include "platform/forms/keeppainting.h"
#include "platform/locks/owntemporary.h"
#include "platform/locks/sharedfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

constexpr int kPermissionDenied = 70;

// A log no longer than its header holds no page.
constexpr qint64 kLogHeaderSize = 32;

// The layer's error for a file call of the copy that failed with `error`.
[[noreturn]] void raiseFileError(int error, const QString& path)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        throw AppError(NotEnoughSpace, daoErrorText(NotEnoughSpace), path);
    case EACCES:
    case EPERM:
    case EROFS:
        raiseError(kPermissionDenied);
    default:
        raiseDao(DiskError);
    }
}

// The permissions a copy of the file gets: the file's own, and always the
// owner's reading and writing, so that a copy of a read-only file can be
// used and replaced.
mode_t copyMode(const QString& source)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(source).constData(), &info) != 0)
        return S_IRUSR | S_IWUSR;
    return (info.st_mode & 0777) | S_IRUSR | S_IWUSR;
}

bool exec(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Marks the copy as a file with a rollback journal: the header's write and
// read versions (offsets 18 and 19) are 2 in a file that uses a log. The
// file format allows it for a file whose pages hold every save, as a copy's
// do.
bool markRollbackJournal(int fd)
{
    constexpr off_t kVersions = 18;
    char header[20] = {};
    if (::pread(fd, header, sizeof header, 0) != ssize_t(sizeof header))
        return false;
    if (std::memcmp(header, "SQLite format 3", 16) != 0 || header[kVersions] != 2)
        return true;
    return ::pwrite(fd, "\1\1", 2, kVersions) == 2;
}

} // namespace

PageCopy::PageCopy(Database& source, const QString& target, const QDateTime& lastSave)
{
    try {
        make(source, target, lastSave);
    } catch (...) {
        drop();
        throw;
    }
}

PageCopy::~PageCopy()
{
    drop();
}

PageCopy::PageCopy(PageCopy&& other) noexcept
    : mPath(std::move(other.mPath)), mLockFd(other.mLockFd), mMakingFd(other.mMakingFd)
{
    other.mPath.clear();
    other.mLockFd = -1;
    other.mMakingFd = -1;
}

void PageCopy::keep()
{
    mPath.clear();
    drop();
}

bool PageCopy::everyPageReadable() const
{
    // Opened apart from the database layer, which would wait for the hold
    // this copy keeps on it; nothing writes it, and nothing is made beside
    // it.
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(mPath, "/") + "?immutable=1";
    sqlite3* db = nullptr;
    const auto closeCopy = qScopeGuard([&] { sqlite3_close(db); });
    if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
        != SQLITE_OK)
        return false;
    registerTextFunctions(db);
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr) != SQLITE_OK)
        return false;
    bool sound = false;
    while (sqlite3_step(check) == SQLITE_ROW) {
        const auto* line = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        sound = line && std::strcmp(line, "ok") == 0;
        KeepPainting();
    }
    const int rc = sqlite3_finalize(check);
    return sound && rc == SQLITE_OK;
}

void PageCopy::drop()
{
    // Removed while still held, so that no other program's clean-up meets
    // it half gone.
    if (!mPath.isEmpty())
        ::unlink(QFile::encodeName(mPath).constData());
    mPath.clear();
    if (mLockFd >= 0)
        releaseOpenModeLock(mLockFd);
    mLockFd = -1;
    releaseOwnTemporary(mMakingFd);
    mMakingFd = -1;
}

void PageCopy::make(Database& source, const QString& target, const QDateTime& lastSave)
{
    if (!source.isOpen())
        raiseDao(ObjectInvalid);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        raiseDao(InvalidPath, target);

    // The temporary name, with its permissions before anything is in it.
    errno = 0;
    mMakingFd = makeOwnTemporary(info.absoluteFilePath(), mPath);
    if (mMakingFd < 0) {
        mPath.clear();
        raiseFileError(errno, info.absoluteFilePath());
    }
    ::fchmod(mMakingFd, copyMode(source.path()));
    shareLikeItsFolder(mMakingFd, info.absolutePath());
    mLockFd = acquireOpenModeLock(mPath, true);

    // One read transaction for all the pages: the moment the copy holds.
    sqlite3* db = source.connection()->db;
    if (!exec(db, "BEGIN"))
        raiseSqlite(db, sqlite3_extended_errcode(db), SqlContext::Read, source.path());
    {
        const auto endRead = qScopeGuard([&] { exec(db, "COMMIT"); });
        Statement(db, u"SELECT count(*) FROM sqlite_schema"_s, SqlContext::Read).run();
        if (fileHoldsEveryPage(source))
            copyFileBytes(source.connection()->lockFd);
        else
            copyPages(source);
    }

    errno = 0;
    if (!markRollbackJournal(mLockFd))
        raiseFileError(errno, mPath);
    // The wait for the disk is spent beside the event thread.
    const int syncError =
        paintingWhile([fd = mLockFd] { return ::fdatasync(fd) == 0 ? 0 : errno; });
    if (syncError != 0)
        raiseFileError(syncError, mPath);
    if (lastSave.isValid()) {
        const qint64 ms = lastSave.toMSecsSinceEpoch();
        const struct timespec times[2] = {{0, UTIME_OMIT},
                                          {time_t(ms / 1000), long(ms % 1000) * 1000000L}};
        ::futimens(mLockFd, times);
    }
}

bool PageCopy::fileHoldsEveryPage(Database& source)
{
    const Connection& connection = *source.connection();
    if (connection.privateCopy || connection.lockFd < 0)
        return false;
    Statement mode(connection.db, u"PRAGMA journal_mode"_s, SqlContext::Read);
    if (!mode.step() || mode.value(0).toStringOrEmpty().compare(u"wal"_s, Qt::CaseInsensitive) != 0)
        return true;
    // Frames are never taken out of a log while a reader may still need
    // them, so a log without any now had none as the reading began: the
    // reading reads the file alone then, and no checkpoint writes the file
    // until it ends.
    const QFileInfo log(source.path() + u"-wal"_s);
    return !log.exists() || log.size() <= kLogHeaderSize;
}

void PageCopy::copyFileBytes(int from)
{
    // Within the kernel where the file systems allow it: the pages are not
    // brought up to the program and down again while others' saves wait.
    off_t at = 0;
    for (;;) {
        loff_t in = at;
        // In pieces, between which the windows are painted.
        const ssize_t copied = ::copy_file_range(from, &in, mLockFd, nullptr, size_t(1) << 26, 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied == 0)
            return;
        if (copied < 0) {
            if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP
                && errno != EBADF)
                raiseFileError(errno, mPath);
            break;
        }
        at += copied;
        KeepPainting();
    }
    static constexpr size_t kChunk = 1 << 20;
    std::vector<char> buffer(kChunk);
    for (;;) {
        const ssize_t got = ::pread(from, buffer.data(), kChunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            raiseDao(DiskError);
        if (got == 0)
            return;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::pwrite(mLockFd, buffer.data() + done, size_t(got - done), at + done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                raiseFileError(errno, mPath);
            done += put;
        }
        at += got;
        KeepPainting();
    }
}

void PageCopy::copyPages(Database& source)
{
    sqlite3* db = source.connection()->db;
    sqlite3* copy = nullptr;
    const auto closeCopy = qScopeGuard([&] { sqlite3_close(copy); });
    int rc = sqlite3_open_v2(QFile::encodeName(mPath).constData(), &copy,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, gatheredWritesVfs());
    // A copy cut short is thrown away whole: it needs no journal. Its sync
    // hands the pages on without waiting for the disk: the copy is made
    // durable once, after the source is let go.
    if (rc != SQLITE_OK || !exec(copy, "PRAGMA journal_mode = OFF"))
        raiseSqlite(copy, rc != SQLITE_OK ? rc : sqlite3_extended_errcode(copy), SqlContext::Write,
                    mPath);
    // Each page is read once: a small cache of the source's, used again and
    // again, costs less than filling a large one.
    QByteArray cacheSize;
    {
        Statement cache(db, u"PRAGMA cache_size"_s, SqlContext::Read);
        if (cache.step())
            cacheSize = QByteArray::number(cache.value(0).toLongLong());
    }
    exec(db, "PRAGMA cache_size = 100");
    const auto restoreCache = qScopeGuard([&] {
        if (!cacheSize.isEmpty())
            exec(db, "PRAGMA cache_size = " + cacheSize);
    });
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
    if (!backup)
        raiseSqlite(copy, sqlite3_extended_errcode(copy), SqlContext::Write, mPath);
    const int stepped = sqlite3_backup_step(backup, -1);
    rc = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE)
        rc = stepped;
    if (rc != SQLITE_OK && rc != SQLITE_DONE) {
        // The source's own failures (damage, a lock) are told as reading it
        // tells them; the rest belong to the copy.
        const int primary = rc & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_BUSY
            || primary == SQLITE_LOCKED)
            raiseSqlite(db, rc, SqlContext::Read, source.path());
        raiseSqlite(copy, rc, SqlContext::Write, mPath);
    }
    rc = sqlite3_close(copy);
    copy = nullptr;
    if (rc != SQLITE_OK)
        raiseDao(DiskError);
}

void removeAbandonedCopies(const QString& target)
{
    const QFileInfo info(target);
    if (!info.fileName().isEmpty())
        removeOwnTemporaries(info.absolutePath(), info.fileName());
}

} // namespace pendrel::dao

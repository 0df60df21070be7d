#include "platform/dao/sidefiles.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>
#include <fcntl.h>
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

PrivateReadingCopy::PrivateReadingCopy(const QString& databasePath)
    : mFolder(QDir::tempPath() + u"/pendrel-reading-XXXXXX"_s)
{
    // The copy keeps the engine's naming, by which it finds the log or
    // journal; the log's index is not taken: it is built anew from the log.
    const QString copy = mFolder.filePath(u"database"_s);
    // The copies are this process's to change, whatever the files allow.
    const auto copyOwn = [](const QString& from, const QString& to) {
        return QFile::copy(from, to)
               && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    };
    bool copied = mFolder.isValid() && copyOwn(databasePath, copy);
    for (const QString& side : {u"-wal"_s, u"-journal"_s})
        if (copied && QFileInfo::exists(databasePath + side))
            copied = copyOwn(databasePath + side, copy + side);
    if (!copied)
        raiseDao(CannotOpen, databasePath);

    // The changes played in, and the log put away into the file: then it is
    // read like any file with nothing beside it. A damaged copy is left as it
    // is, for its opening to report.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READWRITE, nullptr)
        == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema; PRAGMA journal_mode = DELETE", nullptr,
                     nullptr, nullptr);
    sqlite3_close(db);
    mPath = copy;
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

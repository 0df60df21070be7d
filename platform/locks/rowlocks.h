#pragma once

#include "platform/errors/apperror.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <utility>

namespace pendrel {

// What the caller was about to do when a row lock was refused; it picks the
// error raised: Edit (a record opened for change) raises 3260, Update (a
// delete or an update of the row) raises 3218.
enum class LockPurpose { Edit, Update };

// Row locks that several running programs share on one database file.
//
// Beside the database lies a lock file, "<database path>.locks" (for
// "qlnpnd.mdb" that is "qlnpnd.mdb.locks"; links to the database are
// resolved first), created on first use with the read and write permissions
// of the database and the group and rights its folder gives those who share
// it (sharedfolder.h), which it has from the moment it bears its name (so
// that no other program opens it with less), and never removed: a program that removed it could leave
// two others locking bytes of two different files. The file stays empty;
// only byte-range locks are taken on it. Each (table, key) pair owns one byte: the table name, without regard
// to case, hashed to 30 bits, gives the high bits of the offset, the 32-bit
// key the low 32 bits, so every offset lies below 2^62. Two table names with
// the same hash share their bytes: a lock on one then refuses the same key of
// the other, a harmless refusal and never a missed one.
//
// Locks are Linux open-file-description locks (F_OFD_SETLK), taken without
// waiting. They belong to this object's own open of the lock file, so two
// RowLocks on one database refuse each other even inside one process, and the
// system frees them when the file is closed: by close(), by the destructor,
// or by the death of the program.
class RowLocks
{
public:
    // Opens (creating when missing) the lock file of that database. One that
    // cannot be opened for writing is tried again a few times, a moment
    // apart; then LockFileRefused (3051) is raised.
    explicit RowLocks(const QString& databasePath);
    ~RowLocks();

    RowLocks(const RowLocks&) = delete;
    RowLocks& operator=(const RowLocks&) = delete;

    // The lock file that belongs to a database file.
    static QString lockFilePath(const QString& databasePath);

    // The byte of the lock file that stands for the row.
    static std::uint64_t lockOffset(const QString& table, std::int32_t key);

    // Takes the row's lock without waiting; false when another session holds
    // it. A lock this session already holds is taken once more: each
    // successful tryLock or lock is matched by one unlock.
    bool tryLock(const QString& table, std::int32_t key);

    // Takes the row's lock or raises 3260 (Edit) or 3218 (Update).
    void lock(const QString& table, std::int32_t key, LockPurpose purpose);

    // Gives back one hold of the row's lock; the lock is freed with the last
    // hold. A row this session does not hold is left alone.
    void unlock(const QString& table, std::int32_t key);

    // Frees every lock of this session.
    void unlockAll();

    // Whether this session holds the row's lock.
    bool holds(const QString& table, std::int32_t key) const;

    // Frees every lock and closes the lock file; later calls to tryLock raise
    // 3051. Neither close nor unlock ever raises.
    void close();

    bool isOpen() const { return mFd >= 0; }
    const QString& path() const { return mPath; }

private:
    int setLock(std::uint64_t offset, short type);

    QString mPath;
    int mFd = -1;
    QHash<std::uint64_t, int> mHeld; // byte offset -> holds
};

// A lock file that could not be opened, or made, for reading and writing,
// even after a few tries: 3051, described in the program's own words (which
// file, why, and that nothing was changed) for the one box the user sees.
class LockFileRefused : public ExplainedError
{
public:
    // `making` when the file was missing and could not be made.
    LockFileRefused(const QString& path, int error, bool making);

    // The system's error number for the last try.
    int systemError() const { return mError; }

private:
    // With the box's title and text.
    LockFileRefused(const QString& path, int error, const std::pair<QString, QString>& message);

    int mError;
};

// Holds one row lock for the lifetime of a scope: taken by the constructor
// (raising 3260 or 3218 when refused), given back by the destructor. It must
// not outlive its RowLocks.
class RowLock
{
public:
    RowLock(RowLocks& locks, const QString& table, std::int32_t key, LockPurpose purpose);
    ~RowLock();

    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;
    RowLock(RowLock&& other) noexcept;
    RowLock& operator=(RowLock&&) = delete;

    // Gives the lock back before the end of the scope.
    void release();

private:
    RowLocks* mLocks;
    QString mTable;
    std::int32_t mKey;
};

} // namespace pendrel

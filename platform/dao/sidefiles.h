#pragma once

#include "platform/errors/apperror.h"

#include <QString>

namespace pendrel::dao {

// The side files SQLite keeps beside a database file in WAL mode: the log
// ("-wal") and its index ("-shm"). Merely reading such a file makes them, and
// a connection that fails on a damaged file, or one opened read-only, leaves
// them behind. A reader that only looks at a file notes what lies beside it
// first; when the guard goes, the side files made since are taken away, so
// that a file the reader then refuses leaves its folder as it was.
//
// Only files that were not there before are removed, only once nobody has
// the database open (no Database of any process of the program, no SQLite
// lock of another program), and a log only while it holds no page: a log
// that was there may hold what its user saved last.
class SideFilesGuard
{
public:
    explicit SideFilesGuard(const QString& databasePath);
    ~SideFilesGuard();
    SideFilesGuard(const SideFilesGuard&) = delete;
    SideFilesGuard& operator=(const SideFilesGuard&) = delete;

private:
    QString mPath;
    bool mHadLog = false;
    bool mHadIndex = false;
};

// A copy of a database file whose log or journal holds changes not yet in
// it (a copy of a database taken while its program ran, say), made with that
// log or journal in a folder of this process's own: there the changes are
// played into the copy as the engine would play them into the file, and the
// copy is read with them, while nothing is made or changed beside the file
// itself, which may lie where the user may only read. Raises 3051 when the
// file cannot be read, and ReadingCopyRefused when the temporary folder takes
// no copy. The copy goes with this.
//
// The copy's folder ("pendrel-reading-" and six letters in the temporary
// folder) holds a file that this process keeps locked for as long as the
// copy lives, so that one whose program was killed is known by its lock
// that can be taken, and is removed by removeAbandonedReadingCopies().
class PrivateReadingCopy
{
public:
    explicit PrivateReadingCopy(const QString& databasePath);
    ~PrivateReadingCopy();
    PrivateReadingCopy(const PrivateReadingCopy&) = delete;
    PrivateReadingCopy& operator=(const PrivateReadingCopy&) = delete;

    // The copy, a file with no log or journal beside it once its changes
    // could be played in (a damaged one keeps them beside it).
    QString path() const { return mPath; }

private:
    void makeFolder(const QString& databasePath, qint64 needed);
    void removeFolder();

    QString mFolder;
    int mOwnerFd = -1;   // holds the lock that says the copy is in use
    QString mPath;
};

// The temporary folder took no reading copy of a file: it is full (3026), or
// the account may not make files in it (3051). Nothing is wrong with the file
// itself.
class ReadingCopyRefused : public AppError
{
public:
    ReadingCopyRefused(const QString& databasePath, const QString& folder, bool full,
                       qint64 needed);

    const QString& databasePath() const { return mDatabasePath; }
    // The temporary folder.
    const QString& folder() const { return mFolder; }
    bool full() const { return mFull; }
    // The room the copy takes: the file with its log or journal.
    qint64 bytesNeeded() const { return mNeeded; }

private:
    QString mDatabasePath;
    QString mFolder;
    bool mFull;
    qint64 mNeeded;
};

// Removes the reading copies in the temporary folder whose program is gone
// (one killed while it read a copy): their locks can be taken. The copies of
// a program still running, and those of other accounts, stay.
void removeAbandonedReadingCopies();

// Marks a copy of a database file in WAL mode as one with a rollback
// journal, which any reader reads without a log or index beside it, as the
// file format allows for a file whose log holds nothing: the copy of a file
// that no one had open, taken after its last connection played its log back
// into it. The copy keeps its times; another file is left as it is. False
// when the copy could not be read or changed.
bool markAsRollbackJournal(const QString& copyPath);

// Whether a log or journal beside the database file holds changes that are
// not yet in the file itself: reading the file alone would miss them.
bool sideFilesHoldChanges(const QString& databasePath);

} // namespace pendrel::dao

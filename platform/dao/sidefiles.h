#pragma once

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

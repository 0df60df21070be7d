#pragma once

#include "platform/dao/database.h"

#include <QString>

#include <functional>

namespace pendrel {

// How a conversion of a legacy file ended.
enum class ConversionOutcome {
    Converted,       // the file is now of the program's own format
    NotConvertible,  // the file cannot be read or converted (damaged): left as it was
    NotAccepted,     // converted, but the caller's test refused the result: left as it was
    Failed,          // a failure reported through ErrorProc and not overcome
};

// What a caller asks of a converted file before it takes the legacy file's
// place: the result opened, not yet in place.
using ConversionTest = std::function<bool(dao::Database& converted)>;

// Converts the database file at `path` from a legacy Jet format into the
// program's own format in place. The file as it was is kept as
// "conversionbackup.mdb" beside it (replacing an earlier one) and the result
// as "convertedfile.mdb" (replacing an earlier one), whose copy then
// replaces the file. Both are written under names of their own first and
// put in place only once the result is complete and `acceptable` (when
// given) has passed it: a file that cannot be converted, or whose result is
// refused, leaves the folder exactly as it was, without a message (the
// caller says what it is). When the result is not of the current format,
// "Unable to convert the database." is shown and the file stays as it was.
// `database` is closed first; on return it holds the file at `path` opened
// anew when that file is of the program's own format, and stays closed
// otherwise.
ConversionOutcome ConvertTo2K(const QString& path, dao::Database& database,
                              const ConversionTest& acceptable = {});

// The same for the file of an open database.
ConversionOutcome ConvertTo2K(dao::Database& database);

// Compacts the main database, which must be closed (CloseMainDB), and keeps
// the compacted copy as the backup copy and the backup copy before it as the
// previous backup copy. Home edition: "qlnpnd.mdb", "qlnpnd.bak" and
// "qlnpnd.bak2" in DataFolder. Office edition: MainDatabasePath and the
// names backupCopyNames gives; when another user has the file open, the
// backup copy is a plain copy and the database is not compacted. A file held
// by another user is passed over without a message.
void CompactDatabase();

// Removes what an interrupted compaction, repair or conversion left beside
// the database file at `databasePath`, and nothing else: the program's own
// temporary files there (see owntemporary.h: copies of the database, of its
// backup copies and images database, conversions, lock and side files on
// their way to a name) that no running program holds; the repair's and the
// conversion's partial databases ("RepairBackup.mdb.repairing",
// "convertedfile.mdb.converting"), each with its SQLite side files; and what a
// comma-delimited import killed while staging left: the staged copy with the
// Schema.ini that carries the staging mark (a Schema.ini without it is never
// touched). A file a user made, whatever its name, stays; so does a file
// another process holds a lock on (still being written). One that cannot
// be removed is noted in the debug log and raises nothing. Call it at
// start-up, before the database is opened.
void removeInterruptedLeftovers(const QString& databasePath);

// Deletes the journal files SQLite keeps beside a database file ("-wal",
// "-shm", "-journal") before another file is copied over it: a journal left
// from the old file would otherwise be applied to the new one. One that
// cannot be deleted raises the runtime's error of the cause (70 when it may
// not be deleted, 75 otherwise).
void removeJournalFiles(const QString& databasePath);

// The backup copy and previous backup copy of a database file: its ".mdb"
// extension (any letter case) replaced by ".bak" and ".bak2". A file with
// another extension or none gets ".bak" and ".bak2" appended, so that a
// backup name never equals the database's own path.
struct BackupCopyNames
{
    QString backup;
    QString previous;
};
BackupCopyNames backupCopyNames(const QString& databasePath);

} // namespace pendrel

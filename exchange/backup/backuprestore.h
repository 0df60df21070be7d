#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// The user's backup of the main database and its restore, started from the
// main window's File menu once every other window is unloaded.

// Closes and compacts the main database, writes a copy of it to `path` (its
// folder created when missing; a file standing there is replaced only by a
// complete copy), checks the copy row by row and reports the
// count, offering to show the copy in the data viewer. The program's own
// files are refused (refuseBackupOntoOwnFile) before anything is closed. On
// every way out once the main database was closed, the databases are opened
// again and the address book comes back. `path` ends as the path of the file checked (the
// file on the disc for a CD target). `title` is the dialog's file title,
// not used.
void BackupDatabase(QString& path, const QString& title = QString());

// Whether `path` reaches one of the program's own files (ownfiles.h) by
// whatever name: a backup onto one would replace the file under everyone who
// has it open. Tells the user so in one box when it does.
bool refuseBackupOntoOwnFile(const QString& path);

// Writes a copy of the closed main database file to `target`, whose folder
// must exist, as committed at one moment (see writeCommittedCopy), with what
// others saved meanwhile or keep in the log beside it: the copy is complete
// under a temporary name in that folder before it replaces whatever stands at
// `target`, so a failure leaves that file as it was and no partial file
// behind.
void writeBackupCopy(const QString& target);

// Puts a checked backup file in place of the main database: refuses the
// open database's own file and a file that is not a valid backup (no
// readable `Roof` and `Font`), asks before it replaces anything, and opens
// the databases again on every way out once the main database was closed.
// What takes the database's place is what the check read: a copy of the
// backup with the changes a log beside it holds (a backup taken while its
// program ran), its folder left as it was. A legacy Jet backup is copied
// as it is and converted when the database is opened again.
void RestoreDatabase(const QString& path, const QString& title = QString());

// True when the database file opens read-only, passes the engine's
// integrity check and every row of `table` can be read; `counter` then has
// grown by the number of rows (it is never reset here). A legacy Jet file is
// read and never written. Reports nothing: a missing file, a file that is no
// database and a missing table all give false.
bool VerifyDatabase(const QString& path, const QString& table, int32_t& counter);
bool VerifyDatabase(const QString& path, const QString& table);

// The text after the last "\" or "/" of a path; "" for an empty path, one
// without a separator or one that ends in one.
QString ParseFileName(const QString& path);

// Shows a database file's households and individuals in the data viewer,
// modally; returns when the viewer is closed.
void CallViewData(const QString& path);

// A backup target on a CD writer: recognised by `isCdTarget`, written by
// `writeToCd` from `source` (false when it failed and has told the user so),
// and read back at `pathOnDisc`. Without one installed no target is a CD.
struct CdBackupTarget
{
    std::function<bool(const QString& path)> isCdTarget;
    std::function<bool(const QString& path, const QString& source)> writeToCd;
    std::function<QString(const QString& path)> pathOnDisc;
};
void setCdBackupTarget(CdBackupTarget target);

} // namespace pendrel

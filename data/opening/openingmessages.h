#pragma once

#include "data/opening/fileexamination.h"
#include "foundation/errors/heldfiles.h"   // reportDatabaseInUse
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"

#include <QString>

namespace pendrel {

// The messages that tell the user why a database of the program cannot be
// opened, where the reason is not damage: each names the file and what is
// missing, in one box.

// A file or folder the user may not read or change (NotReadable, NotWritable
// or FolderNotWritable). `what` names the file for the user ("database",
// "options database").
void reportNoPermission(FileState state, const QString& path, const QString& what);

// The two parts of that message: what the user may not do with which file,
// and whom to ask.
QString permissionProblem(FileState state, const QString& path, const QString& what);
QString permissionAdvice();

// A main database whose stored version cannot be read and whose tables are
// not those of the current version, or (`error` 3170, see daoerrors.h) one
// that a later version ordered its texts in: it is left as it is.
void reportUnknownVersion(const QString& path, int error = 0);

// That message without its advice: which file, and why it is left as it is.
QString unknownVersionProblem(const QString& path, int error = 0);

// A file only to be read (a backup to restore, a file to view or import) that
// a later version ordered its texts in (3170): the failure that says so in
// the program's words, in one box titled as for the main database, with
// `consequence` last ("Nothing has been imported.").
ExplainedError laterVersionFile(const QString& path, const QString& consequence);

// A symbolic link at the path of a database that leads to nothing, or round
// in a loop: the file cannot be read, and the link is left as it is. `what`
// as for reportNoPermission.
void reportBrokenLink(const QString& path, const QString& what);

// An options database that cannot be read as one (damaged, or another kind
// of file): it is left as it is.
void reportInvalidOptionsDatabase(const QString& path);

// A file only to be read whose log holds changes, read from a copy of the
// two that the temporary folder did not take (full, or not to be written):
// says so, and that the file was left as it was. The file is not called
// invalid: nothing is known to be wrong with it.
void reportNoRoomForReadingCopy(const dao::ReadingCopyRefused& refusal);

// A damaged main database whose repair could not be made because the disk
// that holds it lacks room for the repaired copy (and, where the file system
// gives a file no second name, for the kept damaged file): names the file,
// the folder and about how much room the repair needs there. The file is
// left as it was.
void reportRepairNeedsRoom(const QString& path, qint64 bytesNeeded);

// A damaged main database whose repair could not be made because another
// user kept it open through every attempt. The file is left as it was.
void reportRepairWaitsForOthers(const QString& path);

// An amount of room on a disk for the user: whole megabytes, rounded up,
// "1 MB" at the least.
QString roomText(qint64 bytes);

} // namespace pendrel

#pragma once

#include "platform/dao/pagecopy.h"

#include <QString>

namespace pendrel {

// Copies of a database file that other users or programs may be writing
// while it is copied, or that may have saves in the log beside it. A copy of
// the file's bytes could then hold pages of two saves, or miss the saves
// that still lie in the log; these copies are read through the database
// engine, in one read transaction, and hold the database as it was committed
// at one moment (see dao::PageCopy). Nothing is made or changed beside the
// file read (a log or index that the reading made is taken away again once
// nobody has the file open). Each copy is a file of its own with a rollback
// journal, carrying the file's permissions and the time of the database's
// last save.

// A committed copy of the database file at `source`, under a temporary name
// beside `target` (whose folder must exist), for as long as the result
// lives. A file that cannot be read (no database, held locked by another
// user for longer than a statement waits) raises the database layer's error
// and leaves no file behind.
dao::PageCopy committedCopyBeside(const QString& source, const QString& target);

// Writes a committed copy of `source` to `target`: complete under a
// temporary name before it replaces whatever stands at `target`, which a
// failure leaves as it was. Raises as committedCopyBeside does, and as
// renameFileOver does when the copy cannot take the name.
void writeCommittedCopy(const QString& source, const QString& target);

// Whether a copy's failure (an error number it raised) means that the engine
// does not read the file as one of its databases: a legacy Jet file, a
// damaged file, one of a later version, one it cannot open where it lies.
bool unreadableDatabase(int error);

// Copies a database file that a database is to start from: as
// writeCommittedCopy does, but a file the engine does not read as one of its
// databases (unreadableDatabase) is copied as it stands, for its opening to
// convert or to tell about.
void copyDatabaseFile(const QString& source, const QString& target);

} // namespace pendrel

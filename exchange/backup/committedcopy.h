#pragma once

#include <QString>

namespace pendrel {

// Copies of a database file that other users or programs may be writing
// while it is copied. A copy of the file's bytes could then hold pages of two
// saves, or miss saves that still lie in the log beside it; these copies are
// read through the database engine, in one read transaction, and hold the
// database as it was committed at one moment. Nothing is made or changed
// beside the file read (a log or index that the reading made is taken away
// again once nobody has the file open).

// Writes such a compacted copy of the database file at `source` beside
// `target` (whose folder must exist) under a new temporary name, `target`
// followed by a dot and six letters or digits, and returns that name once the
// copy is complete. A file that cannot be read (no database, held locked by
// another user for longer than a statement waits) raises the database
// layer's error and leaves no file behind.
QString committedCopyBeside(const QString& source, const QString& target);

// Puts a complete copy made under a temporary name in place of `target`; a
// rename that fails removes the copy and raises the runtime's error.
void putCopyInPlace(const QString& pending, const QString& target);

// Writes a committed copy of `source` to `target` as a file of its own (read
// without a log beside it, as a rollback-journal file), carrying the time of
// the database's last save: complete under a temporary name before it
// replaces whatever stands at `target`, which a failure leaves as it was.
void writeCommittedCopy(const QString& source, const QString& target);

} // namespace pendrel

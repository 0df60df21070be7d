#pragma once

#include <QString>

namespace pendrel {

// Whether an error number means that a disk had no room for a write: the
// database engine's 3026 or the runtime's 61.
bool isFullDiskError(int number);

// Tells the user that the disk holding `path` (a database, say; empty when
// it is not known) has no room for what the start would write, naming the
// file's folder: once in a start, after which the start goes on with what it
// can read. Later calls in the same start say nothing.
void reportFullDiskAtStartUp(const QString& path);

// Tells the user that the start ends because the disk holding `path` (a
// database; empty when it is not known) has no room for what opening it
// needs, naming the file's folder, in a "Not Enough Room" box as
// reportFullDiskAtStartUp does. Told even after that one, whose words no
// longer hold; reportFullDiskAtStartUp says nothing more in this start.
// The caller ends the start.
void reportFullDiskEndsStartUp(const QString& path);

// Tells the user that the disk holding `path` (a database or a file the
// program writes, or a folder; empty when it is not known) had no room for
// what the user's command would write, naming the folder.
void reportFullDisk(const QString& path);

} // namespace pendrel

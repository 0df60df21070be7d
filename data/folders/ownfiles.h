#pragma once

#include <QString>

namespace pendrel {

// The files the program holds open or keeps beside its databases, which no
// command that writes a file of the user's choice (a backup, an export, a
// print to PDF) may write over: the main, options and images databases with
// the journal and log the engine keeps beside each, the row locks' lock
// file, the compaction's backup copies and the automatic backup's copies.
//
// What the user reaches by `path` among them, in the words a refusal uses
// ("options database file", "database's journal"), or "" when the path
// reaches none. A path reaches a file by any name: a hard or symbolic link,
// a folder reached through a link, another letter case of the name. A name
// that no file bears yet reaches the file the program would make under it
// (a journal, a generation not yet written). Only looked at: nothing is made
// or told.
QString ownFileReachedBy(const QString& path);

} // namespace pendrel

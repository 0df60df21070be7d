#pragma once

#include <QString>

namespace pendrel {

// True when the file begins as a legacy Jet or ACE database does ("Standard
// Jet DB" or "Standard ACE DB" after the format's signature); false for any
// other file, for a file that cannot be read and for anything but a regular
// file (a pipe, a socket, a device), which it never waits on.
bool isJetDatabaseFile(const QString& path);

// Writes a new database file at `target` holding what the legacy Jet file at
// `source` holds, at its own layout: every user table with its fields in
// order, its indexes under their names, and its rows in stored order, the
// values unchanged (texts and memos whole, yes/no as -1 and 0, dates to the
// second). The source is only read, by a process of its own (see
// platform/jet/jetfilecopy.h), so that a damaged file never crashes or hangs
// the program. The target must not exist (3204); it is written under a
// temporary name and appears only once it is complete.
//
// The fields' types are those of platform/jet/reader/jetcopy.h; a table
// with a Binary or OLE Object field raises 3259, as the program's databases
// hold no such field. The reading's errors pass up (3024 missing, 3343 no
// Jet file, 3049 damaged).
void convertJetDatabase(const QString& source, const QString& target);

} // namespace pendrel

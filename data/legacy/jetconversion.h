#pragma once

#include <QString>

namespace pendrel {

// True when the file begins as a legacy Jet or ACE database does ("Standard
// Jet DB" or "Standard ACE DB" after the format's signature); false for any
// other file and for a file that cannot be read.
bool isJetDatabaseFile(const QString& path);

// Writes a new database file at `target` holding what the legacy Jet file at
// `source` holds, at its own layout: every user table with its fields in
// order, its indexes under their names, and its rows in stored order, the
// values unchanged (texts and memos whole, yes/no as -1 and 0, dates to the
// second). The source is only read. The target must not exist (3204); it is
// written under a temporary name and appears only once it is complete.
//
// Field types: Text keeps its size, Memo, Byte, Integer, Long, Single,
// Double, Currency, Date/Time and Yes/No keep their type; an AutoNumber
// becomes Long, a Decimal Double and a Replication ID the text of the
// identifier. Text and memo fields accept the empty text; no field is
// Required. A table with a Binary or OLE Object field raises 3259, as the
// program's databases hold no such field. The reader's errors pass up (3024
// missing, 3343 no Jet file, 3049 damaged).
void convertJetDatabase(const QString& source, const QString& target);

} // namespace pendrel

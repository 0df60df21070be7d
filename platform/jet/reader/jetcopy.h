#pragma once

#include "platform/jet/jetfilecopy.h"

#include <QString>

#include <functional>

namespace pendrel {

// What the helper tells its caller while it works: `reading` often while
// it reads the legacy file (every row at least), `writing` before work of
// its own on the target that may take long (indexes, the commit).
struct JetCopyProgress
{
    std::function<void()> reading;
    std::function<void()> writing;
};

// Reads every user table of the Jet file at `path` (columns, indexes and
// rows) and writes nothing. Raises what JetReader raises.
void readJetFile(const QString& path, const JetCopyProgress& progress);

// Writes a new database file at `target` holding what the Jet file at
// `source` holds, at the program's own layout: every user table with its
// fields in order and its rows in stored order, the values unchanged
// (texts and memos whole, yes/no as -1 and 0, dates to the second); for a
// conversion also its indexes under their names.
//
// Field types: Text keeps its size, Memo, Byte, Integer, Long, Single,
// Double, Currency, Date/Time and Yes/No keep their type; an AutoNumber
// becomes Long, a Decimal Double and a Replication ID the text of the
// identifier; Binary and OLE Object fields become long binary fields for
// reading and raise 3259 for a conversion. Text and memo fields accept the
// empty text; no field is Required. The whole copy is one transaction.
void writeJetCopy(const QString& source, const QString& target, JetCopyPurpose purpose,
                  const JetCopyProgress& progress);

} // namespace pendrel

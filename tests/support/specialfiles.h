#pragma once

#include <QString>

namespace pendrel::test {

// Entries that stand where a file is expected but are none: a reader that
// opens or reads one as a file waits for ever (a pipe), fails (a socket) or
// cannot follow it (a link that leads nowhere).
enum class SpecialEntry { Pipe, Socket, LinkLoop, DanglingLink };

// Makes one at the path (whose folder exists); false when it cannot be made.
bool makeSpecialEntry(SpecialEntry kind, const QString& path);

// What stands at the path itself (a link is not followed): "pipe",
// "socket", "link", "file", "folder", "other" or "nothing".
QString entryKindAt(const QString& path);

// Names the entry in test output.
const char* specialEntryName(SpecialEntry kind);

} // namespace pendrel::test

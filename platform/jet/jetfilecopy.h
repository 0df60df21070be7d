#pragma once

#include <QString>

namespace pendrel {

// What a copy of a legacy Jet file into the program's database format is for.
enum class JetCopyPurpose {
    // To become a database of the program: every user table with its fields,
    // indexes and rows; a Binary or OLE Object field raises 3259.
    Conversion,
    // To read rows from: every user table with every field (Binary and OLE
    // Object values as bytes), no indexes.
    Reading,
};

// A legacy Jet file is read only by a helper program of its own
// ("pendrel-jetconvert"), never inside the program: the library it reads
// through crashes or loops on some damaged files, and inside its own process
// neither can reach the program. The helper's only result is the database
// it writes (or nothing, for a check); a crash, a hang (no sign of progress
// for a few seconds) or a flood of diagnostics ends it at once and counts as
// a damaged file.
//
// Errors: 3024 the file is missing, 3343 it is no Jet 3 or Jet 4 file, 3049
// it is damaged, 3259 (Conversion) a field of a type the program's
// databases do not hold, and the engine's errors of writing the target
// (3026 no room left, 3043 disk error, 3051 cannot be written).

// The engine's "the file may be damaged".
inline constexpr int kDamagedJetFile = 3049;

// Reads all of the file (catalogue, tables, indexes and rows) without writing
// anything; returns when everything could be read.
void checkJetFile(const QString& path);

// Writes the copy at `target`, which must not exist. The target exists only
// once the copy is complete: a failure leaves neither it nor a journal.
void copyJetFile(const QString& source, const QString& target, JetCopyPurpose purpose);

// How the helper's last run on this thread ended (for tools and tests).
enum class JetHelperEnd {
    Answered,   // gave its result and ended
    Crashed,    // ended by a signal, or without a result
    Stalled,    // showed no progress for a few seconds, and was stopped
    TimedOut,   // took longer than its file allows, and was stopped
    Flooded,    // printed beyond its limit, and was stopped
};
JetHelperEnd lastJetHelperEnd();

// Raises 3049 for a legacy file that cannot be read.
[[noreturn]] void raiseDamagedJetFile(const QString& path);

} // namespace pendrel

#pragma once

#include <QString>

namespace pendrel::test {

// Leaves the database file at `path` as a program killed in the middle of a
// save leaves it: another process, with a rollback journal and a small page
// cache (so that its unsaved pages reach the file), runs `saved` and commits
// it, then runs `unsaved` in a transaction of its own and is killed before it
// commits. The journal beside the file then holds what those pages were
// before. True when the journal was left to be played back.
bool killWriterMidSave(const QString& path, const char* saved, const char* unsaved);

} // namespace pendrel::test

#pragma once

#include "platform/dao/database.h"

namespace pendrel {

// How the schema version of an open main database was found.
enum class StoredVersion {
    Read,        // the version row holds a version
    Rewritten,   // the row was spoilt, the tables are the current ones: the row now says so
    Unknown,     // the row was spoilt and the tables are not the current ones
};

// Reads the schema version the main database stores into `version`. A row
// that says nothing usable (no table, no row, Null, text, zero or less) is
// not trusted to start the upgrade chain: when every table and field of the
// current version is there the file is current, and its row is written
// anew in one transaction; otherwise the version stays unknown and `version`
// is left as it was, so that nothing upgrades a file whose state is a guess.
StoredVersion readStoredVersion(dao::Database& db, float& version);

// Whether readStoredVersion would find a version: without writing anything,
// so that a file whose version cannot be told is left as it was.
bool versionCanBeTold(dao::Database& db);

// Whether the database holds every table of the current version with every
// field (the version row's own table aside).
bool hasCurrentLayout(dao::Database& db);

} // namespace pendrel

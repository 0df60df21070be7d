#pragma once

#include <QString>

namespace pendrel {

// Rebuilds a damaged database: writes to `target` (which must not exist,
// 3204) a new database file holding what can still be read from `source`:
// every table with its rows in their order, then its indexes and checks
// built anew. Rows that cannot be read are left behind and counted in the
// debug log. The source is only read (side files the reading makes beside a
// file in WAL mode are taken away again); it must not be open elsewhere (3356
// otherwise). A file that is no database, or whose list of tables cannot be
// read, raises 3343 and leaves no target: repairing never turns a file into
// an empty database. The target is written under a temporary name and
// appears only once it is complete.
void repairDatabaseInto(const QString& source, const QString& target);

} // namespace pendrel

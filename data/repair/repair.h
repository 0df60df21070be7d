#pragma once

#include "data/repair/pagerecovery.h"

#include <QHash>
#include <QString>

#include <functional>

namespace pendrel {

namespace dao {
class Database;
}

// What a repair could not bring back, table by table.
struct RepairReport
{
    QHash<QString, repair::TableRecovery> tables;

    // Rows of the table known to have been there and not in the copy.
    int64_t lost(const QString& table) const;
    // Whether any row of any table could not be read.
    bool lostAny() const;
};

// Called once every readable row is in the new file and before its indexes
// and checks are built, so that rows made again from what remains of others
// pass the same checks.
using AfterRowsHook = std::function<void(dao::Database& target, RepairReport& report)>;

// Rebuilds a damaged database: writes to `target` (which must not exist,
// 3204) a new database file holding every row that lies on a readable page
// of `source`, under its own row id, whichever page was damaged (a row's own
// page, a page of the tree above it, an index), then its indexes and checks
// built anew from those rows. Rows read through no tree are taken page by
// page from the file (with what a log beside it still holds); rows whose
// own page is lost are counted from the indexes that remain (see
// recoverRows) and made again whole where an index holds every column.
//
// The source is only read (side files the reading makes beside a file in
// WAL mode are taken away again); it must not be open elsewhere (3356
// otherwise). A file that is no database, or whose list of tables cannot be
// read, raises 3343 and leaves no target: repairing never turns a file into
// an empty database. A disk without room raises 3026 and leaves no target.
// The target is written under a temporary name and appears only once it is
// complete, with the mode and group of the source.
RepairReport repairDatabaseInto(const QString& source, const QString& target,
                                const AfterRowsHook& afterRows = {});

} // namespace pendrel

#pragma once

#include "data/repair/repair.h"

#include <QString>
#include <QStringList>

namespace pendrel {

// A database file repaired where it lies.
struct InPlaceRepair
{
    RepairReport report;
    QString keptAs;   // where the damaged file is kept
};

// Repairs the damaged database file at `path` where it lies: rebuilds it
// beside itself under a temporary name of the program's own, checks that the
// copy holds `expectedTables` and reads whole, keeps the damaged file beside
// it (keepBeside, with `mark`) and puts the copy in its place, with the
// file's mode and group. Raises as repairDatabaseInto does, and 3343 when
// the copy is not sound; the file is then left as it was.
InPlaceRepair repairInPlace(const QString& path, const QStringList& expectedTables,
                            const QString& mark, const AfterRowsHook& afterRows = {});

} // namespace pendrel

#pragma once

// A fresh main and options database for a benchmark's data.

#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"

#include <QDir>
#include <QString>

namespace pendrel::bench {

// Creates empty databases of the edition in `folder` and opens them as
// MainDatabase and OptionsDatabase.
inline void openFreshDatabases(const QString& folder, bool office)
{
    CachedOfficeEdition = office;
    const QDir dir(folder);
    MainDatabase = dao::Database::create(dir.filePath(QStringLiteral("qlnpnd.mdb")));
    schema::createMainDatabase(MainDatabase);
    OptionsDatabase = dao::Database::create(dir.filePath(QStringLiteral("options.mdb")));
    schema::createOptionsDatabase(OptionsDatabase);
}

} // namespace pendrel::bench

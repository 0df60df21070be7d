#pragma once

// A fresh main and options database for a benchmark's data.

#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QDir>
#include <QFile>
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

// A main database file of `households` households named "Household n", each
// of type 1, made once in `folder` and copied by the runs that import into it.
inline QString householdsTemplate(const QString& folder, int households)
{
    using namespace Qt::StringLiterals;
    const QString path = QDir(folder).filePath(u"template.mdb"_s);
    if (QFile::exists(path))
        return path;
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    dao::TransactionGuard transaction(db);
    for (int i = 1; i <= households; ++i) {
        const QString n = QString::number(i);
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip, "
                   u"Phone) values (?,?,?,?,?,?,?,?)"_s,
                   {i, u"Household "_s + n, u"Household "_s + n, n + u" Main Street"_s,
                    u"Springfield"_s, u"IL"_s, u"62701"_s, u"555-"_s + n});
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s, {i});
    }
    transaction.commit();
    db.close();
    return path;
}

} // namespace pendrel::bench

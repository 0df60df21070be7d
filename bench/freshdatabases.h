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
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <utility>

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

// Adds households with the fields of a filled Office address book to the
// open main database, numbered 1 to `households`, each of no type; every
// seventh is a company.
inline void addOfficeHouseholds(int households)
{
    using namespace Qt::StringLiterals;
    static const QStringList last{u"Smith"_s, u"Jones"_s, u"Miller"_s, u"Brown"_s, u"Zimmer"_s,
                                  u"Adams"_s, u"Nolan"_s, u"Young"_s,  u"Quinn"_s, u"Evans"_s};
    static const QStringList cities{u"Boston"_s, u"Austin"_s, u"Denver"_s, u"Tampa"_s};
    MainDatabase.beginTrans();
    for (int i = 1; i <= households; ++i) {
        const bool company = i % 7 == 0;
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, FirstName, MiddleName, LastName, Company, Address1,"
            u" City, State, Zip, Country, JobTitle) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
            {dao::Value(i), company ? dao::Value() : dao::Value(u"Ann%1"_s.arg(i)),
             dao::Value(u"Q"_s), company ? dao::Value() : dao::Value(last.at(i % last.size())),
             company ? dao::Value(u"Acme %1"_s.arg(i)) : dao::Value(),
             dao::Value(u"%1 Elm Street"_s.arg(i % 997)), dao::Value(cities.at(i % cities.size())),
             dao::Value(u"MA"_s), dao::Value(QString::number(10000 + i % 9000)),
             dao::Value(u"USA"_s), dao::Value(u"Engineer"_s)});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)"_s,
                             {dao::Value(i)});
    }
    MainDatabase.commitTrans();
}

// Adds households with the fields of a filled Home address book to the open
// main database, numbered 1 to `households`, each of no type.
inline void addHomeHouseholds(int households)
{
    using namespace Qt::StringLiterals;
    static const QStringList last{u"Smith"_s, u"Jones"_s, u"Miller"_s, u"Brown"_s, u"Zimmer"_s,
                                  u"Adams"_s, u"Nolan"_s, u"Young"_s,  u"Quinn"_s, u"Evans"_s};
    MainDatabase.beginTrans();
    for (int i = 1; i <= households; ++i) {
        const QString name = last.at(i % last.size()) + QString::number(i % 997);
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip)"
            u" values (?, ?, ?, ?, ?, ?, ?)"_s,
            {dao::Value(i), dao::Value(u"The "_s + name + u" Family"_s), dao::Value(name),
             dao::Value(u"%1 Elm Street"_s.arg(i % 997)), dao::Value(u"Boston"_s),
             dao::Value(u"MA"_s), dao::Value(QString::number(10000 + i % 9000))});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)"_s,
                             {dao::Value(i)});
    }
    MainDatabase.commitTrans();
}

// Opens as the program's databases those of `households` households of the
// edition, made in a folder of their own by the first run that asks for
// them (`whenMade` then adds what the runs need beside the households).
inline void useHouseholds(bool office, int households, const std::function<void()>& whenMade = {})
{
    using namespace Qt::StringLiterals;
    static std::map<std::pair<bool, int>, std::unique_ptr<QTemporaryDir>> made;
    auto& folder = made[{office, households}];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        openFreshDatabases(folder->path(), office);
        if (office)
            addOfficeHouseholds(households);
        else
            addHomeHouseholds(households);
        if (whenMade)
            whenMade();
    }
    CachedOfficeEdition = office;
    MainDatabase = dao::Database(folder->filePath(u"qlnpnd.mdb"_s));
    OptionsDatabase = dao::Database(folder->filePath(u"options.mdb"_s));
}

} // namespace pendrel::bench

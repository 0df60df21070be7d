// A search of the Find windows over a large address book: 100,000 and
// 1,000,000 households with one individual each, both levels, every field
// ticked.
//
// Goal: within 100 ms at 100,000 households, and linear in the households.

#include "addressbook/find/findresults.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

struct FindDatabase
{
    explicit FindDatabase(int households)
    {
        db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createMainDatabase(db);
        dao::TransactionGuard transaction(db);
        for (int i = 1; i <= households; ++i) {
            const QString n = QString::number(i);
            db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, "
                       "Zip, Phone, Email, Notes, FirstName, LastName, Company) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                       {i, u"Household "_s + n, u"Sort"_s + n, n + u" Main Street"_s,
                        u"Springfield"_s, u"IL"_s, u"62701"_s, u"555-"_s + n,
                        u"h"_s + n + u"@example.com"_s,
                        u"Some notes about the family and more text"_s, u"First"_s + n,
                        u"Last"_s + n, u"Company "_s + n});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                       "WorkPhone, Email, Notes) values (?,?,?,?,?,?,?)"_s,
                       {i, i, u"Pfirst"_s + n, u"Plast"_s + n, u"555-9"_s + n,
                        u"p"_s + n + u"@example.com"_s, u"Person notes"_s});
        }
        transaction.commit();
    }
    QTemporaryDir folder;
    dao::Database db;
};

FindDatabase& findDatabase(int households)
{
    static std::map<int, std::unique_ptr<FindDatabase>> made;
    auto& database = made[households];
    if (!database)
        database = std::make_unique<FindDatabase>(households);
    return *database;
}

void searchEverything(benchmark::State& state, FindEdition edition)
{
    dao::Database& db = findDatabase(int(state.range(0))).db;
    CachedOfficeEdition = edition == FindEdition::Office;
    FindRequest request;
    request.households = request.individuals = true;
    request.text = u"Doe"_s;
    for (const FindBox& box : findBoxes(edition))
        request.ticked.insert(box.name);
    for (auto _ : state) {
        QList<FindRow> rows = findRows(db, edition, request);
        sortFindRows(rows);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_FindHome(benchmark::State& state) { searchEverything(state, FindEdition::Home); }
void BM_FindOffice(benchmark::State& state) { searchEverything(state, FindEdition::Office); }

BENCHMARK(BM_FindHome)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOffice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

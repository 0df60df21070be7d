// The main database under a large address book: storing 100,000 households
// with their individuals and address types in one transaction, reading the
// whole listing in sort order, jumping to the first name at a letter, and
// the upgrade steps that go over every household (3.0 copies the address
// types, 4 converts the names of households and individuals), each one
// transaction.
//
// Goals: at least 100,000 rows stored per second, the listing within 300 ms,
// a jump within 5 ms.

#include "data/schema/schema.h"
#include "data/upgrade/upgradesteps.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"

#include <QApplication>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <memory>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int HouseholdCount = 100000;

const char* const kLastNames[] = {"Smith", "de la Cruz", "O'Brien", "Müller", "Nguyen",
                                  "Abbott", "Zimmerman", "Larsen", "Kowalski", "Young"};
const char* const kFirstNames[] = {"John", "Ann", "Maria", "Chris", "Émile", "Li"};

// A fresh main database at the current version in its own folder.
struct BenchDatabase
{
    BenchDatabase()
    {
        db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createMainDatabase(db);
    }
    QTemporaryDir folder;
    dao::Database db;
};

// Stores the households, each with one or two individuals and an address
// type, in one transaction; returns the number of rows stored.
int64_t storeHouseholds(dao::Database& db)
{
    const QString roof = u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, "
                         "State, Zip, Phone, FirstName, LastName) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                           "values (?, ?, ?, ?)"_s;
    const QString type = u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s;
    int64_t rows = 0;
    int personNumber = 0;
    dao::TransactionGuard transaction(db);
    for (int i = 1; i <= HouseholdCount; ++i) {
        const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
        const QString first = QString::fromUtf8(kFirstNames[i % 6]);
        db.execute(roof, {i, first + u' ' + last, last + u", "_s + first,
                          QString::number(i) + u" Oak St"_s, u"Springfield"_s, u"IL"_s,
                          u"62704"_s, u"555-0100"_s, first, last});
        ++rows;
        for (int p = 0; p < 1 + i % 2; ++p) {
            db.execute(person, {i, ++personNumber, first, last});
            ++rows;
        }
        db.execute(type, {i, i % 5});
        ++rows;
    }
    transaction.commit();
    return rows;
}

// One database with the households stored, shared by the reading benchmarks.
BenchDatabase& filledDatabase()
{
    static std::unique_ptr<BenchDatabase> bench = [] {
        auto made = std::make_unique<BenchDatabase>();
        storeHouseholds(made->db);
        return made;
    }();
    return *bench;
}

void BM_StoreHouseholds(benchmark::State& state)
{
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        rows += storeHouseholds(bench->db);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// The same rows stored through statements prepared once and bound anew for
// each row, straight on the connection (the layer's rules still apply through
// its triggers): what the layer's own writes cost without preparing each
// statement again.
void BM_StoreHouseholdsPreparedOnce(benchmark::State& state)
{
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        sqlite3* handle = bench->db.connection()->handle();
        sqlite3_stmt* roof = nullptr;
        sqlite3_stmt* person = nullptr;
        sqlite3_stmt* type = nullptr;
        sqlite3_prepare_v2(handle,
                           "insert into Roof (RoofNumber, RoofName, sortName, Address1, City, "
                           "State, Zip, Phone, FirstName, LastName) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &roof, nullptr);
        sqlite3_prepare_v2(handle,
                           "insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                           "values (?, ?, ?, ?)",
                           -1, &person, nullptr);
        sqlite3_prepare_v2(handle, "insert into RoofTypeAssignment (RoofNumber, RoofType) "
                                   "values (?, ?)",
                           -1, &type, nullptr);
        auto text = [](sqlite3_stmt* s, int column, const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(s, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        auto finish = [&](sqlite3_stmt* s) {
            if (sqlite3_step(s) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(handle));
            sqlite3_reset(s);
            ++rows;
        };
        int personNumber = 0;
        dao::TransactionGuard transaction(bench->db);
        for (int i = 1; i <= HouseholdCount; ++i) {
            const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
            const QString first = QString::fromUtf8(kFirstNames[i % 6]);
            sqlite3_bind_int(roof, 1, i);
            text(roof, 2, first + u' ' + last);
            text(roof, 3, last + u", "_s + first);
            text(roof, 4, QString::number(i) + u" Oak St"_s);
            text(roof, 5, u"Springfield"_s);
            text(roof, 6, u"IL"_s);
            text(roof, 7, u"62704"_s);
            text(roof, 8, u"555-0100"_s);
            text(roof, 9, first);
            text(roof, 10, last);
            finish(roof);
            for (int p = 0; p < 1 + i % 2; ++p) {
                sqlite3_bind_int(person, 1, i);
                sqlite3_bind_int(person, 2, ++personNumber);
                text(person, 3, first);
                text(person, 4, last);
                finish(person);
            }
            sqlite3_bind_int(type, 1, i);
            sqlite3_bind_int(type, 2, i % 5);
            finish(type);
        }
        transaction.commit();
        sqlite3_finalize(roof);
        sqlite3_finalize(person);
        sqlite3_finalize(type);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

void BM_ListingInSortOrder(benchmark::State& state)
{
    dao::Database& db = filledDatabase().db;
    for (auto _ : state) {
        dao::Recordset rs = db.openRecordset(
            u"select RoofNumber, RoofName, sortName from Roof order by sortName"_s,
            dao::RecordsetType::Snapshot);
        int count = 0;
        for (; !rs.eof(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.field(u"sortName"_s));
            ++count;
        }
        if (count != HouseholdCount)
            state.SkipWithError("listing incomplete");
    }
}

// The first household at or after each letter of the alphabet in turn.
void BM_JumpToLetter(benchmark::State& state)
{
    dao::Database& db = filledDatabase().db;
    char letter = 'A';
    for (auto _ : state) {
        dao::Recordset rs = db.openRecordset(
            u"select RoofNumber, sortName from Roof where sortName >= ? "
            "order by sortName limit 1"_s,
            dao::RecordsetType::Snapshot, {QString(QLatin1Char(letter))});
        benchmark::DoNotOptimize(rs.eof() ? dao::Value() : rs.field(u"RoofNumber"_s));
        letter = letter == 'Z' ? 'A' : char(letter + 1);
    }
}

// A Home-edition main database at the layout before `step` with the
// households (each with one or two individuals, the second of every
// thousandth sharing its number with another) stored in the old layout,
// open as MainDatabase beside an options database.
struct UpgradeDatabase
{
    explicit UpgradeDatabase(bool (*step)())
    {
        CachedOfficeEdition = false;
        MainDatabase = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createBaseMainDatabase(MainDatabase);
        OptionsDatabase = dao::Database::create(folder.filePath(u"options.mdb"_s));
        schema::createOptionsDatabase(OptionsDatabase);
        bool (*const before[])() = {&ConvertDatabase, &ConvertDatabase12, &ConvertDatabase20,
                                    &ConvertDatabase30, &ConvertDatabase31};
        for (bool (*earlier)() : before) {
            if (earlier == step)
                break;
            earlier();
        }
        const bool typed = step == &ConvertDatabase30;
        const QString roof = typed ? u"insert into Roof (RoofNumber, RoofName, sortName, "
                                     "Address1, City, RoofType) values (?, ?, ?, ?, ?, ?)"_s
                                   : u"insert into Roof (RoofNumber, RoofName, sortName, "
                                     "Address1, City) values (?, ?, ?, ?, ?)"_s;
        const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, "
                               "LastName, work, WorkPhone) values (?, ?, ?, ?, ?, ?)"_s;
        int personNumber = 0;
        dao::TransactionGuard transaction(MainDatabase);
        for (int i = 1; i <= HouseholdCount; ++i) {
            const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
            const QString first = QString::fromUtf8(kFirstNames[i % 6]);
            QList<dao::Value> values{i, first + u' ' + last, last + u", "_s + first,
                                     QString::number(i) + u" Oak St"_s, u"Springfield"_s};
            if (typed)
                values.append(i % 5);
            MainDatabase.execute(roof, values);
            for (int p = 0; p < 1 + i % 2; ++p) {
                const int number = p == 1 && i % 1000 == 1 ? personNumber : ++personNumber;
                MainDatabase.execute(person, {i, number, first, last, u"Acme"_s, u"555-0101"_s});
            }
        }
        transaction.commit();
    }
    ~UpgradeDatabase()
    {
        MainDatabase.close();
        OptionsDatabase.close();
    }
    QTemporaryDir folder;
};

// One upgrade step over the households, timed alone.
void runUpgradeStep(benchmark::State& state, bool (*step)())
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<UpgradeDatabase>(step);
        state.ResumeTiming();
        if (!step())
            state.SkipWithError("the step did not complete");
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["households/s"] =
        benchmark::Counter(double(HouseholdCount) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_UpgradeStep30AddressTypes(benchmark::State& state)
{
    runUpgradeStep(state, &ConvertDatabase30);
}

void BM_UpgradeStep40Names(benchmark::State& state)
{
    runUpgradeStep(state, &ConvertDatabase40);
}

} // namespace

BENCHMARK(BM_StoreHouseholds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreHouseholdsPreparedOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ListingInSortOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpgradeStep30AddressTypes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpgradeStep40Names)->Unit(benchmark::kMillisecond)->Iterations(1);

// The upgrade steps write to the debug window, which needs the application.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

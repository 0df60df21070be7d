// The export of 100,000 households with two individuals each, of one
// address type: to a comma-delimited file with the individuals (300,000
// lines) and to a database file of the program's layout (about 400,000
// rows).
//
// Goals: the comma-delimited file within 1 s; the database within 3 s.
//
// Same-run references, plain SQLite C loops over the same rows: for the
// comma-delimited file, the export's two selects stepped with every column's
// text fetched (no file written); for the database, the same selects bound
// row by row into inserts on a copy of the same template, in one
// transaction with the export's settings. Each export reports its CPU time
// against its reference's (vs_sqlite_cpu, below 1 is slower).

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "exchange/export/csvexport.h"
#include "exchange/export/databaseexport.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/prompts/prompts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <ctime>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

constexpr int Households = 100000;

// Answers the closing message without showing it.
class SilentPrompts : public Prompts
{
public:
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString&, int, const QString&) override { return vbOK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
};

void prepare(QTemporaryDir& folder)
{
    bench::openFreshDatabases(folder.path(), false);
    QDir().mkpath(folder.filePath(u"program/data"_s));
    ProgramFolder = folder.filePath(u"program"_s) + u'/';
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        dao::Database shell =
            dao::Database::create(folder.filePath(u"program/data/Export.mdb"_s), options);
        schema::createMainDatabase(shell);
    }
    MainDatabase.beginTrans();
    MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, ?)"_s,
                         {dao::Value(u"Friends"_s)});
    const dao::Value anniversary(QDate(1999, 6, 9).startOfDay());
    for (int i = 1; i <= Households; ++i) {
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip,"
            u" Country, Phone, Cell, Fax, Email, Anniversary, Notes) values (?, ?, ?, ?,"
            u" 'Boston', 'MA', ?, 'USA', '555-1000', '555-1001', '555-1002', 'a@b.org', ?,"
            u" 'gate \"code\" 12')"_s,
            {dao::Value(i), dao::Value(u"The Lee%1 Family"_s.arg(i)),
             dao::Value(u"Lee%1"_s.arg(i)), dao::Value(u"%1 Elm Street"_s.arg(i % 997)),
             dao::Value(QString::number(10000 + i % 9000)), anniversary});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s,
                             {dao::Value(i)});
        for (int p = 0; p < 2; ++p)
            MainDatabase.execute(
                u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, Email,"
                u" WorkPhone, BirthDate, Notes) values (?, ?, ?, 'Lee', 'p@b.org', '555-2000', ?,"
                u" 'tea')"_s,
                {dao::Value(i), dao::Value(2 * i + p), dao::Value(u"Kid%1"_s.arg(p)),
                 anniversary});
    }
    MainDatabase.commitTrans();
}

QString targetIn(const char* name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// CPU seconds per iteration of the references, for the exports' ratios.
double gCsvReferenceCpu = 0;
double gDatabaseReferenceCpu = 0;

// A select of the main database prepared on its connection, its one
// parameter the address type 1.
sqlite3_stmt* prepareOnMain(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(MainDatabase.connection()->handle(), sql.toUtf8().constData(), -1,
                       &statement, nullptr);
    sqlite3_bind_int(statement, 1, 1);
    return statement;
}

void BM_PlainSqliteCsvSelect(benchmark::State& state)
{
    int64_t lines = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        lines = 0;
        int64_t bytes = 0;
        for (const QString& sql : {csvHouseholdsSql(false, 1), csvIndividualsSql(false, 1)}) {
            sqlite3_stmt* rows = prepareOnMain(sql);
            const int columns = sqlite3_column_count(rows);
            while (sqlite3_step(rows) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    benchmark::DoNotOptimize(sqlite3_column_text(rows, c));
                    bytes += sqlite3_column_bytes(rows, c);
                }
                ++lines;
            }
            sqlite3_finalize(rows);
        }
        benchmark::DoNotOptimize(bytes);
        cpu += threadCpuSeconds() - before;
    }
    gCsvReferenceCpu = cpu / double(state.iterations());
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_PlainSqliteCsvSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportCsv(benchmark::State& state)
{
    const QString path = targetIn("pendrel-bench-export.csv");
    int32_t count = 0;
    double cpu = 0;
    for (auto _ : state) {
        QFile::remove(path);
        count = 0;
        const double before = threadCpuSeconds();
        benchmark::DoNotOptimize(ExportCSV(path, {1}, true, count));
        cpu += threadCpuSeconds() - before;
    }
    state.counters["lines"] = count;
    if (gCsvReferenceCpu > 0)
        state.counters["vs_sqlite_cpu"] = gCsvReferenceCpu / (cpu / double(state.iterations()));
    QFile::remove(path);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

// Binds every column of the select's row into the insert, a 0 where the
// select has no column (the individuals' two flags).
int64_t copyLoop(sqlite3_stmt* from, sqlite3_stmt* to, const QList<int>& sources)
{
    int64_t rows = 0;
    while (sqlite3_step(from) == SQLITE_ROW) {
        sqlite3_reset(to);
        for (int i = 0; i < sources.size(); ++i) {
            if (sources[i] < 0)
                sqlite3_bind_int(to, i + 1, 0);
            else
                sqlite3_bind_value(to, i + 1, sqlite3_column_value(from, sources[i]));
        }
        if (sqlite3_step(to) != SQLITE_DONE)
            return -1;
        ++rows;
    }
    sqlite3_finalize(from);
    sqlite3_finalize(to);
    return rows;
}

void BM_PlainSqliteDatabaseCopy(benchmark::State& state)
{
    const QString path = targetIn("pendrel-bench-reference.mdb");
    int64_t rows = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double before = threadCpuSeconds();
        QFile::remove(path);
        QFile::copy(ProgramFolder + u"data/Export.mdb"_s, path);
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        {
            dao::OpenOptions options;
            options.exclusive = true;
            options.keepJournalMode = true;
            dao::Database copy(path, options);
            sqlite3* target = copy.connection()->handle();
            sqlite3_exec(target, "PRAGMA synchronous = OFF; PRAGMA cache_size = -131072; begin",
                         nullptr, nullptr, nullptr);
            const auto insert = [target](const char* sql) {
                sqlite3_stmt* statement = nullptr;
                sqlite3_prepare_v2(target, sql, -1, &statement, nullptr);
                return statement;
            };
            const QString roofColumns =
                u"RoofNumber, RoofName, Address1, Address2, City, State, Zip, Country, Phone, "
                u"Cell, Fax, Email, Notes, sortName, Anniversary, Company, Title, JobTitle, "
                u"FirstName, MiddleName, LastName, Address3, Office, Pager, OtherPhone, Email2, "
                u"Website, Birthdate, Custom1, Custom2, Custom3, Custom4, Custom5"_s;
            const QString personColumns =
                u"FirstName, LastName, work, WorkPhone, BirthDate, BirthMonthNumber, "
                u"BirthDayNumber, Email, Notes, Title, JobTitle, MiddleName, Phone, Fax, Cell, "
                u"Office, Pager, OtherPhone, Email2, Website, Custom1, Custom2, Custom3, "
                u"Custom4, Custom5"_s;
            const QString chosen =
                u"(select RoofNumber from RoofTypeAssignment where RoofType in (?))"_s;
            QList<int> roofSources;
            for (int i = 0; i < 33; ++i)
                roofSources.append(i);
            QList<int> personSources{0, 1, -1, -1};
            for (int i = 0; i < 25; ++i)
                personSources.append(2 + i);
            rows = copyLoop(
                prepareOnMain(u"select RoofTypeNumber, Description from RoofType where "
                              u"RoofTypeNumber in (?) order by RoofTypeNumber"_s),
                insert("insert into RoofType (RoofTypeNumber, Description) values (?, ?)"), {0, 1});
            rows += copyLoop(prepareOnMain(u"select %1 from Roof where RoofNumber in %2 order by "
                                           u"RoofNumber"_s.arg(roofColumns, chosen)),
                             insert(u"insert into Roof (%1) values (%2)"_s
                                        .arg(roofColumns, typeParameterMarks(33))
                                        .toUtf8()
                                        .constData()),
                             roofSources);
            rows += copyLoop(
                prepareOnMain(u"select RoofNumber, PersonNumber, %1 from Person where RoofNumber "
                              u"in (select RoofNumber from Roof where RoofNumber in %2) order by "
                              u"RoofNumber"_s.arg(personColumns, chosen)),
                insert(u"insert into Person (RoofNumber, PersonNumber, PersonListed, "
                       u"PersonSelected, %1) values (%2)"_s.arg(personColumns, typeParameterMarks(29))
                           .toUtf8()
                           .constData()),
                personSources);
            rows += copyLoop(
                prepareOnMain(u"select RoofNumber, RoofType from RoofTypeAssignment where "
                              u"RoofType in (?) order by RoofNumber, RoofType"_s),
                insert("insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"),
                {0, 1});
            if (sqlite3_exec(target, "commit", nullptr, nullptr, nullptr) != SQLITE_OK || rows < 0)
                state.SkipWithError(sqlite3_errmsg(target));
        }
        cpu += threadCpuSeconds() - before;
    }
    gDatabaseReferenceCpu = cpu / double(state.iterations());
    state.counters["rows"] = double(rows);
    QFile::remove(path);
}
BENCHMARK(BM_PlainSqliteDatabaseCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportDatabase(benchmark::State& state)
{
    const QString path = targetIn("pendrel-bench-export.mdb");
    int32_t count = 0;
    double cpu = 0;
    for (auto _ : state) {
        QFile::remove(path);
        const double before = threadCpuSeconds();
        benchmark::DoNotOptimize(ExportDatabase(path, {1}, count));
        cpu += threadCpuSeconds() - before;
    }
    state.counters["households"] = count;
    if (gDatabaseReferenceCpu > 0)
        state.counters["vs_sqlite_cpu"] =
            gDatabaseReferenceCpu / (cpu / double(state.iterations()));
    QFile::remove(path);
}
BENCHMARK(BM_ExportDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPrompts(std::make_unique<SilentPrompts>());
    QTemporaryDir folder;
    prepare(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

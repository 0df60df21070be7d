// The shared record importer over a large address book: 100,000 listings
// imported into a database of 100,000 households, once all new and once half
// of them duplicates replaced under "replace all" (Home edition, one run).
// BM_ImportAllNewOffice imports the same new listings in the Office edition,
// into the same households in a file with a rollback journal, as a shared
// folder has it; "vs_home_wall" is its rows per second over the Home run's.
//
// Goals: at least 50,000 rows/s each in the Home edition; the Office edition
// at least a quarter of the Home edition's rows per second.

#include "bench/freshdatabases.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kHouseholds = 100000;
constexpr int kRows = 100000;

// The Home edition's rows per second of wall time over all new listings.
double gHomeRowsPerSecond = 0;

ImportRecord row(int i, bool duplicate)
{
    const QString n = QString::number(i);
    ImportRecord record;
    record.RoofName = (duplicate ? u"household "_s : u"Imported "_s) + n;
    record.sortName = record.RoofName;
    record.Address1 = n + u" Import Road"_s;
    record.City = u"Shelbyville"_s;
    record.State = u"IL"_s;
    record.Zip = u"62565"_s;
    record.Phone = u"555-01"_s + n;
    record.Email = u"i"_s + n + u"@example.com"_s;
    record.Anniversary = u"6/14/1990"_s;
    record.Notes = u"Imported from the club's list"_s;
    record.RoofTypes = {2};
    return record;
}

void importRows(benchmark::State& state, bool halfDuplicates, bool office = false)
{
    static QTemporaryDir folder;
    const QString source = bench::householdsTemplate(folder.path(), kHouseholds);
    CachedOfficeEdition = office;
    StartupInProgress = false;
    int runs = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(u"run%1.mdb"_s.arg(++runs));
        QFile::copy(source, path);
        // The program's own open: WAL at home, a rollback journal in a
        // shared folder.
        MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
        QList<ImportRecord> rows;
        rows.reserve(kRows);
        for (int i = 1; i <= kRows; ++i)
            rows.append(row(i, halfDuplicates && i % 2 == 0));
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"replaceall"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();

        ImportRun run(seams);
        for (int i = 0; i < kRows; ++i) {
            run.ImportPNDRecord(rows[i], i + 1, kRows);
            if (run.Status == u"Cancel"_s)
                break;
        }
        if (!run.finish() || run.Counts.Imported != kRows)
            state.SkipWithError("the run did not import every row");
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        MainDatabase.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    const double perSecond = double(kRows) * double(state.iterations()) / wallSeconds;
    state.counters["rows/s_wall"] = perSecond;
    if (!office && !halfDuplicates)
        gHomeRowsPerSecond = perSecond;
    else if (office && gHomeRowsPerSecond > 0)
        state.counters["vs_home_wall"] = perSecond / gHomeRowsPerSecond;
}

void BM_ImportAllNew(benchmark::State& state) { importRows(state, false); }
void BM_ImportHalfReplaced(benchmark::State& state) { importRows(state, true); }
void BM_ImportAllNewOffice(benchmark::State& state) { importRows(state, false, true); }

BENCHMARK(BM_ImportAllNew)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportHalfReplaced)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportAllNewOffice)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The shared record importer over a large address book: 100,000 listings
// imported into a database of 100,000 households, once all new and once half
// of them duplicates replaced under "replace all" (Home edition, one run).
//
// Goal: at least 50,000 rows/s each.

#include "bench/freshdatabases.h"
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

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kHouseholds = 100000;
constexpr int kRows = 100000;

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

void importRows(benchmark::State& state, bool halfDuplicates)
{
    static QTemporaryDir folder;
    const QString source = bench::householdsTemplate(folder.path(), kHouseholds);
    CachedOfficeEdition = false;
    StartupInProgress = false;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(u"run%1.mdb"_s.arg(++runs));
        QFile::copy(source, path);
        MainDatabase = dao::Database(path);
        QList<ImportRecord> rows;
        rows.reserve(kRows);
        for (int i = 1; i <= kRows; ++i)
            rows.append(row(i, halfDuplicates && i % 2 == 0));
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"replaceall"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        state.ResumeTiming();

        ImportRun run(seams);
        for (int i = 0; i < kRows; ++i) {
            run.ImportPNDRecord(rows[i], i + 1, kRows);
            if (run.Status == u"Cancel"_s)
                break;
        }
        if (!run.finish() || run.Counts.Imported != kRows)
            state.SkipWithError("the run did not import every row");

        state.PauseTiming();
        MainDatabase.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ImportAllNew(benchmark::State& state) { importRows(state, false); }
void BM_ImportHalfReplaced(benchmark::State& state) { importRows(state, true); }

BENCHMARK(BM_ImportAllNew)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportHalfReplaced)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The comma-delimited import from file to summary: a generated file of
// 100,000 rows by 12 columns (quoted values, some holding commas and line
// breaks) staged and read, listed in the window's list view with its columns
// sized, and imported into a database of 100,000 households (Home edition,
// one run).
//
// Goal: at least 50,000 rows/s.

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kHouseholds = 100000;
constexpr int kRows = 100000;

QString sourceFile(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(u"names.csv"_s);
    if (QFile::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray text;
    for (int i = 1; i <= kRows; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "\"Imported " + n + "\",\"Pat\",\"" + n + " Import Road, Apt 2\",\"Shelbyville\","
                "\"IL\",\"62565\",\"USA\",\"555-01" + n + "\",\"555-02" + n + "\",\"i" + n
                + "@example.com\",\"6/14/1990\",\"first line\r\nsecond \"\"quoted\"\" line\"\r\n";
        if (text.size() > (1 << 20)) {
            file.write(text);
            text.clear();
        }
    }
    file.write(text);
    return path;
}

void BM_CommaDelimitedImport(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QString database = bench::householdsTemplate(folder.path(), kHouseholds);
    const QString source = sourceFile(folder);
    CachedOfficeEdition = false;
    StartupInProgress = false;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(u"run%1.mdb"_s.arg(++runs));
        QFile::copy(database, path);
        MainDatabase = dao::Database(path);
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"add"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        state.ResumeTiming();

        CsvRows rows = stageCsvFile(source, folder.path(), {});
        ColumnAssignment assignment(rows.columns, false);
        const QStringList fields{u"Last Name"_s, u"First Name"_s, u"Address1"_s, u"City"_s,
                                 u"State"_s, u"Zip"_s, u"Country"_s, u"Phone"_s, u"Cell"_s,
                                 u"Email"_s, u"Important Date"_s, u"Notes"_s};
        for (int c = 1; c <= rows.columns; ++c)
            assignColumn(assignment, c, fields.value(c - 1));
        CsvRowsModel model;
        model.setRows(std::move(rows), QStringList(assignment.columns(), kClickToAssign));
        QTreeView view;
        view.setUniformRowHeights(true);
        view.setModel(&model);
        lvAutosizeControl(&view);

        ImportRun run(seams);
        importCsvRows(model.rows(), assignment, false, 0, false, run);
        if (!run.finish() || run.Counts.Imported != kRows)
            state.SkipWithError("the run did not import every row");

        state.PauseTiming();
        MainDatabase.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_CommaDelimitedImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

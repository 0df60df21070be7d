// The report selection and preference dialogs over an Office address book
// of 100,000 households with two individuals each, in one address type:
// the name list of a listing report (households) and of a date report
// (households and individuals) built and sorted, the dialog's rebuild of
// its name list, OK rewriting the selection of 300,000 rows, and the Home
// date-report marks set over the same rows.

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/shellstate.h"
#include "platform/dao/database.h"
#include "platform/forms/forms.h"
#include "reports/preferences/datemarks.h"
#include "reports/selection/frmselect.h"
#include "reports/selection/reportselection.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

constexpr int Households = 100000;

void prepare(QTemporaryDir& folder)
{
    bench::openFreshDatabases(folder.path(), true);
    MainDatabase.beginTrans();
    MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, ?)"_s,
                         {dao::Value(u"Friends"_s)});
    for (int i = 1; i <= Households; ++i) {
        const dao::Value born(QDate(1960 + i % 40, 1 + i % 12, 1 + i % 28).startOfDay());
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, FirstName, LastName, RoofName, sortName, Birthdate)"
            u" values (?, ?, ?, ?, ?, ?)"_s,
            {dao::Value(i), dao::Value(u"Ann%1"_s.arg(i)),
             dao::Value((i % 7 == 0 ? u"Émile%1"_s : u"Lee%1"_s).arg(i % 977)),
             dao::Value(u"The Lees %1"_s.arg(i)), dao::Value(u"Lee%1"_s.arg(i % 977)), born});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s,
                             {dao::Value(i)});
        for (int p = 0; p < 2; ++p)
            MainDatabase.execute(
                u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, BirthDate)"
                u" values (?, ?, ?, 'Lee', ?)"_s,
                {dao::Value(i), dao::Value(2 * i + p), dao::Value(u"Kid%1"_s.arg(p)), born});
    }
    MainDatabase.commitTrans();
}

void BM_SelectionEntriesHouseholds(benchmark::State& state)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = selectionEntries({0, 1}, false).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SelectionEntriesHouseholds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SelectionEntriesWithIndividuals(benchmark::State& state)
{
    qsizetype rows = 0;
    for (auto _ : state)
        rows = selectionEntries({0, 1}, true).size();
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SelectionEntriesWithIndividuals)->Unit(benchmark::kMillisecond)->Iterations(3);

// The dialog's rebuild of its name list for a date report: query, sort,
// 300,000 ticked rows into the list and the count.
void BM_SelectDialogRebuild(benchmark::State& state)
{
    CurrentActivity = u"B"_s;
    auto* dialog = Forms::create<frmSelect>(u"B"_s);
    for (auto _ : state)
        dialog->RefreshDisplay();
    state.counters["rows"] = dialog->lstSelections->count();
    Forms::unload(dialog);
    QApplication::processEvents();
}
BENCHMARK(BM_SelectDialogRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreSelections(benchmark::State& state)
{
    QList<int32_t> tags;
    for (int i = 1; i <= Households; ++i)
        tags += {i, -(2 * i), -(2 * i + 1)};
    for (auto _ : state)
        storeSelections(tags, true);
    state.counters["rows"] = double(tags.size());
}
BENCHMARK(BM_StoreSelections)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DateMarksBothInMarch(benchmark::State& state)
{
    for (auto _ : state)
        MarkDateReportRows(MainDatabase, 2, 3);
}
BENCHMARK(BM_DateMarksBothInMarch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    prepare(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Forms::clear();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

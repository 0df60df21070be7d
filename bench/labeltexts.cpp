// The label texts of a run over 100,000 households with two individuals
// each, individuals on labels of their own and every content option on, and
// the label list filled from 100,000 texts.
//
// Goals: the build within 2 s; filling the list within 300 ms.

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/labellist.h"
#include "labels/labeltexts/labelrun.h"
#include "platform/dao/database.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Times two steps over one synthetic address book: building the label texts of a run from
// household and person ids, and loading a list model with ready-made texts. The database is filled
// once, before the benchmarks run, so its cost stays out of both timings. The build depends on
// that data and on the options set with it, while the list fill makes its own strings and shares
// only the household count.
constexpr int Households = 100000;

void prepare(QTemporaryDir& folder)
{
    bench::openFreshDatabases(folder.path(), true);
    // One transaction spans all 400,001 inserts: one type, then a household, its type assignment
    // and two persons for each of 100,000 rounds. Without it each insert would be committed on its
    // own.
    MainDatabase.beginTrans();
    MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, ?)"_s,
                         {dao::Value(u"Friends"_s)});
    const dao::Value anniversary(QDate(1999, 6, 9).startOfDay());
    for (int i = 1; i <= Households; ++i) {
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, Title, FirstName, LastName, Company, JobTitle,"
            u" Address1, City, State, Zip, Country, Phone, Cell, Fax, Office, Email, Website,"
            u" Anniversary, Custom1, Notes) values (?, 'Dr', ?, ?, 'Acme', 'Dean', ?, 'Boston',"
            u" 'MA', ?, 'USA', '555-1000', '555-1001', '555-1002', '555-1003', 'a@b.org',"
            u" 'b.org', ?, 'blue', 'gate')"_s,
            {dao::Value(i), dao::Value(u"Ann%1"_s.arg(i)), dao::Value(u"Lee%1"_s.arg(i % 977)),
             dao::Value(u"%1 Elm Street"_s.arg(i % 997)), dao::Value(QString::number(10000 + i % 9000)),
             anniversary});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s,
                             {dao::Value(i)});
        // Person numbers are 2 * i + p, so they never collide between households: household 1 gets
        // 2 and 3, household 2 gets 4 and 5. everyone() relies on the same formula.
        for (int p = 0; p < 2; ++p)
            MainDatabase.execute(
                u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, Email,"
                u" Office, BirthDate, Notes) values (?, ?, ?, 'Lee', 'p@b.org', '555-2000', ?,"
                u" 'tea')"_s,
                {dao::Value(i), dao::Value(2 * i + p), dao::Value(u"Kid%1"_s.arg(p)),
                 anniversary});
    }
    MainDatabase.commitTrans();
    for (int option = 313; option <= 346; ++option)
        SetNOption(option, 1);
    for (int option = 383; option <= 392; ++option)
        SetNOption(option, 1);
    SetNOption(515, 1);
    SetNOption(93, 1);
}

// Every household and its individuals, in the order the window lists them.
QList<int32_t> everyone()
{
    // The braces make a list holding one 0, a placeholder that puts the first real id at index 1.
    QList<int32_t> ids{0};
    ids.reserve(3 * Households + 1);
    for (int i = 1; i <= Households; ++i) {
        ids.append(i);
        // Persons go in as negated numbers, which keeps them apart from households: household 5
        // yields 5, -10, -11.
        ids.append(-(2 * i));
        ids.append(-(2 * i + 1));
    }
    return ids;
}

void BM_BuildLabelArray(benchmark::State& state)
{
    LabelRun run;
    run.LabelSourceIds = everyone();
    for (auto _ : state) {
        BuildLabelArray(run);
        benchmark::DoNotOptimize(run.labelCount());
    }
    state.counters["labels"] = run.labelCount();
}
BENCHMARK(BM_BuildLabelArray)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FillLabelList(benchmark::State& state)
{
    QStringList texts{QString()};
    for (int i = 1; i <= Households; ++i)
        texts.append(u"Dr Ann%1 Lee\r%1 Elm Street\rBoston, MA 02110\rUSA\r"_s.arg(i));
    LabelListModel model;
    // The callback handles pending events during the load, so its time counts towards the fill.
    for (auto _ : state)
        benchmark::DoNotOptimize(model.load(texts, 1, [] { QApplication::processEvents(); }));
    state.counters["rows"] = model.count();
}
BENCHMARK(BM_FillLabelList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    prepare(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Closed while the temporary folder still exists, as its destructor removes the files on
    // return.
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

// The date report over 100,000 households with two individuals each, every
// one of them dated and chosen: the refill of the work table, and a whole
// rebuild of the report window up to its first page.
//
// Goals: the build within 1 s; the rebuild's first page within 300 ms after
// the build (the rebuild's time less the build's).

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportrenderer.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/designs/datereportdesign.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Fills a fresh pair of databases once, then times the table build alone, the window's whole
// refresh, and the viewer's share of that refresh. main() does the filling before the benchmarks
// start, so it enters none of the times. The benchmarks share the global databases and options,
// and two of them share the window from frmBDayRpt::instance(); their times can be subtracted from
// each other only while that data stays the same.
constexpr int Households = 100000;

void prepare(QTemporaryDir& folder)
{
    bench::openFreshDatabases(folder.path(), true);
    // One transaction per database spans the whole loop, so the 300,000 inserts into each are not
    // committed row by row.
    MainDatabase.beginTrans();
    OptionsDatabase.beginTrans();
    for (int i = 1; i <= Households; ++i) {
        // Steps of 7 days wrap at 25,000, spreading the dates over about 68 years: household 1
        // gets 8 January 1940, and household 3572 wraps (25,004 % 25,000 = 4) to 5 January. Each
        // date serves four households.
        const QDate born = QDate(1940, 1, 1).addDays(i * 7 % 25000);
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, FirstName, LastName, Birthdate, Anniversary)"
            u" values (?, ?, ?, ?, ?)"_s,
            {dao::Value(i), dao::Value(u"Ann%1"_s.arg(i)), dao::Value(u"Lee%1"_s.arg(i % 977)),
             dao::Value(born.startOfDay()), dao::Value(born.addYears(25).addDays(40).startOfDay())});
        OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s,
                                {dao::Value(i)});
        for (int p = 0; p < 2; ++p) {
            // 2 * i + p keeps the numbers unique across households: household 1 has 2 and 3,
            // household 2 has 4 and 5. PersonSelections below must use the same formula.
            MainDatabase.execute(
                u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, BirthDate)"
                u" values (?, ?, ?, 'Lee', ?)"_s,
                {dao::Value(i), dao::Value(2 * i + p), dao::Value(u"Kid%1"_s.arg(p)),
                 dao::Value(born.addYears(28 + p).addDays(p * 101).startOfDay())});
            OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (?)"_s,
                                    {dao::Value(2 * i + p)});
        }
    }
    MainDatabase.commitTrans();
    OptionsDatabase.commitTrans();
    SetNOption(145, 2);
    for (int option : {142, 143, 144, 100, 102})
        SetNOption(option, 1);
    CurrentActivity = u"B"_s;
}

int tableRows()
{
    // count(*) yields one row even for an empty table, so the field can be read without testing
    // for a row.
    dao::Recordset rs = OptionsDatabase.openRecordset(
        u"select count(*) as n from tempDateRptTable"_s, dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

void BM_BuildRptBirthday(benchmark::State& state)
{
    for (auto _ : state)
        BuildRptBirthday();
    // Counted after the loop, so the query stays out of the measured time.
    state.counters["rows"] = tableRows();
}
BENCHMARK(BM_BuildRptBirthday)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RefreshReportToFirstPage(benchmark::State& state)
{
    frmBDayRpt* window = frmBDayRpt::instance();
    for (auto _ : state) {
        window->RefreshReport();
        benchmark::DoNotOptimize(window->CRViewer1->renderer()->readyPages());
    }
    state.counters["pages_ready"] = window->CRViewer1->renderer()->readyPages();
}
BENCHMARK(BM_RefreshReportToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the rebuild does after the build: the viewer lays out and shows the
// first page of the freshly set-up design.
void BM_FirstPageAfterBuild(benchmark::State& state)
{
    frmBDayRpt* window = frmBDayRpt::instance();
    // One untimed refresh builds the table and the report first, so this benchmark also works when
    // run by itself.
    window->RefreshReport();
    for (auto _ : state) {
        window->CRViewer1->setReportSource(window->Report());
        window->CRViewer1->ViewReport();
        benchmark::DoNotOptimize(window->CRViewer1->renderer()->readyPages());
    }
}
BENCHMARK(BM_FirstPageAfterBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first;
    // "offscreen" needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPrinters({std::make_shared<PdfPrinter>()});
    registerDateReportDesign();
    QTemporaryDir folder;
    prepare(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Forms are cleared while the databases are still open, and both databases are closed before
    // the folder's destructor deletes their files.
    Forms::clear();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

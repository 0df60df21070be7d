// The report engine on a large address book: a two-column Letter portrait
// address list of 100,000 households written to PDF and printed on a print
// queue (of a CUPS scheduler started for the benchmark, whose queue keeps
// the document it is handed), and the first page in the viewer for 10,
// 100,000 and 1,000,000 households.
//
// Goals: at least 200 pages a second to PDF; on the queue, from the first
// page until the queue has taken the document, at least 0.8 times the pages
// a second to PDF; the first page on screen within 200 ms of ViewReport
// whatever the size of the job.

#include "platform/dao/database.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/crviewer.h"
#include "platform/report/designregistry.h"
#include "platform/report/reportrenderer.h"
#include "tests/support/privatescheduler.h"

#include <QApplication>
#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// An address book of that many households, made once per size, with the
// index the list is read in.
QString households(int count)
{
    static QMap<int, QString> made;
    if (made.contains(count))
        return made.value(count);
    const QString path = QDir(folder().path()).filePath(u"book%1.mdb"_s.arg(count));
    dao::Database db = dao::Database::create(path);
    db.execute(u"create table Roof (RoofNumber integer primary key, RoofName text, "
               u"SortName text, Address1 text, City text, State text, Zip text)"_s);
    db.beginTrans();
    static const QString streets[] = {u"Maple"_s, u"Oak"_s, u"Cedar"_s, u"Elm"_s, u"Birch"_s};
    for (int i = 1; i <= count; ++i) {
        const QString name = u"Household %1"_s.arg((i * 7919) % (count + 1), 7, 10, QChar(u'0'));
        db.execute(u"insert into Roof values (?, ?, ?, ?, ?, ?, ?)"_s,
                   {i, name, name, u"%1 %2 Street"_s.arg(i % 9000 + 1).arg(streets[i % 5]),
                    u"Springfield"_s, u"IL"_s, u"%1"_s.arg(62700 + i % 99, 5, 10, QChar(u'0'))});
    }
    db.execute(u"create index BySortName on Roof (SortName)"_s);
    db.commitTrans();
    made.insert(count, path);
    return path;
}

// The address list family: title and date on top, the address block of each
// household, page n of m at the bottom; positions from the printable width.
void buildAddressList(ReportDesign& design, const DesignVariant& variant)
{
    const double width = printableWidth(design);
    design.Database().Tables().add(std::make_unique<DatabaseTable>(u"Roof"_s));
    design.setQuery(u"select RoofName, Address1, City, State, Zip from Roof order by SortName"_s);
    design.addFormula(u"Globals"_s).setText(u"Global StringVar ReportTitle := \"Address Report\";"_s);
    Section& header = design.addSection(u"Section1"_s, PageHeader, 600);
    ReportObject& title = header.add(u"fldReportTitle"_s, FieldObject);
    title.setWidth(int(width * 0.6));
    title.setHeight(450);
    title.Font().setSize(16);
    title.Font().setBold(true);
    title.setValue([](const RenderContext& c) { return c.global(u"ReportTitle"_s).toString(); });
    ReportObject& date = header.add(u"fldPrintDate"_s, FieldObject);
    date.setLeft(int(width * 0.6));
    date.setWidth(int(width * 0.4));
    date.setHeight(300);
    date.setHorAlignment(3);
    date.setValue([](const RenderContext& c) { return c.printDateText(); });

    Section& details = design.addSection(u"Section4"_s, Details, 1100);
    details.setColumns(variant.columns);
    const double column = width / details.columns();
    ReportObject& name = details.add(u"fRoofName"_s, FieldObject);
    name.setWidth(int(column - 200));
    name.setHeight(260);
    name.Font().setBold(true);
    name.setValue([](const RenderContext& c) { return c.field(u"RoofName"_s); });
    ReportObject& address = details.add(u"fldAddress"_s, FieldObject);
    address.setTop(260);
    address.setWidth(int(column - 200));
    address.setHeight(780);
    address.setValue([](const RenderContext& c) {
        return c.field(u"Address1"_s) + u'\n' + c.field(u"City"_s) + u", "_s + c.field(u"State"_s)
               + u"  "_s + c.field(u"Zip"_s);
    });

    Section& footer = design.addSection(u"Section7"_s, PageFooter, 300);
    ReportObject& page = footer.add(u"fldPageNofM"_s, FieldObject);
    page.setWidth(int(width));
    page.setHeight(300);
    page.setHorAlignment(2);
    page.setValue([](const RenderContext& c) { return c.pageNofM(); });
}

std::unique_ptr<ReportDesign> addressList(int count)
{
    auto design = std::make_unique<ReportDesign>(u"rptAddress2ColLetterPortrait"_s);
    design->setPaperSize(1);
    design->setPaperOrientation(1);
    buildAddressList(*design, {1, 1, 2});
    design->Database().Tables().Item(1).setLocation(households(count));
    return design;
}

// Prints the address list of the benchmark's number of households on the
// device, the current printer.
void printList(benchmark::State& state, const std::shared_ptr<PrinterDevice>& device)
{
    installPrinters({device});
    auto design = addressList(int(state.range(0)));
    int pages = 0;
    for (auto _ : state) {
        ReportRenderer renderer(*design);
        renderer.print(*device);
        pages = renderer.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    installPrinters({});
}

void BM_AddressListToPdf(benchmark::State& state)
{
    auto pdf = std::make_shared<PdfPrinter>();
    pdf->setOutputFile(QDir(folder().path()).filePath(u"list.pdf"_s));
    printList(state, pdf);
}
BENCHMARK(BM_AddressListToPdf)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_AddressListOnAQueue(benchmark::State& state)
{
    test::SchedulerQueue queue;
    if (!queue.failure().isEmpty()) {
        state.SkipWithError(queue.failure().toStdString().c_str());
        return;
    }
    const int before = queue.scheduler().jobCount(queue.name());
    printList(state, queue.device());
    if (queue.scheduler().jobCount(queue.name()) != before + int(state.iterations()))
        state.SkipWithError("the queue did not take every document");
}
BENCHMARK(BM_AddressListOnAQueue)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// From ViewReport to the first page painted on screen.
void BM_FirstPageInViewer(benchmark::State& state)
{
    installPrinters({std::make_shared<PdfPrinter>()});
    auto design = addressList(int(state.range(0)));
    for (auto _ : state) {
        CRViewer viewer;
        viewer.resize(1000, 800);
        viewer.show();
        viewer.setReportSource(design.get());
        viewer.ViewReport();
        viewer.repaint();
        QImage shot = viewer.grab().toImage();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        viewer.setReportSource(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstPageInViewer)
    ->Arg(10)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseRealTime();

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

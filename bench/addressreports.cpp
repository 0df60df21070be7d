// The address reports on a real address book: the address report of 5,000
// households (two individuals and one address type each) built and written
// to PDF, its first page in the viewer, and what LoadReport does over
// 100,000 households: the report selections refilled, the report built and
// its first page shown. The detail report of 5,000 households written to
// PDF with their notes: two short lines each, or one line of 1,000
// characters that wraps over many.
//
// Goals: the first page in the viewer within 200 ms; the whole PDF at 50
// pages a second or more; LoadSelections of 100,000 households with two
// individuals each within 1 s.

#include "data/datastate.h"
#include "data/schema/schema.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "reports/addressreports/addressreportbuild.h"
#include "reports/designs/addressdesigns.h"
#include "shell/startuprepair.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The notes a book's households have.
enum class Notes { None, Short, Long };

QString notesText(Notes notes)
{
    if (notes == Notes::Short)
        return u"Met at the spring fair.\nCall after six."_s;
    if (notes == Notes::Long)
        return u"Prefers a call before noon on weekdays. "_s.repeated(25);
    return QString();
}

// Opens a main and an options database of `count` households, each with two
// individuals, one address type and the notes asked for, made once per size
// and notes.
void openBook(int count, Notes notes = Notes::None)
{
    static std::pair<int, Notes> opened{0, Notes::None};
    if (opened == std::pair{count, notes})
        return;
    MainDatabase.close();
    OptionsDatabase.close();
    const int kind = int(notes);
    const QString main = QDir(folder().path()).filePath(u"main%1_%2.mdb"_s.arg(count).arg(kind));
    const QString options =
        QDir(folder().path()).filePath(u"options%1_%2.mdb"_s.arg(count).arg(kind));
    if (!QFile::exists(main)) {
        dao::Database db = dao::Database::create(main);
        schema::createMainDatabase(db);
        db.beginTrans();
        db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, 'Friends')"_s);
        static const QString streets[] = {u"Maple"_s, u"Oak"_s, u"Cedar"_s, u"Elm"_s, u"Birch"_s};
        for (int i = 1; i <= count; ++i) {
            const QString last = u"Family%1"_s.arg((i * 7919) % (count + 1), 7, 10, QChar(u'0'));
            db.execute(u"insert into Roof (RoofNumber, sortName, RoofName, FirstName, LastName, Address1,"
                       " City, State, Zip, Phone, Notes) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                       {i, last, last, u"Pat"_s, last,
                        u"%1 %2 Street"_s.arg(i % 9000 + 1).arg(streets[i % 5]), u"Springfield"_s,
                        u"IL"_s, u"62704"_s, u"555-0100"_s,
                        notes == Notes::None ? dao::Value() : dao::Value(notesText(notes))});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName)"
                       " values (?, ?, ?, ?)"_s, {i, 2 * i - 1, u"Ann"_s, last});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName)"
                       " values (?, ?, ?, ?)"_s, {i, 2 * i, u"Bob"_s, last});
            db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s, {i});
        }
        db.commitTrans();
        dao::Database opts = dao::Database::create(options);
        schema::createOptionsDatabase(opts);
    }
    MainDatabase = dao::Database(main);
    OptionsDatabase = dao::Database(options);
    MainDatabasePath = main;
    opened = {count, notes};
    LoadSelections();
}

// The build's view without a window: what the viewer gets is kept.
class BenchView : public AddressReportView
{
public:
    report::CRViewer* viewer = nullptr;
    void setCaption(const QString&) override {}
    void setHelpTopic(int) override {}
    void setBusy(bool) override {}
    void zoomViewer(int percent) override
    {
        if (viewer)
            viewer->Zoom(percent);
    }
    void maximize() override {}
    void viewReport(report::ReportDesign& design) override
    {
        if (!viewer)
            return;
        viewer->setReportSource(&design);
        viewer->ViewReport();
        viewer->repaint();
    }
    void makeVisible() override {}
};

std::shared_ptr<PdfPrinter> pdfPrinter()
{
    static auto pdf = [] {
        auto printer = std::make_shared<PdfPrinter>();
        installPrinters({printer});
        return printer;
    }();
    return pdf;
}

// The report of the activity built on the open book and written to PDF,
// with the pages it printed and the pages a second.
void reportToPdf(benchmark::State& state, const QString& activity)
{
    auto pdf = pdfPrinter();
    pdf->setOutputFile(QDir(folder().path()).filePath(activity + u".pdf"_s));
    CurrentActivity = activity;
    BenchView view;
    report::ReportDesign* design = nullptr;
    int pages = 0;
    for (auto _ : state) {
        RefreshOEReport(view, design);
        report::ReportRenderer renderer(*design);
        renderer.print(*pdf);
        pages = renderer.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// The address report of 5,000 households built and written to PDF.
void BM_AddressReportToPdf(benchmark::State& state)
{
    pdfPrinter();
    openBook(int(state.range(0)));
    reportToPdf(state, u"A"_s);
}
BENCHMARK(BM_AddressReportToPdf)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The detail report of 5,000 households with their notes (1 two short
// lines, 2 a line of 1,000 characters) built and written to PDF.
void BM_DetailReportToPdf(benchmark::State& state)
{
    pdfPrinter();
    openBook(int(state.range(0)), Notes(state.range(1)));
    SetNOption(11, 1);
    reportToPdf(state, u"D"_s);
}
BENCHMARK(BM_DetailReportToPdf)
    ->Args({5000, int(Notes::Short)})
    ->Args({5000, int(Notes::Long)})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The build and the first page painted in the viewer. The book's households
// have no title or middle name: the first build over a book writes them as
// empty texts once, and that pass is part of its first iteration's time.
void BM_AddressReportFirstPage(benchmark::State& state)
{
    pdfPrinter();
    openBook(int(state.range(0)));
    CurrentActivity = u"A"_s;
    report::CRViewer viewer;
    viewer.resize(1000, 800);
    viewer.show();
    BenchView view;
    view.viewer = &viewer;
    report::ReportDesign* design = nullptr;
    for (auto _ : state) {
        RefreshOEReport(view, design);
        QImage shot = viewer.grab().toImage();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        viewer.setReportSource(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddressReportFirstPage)
    ->Arg(5000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// The report selections refilled for 100,000 households and 200,000
// individuals, as every LoadReport does.
void BM_LoadSelections(benchmark::State& state)
{
    openBook(int(state.range(0)));
    for (auto _ : state)
        LoadSelections();
}
BENCHMARK(BM_LoadSelections)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// What LoadReport does for the address report of 100,000 households,
// without its window: the selections, the build and the first page shown.
void BM_LoadReport(benchmark::State& state)
{
    pdfPrinter();
    openBook(int(state.range(0)));
    CurrentActivity = u"A"_s;
    report::CRViewer viewer;
    viewer.resize(1000, 800);
    viewer.show();
    BenchView view;
    view.viewer = &viewer;
    report::ReportDesign* design = nullptr;
    for (auto _ : state) {
        LoadSelections();
        RefreshOEReport(view, design);
        QImage shot = viewer.grab().toImage();
        benchmark::DoNotOptimize(shot);
        state.PauseTiming();
        viewer.setReportSource(nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadReport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAddressDesigns();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

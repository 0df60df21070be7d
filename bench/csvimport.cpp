// The comma-delimited import from file to summary: a generated file of
// 100,000 rows by 12 columns (quoted values, some holding commas and line
// breaks) imported into a database of 100,000 households (Home edition,
// one run).
//
// BM_CommaDelimitedImport drives the logic alone: staged, listed in a list
// view with its columns sized, handed to the record importer with silent
// seams. BM_CommaDelimitedImportAsTheUserRunsIt goes the user's way: the
// import window's file loaded into the comma-delimited window, its columns
// assigned through the chooser (not timed), Import clicked, the real progress
// window shown (offscreen) and the summary answered. It reports how often the
// progress window was painted, the longest time it went unpainted while rows
// were imported, and the time from its last paint to the summary (the
// commit).
// BM_CancelAsTheUserRunsIt clicks Cancel Import from outside the run at a
// set time and reports how long the click waited for its question and how
// long until the run had stopped and shown its summary.
// BM_OfficeImportAsTheUserRunsIt is the user's way in the Office edition,
// into the same households in a file with a rollback journal, as a shared
// folder has it; "vs_home_wall" is its rows per second over the Home run's.
// BM_PlainSqliteImportLoop is the same-run reference: the importer's
// statements (a look-up by name, the household row, its type) for the same
// rows, prepared once, in one transaction on the same layout.
//
// Goals: at least 50,000 rows/s, also as the user runs it; Cancel answered
// within 100 ms while the progress window repaints; the Office edition at
// least a quarter of the Home edition's rows per second.

#include "bench/freshdatabases.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "exchange/exchangewindows.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/helpers/listhelpers.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kHouseholds = 100000;
constexpr int kRows = 100000;

const QStringList& fieldsByColumn(bool office = false)
{
    static const QStringList fields{u"Last Name"_s, u"First Name"_s, u"Address1"_s, u"City"_s,
                                    u"State"_s,     u"Zip"_s,        u"Country"_s,  u"Phone"_s,
                                    u"Cell"_s,      u"Email"_s,      u"Important Date"_s,
                                    u"Notes"_s};
    // The same columns as the Office edition's chooser names them.
    static const QStringList officeFields{
        u"Last Name"_s, u"First Name"_s, u"Address1"_s,   u"City"_s,
        u"State"_s,     u"Zip"_s,        u"Country"_s,    u"Home Phone"_s,
        u"Cell Phone"_s, u"Email"_s,     u"Anniversary"_s, u"Notes"_s};
    return office ? officeFields : fields;
}

QTemporaryDir& benchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

QString sourceFile()
{
    const QString path = benchFolder().filePath(u"names.csv"_s);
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

// A fresh copy of the households database, opened as MainDatabase in a
// folder of its own (the load stages its copy of the file beside it).
// In the Office edition as the program opens it there: with a rollback
// journal.
QString openRunDatabase(int run)
{
    const QString folder = benchFolder().filePath(u"run%1"_s.arg(run));
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(u"qlnpnd.mdb"_s);
    QFile::copy(bench::householdsTemplate(benchFolder().path(), kHouseholds), path);
    MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
    return folder;
}

void closeRunDatabase(const QString& folder)
{
    MainDatabase.close();
    QDir(folder).removeRecursively();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The reference's rows per CPU second, for the ratios of the runs after it.
double gSqliteRowsPerCpuSecond = 0;
// The Home edition's rows per second as the user runs it, for the Office's.
double gHomeRowsPerWallSecond = 0;

// Answers every question as the user running the import would: No to the
// List By question (none is asked: a column is assigned List By), Yes to the
// cancel question; notes when the cancel question and the closing message
// come.
class UserPrompts : public Prompts
{
public:
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString& text, int style, const QString&) override
    {
        if (text == u"Are you sure you want to cancel the import?"_s) {
            cancelAsked = Clock::now();
            return vbYes;
        }
        // The closing message: the summary, or after a cancel the stop.
        if (text.startsWith(u"Import Finished Successfully."_s)
            || text.startsWith(u"The import was stopped."_s))
            summaryShown = Clock::now();
        else
            unexpected = text;
        return (style & 7) == vbYesNo ? vbNo : vbOK;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }

    Clock::time_point cancelAsked;
    Clock::time_point summaryShown;
    QString unexpected;
};

UserPrompts* gPrompts = nullptr;

// Counts the paints of the progress window's row label (new at every
// refresh, where the bar moves only once a hundredth of the rows), the
// longest time between two of them or from Import to the first, and the
// time from the last to the summary: the commit of the run's one
// transaction, during which nothing can paint.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(Clock::time_point start) : mLast(start) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    int paints = 0;
    double longestGapMs = 0;
    double lastToEndMs = 0;

    void end(Clock::time_point at) { lastToEndMs = millisecondsBetween(mLast, at); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QLabel*>(watched)
            && watched->objectName() == u"LabelProgress"_s) {
            const Clock::time_point now = Clock::now();
            longestGapMs = std::max(longestGapMs, millisecondsBetween(mLast, now));
            mLast = now;
            ++paints;
        }
        return false;
    }

private:
    Clock::time_point mLast;
};

// The comma-delimited window over the source file, as the import window
// opens it.
frmCommaDelimitedImport* openWindow(bool office)
{
    Form* opener = FormCatalog::create(u"frmImport"_s, office);
    opener->Tag = sourceFile();
    auto* window = static_cast<frmCommaDelimitedImport*>(
        FormCatalog::create(u"frmCommaDelimitedImport"_s, office));
    if (window)
        window->show();
    return window;
}

// Assigns every column its field through the chooser, as the user clicks
// them, the first also as the List By column (Home edition).
void assignColumns(frmCommaDelimitedImport* window, bool office)
{
    const auto choose = [window](int column, const QString& choice) {
        QTimer::singleShot(0, [choice] {
            auto* chooser = static_cast<frmColumnSelect*>(Forms::find(u"frmColumnSelect"_s));
            const auto found = chooser->ListItems->findItems(choice, Qt::MatchExactly);
            if (!found.isEmpty())
                chooser->ListItems->setCurrentItem(found.first());
            chooser->CommandOk->click();
        });
        emit window->ListView1->header()->sectionClicked(column - 1);
    };
    for (int c = 1; c <= fieldsByColumn(office).size(); ++c)
        choose(c, fieldsByColumn(office).at(c - 1));
    if (!office)
        choose(1, u"List By"_s);
}

qint64 householdCount()
{
    return MainDatabase.openRecordset(u"select count(*) as n from Roof"_s)
        .field(u"n"_s)
        .toLongLong();
}

void BM_PlainSqliteImportLoop(benchmark::State& state)
{
    CachedOfficeEdition = false;
    int runs = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = openRunDatabase(++runs);
        sqlite3* handle = MainDatabase.connection()->handle();
        sqlite3_stmt* find = nullptr;
        sqlite3_stmt* roof = nullptr;
        sqlite3_stmt* type = nullptr;
        sqlite3_prepare_v2(handle, "select rowid, RoofNumber from Roof where RoofName = ? limit 1",
                           -1, &find, nullptr);
        sqlite3_prepare_v2(handle,
                           "insert into Roof (RoofNumber, RoofName, sortName, LastName, FirstName, "
                           "Address1, City, State, Zip, Country, Phone, Cell, Email, Anniversary, "
                           "Notes) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &roof, nullptr);
        sqlite3_prepare_v2(handle,
                           "insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)",
                           -1, &type, nullptr);
        const double cpuBefore = threadCpuSeconds();
        state.ResumeTiming();

        const auto text = [](sqlite3_stmt* s, int column, const QByteArray& value) {
            sqlite3_bind_text(s, column, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        };
        bool ok = sqlite3_exec(handle, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int i = 1; i <= kRows && ok; ++i) {
            const QByteArray n = QByteArray::number(i);
            const QByteArray name = "Imported " + n;
            text(find, 1, name);
            if (sqlite3_step(find) == SQLITE_ROW)
                ok = false;
            sqlite3_reset(find);
            sqlite3_bind_int(roof, 1, kHouseholds + i);
            text(roof, 2, name);
            text(roof, 3, name);
            text(roof, 4, name);
            text(roof, 5, "Pat");
            text(roof, 6, n + " Import Road, Apt 2");
            text(roof, 7, "Shelbyville");
            text(roof, 8, "IL");
            text(roof, 9, "62565");
            text(roof, 10, "USA");
            text(roof, 11, "555-01" + n);
            text(roof, 12, "555-02" + n);
            text(roof, 13, "i" + n + "@example.com");
            text(roof, 14, "1990-06-14 00:00:00");
            text(roof, 15, "first line\r\nsecond \"quoted\" line");
            ok = ok && sqlite3_step(roof) == SQLITE_DONE;
            sqlite3_reset(roof);
            sqlite3_bind_int(type, 1, kHouseholds + i);
            ok = ok && sqlite3_step(type) == SQLITE_DONE;
            sqlite3_reset(type);
        }
        ok = ok && sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok)
            state.SkipWithError(sqlite3_errmsg(handle));

        state.PauseTiming();
        cpu += threadCpuSeconds() - cpuBefore;
        sqlite3_finalize(find);
        sqlite3_finalize(roof);
        sqlite3_finalize(type);
        closeRunDatabase(folder);
        state.ResumeTiming();
    }
    gSqliteRowsPerCpuSecond = double(kRows) * double(state.iterations()) / cpu;
    state.counters["rows/s_cpu"] = gSqliteRowsPerCpuSecond;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_CommaDelimitedImport(benchmark::State& state)
{
    CachedOfficeEdition = false;
    StartupInProgress = false;
    int runs = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = openRunDatabase(++runs);
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"add"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        const double cpuBefore = threadCpuSeconds();
        state.ResumeTiming();

        CsvRows rows = stageCsvFile(sourceFile(), folder, {});
        ColumnAssignment assignment(rows.columns, false);
        for (int c = 1; c <= rows.columns; ++c)
            assignColumn(assignment, c, fieldsByColumn().value(c - 1));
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
        cpu += threadCpuSeconds() - cpuBefore;
        closeRunDatabase(folder);
        state.ResumeTiming();
    }
    const double perCpuSecond = double(kRows) * double(state.iterations()) / cpu;
    state.counters["rows/s_cpu"] = perCpuSecond;
    if (gSqliteRowsPerCpuSecond > 0)
        state.counters["vs_sqlite_cpu"] = perCpuSecond / gSqliteRowsPerCpuSecond;
    state.SetItemsProcessed(state.iterations() * kRows);
}

// One import through the windows; with `cancelAfterMs` above 0 a click on
// Cancel Import is posted from outside the run that long after Import.
void importAsTheUser(benchmark::State& state, int cancelAfterMs, bool office = false)
{
    CachedOfficeEdition = office;
    StartupInProgress = false;
    registerExchangeWindows();
    int runs = 0;
    double cpu = 0;
    double wall = 0;
    int paints = 0;
    double longestGapMs = 0;
    double lastPaintToSummaryMs = 0;
    double waitedForQuestionMs = 0;
    double waitedForStopMs = 0;
    qint64 imported = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = openRunDatabase(++runs);
        const qint64 before = householdCount();
        gPrompts->cancelAsked = gPrompts->summaryShown = Clock::time_point();
        gPrompts->unexpected.clear();
        const double cpuBefore = threadCpuSeconds();
        const Clock::time_point start = Clock::now();
        state.ResumeTiming();

        frmCommaDelimitedImport* window = openWindow(office);
        if (!window) {
            state.SkipWithError("the window did not load the file");
            break;
        }
        state.PauseTiming();
        const double cpuPaused = threadCpuSeconds();
        const Clock::time_point paused = Clock::now();
        assignColumns(window, office);
        const Clock::time_point resumed = Clock::now();
        const double cpuResumed = threadCpuSeconds();
        state.ResumeTiming();

        Clock::time_point clickedAt;
        std::atomic<bool> clicked = false;
        std::thread user;
        if (cancelAfterMs > 0)
            user = std::thread([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(cancelAfterMs));
                clickedAt = Clock::now();
                clicked = true;
                QMetaObject::invokeMethod(
                    qApp,
                    [] {
                        if (auto* progress = static_cast<frmImportProgress*>(
                                Forms::find(u"frmImportProgress"_s)))
                            progress->CommandCancelImport->click();
                    },
                    Qt::QueuedConnection);
            });
        PaintWatch watch(resumed);
        window->CommandImport->click();
        const Clock::time_point end = Clock::now();
        watch.end(gPrompts->summaryShown == Clock::time_point() ? end : gPrompts->summaryShown);
        if (user.joinable())
            user.join();

        state.PauseTiming();
        cpu += (threadCpuSeconds() - cpuResumed) + (cpuPaused - cpuBefore);
        wall += millisecondsBetween(resumed, end) + millisecondsBetween(start, paused);
        paints += watch.paints;
        longestGapMs = std::max(longestGapMs, watch.longestGapMs);
        lastPaintToSummaryMs = std::max(lastPaintToSummaryMs, watch.lastToEndMs);
        imported += householdCount() - before;
        if (cancelAfterMs > 0) {
            if (!clicked || gPrompts->cancelAsked == Clock::time_point())
                state.SkipWithError("the run ended before the cancel was answered");
            else {
                waitedForQuestionMs =
                    std::max(waitedForQuestionMs, millisecondsBetween(clickedAt, gPrompts->cancelAsked));
                waitedForStopMs =
                    std::max(waitedForStopMs, millisecondsBetween(clickedAt, gPrompts->summaryShown));
            }
        } else if (householdCount() - before != kRows) {
            state.SkipWithError("the run did not import every row");
        }
        if (!gPrompts->unexpected.isEmpty())
            state.SkipWithError(gPrompts->unexpected.toStdString().c_str());
        if (Form* opener = Forms::find(u"frmImport"_s))
            Forms::unload(opener);
        closeRunDatabase(folder);
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["progress_paints"] = paints / iterations;
    state.counters["longest_unpainted_ms"] = longestGapMs;
    state.counters["last_paint_to_summary_ms"] = lastPaintToSummaryMs;
    if (cancelAfterMs > 0) {
        state.counters["rows_before_cancel"] = double(imported) / iterations;
        state.counters["cancel_question_ms"] = waitedForQuestionMs;
        state.counters["cancel_stopped_ms"] = waitedForStopMs;
        return;
    }
    const double perCpuSecond = double(kRows) * iterations / cpu;
    const double perWallSecond = double(kRows) * iterations / (wall / 1000.0);
    state.counters["rows/s_wall"] = perWallSecond;
    state.counters["rows/s_cpu"] = perCpuSecond;
    if (!office)
        gHomeRowsPerWallSecond = perWallSecond;
    else if (gHomeRowsPerWallSecond > 0)
        state.counters["vs_home_wall"] = perWallSecond / gHomeRowsPerWallSecond;
    if (gSqliteRowsPerCpuSecond > 0)
        state.counters["vs_sqlite_cpu"] = perCpuSecond / gSqliteRowsPerCpuSecond;
}

void BM_CommaDelimitedImportAsTheUserRunsIt(benchmark::State& state) { importAsTheUser(state, 0); }
void BM_CancelAsTheUserRunsIt(benchmark::State& state) { importAsTheUser(state, 700); }
void BM_OfficeImportAsTheUserRunsIt(benchmark::State& state) { importAsTheUser(state, 0, true); }

BENCHMARK(BM_PlainSqliteImportLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CommaDelimitedImport)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CommaDelimitedImportAsTheUserRunsIt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK(BM_CancelAsTheUserRunsIt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OfficeImportAsTheUserRunsIt)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto prompts = std::make_unique<UserPrompts>();
    gPrompts = prompts.get();
    installPrompts(std::move(prompts));
    QTemporaryDir& folder = benchFolder();
    bench::openFreshDatabases(folder.path(), false);
    MainDatabase.close();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    OptionsDatabase.close();
    return 0;
}

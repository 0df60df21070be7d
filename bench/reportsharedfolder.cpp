// An Office address or detail report paging through 100,000 households of a
// database in a shared folder (rollback journal) while another account, a
// process of its own, saves a new household every 100 ms: the longest any
// of those saves waits, the saves made, and how long the report took to
// build and page to its end. Beside it, how long the report's one read of
// all the selected keys holds the file (the renderer's making).
//
// Goal: no save of the other account waits longer than 0.5 s.

#include "addressbook/office/officerecords.h"
#include "data/datastate.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "reports/addressreports/addressreportbuild.h"
#include "reports/designs/addressdesigns.h"
#include "shell/startuprepair.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString mainPath(int count)
{
    return QDir(folder().path()).filePath(u"main%1.mdb"_s.arg(count));
}

// A main database of `count` households with two individuals each, opened
// as the Office edition opens one in a shared folder, and an options
// database with every household selected; made once per size.
void openBook(int count)
{
    static int opened = 0;
    if (opened == count)
        return;
    MainDatabase.close();
    OptionsDatabase.close();
    CachedOfficeEdition = true;
    StartupInProgress = false;
    const QString main = mainPath(count);
    const QString options = QDir(folder().path()).filePath(u"options%1.mdb"_s.arg(count));
    if (!QFile::exists(main)) {
        dao::Database db = dao::Database::create(main, mainDatabaseOpenOptions());
        schema::createMainDatabase(db);
        dao::TransactionGuard transaction(db);
        for (int i = 1; i <= count; ++i) {
            const QString last = u"Family%1"_s.arg((i * 7919) % (count + 1), 7, 10, QChar(u'0'));
            db.execute(u"insert into Roof (RoofNumber, sortName, RoofName, Title, FirstName,"
                       " MiddleName, LastName, Address1, City, State, Zip) values"
                       " (?, ?, ?, '', 'Pat', '', ?, ?, 'Springfield', 'IL', '62704')"_s,
                       {i, last, last, last, u"%1 Maple Street"_s.arg(i % 9000 + 1)});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName)"
                       " values (?, ?, 'Ann', ?)"_s, {i, 2 * i - 1, last});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName)"
                       " values (?, ?, 'Bob', ?)"_s, {i, 2 * i, last});
        }
        transaction.commit();
        dao::Database opts = dao::Database::create(options);
        schema::createOptionsDatabase(opts);
    }
    MainDatabase = dao::Database(main, mainDatabaseOpenOptions());
    OptionsDatabase = dao::Database(options);
    MainDatabasePath = main;
    opened = count;
    LoadSelections();
}

class NoView : public AddressReportView
{
public:
    void setCaption(const QString&) override {}
    void setHelpTopic(int) override {}
    void setBusy(bool) override {}
    void zoomViewer(int) override {}
    void maximize() override {}
    void viewReport(report::ReportDesign&) override {}
    void makeVisible() override {}
};

// What the saving account tells the benchmark, in memory both share.
struct Saves
{
    std::atomic<bool> stop{false};
    std::atomic<bool> reporting{false};   // the saves counted are those made meanwhile
    std::atomic<int> count{0};
    std::atomic<int> made{0};
    std::atomic<int> failed{0};
    std::atomic<long long> longestUs{0};
};

// The other account: its own process and connection, saving a new household
// every 100 ms until told to stop, and timing those made while a report is
// built and paged. MainDatabase must be closed as it starts.
pid_t startSaver(Saves* saves, const QString& path)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    try {
        MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
        while (!saves->stop) {
            const bool counted = saves->reporting;
            const Clock::time_point begun = Clock::now();
            try {
                dao::TransactionGuard transaction(MainDatabase);
                writeRoof(0, {{u"RoofName"_s, u"Saved"_s}, {u"sortName"_s, u"Saved"_s}});
                transaction.commit();
            } catch (const AppError&) {
                ++saves->failed;
            }
            const long long us =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begun).count();
            if (counted || saves->reporting) {
                if (us > saves->longestUs)
                    saves->longestUs = us;
                ++saves->count;
            }
            ++saves->made;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

// range(0): households; range(1): 0 the address report, 1 the detail report.
void BM_OtherAccountsSaveWhileAReportPages(benchmark::State& state)
{
    static auto pdf = [] {
        auto printer = std::make_shared<PdfPrinter>();
        installPrinters({printer});
        return printer;
    }();
    const int count = int(state.range(0));
    openBook(count);
    CurrentActivity = state.range(1) == 0 ? u"A"_s : u"D"_s;
    auto* saves = static_cast<Saves*>(::mmap(nullptr, sizeof(Saves), PROT_READ | PROT_WRITE,
                                             MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (saves) Saves;
    // The child gets no connection of ours: it opens its own.
    MainDatabase.close();
    const pid_t child = startSaver(saves, mainPath(count));
    MainDatabase = dao::Database(mainPath(count), mainDatabaseOpenOptions());
    // The saver is under way before the report begins; its first saves,
    // which open its connection, are not counted.
    while (saves->made < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    saves->reporting = true;
    NoView view;
    double keysMs = 0;
    int pages = 0;
    for (auto _ : state) {
        report::ReportDesign* design = nullptr;
        RefreshOEReport(view, design);
        const Clock::time_point made = Clock::now();
        report::ReportRenderer renderer(*design);
        keysMs = std::max(
            keysMs, std::chrono::duration<double, std::milli>(Clock::now() - made).count());
        renderer.layoutAll();
        pages = renderer.pageCount();
    }
    saves->reporting = false;
    saves->stop = true;
    int status = 0;
    ::waitpid(child, &status, 0);
    state.counters["longest_save_wait_ms"] = double(saves->longestUs) / 1000.0;
    state.counters["saves"] = saves->count.load();
    state.counters["failed_saves"] = saves->failed.load();
    state.counters["renderer_made_ms"] = keysMs;
    state.counters["pages"] = pages;
    ::munmap(saves, sizeof(Saves));
}
BENCHMARK(BM_OtherAccountsSaveWhileAReportPages)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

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

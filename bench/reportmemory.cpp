// Long reports in bounded memory: the two-column address report and the
// birthday and anniversary report of 10,000 to 1,000,000 households written
// to PDF, and the address report printed on a print queue (of a CUPS
// scheduler the child starts for itself, whose queue keeps the document it
// is handed), each size in a process of its own so that its peak memory is
// its own.
//
// Goals: the job's peak resident memory (peak_rss_mib) at most 200 MiB at
// 1,000,000 households, to PDF and to the queue; pages/s at 1,000,000
// households at least 0.8 times pages/s at 100,000.
//
// Each iteration forks a child that opens the book, builds the report as
// the program does, then resets the kernel's high-water mark and prints the
// report to PDF. peak_rss_mib is the high-water mark of that print step
// (the process's whole resident memory at its peak, Qt, fonts and what the
// build kept included; on a queue, until the queue has taken the document); start_rss_mib is what was resident when it began
// and setup_peak_mib the child's peak before it (the build of the report's
// data). The time is the print step's wall clock; cpu_s is its CPU time,
// since the machine is shared.
//
// The books are made once in PENDREL_BENCH_CACHE (the build folder's
// bench-cache) and kept for later runs.

#include "data/datastate.h"
#include "data/schema/schema.h"
#include "data/upgrade/tempdatereporttable.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/forms/forms.h"
#include "platform/printer/cupsprinter.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "platform/report/crviewer.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "reports/addressreports/addressreportbuild.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/datereportdesign.h"
#include "tests/support/privatescheduler.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <fstream>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

QString cacheFolder()
{
    const QString folder = QString::fromUtf8(qgetenv("PENDREL_BENCH_CACHE"));
    return folder.isEmpty() ? QStringLiteral(PENDREL_BENCH_CACHE) : folder;
}

QString mainPath(int count)
{
    return QDir(cacheFolder()).filePath(u"book%1.mdb"_s.arg(count));
}

QString optionsPath(int count)
{
    return QDir(cacheFolder()).filePath(u"options%1.mdb"_s.arg(count));
}

// The book of `count` households, each with a name, an address, a
// birthday and an anniversary, two individuals with birthdays and one
// address type, every household and individual chosen; made in one
// transaction per file under a temporary name and renamed when whole.
void makeBook(int count)
{
    if (QFile::exists(mainPath(count)) && QFile::exists(optionsPath(count)))
        return;
    QDir().mkpath(cacheFolder());
    const QString main = mainPath(count) + u".part"_s;
    const QString options = optionsPath(count) + u".part"_s;
    QFile::remove(main);
    QFile::remove(options);
    {
        dao::Database db = dao::Database::create(main);
        schema::createMainDatabase(db);
        db.beginTrans();
        db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, 'Friends')"_s);
        const QString households =
            u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "_s;
        db.execute(households
                       + u"insert into Roof (RoofNumber, sortName, RoofName, Title, FirstName,"
                         " MiddleName, LastName, Address1, City, State, Zip, Phone, Birthdate,"
                         " Anniversary) select i, printf('Family%07d', (i * 7919) % (? + 1)),"
                         " printf('Family%07d', (i * 7919) % (? + 1)), '', 'Pat', '',"
                         " printf('Family%07d', (i * 7919) % (? + 1)),"
                         " printf('%d %s Street', i % 9000 + 1,"
                         "   case i % 5 when 0 then 'Maple' when 1 then 'Oak' when 2 then 'Cedar'"
                         "   when 3 then 'Elm' else 'Birch' end),"
                         " 'Springfield', 'IL', '62704', '555-0100',"
                         " datetime('1940-01-01', printf('+%d days', i * 7 % 25000)),"
                         " datetime('1965-02-10', printf('+%d days', i * 7 % 25000)) from n"_s,
                   {count, count, count, count});
        for (int p = 0; p < 2; ++p)
            db.execute(households
                           + u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName,"
                             " BirthDate) select i, 2 * i - 1 + ?, ?,"
                             " printf('Family%07d', (i * 7919) % (? + 1)),"
                             " datetime('1968-01-01', printf('+%d days', i * 7 % 25000 + ? * 101))"
                             " from n"_s,
                       {count, p, p ? u"Bob"_s : u"Ann"_s, count, p});
        db.execute(households + u"insert into RoofTypeAssignment (RoofNumber, RoofType)"
                                " select i, 1 from n"_s,
                   {count});
        db.commitTrans();
        db.close();
    }
    {
        dao::Database db = dao::Database::create(options);
        schema::createOptionsDatabase(db);
        db.beginTrans();
        const QString numbers =
            u"with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "_s;
        db.execute(numbers + u"insert into RoofSelections (RoofNumber) select i from n"_s, {count});
        db.execute(numbers + u"insert into PersonSelections (PersonNumber) select i from n"_s,
                   {2 * count});
        db.commitTrans();
        db.close();
    }
    QFile::rename(main, mainPath(count));
    QFile::rename(options, optionsPath(count));
}

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// A line of /proc/self/status in KiB: "VmHWM" the resident high-water
// mark, "VmRSS" what is resident now.
long statusKiB(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ':', 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}

// Lets the high-water mark start again from what the process holds now.
bool resetHighWater()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return bool(clear);
}

struct Outcome
{
    int status = 1;  // 0 when the child printed
    int pages = 0;
    double wall = 0;
    double cpu = 0;
    long peakKiB = 0;
    long setupPeakKiB = 0;
    long startKiB = 0;
    qint64 pdfBytes = 0;
    int rows = 0;
    double referenceWall = 0;
    double referenceCpu = 0;
};

enum class Job { Address, AddressOnQueue, Dates, DateBuild };

// The plain SQLite loop the date report's build is measured against: every
// dated household and individual (with its household, as the build reads
// them) read, and one row for each of its dates written to the work table
// as it comes, unsorted and with a name of two fields joined; rolled back.
void referenceDateRows()
{
    sqlite3* main = MainDatabase.connection()->handle();
    sqlite3* options = OptionsDatabase.connection()->handle();
    sqlite3_exec(options, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(options,
                       "insert into tempDateRptTable (RoofNumber, PersonNumber, DisplayName,"
                       " DateType, ReportDate, ReminderDate) values (?, ?, ?, ?, ?,"
                       " '2000-01-01 00:00:00')",
                       -1, &insert, nullptr);
    const char* fetches[] = {
        "select RoofNumber, 0, FirstName, LastName, Birthdate, Anniversary from Roof"
        " where Birthdate is not null or Anniversary is not null",
        "select 0, p.PersonNumber, p.FirstName, p.LastName, p.BirthDate, p.Anniversary"
        " from Person p cross join Roof r on r.RoofNumber = p.RoofNumber"
        " where p.BirthDate is not null or p.Anniversary is not null",
    };
    std::string name;
    for (const char* sql : fetches) {
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(main, sql, -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            name.assign(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)));
            name += ' ';
            if (const unsigned char* last = sqlite3_column_text(rows, 3))
                name += reinterpret_cast<const char*>(last);
            for (int column : {4, 5}) {
                if (sqlite3_column_type(rows, column) == SQLITE_NULL)
                    continue;
                sqlite3_bind_int64(insert, 1, sqlite3_column_int64(rows, 0));
                sqlite3_bind_int64(insert, 2, sqlite3_column_int64(rows, 1));
                sqlite3_bind_text(insert, 3, name.data(), int(name.size()), SQLITE_STATIC);
                sqlite3_bind_text(insert, 4, column == 4 ? "B" : "A", 1, SQLITE_STATIC);
                sqlite3_bind_text(insert, 5,
                                  reinterpret_cast<const char*>(sqlite3_column_text(rows, column)),
                                  sqlite3_column_bytes(rows, column), SQLITE_TRANSIENT);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
        }
        sqlite3_finalize(rows);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(options, "rollback", nullptr, nullptr, nullptr);
}

// In the child: opens the book, builds the report as the window does and
// prints it to PDF, or on the queue.
Outcome runJob(Job job, int count)
{
    Outcome outcome;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_reportmemory";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    makeBook(count);
    auto pdf = std::make_shared<PdfPrinter>();
    std::shared_ptr<PrinterDevice> device = pdf;
    std::optional<test::SchedulerQueue> queue;
    if (job == Job::AddressOnQueue) {
        queue.emplace();
        if (!queue->failure().isEmpty())
            return outcome;
        device = queue->device();
    }
    installPrinters({device});
    const QString output = QDir(cacheFolder()).filePath(u"report%1.pdf"_s.arg(count));
    pdf->setOutputFile(output);
    MainDatabase = dao::Database(mainPath(count));
    OptionsDatabase = dao::Database(optionsPath(count));
    MainDatabasePath = mainPath(count);
    // What an earlier run left in the write-ahead logs goes into the files,
    // as it would in the program's own use between sessions.
    MainDatabase.execute(u"pragma wal_checkpoint(truncate)"_s);
    OptionsDatabase.execute(u"pragma wal_checkpoint(truncate)"_s);

    if (job == Job::DateBuild) {
        SetNOption(145, 2);  // birthdays and anniversaries
        CurrentActivity = u"B"_s;
        if (!TempTableExists(QString::fromUtf16(kTempDateReportTable)))
            CreateTempBirthdayReportTable();
        QElapsedTimer clock;
        clock.start();
        double cpu = cpuSeconds();
        referenceDateRows();
        outcome.referenceWall = double(clock.nsecsElapsed()) / 1e9;
        outcome.referenceCpu = cpuSeconds() - cpu;
        outcome.setupPeakKiB = statusKiB("VmHWM");
        outcome.startKiB = statusKiB("VmRSS");
        if (!resetHighWater())
            return outcome;
        clock.restart();
        cpu = cpuSeconds();
        BuildRptBirthday();
        outcome.wall = double(clock.nsecsElapsed()) / 1e9;
        outcome.cpu = cpuSeconds() - cpu;
        outcome.peakKiB = statusKiB("VmHWM");
        dao::Statement count(*OptionsDatabase.connection(),
                             u"select count(*) from tempDateRptTable"_s, dao::SqlContext::Read);
        if (count.step())
            outcome.rows = int(count.value(0).toLongLong());
        MainDatabase.close();
        OptionsDatabase.close();
        outcome.status = 0;
        return outcome;
    }

    report::ReportDesign* design = nullptr;
    if (job == Job::Address || job == Job::AddressOnQueue) {
        registerAddressDesigns();
        SetNOption(60, 2);  // two columns
        SetNOption(52, 0);  // the standard page
        CurrentActivity = u"A"_s;
        struct View : AddressReportView
        {
            void setCaption(const QString&) override {}
            void setHelpTopic(int) override {}
            void setBusy(bool) override {}
            void zoomViewer(int) override {}
            void maximize() override {}
            void viewReport(report::ReportDesign&) override {}
            void makeVisible() override {}
        } view;
        RefreshOEReport(view, design);
    } else {
        registerDateReportDesign();
        CachedOfficeEdition = true;
        SetNOption(145, 2);  // birthdays and anniversaries
        for (int option : {142, 143, 144, 100, 102})
            SetNOption(option, 1);
        CurrentActivity = u"B"_s;
        frmBDayRpt* window = frmBDayRpt::instance();
        window->RefreshReport();
        window->CRViewer1->setReportSource(nullptr);
        design = window->Report();
    }
    if (!design)
        return outcome;

    outcome.setupPeakKiB = statusKiB("VmHWM");
    outcome.startKiB = statusKiB("VmRSS");
    if (!resetHighWater())
        return outcome;
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuSeconds();
    {
        report::ReportRenderer renderer(*design);
        renderer.print(*device);
        outcome.pages = renderer.pageCount();
    }
    outcome.wall = double(clock.nsecsElapsed()) / 1e9;
    outcome.cpu = cpuSeconds() - cpu;
    outcome.peakKiB = statusKiB("VmHWM");
    outcome.pdfBytes =
        QFileInfo(queue ? queue->scheduler().lastDocument(queue->name()) : output).size();
    QFile::remove(output);
    Forms::clear();
    MainDatabase.close();
    OptionsDatabase.close();
    outcome.status = 0;
    return outcome;
}

Outcome inChild(Job job, int count)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        Outcome outcome;
        try {
            outcome = runJob(job, count);
        } catch (...) {
            outcome.status = 2;
        }
        const ssize_t written = write(pipeEnds[1], &outcome, sizeof(outcome));
        _exit(written == ssize_t(sizeof(outcome)) ? 0 : 3);
    }
    close(pipeEnds[1]);
    Outcome outcome;
    if (child < 0 || read(pipeEnds[0], &outcome, sizeof(outcome)) != ssize_t(sizeof(outcome)))
        outcome.status = 4;
    close(pipeEnds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return outcome;
}

void runReport(benchmark::State& state, Job job)
{
    Outcome outcome;
    for (auto _ : state) {
        outcome = inChild(job, int(state.range(0)));
        if (outcome.status != 0) {
            state.SkipWithError("the report did not print");
            return;
        }
        state.SetIterationTime(outcome.wall);
    }
    state.counters["pages"] = outcome.pages;
    state.counters["pages_per_s"] = outcome.pages / outcome.wall;
    state.counters["cpu_s"] = outcome.cpu;
    state.counters["peak_rss_mib"] = double(outcome.peakKiB) / 1024.0;
    state.counters["setup_peak_mib"] = double(outcome.setupPeakKiB) / 1024.0;
    state.counters["start_rss_mib"] = double(outcome.startKiB) / 1024.0;
    state.counters["pdf_mib"] = double(outcome.pdfBytes) / (1024.0 * 1024.0);
}

// The date report's build alone: build_peak_mib is the high-water mark of
// the build (the process's whole resident memory at its peak, what the
// program held before it included: start_rss_mib); the time is the build's
// wall clock, reference_s that of the plain SQLite loop in the same process
// just before it, and ratio the one over the other.
void BM_DateReportBuildMemory(benchmark::State& state)
{
    Outcome outcome;
    for (auto _ : state) {
        outcome = inChild(Job::DateBuild, int(state.range(0)));
        if (outcome.status != 0) {
            state.SkipWithError("the build did not run");
            return;
        }
        state.SetIterationTime(outcome.wall);
    }
    state.counters["rows"] = outcome.rows;
    state.counters["cpu_s"] = outcome.cpu;
    state.counters["build_peak_mib"] = double(outcome.peakKiB) / 1024.0;
    state.counters["start_rss_mib"] = double(outcome.startKiB) / 1024.0;
    state.counters["reference_s"] = outcome.referenceWall;
    state.counters["reference_cpu_s"] = outcome.referenceCpu;
    state.counters["ratio"] = outcome.wall / outcome.referenceWall;
}
BENCHMARK(BM_DateReportBuildMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_AddressReportMemory(benchmark::State& state)
{
    runReport(state, Job::Address);
}
BENCHMARK(BM_AddressReportMemory)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_AddressReportOnAQueueMemory(benchmark::State& state)
{
    runReport(state, Job::AddressOnQueue);
}
BENCHMARK(BM_AddressReportOnAQueueMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

void BM_DateReportMemory(benchmark::State& state)
{
    runReport(state, Job::Dates);
}
BENCHMARK(BM_DateReportMemory)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The program's start on a large address book: the main window loaded
// offscreen, through the whole start-up, until the event loop is first idle;
// and the peak memory of that start.
//
// Goals: at 100,000 households within 1.0 s and within 5 times the start on
// one household, at 1,000,000 within 8 s; peak memory at 100,000 within
// 150 MiB. A start after a run that was killed in the middle of a save (its
// log left beside the file) within 1.5 times the clean start, at 100,000 and
// at 1,000,000 households.

#include "bench/programfolders.h"
#include "data/datastate.h"
#include "data/schema/startingfiles.h"
#include "foundation/files/appfolders.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "shell/addressbookroom.h"
#include "shell/frmmdi.h"
#include "shell/shellglobals.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Counts the questions: a start that asks anything is not the start being
// measured.
bench::FirstButton* firstButton = nullptr;

// The folders of one Home user with a main database of that many households.
bench::UserFolders& foldersFor(int households)
{
    static std::map<int, std::unique_ptr<bench::UserFolders>> made;
    auto& folders = made[households];
    if (!folders)
        folders = std::make_unique<bench::UserFolders>(false, [&](const QString& path) {
            schema::writeStartingMainDatabase(path);
            bench::addHouseholds(path, households);
        });
    return *folders;
}

// The process's highest resident size since the mark was last reset.
double peakMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The argument that makes this program the writer that killWriterMidSave
// kills, followed by the database's path and its number of households.
constexpr char kWriterArgument[] = "--writer-to-kill";

// The writer: changes 2,000 households and adds 1,000 in one transaction,
// with a page cache small enough that the changes reach the log on disk,
// says so on its standard output and waits, the transaction still open.
int runWriterToKill(const char* path, int households)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    dao::registerTextFunctions(db);
    const auto run = [db](const std::string& sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    const std::string added = "WITH RECURSIVE n(i) AS (SELECT " + std::to_string(households + 1)
                              + " UNION ALL SELECT i + 1 FROM n WHERE i < "
                              + std::to_string(households + 1000)
                              + ") INSERT INTO Roof (RoofNumber, RoofName, sortName, Address1, "
                                "City, State, Zip) SELECT i, 'New ' || i, 'New ' || i, i || ' Elm "
                                "Street', 'Springfield', 'IL', '62704' FROM n";
    if (!run("PRAGMA cache_size = 20") || !run("BEGIN IMMEDIATE")
        || !run("UPDATE Roof SET City = 'Shelbyville' WHERE RoofNumber <= 2000") || !run(added))
        return 2;
    if (::write(STDOUT_FILENO, "w", 1) != 1)
        return 3;
    for (;;)
        ::pause();
}

// Leaves the main database as a run that is killed in the middle of a save
// leaves it: the writer above, started as a process of its own, is killed
// (SIGKILL) once its changes are on disk, before it saves. The writer is
// spawned rather than forked: a fork would leave every page of this large
// process to be copied on its next write, which the start measured next
// would pay for. False when the writer failed before it was killed.
bool killWriterMidSave(const QString& path, int households)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ready[0]);
    const QByteArray file = QFile::encodeName(path);
    const std::string count = std::to_string(households);
    char* const arguments[] = {const_cast<char*>("bench_startup"),
                               const_cast<char*>(kWriterArgument),
                               const_cast<char*>(file.constData()),
                               const_cast<char*>(count.c_str()), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, arguments,
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ready[1]);
    char byte = 0;
    const bool writing = spawned == 0 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (spawned == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return writing && QFileInfo(path + u"-wal"_s).size() > 32;
}

// One start of the program: the main window loaded, through the whole
// start-up, until the event loop is first idle. False when the program ended
// during it.
bool startOnce()
{
    try {
        Forms::create<frmMDI>();
        QEventLoop idle;
        QTimer::singleShot(0, &idle, &QEventLoop::quit);
        idle.exec();
    } catch (const ProgramEnd&) {
        return false;
    }
    return true;
}

// Ends the run that startOnce began.
void endRun()
{
    try {
        ShutDown();
    } catch (const ProgramEnd&) {
    }
}

void BM_StartUp(benchmark::State& state)
{
    const int households = int(state.range(0));
    foldersFor(households).use();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::forgetRun();
        QCoreApplication::processEvents();
        resetPeak();
        state.ResumeTiming();
        if (!startOnce())
            state.SkipWithError("the program ended during its start");
        state.PauseTiming();
        peak = std::max(peak, peakMiB());
        endRun();
        state.ResumeTiming();
    }
    bench::forgetRun();
    state.counters["peak_MiB"] = peak;
    state.counters["prompts"] = firstButton->asked;
}
BENCHMARK(BM_StartUp)->Arg(1)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The start after a run that was killed in the middle of a save, timed as
// BM_StartUp times the clean start; each iteration also starts once on the
// cleanly closed file, untimed by the benchmark itself, so that the counters
// set the two side by side: clean_ms, the mean clean start, and ratio, the
// mean start after the kill over it.
void BM_StartUpAfterKill(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const int households = int(state.range(0));
    bench::UserFolders& folders = foldersFor(households);
    folders.use();
    double cleanMs = 0;
    double killedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::forgetRun();
        QCoreApplication::processEvents();
        const auto cleanStart = Clock::now();
        const bool cleanStarted = startOnce();
        cleanMs += std::chrono::duration<double, std::milli>(Clock::now() - cleanStart).count();
        endRun();
        bench::forgetRun();
        QCoreApplication::processEvents();
        if (!cleanStarted || !killWriterMidSave(folders.mainDatabase(), households)) {
            state.SkipWithError(cleanStarted ? "the writer was not killed in the middle of a save"
                                             : "the program ended during its clean start");
            state.ResumeTiming();
            break;
        }
        const auto killedStart = Clock::now();
        state.ResumeTiming();
        const bool started = startOnce();
        state.PauseTiming();
        killedMs += std::chrono::duration<double, std::milli>(Clock::now() - killedStart).count();
        if (!started)
            state.SkipWithError("the program ended during its start after the kill");
        endRun();
        state.ResumeTiming();
    }
    bench::forgetRun();
    const double runs = double(state.iterations());
    if (runs > 0 && cleanMs > 0) {
        state.counters["clean_ms"] = cleanMs / runs;
        state.counters["killed_ms"] = killedMs / runs;
        state.counters["ratio"] = killedMs / cleanMs;
    }
    state.counters["prompts"] = firstButton->asked;
}
BENCHMARK(BM_StartUpAfterKill)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == kWriterArgument)
        return runWriterToKill(argv[2], std::atoi(argv[3]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"share"_s)));
    Application app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    auto prompts = std::make_unique<bench::FirstButton>();
    firstButton = prompts.get();
    installPrompts(std::move(prompts));
    registerAddressBookRoom();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

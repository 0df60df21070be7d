// The report selection as the user reaches it in the program as it starts:
// the address report chosen from the menu, then its Select button, timed
// from the click until the report selection takes a key (Escape, which
// closes it). Beside it, in the same run, the address book's own refill of
// the same book (the listing filled anew, as a save or a return from Find
// did it, up to the window taking the next key). Both editions at 150,000
// and 600,000 households.
//
// Goal: the report selection takes input no later than the listing's
// refill ("vs_refill" at most 1), and stays linear in the households (the
// same "us_per_household" at both sizes).

#include "bench/programfolders.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "data/schema/startingfiles.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/selection/frmselect.h"
#include "shell/frmmdi.h"
#include "shell/programwiring.h"
#include "shell/shellglobals.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// Where the books are kept between runs.
QString cacheFolder()
{
    const QString folder = QString::fromUtf8(qgetenv("PENDREL_BENCH_CACHE"));
    return folder.isEmpty() ? QStringLiteral(PENDREL_BENCH_CACHE) : folder;
}

// A starting main database with that many households, made once in
// PENDREL_BENCH_CACHE (the build folder's bench-cache) under a temporary name,
// renamed when whole and kept for later runs.
QString madeBook(int households)
{
    const QString path = QDir(cacheFolder()).filePath(u"selectpath%1.mdb"_s.arg(households));
    if (QFile::exists(path))
        return path;
    QDir().mkpath(cacheFolder());
    const QString part = path + u".part"_s;
    QFile::remove(part);
    schema::writeStartingMainDatabase(part);
    bench::addHouseholds(part, households, true);
    QFile::rename(part, path);
    return path;
}

// Runs the event loop until it is idle, as it is before the next key.
void settle()
{
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
}

// Starts the program on the folders, through its whole start-up. False when
// it ended during it.
bool startProgram()
{
    try {
        Forms::create<frmMDI>();
        settle();
    } catch (const ProgramEnd&) {
        return false;
    }
    return frmMDI::instance() != nullptr;
}

// Ends the run that startProgram began.
void endProgram()
{
    try {
        ShutDown();
    } catch (const ProgramEnd&) {
    }
    bench::forgetRun();
}

// The seconds the address book's listing takes to fill anew, as a save or a
// return from Find filled it, up to the window taking the next key. A
// household is changed first, as before the fill after a save.
double timeRefill(bool office)
{
    static int changes = 0;
    MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                         {dao::Value(QString::number(++changes))});
    QElapsedTimer clock;
    if (office) {
        auto* book = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
        clock.start();
        book->LoadListings();
        book->InitializePage();
    } else {
        auto* book = qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s));
        clock.start();
        book->InitializePage();
    }
    settle();
    return double(clock.nsecsElapsed()) / 1e9;
}

// The seconds from a click on the report window's Select button until the
// report selection takes a key: the first Escape it is given while shown
// as the modal window closes it. -1 when it never showed.
double timeSelectToInput()
{
    auto* report = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
    if (report == nullptr)
        return -1;
    double seconds = -1;
    QElapsedTimer clock;
    // Tries a key at each turn of the event loop once the dialog shows; the
    // tries end with this function.
    QObject tries;
    std::function<void()> tryKey = [&] {
        auto* dialog = qobject_cast<frmSelect*>(Forms::find(u"frmSelect"_s));
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            const double at = double(clock.nsecsElapsed()) / 1e9;
            QApplication::sendEvent(target, &press);
            if (!dialog->isVisible()) {
                seconds = at;
                return;
            }
        }
        QTimer::singleShot(0, &tries, tryKey);
    };
    QTimer::singleShot(0, &tries, tryKey);
    clock.start();
    report->cmdSelect->click();
    settle();
    return seconds;
}

// Arguments: 1 for the Office edition, 0 for the Home edition; households.
void BM_SelectToInput(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    const int households = int(state.range(1));
    static std::map<std::pair<bool, int>, std::unique_ptr<bench::UserFolders>> made;
    auto& folders = made[{office, households}];
    if (!folders)
        folders = std::make_unique<bench::UserFolders>(office, [&](const QString& path) {
            QFile::copy(madeBook(households), path);
        });
    folders->use();
    if (!startProgram()) {
        state.SkipWithError("the program ended during its start");
        endProgram();
        return;
    }
    frmMDI* main = frmMDI::instance();
    double refill = 0;
    double select = 0;
    for (auto _ : state) {
        main->PNOToolbar_ButtonClick(u"Home"_s);
        settle();
        refill += timeRefill(office);
        main->mnuAddress_Click();
        settle();
        const double seconds = timeSelectToInput();
        if (seconds < 0) {
            state.SkipWithError("the report selection did not take the key");
            break;
        }
        select += seconds;
        state.SetIterationTime(seconds);
    }
    endProgram();
    const double rounds = double(state.iterations());
    state.counters["refill_ms"] = refill * 1e3 / rounds;
    state.counters["vs_refill"] = select / refill;
    state.counters["us_per_household"] = select * 1e6 / rounds / households;
}
BENCHMARK(BM_SelectToInput)
    ->ArgNames({"office", "households"})
    ->Args({1, 150000})
    ->Args({1, 600000})
    ->Args({0, 150000})
    ->Args({0, 600000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(u"config"_s)));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(u"share"_s)));
    Application app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The report's one-time hint among the questions.
    installPrompts(std::make_unique<bench::FirstButton>());
    wireProgram();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

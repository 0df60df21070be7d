// The longest stretch without a repaint during the program's start and
// during the report selection's opening, on a book of 600,000 households,
// through the program as main starts it, offscreen, both editions.
// Meanwhile a thread asks every shown window for a paint every 10 ms, as
// the window system does when windows are uncovered or moved; the stretch
// is the longest time between two paints of any window (or from the step's
// start to the first, or from the last to its end).
//
// The start: from the main window's creation until the event loop is first
// idle. The report selection: from a click on the address report's Select
// button until the selection takes a click on its first name's tick (the
// tick changes); beside it, in the same run, the address book's listing
// refilled after a save ("vs_refill": the selection's time over the
// refill's; "refill_unpainted_ms": the refill's longest stretch).
//
// Goals: no stretch over 250 ms; "vs_refill" at most 1.

#include "bench/programfolders.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "labels/labeltexts/addresschecklist.h"
#include "platform/forms/application.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/selection/frmselect.h"
#include "shell/frmmdi.h"
#include "shell/programwiring.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

constexpr int kHouseholds = 600000;

// The paints of every window, timed, while it lives; a thread asks every
// shown window for a paint every 10 ms meanwhile.
class PaintWatch : public QObject
{
public:
    PaintWatch()
    {
        qApp->installEventFilter(this);
        mClock.start();
        mAsking = std::thread([this] {
            while (!mDone) {
                QMetaObject::invokeMethod(
                    this,
                    [] {
                        for (QWidget* window : QApplication::topLevelWidgets())
                            if (window->isVisible())
                                window->update();
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    ~PaintWatch() override
    {
        mDone = true;
        mAsking.join();
        qApp->removeEventFilter(this);
        QCoreApplication::removePostedEvents(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && receiver->isWidgetType())
            note();
        return false;
    }

    // The longest stretch without a paint, in milliseconds, up to now.
    qint64 longestStretch()
    {
        note();
        return mLongest;
    }

private:
    void note()
    {
        const qint64 now = mClock.elapsed();
        mLongest = std::max(mLongest, now - mLast);
        mLast = now;
    }

    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLongest = 0;
    std::atomic<bool> mDone{false};
    std::thread mAsking;
};

QString cacheFolder()
{
    const QString folder = QString::fromUtf8(qgetenv("PENDREL_BENCH_CACHE"));
    return folder.isEmpty() ? QStringLiteral(PENDREL_BENCH_CACHE) : folder;
}

// A main database of that many households (with address types), made once
// in the bench cache and kept for later runs; the report selection's path
// benchmark shares it.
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

bench::UserFolders& foldersFor(bool office)
{
    static std::map<bool, std::unique_ptr<bench::UserFolders>> made;
    auto& folders = made[office];
    if (!folders)
        folders = std::make_unique<bench::UserFolders>(
            office, [](const QString& path) { QFile::copy(madeBook(kHouseholds), path); });
    return *folders;
}

// Runs the event loop until it is idle, as it is before the next input.
void settle()
{
    QEventLoop idle;
    QTimer::singleShot(0, &idle, &QEventLoop::quit);
    idle.exec();
}

// Starts the program through its whole start-up; false when it ended.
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

void endProgram()
{
    try {
        ShutDown();
    } catch (const ProgramEnd&) {
    }
    bench::forgetRun();
}

// Argument: 1 for the Office edition, 0 for the Home edition.
void BM_StartUnpainted(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    foldersFor(office).use();
    // The first start over the book brings it to the program's form once.
    if (!startProgram()) {
        state.SkipWithError("the program ended during its start");
        endProgram();
        return;
    }
    endProgram();
    qint64 longest = 0;
    for (auto _ : state) {
        PaintWatch watch;
        if (!startProgram()) {
            state.SkipWithError("the program ended during its start");
            break;
        }
        longest = std::max(longest, watch.longestStretch());
        state.PauseTiming();
        endProgram();
        state.ResumeTiming();
    }
    state.counters["longest_unpainted_ms"] = double(longest);
}
BENCHMARK(BM_StartUnpainted)
    ->ArgNames({"office"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The seconds the address book's listing takes to fill anew after a save,
// up to the window taking the next input; `longest` takes the longest
// stretch without a paint meanwhile.
double timeRefill(bool office, qint64& longest)
{
    static int changes = 0;
    MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                         {dao::Value(QString::number(++changes))});
    QElapsedTimer clock;
    PaintWatch watch;
    clock.start();
    if (office) {
        auto* book = qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
        book->LoadListings();
        book->InitializePage();
    } else {
        qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s))->InitializePage();
    }
    settle();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    longest = std::max(longest, watch.longestStretch());
    return seconds;
}

// Clicks the tick of the list's first entry as a user does: press and
// release on its check box.
void clickFirstTick(AddressCheckList* list)
{
    const QRect entry = list->visualRect(list->model()->index(0, 0));
    const QPoint at(entry.left() + entry.height() / 2, entry.center().y());
    const QPointF global = list->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

// The seconds from a click on the address report's Select button until the
// selection takes a click on its first tick, and the longest stretch without
// a paint meanwhile; -1 seconds when it never took one.
std::pair<double, qint64> timeSelectToTick()
{
    auto* report = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
    if (report == nullptr)
        return {-1, 0};
    double seconds = -1;
    qint64 longest = 0;
    QElapsedTimer clock;
    std::unique_ptr<PaintWatch> watch;
    QObject tries;
    std::function<void()> tryTick = [&] {
        auto* dialog = qobject_cast<frmSelect*>(Forms::find(u"frmSelect"_s));
        if (dialog && dialog->isVisible() && QApplication::activeModalWidget() == dialog
            && dialog->lstSelections->isEnabled() && dialog->lstSelections->count() > 0) {
            const bool before = dialog->lstSelections->isTicked(0);
            clickFirstTick(dialog->lstSelections);
            if (dialog->lstSelections->isTicked(0) != before) {
                seconds = double(clock.nsecsElapsed()) / 1e9;
                longest = watch->longestStretch();
                dialog->cmdCancel->click();
                return;
            }
        }
        QTimer::singleShot(0, &tries, tryTick);
    };
    QTimer::singleShot(0, &tries, tryTick);
    watch = std::make_unique<PaintWatch>();
    clock.start();
    report->cmdSelect->click();
    settle();
    return {seconds, longest};
}

// Argument: 1 for the Office edition, 0 for the Home edition.
void BM_SelectUnpainted(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    foldersFor(office).use();
    if (!startProgram()) {
        state.SkipWithError("the program ended during its start");
        endProgram();
        return;
    }
    frmMDI* main = frmMDI::instance();
    double refill = 0;
    double select = 0;
    qint64 longest = 0;
    qint64 refillLongest = 0;
    for (auto _ : state) {
        main->PNOToolbar_ButtonClick(u"Home"_s);
        settle();
        refill += timeRefill(office, refillLongest);
        main->mnuAddress_Click();
        settle();
        const auto [seconds, stretch] = timeSelectToTick();
        if (seconds < 0) {
            state.SkipWithError("the report selection did not take the click");
            break;
        }
        select += seconds;
        longest = std::max(longest, stretch);
        state.SetIterationTime(seconds);
    }
    endProgram();
    const double rounds = double(state.iterations());
    state.counters["refill_ms"] = refill * 1e3 / rounds;
    state.counters["vs_refill"] = select / refill;
    state.counters["longest_unpainted_ms"] = double(longest);
    state.counters["refill_unpainted_ms"] = double(refillLongest);
}
BENCHMARK(BM_SelectUnpainted)
    ->ArgNames({"office"})
    ->Arg(0)
    ->Arg(1)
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
    installPrompts(std::make_unique<bench::FirstButton>());
    wireProgram();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

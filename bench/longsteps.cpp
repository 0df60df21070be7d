// The longest stretch without a repaint during the program's long steps, on
// a book of 600,000 households (two individuals and one address type each),
// through the windows of the program as main wires it, offscreen: the
// refill for another address type shown, a search of Find that finds
// nothing, the label selection, the address report and File > Back Up.
// Meanwhile a thread of its own asks the step's window for a paint every
// 10 ms, as the window system does when the window is uncovered or moved;
// the stretch is the longest time between two paints of that window from
// the step's start to its end. Each step is timed with its windows kept
// painted (painting 1) and, as before they were, painted only where the
// step lets all events through (painting 0).
//
// Goal: no stretch over 250 ms; the step's time within a few per cent of
// its time without the paints.

#include "addressbook/find/findwindow.h"
#include "data/datastate.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "data/schema/startingfiles.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/shellfolders/shellfolders.h"
#include "shell/frmmdi.h"
#include "shell/programwiring.h"
#include "tests/support/letterprinter.h"
#include "tests/support/scriptedprompts.h"
#include "tests/support/shellfolders.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <thread>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// The paints of a window's controls, timed, while it lives; a thread asks
// the window for a paint every 10 ms meanwhile.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* window) : mWindow(window)
    {
        qApp->installEventFilter(this);
        mClock.start();
        mAsking = std::thread([this] {
            while (!mDone) {
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (mWindow)
                            mWindow->update();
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
        if (event->type() == QEvent::Paint && receiver->isWidgetType() && mWindow
            && static_cast<QWidget*>(receiver)->window() == mWindow)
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

    QPointer<QWidget> mWindow;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLongest = 0;
    std::atomic<bool> mDone{false};
    std::thread mAsking;
};

constexpr int kHouseholds = 600000;

// The program started on a book of that size, once.
struct Program
{
    Program()
    {
        test::pointShellFoldersAt(root.path());
        const QString program = root.filePath(u"program"_s);
        QDir().mkpath(program + u"/data"_s);
        schema::writeStartingMainDatabase(program + u"/data/pnd10db.shell"_s);
        schema::writeStartingOptionsDatabase(program + u"/data/options.shell"_s);
        schema::writeStartingImagesDatabase(program + u"/data/images.mdb"_s);
        setProgramFolder(program);
        setHeldFileSleeper([](int) {});
        test::installLetterPrinter();
        test::scriptedPrompts();
        wireProgram();
        main = Forms::create<frmMDI>();
        QApplication::processEvents();
        fill();
        // No hints: the steps alone are timed.
        SetNOption(908, 0);
    }

    // Households, their individuals and address types, in one transaction
    // of a few statements.
    static void fill()
    {
        MainDatabase.beginTrans();
        // Keys past those of the starting database's own rows.
        MainDatabase.execute(
            u"with recursive n(i) as (select 1001 union all select i + 1 from n where i < ?) "
            "insert into Roof (RoofNumber, RoofName, SortName, FirstName, LastName, Address1, City, "
            "State, Zip) select i, 'Family' || (i * 7919 % ?), 'Family' || (i * 7919 % ?), 'Pat', "
            "'Family' || (i * 7919 % ?), i || ' Oak Street', 'Springfield', 'IL', '62704' from n"_s,
            {kHouseholds + 1000, kHouseholds, kHouseholds, kHouseholds});
        MainDatabase.execute(
            u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
            "select RoofNumber, 2 * RoofNumber, 'Ann', LastName from Roof where RoofNumber > 1000"_s);
        MainDatabase.execute(
            u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) select RoofNumber, "
            "2 * RoofNumber + 1, 'Bob', LastName from Roof where RoofNumber > 1000"_s);
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) "
                             "select RoofNumber, RoofNumber % 2 from Roof where RoofNumber > 1000"_s);
        MainDatabase.commitTrans();
    }

    QTemporaryDir root;
    frmMDI* main = nullptr;
};

Program& program()
{
    static Program started;
    return started;
}

// Painting 1 keeps the windows painted; 0 paints them only where the step
// lets all events through, as before.
void choosePainting(const benchmark::State& state)
{
    setKeepPaintingInterval(state.range(0) != 0 ? 100 : INT_MAX);
}

// Times `step` on `window` (found once the step's set-up is done).
template <class Window, class Step>
void timeStep(benchmark::State& state, Window window, Step step)
{
    choosePainting(state);
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QWidget* shown = window();
        QApplication::processEvents();
        state.ResumeTiming();
        PaintWatch watch(shown);
        step();
        longest = std::max(longest, watch.longestStretch());
    }
    state.counters["longest_unpainted_ms"] = double(longest);
    setKeepPaintingInterval(100);
}

void BM_ShowAnotherAddressType(benchmark::State& state)
{
    Program& p = program();
    Form* book = Forms::find(u"AddressBook"_s);
    auto* types = book->findChild<QComboBox*>(u"cmbShowTypes"_s);
    int next = 1;
    timeStep(state, [&] { return static_cast<QWidget*>(p.main); },
             [&] {
                 types->setCurrentIndex(next);
                 next = next == 1 ? 0 : 1;
             });
    types->setCurrentIndex(0);
}

void BM_FindNothing(benchmark::State& state)
{
    Program& p = program();
    Form* find = nullptr;
    timeStep(
        state,
        [&] {
            if (find == nullptr) {
                p.main->mnuSearch_Click();
                find = Forms::find(u"frmSearch"_s);
                find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"Nobody"_s);
                for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s, u"chkIndividuals"_s})
                    if (auto* tick = find->findChild<QCheckBox*>(box))
                        tick->setChecked(true);
            }
            return static_cast<QWidget*>(find);
        },
        [&] {
            // The search runs beside the event loop: the step lasts until it ends.
            find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
            while (qobject_cast<FindWindow*>(find)->searching())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        });
    find->findChild<QPushButton*>(u"cmdClose"_s)->click();
    QApplication::processEvents();
}

void BM_LabelSelection(benchmark::State& state)
{
    Program& p = program();
    timeStep(state, [&] { return static_cast<QWidget*>(p.main); }, [&] { p.main->mnuLabels_Click(); });
}

void BM_AddressReport(benchmark::State& state)
{
    Program& p = program();
    // The first build over a book writes its households' missing titles
    // as empty texts once: not part of the step timed.
    static const bool warm = p.main->LoadReport(u"A"_s, 3);
    benchmark::DoNotOptimize(warm);
    timeStep(state, [&] { return static_cast<QWidget*>(p.main); },
             [&] { p.main->LoadReport(u"A"_s, 3); });
}

void BM_BackUp(benchmark::State& state)
{
    Program& p = program();
    static int made = 0;
    timeStep(state,
             [&] {
                 test::scriptedPrompts().answerFile(DataFolder
                                                    + u"Backup/Saved%1.pnd"_s.arg(++made));
                 test::scriptedPrompts().answer(vbNo);   // the data not shown
                 return static_cast<QWidget*>(p.main);
             },
             [&] { p.main->menuItem(u"mnuBackUp"_s)->trigger(); });
}

// Each with the paints (1) and without (0).
#define LONG_STEP(name)                                                                             \
    BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime()
LONG_STEP(BM_ShowAnotherAddressType);
LONG_STEP(BM_FindNothing);
LONG_STEP(BM_LabelSelection);
LONG_STEP(BM_AddressReport);
BENCHMARK(BM_BackUp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Forms::clear();
    MainDatabase.close();
    OptionsDatabase.close();
    test::restoreShellFolders();
    return 0;
}

// The label selection's load, as the toolbar's Labels opens it, beside the
// address book's own first screen on the same file: the Office edition at
// 150,000 and 600,000 households, the Home edition at 600,000. Each round
// opens the address book and then the label selection, so that both meet
// the same machine; the time given is the label selection's, the counter
// "vs_listing" its ratio to the address book's. Then, in the Office
// edition, a tick far down the list (its label built and listed) and Select
// All of the addresses (every label built and listed).
//
// Goals: the load no slower than the address book's listing of the same
// file ("vs_listing" at most 1), and linear in the households (the same
// "us_per_household" at both sizes); a tick within the 50 ms of a click in
// the address book's listing, at either size; Select All linear in the
// households.

#include "bench/freshdatabases.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelrun.h"
#include "platform/dao/database.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <utility>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// The databases of that many households of the edition, with labels of the
// household's name and address.
void useHouseholds(bool office, int households)
{
    bench::useHouseholds(office, households, [] {
        SetNOption(313, 1);
        SetNOption(314, 1);
    });
}

// The seconds a window's load takes; the window is unloaded afterwards.
template <class Open>
double timeLoad(Open open)
{
    QElapsedTimer clock;
    clock.start();
    Form* window = open();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    Forms::unload(window);
    QApplication::processEvents();
    labelRun() = LabelRun{};
    return seconds;
}

Form* openAddressBook(bool office)
{
    if (office) {
        auto* book = Forms::create<AddressBookOE>();
        benchmark::DoNotOptimize(book->listing->count());
        return book;
    }
    auto* book = Forms::create<AddressBook>();
    benchmark::DoNotOptimize(book->listing->count());
    return book;
}

// Arguments: 1 for the Office edition, 0 for the Home edition; households.
void BM_LabelSelectionLoad(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    const int households = int(state.range(1));
    useHouseholds(office, households);
    double listing = 0;
    double labels = 0;
    for (auto _ : state) {
        listing += timeLoad([&] { return openAddressBook(office); });
        const double seconds = timeLoad([] {
            frmLabels* window = frmLabels::instance();
            benchmark::DoNotOptimize(window->lstSelections->count());
            return window;
        });
        labels += seconds;
        state.SetIterationTime(seconds);
    }
    const double rounds = double(state.iterations());
    state.counters["listing_ms"] = listing * 1e3 / rounds;
    state.counters["vs_listing"] = labels / listing;
    state.counters["us_per_household"] = labels * 1e6 / rounds / households;
}
BENCHMARK(BM_LabelSelectionLoad)
    ->ArgNames({"office", "households"})
    ->Args({1, 150000})
    ->Args({1, 600000})
    ->Args({0, 600000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A tick far down the list on a loaded window: its one label built and
// listed.
void BM_LabelSelectionTick(benchmark::State& state)
{
    const int households = int(state.range(0));
    useHouseholds(true, households);
    frmLabels* labels = frmLabels::instance();
    const int row = labels->lstSelections->count() - 10;
    for (auto _ : state) {
        labels->lstSelections->setTicked(row, true);
        benchmark::DoNotOptimize(labelRun().labelCount());
        state.PauseTiming();
        labels->lstSelections->setTicked(row, false);
        state.ResumeTiming();
    }
    Forms::unload(labels);
    QApplication::processEvents();
    labelRun() = LabelRun{};
}
BENCHMARK(BM_LabelSelectionTick)
    ->Arg(150000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Select All on a loaded window: every address ticked, every label built
// and listed.
void BM_LabelSelectionSelectAll(benchmark::State& state)
{
    const int households = int(state.range(0));
    useHouseholds(true, households);
    frmLabels* labels = frmLabels::instance();
    for (auto _ : state) {
        labels->cmdLabelsSelect_Click();
        benchmark::DoNotOptimize(labelRun().labelCount());
        state.PauseTiming();
        labels->cmdLabelsClear_Click();
        state.ResumeTiming();
    }
    state.counters["per_household"] =
        benchmark::Counter(double(households) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    Forms::unload(labels);
    QApplication::processEvents();
    labelRun() = LabelRun{};
}
BENCHMARK(BM_LabelSelectionSelectAll)
    ->Arg(150000)
    ->Arg(600000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

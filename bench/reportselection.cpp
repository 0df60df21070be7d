// The report selection's first open, as a report's Select button opens it,
// beside the address book's own first screen on the same file: both
// editions at 150,000 and 600,000 households, every household listed and
// ticked. Each round opens the address book and then the report selection
// (loaded, shown and laid out), so that both meet the same machine; the
// time given is the report selection's, the counter "vs_listing" its ratio
// to the address book's.
//
// Goals: no slower than the address book's listing of the same file
// ("vs_listing" at most 1), and linear in the households (the same
// "us_per_household" at both sizes).

#include "bench/freshdatabases.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "reports/selection/frmselect.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// The seconds a window takes to load and show with its pending layout
// done; the window is unloaded afterwards.
template <class Open>
double timeOpen(Open open)
{
    QElapsedTimer clock;
    clock.start();
    Form* window = open();
    window->show();
    QApplication::processEvents();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    Forms::unload(window);
    QApplication::processEvents();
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
void BM_ReportSelectionOpen(benchmark::State& state)
{
    const bool office = state.range(0) == 1;
    const int households = int(state.range(1));
    bench::useHouseholds(office, households);
    CurrentActivity = u"A"_s;
    double listing = 0;
    double selection = 0;
    for (auto _ : state) {
        listing += timeOpen([&] { return openAddressBook(office); });
        const double seconds = timeOpen([] {
            auto* dialog = Forms::create<frmSelect>(u"A"_s);
            benchmark::DoNotOptimize(dialog->lstSelections->count());
            return dialog;
        });
        selection += seconds;
        state.SetIterationTime(seconds);
    }
    const double rounds = double(state.iterations());
    state.counters["listing_ms"] = listing * 1e3 / rounds;
    state.counters["vs_listing"] = selection / listing;
    state.counters["us_per_household"] = selection * 1e6 / rounds / households;
}
BENCHMARK(BM_ReportSelectionOpen)
    ->ArgNames({"office", "households"})
    ->Args({1, 150000})
    ->Args({1, 600000})
    ->Args({0, 150000})
    ->Args({0, 600000})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
    return 0;
}

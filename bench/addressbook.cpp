// The Office address book's listing on 100,000 households: the window's
// first screen, a change of the sort order and a jump by letter; the first
// screen also on 1,000,000 households.
//
// Goals: the first screen within 150 ms at 100,000 households and within 12
// times that at 1,000,000.

#include "bench/freshdatabases.h"
#include "addressbook/office/addressbookoe.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// A main and an options database with the households.
void prepare(QTemporaryDir& folder, int households)
{
    bench::openFreshDatabases(folder.path(), true);
    bench::addOfficeHouseholds(households);
}

// The databases of that many households, made once and opened as the
// program's databases for the runs that ask for them.
void useHouseholds(int households)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> made;
    auto& folder = made[households];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        prepare(*folder, households);
    }
    MainDatabase = dao::Database(folder->filePath(u"qlnpnd.mdb"_s));
    OptionsDatabase = dao::Database(folder->filePath(u"options.mdb"_s));
}

// Loading the window up to its first screen: types, listing, first page.
void BM_OpenListing(benchmark::State& state)
{
    useHouseholds(int(state.range(0)));
    for (auto _ : state) {
        auto* book = Forms::create<AddressBookOE>();
        benchmark::DoNotOptimize(book->listing->count());
        state.PauseTiming();
        Forms::unload(book);
        QApplication::processEvents();
        // A write, so that the next window reads its listing as the first
        // one of a run does, rather than finding the one shown unchanged.
        MainDatabase.execute(u"update Roof set Notes = Notes where RoofNumber = 1"_s);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenListing)
    ->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChangeSortOrder(benchmark::State& state)
{
    useHouseholds(int(state.range(0)));
    auto* book = Forms::create<AddressBookOE>();
    int index = 0;
    for (auto _ : state) {
        index = index == 1 ? 5 : 1;   // City and Name in turn
        book->cmbSortBy->setCurrentIndex(index);
        benchmark::DoNotOptimize(book->listing->count());
    }
    Forms::unload(book);
    QApplication::processEvents();
}
BENCHMARK(BM_ChangeSortOrder)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_JumpByLetter(benchmark::State& state)
{
    useHouseholds(int(state.range(0)));
    auto* book = Forms::create<AddressBookOE>();
    int letter = 0;
    for (auto _ : state) {
        book->cmdAtoZ_Click(letter);
        letter = (letter + 7) % 26;
    }
    Forms::unload(book);
    QApplication::processEvents();
}
BENCHMARK(BM_JumpByLetter)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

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

// Save to ready in both editions' address books at 150,000 and 600,000
// households: OK after a change of a household's name, up to the window
// taking the next key (pending events handled), beside the listing's own
// fill on the same file.
//
// Goal: the next key after OK acts within 0.2 s at 600,000 households, in
// both editions.

#include "bench/freshdatabases.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/types/officetypes.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// The databases of that many households of an edition, made once and opened
// as the program's databases for the runs that ask for them.
void useHouseholds(bool office, int households)
{
    static std::map<std::pair<bool, int>, std::unique_ptr<QTemporaryDir>> made;
    auto& folder = made[{office, households}];
    if (!folder) {
        folder = std::make_unique<QTemporaryDir>();
        bench::openFreshDatabases(folder->path(), office);
        if (office)
            bench::addOfficeHouseholds(households);
        else
            bench::addHomeHouseholds(households);
    }
    CachedOfficeEdition = office;
    MainDatabase = dao::Database(folder->filePath(u"qlnpnd.mdb"_s));
    OptionsDatabase = dao::Database(folder->filePath(u"options.mdb"_s));
}

// Lets the window finish what the save left pending (the listing's layout,
// posted events), as the event loop does before the next key.
void settle()
{
    QApplication::processEvents();
}

// A row far from the last one chosen, so that each change moves a line.
int nextRow(int row, int count)
{
    return (row + 7919) % count;
}

void BM_OfficeSaveToReady(benchmark::State& state)
{
    useHouseholds(true, int(state.range(0)));
    auto* book = Forms::create<AddressBookOE>();
    settle();
    int row = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        row = nextRow(row, book->listing->count());
        book->SelectListing(row);
        book->cmdChange_Click(0);
        book->setTextOf(u"txtLast"_s, u"Moved%1"_s.arg(++n));
        settle();
        state.ResumeTiming();
        book->cmdOK_Click(0);
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK(BM_OfficeSaveToReady)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The fill that a save made before: the listing read again after a write.
void BM_OfficeListingFill(benchmark::State& state)
{
    useHouseholds(true, int(state.range(0)));
    auto* book = Forms::create<AddressBookOE>();
    settle();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                             {dao::Value(QString::number(++n))});
        state.ResumeTiming();
        book->LoadListings();
        book->InitializePage();
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK(BM_OfficeListingFill)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HomeSaveToReady(benchmark::State& state)
{
    useHouseholds(false, int(state.range(0)));
    auto* book = Forms::create<AddressBook>();
    settle();
    int row = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        row = nextRow(row, book->listing->count());
        book->SelectListing(row);
        book->cmdChange_Click();
        book->setTextOf(u"txtSortName"_s, u"Moved%1"_s.arg(++n));
        settle();
        state.ResumeTiming();
        book->cmdOK_Click();
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK(BM_HomeSaveToReady)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(10);

// The fill that a save made before: every household read and sorted again.
void BM_HomeListingFill(benchmark::State& state)
{
    useHouseholds(false, int(state.range(0)));
    auto* book = Forms::create<AddressBook>();
    settle();
    for (auto _ : state) {
        book->InitializePage();
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK(BM_HomeListingFill)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(5);


} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerOfficeTypes();
    installOfficeRecordCommands();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseEditLock();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

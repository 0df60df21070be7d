// Save to ready in both editions' address books at 150,000 and 600,000
// households: OK after a change that moves the household's line, up to the
// window taking the next key (pending events handled), beside the listing's
// own fill on the same file, as a save made it before.
//
// The Office edition's Add too: OK on a new household, whose names are
// first looked up for a duplicate.
//
// Goal: the next key after OK acts within 0.2 s at 600,000 households, in
// both editions, after a change and after an Add.

#include "bench/freshdatabases.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/types/officetypes.h"
#include "platform/forms/forms.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

// What the two windows do alike under other names.
bool isOffice(const AddressBookOE*) { return true; }
bool isOffice(const AddressBook*) { return false; }
void startChange(AddressBookOE* book) { book->cmdChange_Click(0); }
void startChange(AddressBook* book) { book->cmdChange_Click(); }
void pressOk(AddressBookOE* book) { book->cmdOK_Click(0); }
void pressOk(AddressBook* book) { book->cmdOK_Click(); }
// The box whose text leads the household's line.
QString leadingBox(const AddressBookOE*) { return u"txtLast"_s; }
QString leadingBox(const AddressBook*) { return u"txtSortName"_s; }
// The listing filled anew, as a save did it before.
void fill(AddressBookOE* book)
{
    book->LoadListings();
    book->InitializePage();
}
void fill(AddressBook* book) { book->InitializePage(); }

// Lets the window finish what the save left pending (the listing's layout,
// posted events), as the event loop does before the next key.
void settle()
{
    QApplication::processEvents();
}

template <class Book>
void BM_SaveToReady(benchmark::State& state)
{
    bench::useHouseholds(isOffice(static_cast<Book*>(nullptr)), int(state.range(0)));
    auto* book = Forms::create<Book>();
    settle();
    int row = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A row far from the last one, given a name that moves its line.
        row = (row + 7919) % book->listing->count();
        book->SelectListing(row);
        startChange(book);
        book->setTextOf(leadingBox(book), u"Moved%1"_s.arg(++n));
        settle();
        state.ResumeTiming();
        pressOk(book);
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK_TEMPLATE(BM_SaveToReady, AddressBookOE)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_TEMPLATE(BM_SaveToReady, AddressBook)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OfficeAddToReady(benchmark::State& state)
{
    bench::useHouseholds(true, int(state.range(0)));
    auto* book = Forms::create<AddressBookOE>();
    settle();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        book->cmdAdd_Click(0);
        // A name no household has, so that no warning waits for an answer.
        book->setTextOf(u"txtName"_s, u"Added%1"_s.arg(++n));
        book->setTextOf(u"txtLast"_s, u"Smith"_s);
        settle();
        state.ResumeTiming();
        book->cmdOK_Click(0);
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK(BM_OfficeAddToReady)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(10);

template <class Book>
void BM_ListingFill(benchmark::State& state)
{
    bench::useHouseholds(isOffice(static_cast<Book*>(nullptr)), int(state.range(0)));
    auto* book = Forms::create<Book>();
    settle();
    int n = 0;
    for (auto _ : state) {
        // A write first, as before the fill after a save.
        state.PauseTiming();
        MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                             {dao::Value(QString::number(++n))});
        state.ResumeTiming();
        fill(book);
        settle();
    }
    Forms::unload(book);
    settle();
}
BENCHMARK_TEMPLATE(BM_ListingFill, AddressBookOE)
    ->Arg(150000)->Arg(600000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_TEMPLATE(BM_ListingFill, AddressBook)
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

// The address book's return in both editions at 150,000 and 600,000
// households: Find's Close (as Escape presses it) up to the book taking the
// next key (pending events handled), and the book loaded again as the
// toolbar's Home loads it; each on a database unchanged since the book
// showed it, and after a write to one household, which has the listing read
// again.
//
// Goal: with nothing changed the book is back within 0.2 s at 600,000
// households; after a change within the listing's own fill (BM_ListingFill).

#include "bench/freshdatabases.h"
#include "addressbook/find/findtarget.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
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

bool isOffice(const AddressBookOE*) { return true; }
bool isOffice(const AddressBook*) { return false; }

template <class Book>
Book* loadedBook()
{
    return qobject_cast<Book*>(Forms::find(isOffice(static_cast<Book*>(nullptr))
                                               ? u"AddressBookOE"_s
                                               : u"AddressBook"_s));
}

// The book as the main window brings it back: loaded when it is not, shown.
template <class Book>
Book* bookBack()
{
    Book* book = loadedBook<Book>();
    if (book == nullptr)
        book = Forms::create<Book>();
    book->show();
    return book;
}

void settle()
{
    QApplication::processEvents();
}

// The book's households, and a write to one of them between runs when
// `changed`; the book unloaded before each run, as Find and Home unload it.
template <class Book, class Back>
void measureReturn(benchmark::State& state, Back back)
{
    const bool office = isOffice(static_cast<Book*>(nullptr));
    bench::useHouseholds(office, int(state.range(0)));
    const bool changed = state.range(1) != 0;
    setFindTarget(office ? FindEdition::Office : FindEdition::Home,
                  []() -> FindTarget* { return bookBack<Book>(); });
    setFindMenuHook([](const QString&) { bookBack<Book>(); });
    bookBack<Book>();
    settle();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Forms::unload(loadedBook<Book>());
        settle();
        if (changed)
            MainDatabase.execute(u"update Roof set Notes = ? where RoofNumber = 1"_s,
                                 {dao::Value(QString::number(++n))});
        state.ResumeTiming();
        back();
        settle();
    }
    benchmark::DoNotOptimize(loadedBook<Book>()->listing->count());
    Forms::unload(loadedBook<Book>());
    setFindTarget(office ? FindEdition::Office : FindEdition::Home, {});
    setFindMenuHook({});
    settle();
}

// Find open over the unloaded book (made while the timing pauses), then
// its Close.
template <class Book>
void BM_FindClosedToReady(benchmark::State& state)
{
    using Find = std::conditional_t<std::is_same_v<Book, AddressBookOE>, frmSearchOE, frmSearch>;
    Find* find = nullptr;
    measureReturn<Book>(state, [&] {
        state.PauseTiming();
        find = Forms::create<Find>();
        find->show();
        settle();
        state.ResumeTiming();
        find->cmdClose_Click();
    });
}

// Home: the book loaded again and shown.
template <class Book>
void BM_HomeToReady(benchmark::State& state)
{
    measureReturn<Book>(state, [] { bookBack<Book>(); });
}

// Households, and whether a household was written while the book was away.
void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"households", "changed"});
    for (const int households : {150000, 600000})
        for (const int changed : {0, 1})
            b->Args({households, changed});
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}

BENCHMARK_TEMPLATE(BM_FindClosedToReady, AddressBookOE)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_FindClosedToReady, AddressBook)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HomeToReady, AddressBookOE)->Apply(sizes);
BENCHMARK_TEMPLATE(BM_HomeToReady, AddressBook)->Apply(sizes);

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

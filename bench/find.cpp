// A search of the Find windows over a large address book: 100,000 and
// 1,000,000 households with one individual each, both levels, every field
// ticked.
//
// Goal: within 100 ms at 100,000 households, and linear in the households.
//
// "Elm" in every field at both levels, found in every household (its street)
// and in one individual in ten, at 100,000 and 600,000 households of each
// edition, as the Find windows' own thread runs it: every line made, handed
// over and its place in the sorted list found. Beside it, on the same file,
// a plain scan of the engine with the same conditions (its own LIKE, no
// function of the program) that reads the same columns of the rows found;
// "x_plain_scan" is the search's time over the scan's.
//
// Goal: a small factor of the plain scan.
//
// The same search through the Find window on the screen's event loop, from
// Find Now until the list is filled and sorted: "longest_turn_ms" is the
// longest the event loop went without a turn meanwhile.

#include "addressbook/find/findresults.h"
#include "addressbook/find/findsearch.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

struct FindDatabase
{
    explicit FindDatabase(int households)
    {
        db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createMainDatabase(db);
        dao::TransactionGuard transaction(db);
        for (int i = 1; i <= households; ++i) {
            const QString n = QString::number(i);
            db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, "
                       "Zip, Phone, Email, Notes, FirstName, LastName, Company) "
                       "values (?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
                       {i, u"Household "_s + n, u"Sort"_s + n, n + u" Main Street"_s,
                        u"Springfield"_s, u"IL"_s, u"62701"_s, u"555-"_s + n,
                        u"h"_s + n + u"@example.com"_s,
                        u"Some notes about the family and more text"_s, u"First"_s + n,
                        u"Last"_s + n, u"Company "_s + n});
            db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                       "WorkPhone, Email, Notes) values (?,?,?,?,?,?,?)"_s,
                       {i, i, u"Pfirst"_s + n, u"Plast"_s + n, u"555-9"_s + n,
                        u"p"_s + n + u"@example.com"_s, u"Person notes"_s});
        }
        transaction.commit();
        // Closed here: a database kept open until the program's end would
        // outlive the engine's registry of connections.
        db.close();
    }
    QTemporaryDir folder;
    dao::Database db;
};

FindDatabase& findDatabase(int households)
{
    static std::map<int, std::unique_ptr<FindDatabase>> made;
    auto& database = made[households];
    if (!database)
        database = std::make_unique<FindDatabase>(households);
    return *database;
}

void searchEverything(benchmark::State& state, FindEdition edition)
{
    dao::Database db(findDatabase(int(state.range(0))).folder.filePath(u"qlnpnd.mdb"_s));
    CachedOfficeEdition = edition == FindEdition::Office;
    FindRequest request;
    request.households = request.individuals = true;
    request.text = u"Doe"_s;
    for (const FindBox& box : findBoxes(edition))
        request.ticked.insert(box.name);
    for (auto _ : state) {
        QList<FindRow> rows = findRows(db, edition, request);
        sortFindRows(rows);
        benchmark::DoNotOptimize(rows);
    }
}

void BM_FindHome(benchmark::State& state) { searchEverything(state, FindEdition::Home); }
void BM_FindOffice(benchmark::State& state) { searchEverything(state, FindEdition::Office); }

BENCHMARK(BM_FindHome)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOffice)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);


// A book of `households` households of the edition, each with one
// individual, made with the engine's own statements so that 600,000 take
// seconds.
struct ElmDatabase
{
    ElmDatabase(FindEdition edition, int households)
    {
        dao::Database db = dao::Database::create(path(), options(edition));
        schema::createMainDatabase(db);
        const QString n = u"with recursive n(i) as (select 1 union all select i + 1 from n "
                          "where i < %1) "_s.arg(households);
        dao::TransactionGuard transaction(db);
        if (edition == FindEdition::Office)
            db.execute(n + u"insert into Roof (RoofNumber, FirstName, MiddleName, LastName, "
                           "Company, Address1, City, State, Zip, Country, JobTitle, Email, Notes) "
                           "select i, 'Ann' || i, 'Q', case i % 4 when 0 then 'Smith' when 1 "
                           "then 'Jones' when 2 then 'Miller' else 'Brown' end, 'Acme ' || i, "
                           "(i % 997) || ' Elm Street', 'Boston', 'MA', 10000 + i % 9000, "
                           "'USA', 'Engineer', 'h' || i || '@example.com', "
                           "'Some notes about the family' from n"_s);
        else
            db.execute(n + u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, "
                           "State, Zip, Phone, Email, Notes) select i, 'The Household ' || i, "
                           "'Household ' || i, (i % 997) || ' Elm Street', 'Boston', 'MA', "
                           "10000 + i % 9000, '555-' || i, 'h' || i || '@example.com', "
                           "'Some notes about the family' from n"_s);
        db.execute(n + u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                       "WorkPhone, Email, Notes) select i, i, 'Pat' || i, 'Doe' || i, "
                       "'555-9' || i, 'p' || i || '@example.com', case when i % 10 = 0 then "
                       "'Met at Elm Park' else 'Person notes' end from n"_s);
        transaction.commit();
        // Closed here: a database kept open until the program's end would
        // outlive the engine's registry of connections.
        db.close();
    }

    static dao::OpenOptions options(FindEdition edition)
    {
        dao::OpenOptions options;
        options.sharedFolder = edition == FindEdition::Office;
        return options;
    }

    QString path() const { return folder.filePath(u"qlnpnd.mdb"_s); }

    QTemporaryDir folder;
};

ElmDatabase& elmDatabase(FindEdition edition, int households)
{
    static std::map<std::pair<FindEdition, int>, std::unique_ptr<ElmDatabase>> made;
    auto& database = made[{edition, households}];
    if (!database)
        database = std::make_unique<ElmDatabase>(edition, households);
    return *database;
}

FindRequest everyField(FindEdition edition, const QString& text)
{
    FindRequest request;
    request.households = request.individuals = true;
    request.text = text;
    for (const FindBox& box : findBoxes(edition))
        request.ticked.insert(box.name);
    return request;
}

// The plain scan: the same columns tested with the engine's LIKE, the
// columns the lines are made of read from each row found; the rows found.
qint64 plainScan(const QString& path, FindEdition edition, const FindRequest& request)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 found = 0;
    for (FindLevel level : {FindLevel::Households, FindLevel::Individuals}) {
        QStringList tests;
        for (const SearchTerm& term : searchTerms(edition, level, request.ticked, request.text))
            tests.append(u"[%1] like '%%2%'"_s.arg(term.column, request.text));
        const QString table = level == FindLevel::Households ? u"Roof"_s : u"Person"_s;
        const QString columns = level == FindLevel::Households
                                    ? u"RoofNumber, RoofName, sortName, FirstName, MiddleName, "
                                      "LastName, Company"_s
                                    : u"RoofNumber, FirstName, MiddleName, LastName"_s;
        const QByteArray sql =
            (u"select "_s + columns + u" from "_s + table + u" where "_s + tests.join(u" or "_s))
                .toUtf8();
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s", sqlite3_errmsg(db));
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, i));
            ++found;
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return found;
}

// The search as a Find window's thread runs it, every line taken as it
// comes; the lines found.
qsizetype searchOnItsThread(const QString& path, FindEdition edition, const FindRequest& request)
{
    FindSearch search(path, edition, request);
    qsizetype found = 0;
    while (!search.done()) {
        const qsizetype taken = search.takeLines(4096).size();
        found += taken;
        if (taken == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return found;
}

void searchElm(benchmark::State& state, FindEdition edition)
{
    ElmDatabase& database = elmDatabase(edition, int(state.range(0)));
    const QString path = database.path();
    CachedOfficeEdition = edition == FindEdition::Office;
    const FindRequest request = everyField(edition, u"Elm"_s);

    using Clock = std::chrono::steady_clock;
    double scanSeconds = 1e9;
    qint64 scanned = 0;
    for (int i = 0; i < 3; ++i) {
        const auto began = Clock::now();
        scanned = plainScan(path, edition, request);
        scanSeconds =
            std::min(scanSeconds, std::chrono::duration<double>(Clock::now() - began).count());
    }

    double searchSeconds = 1e9;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto began = Clock::now();
        found = searchOnItsThread(path, edition, request);
        searchSeconds =
            std::min(searchSeconds, std::chrono::duration<double>(Clock::now() - began).count());
    }
    if (found != scanned)
        state.SkipWithError("the search and the plain scan found different rows");
    state.counters["lines"] = double(found);
    state.counters["plain_scan_ms"] = scanSeconds * 1000;
    state.counters["x_plain_scan"] = searchSeconds / scanSeconds;
}

// Find Now in the edition's window, every field and both levels ticked,
// until the list is filled and sorted.
void findInTheWindow(benchmark::State& state, FindEdition edition)
{
    ElmDatabase& database = elmDatabase(edition, int(state.range(0)));
    CachedOfficeEdition = edition == FindEdition::Office;
    MainDatabase = dao::Database(database.path(), ElmDatabase::options(edition));

    qint64 longestTurn = 0;
    int lines = 0;
    for (auto _ : state) {
        FindWindow* window = edition == FindEdition::Office
                                 ? static_cast<FindWindow*>(Forms::create<frmSearchOE>())
                                 : Forms::create<frmSearch>();
        window->show();
        window->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"Elm"_s);
        window->cmdAll_Click();
        window->findChild<QCheckBox*>(u"chkHouseholds"_s)->setChecked(true);
        window->findChild<QCheckBox*>(u"chkIndividuals"_s)->setChecked(true);
        QCoreApplication::processEvents();

        QElapsedTimer sinceTurn;
        QTimer turns;
        turns.setInterval(0);
        QObject::connect(&turns, &QTimer::timeout, [&] {
            longestTurn = std::max(longestTurn, sinceTurn.restart());
        });
        sinceTurn.start();
        turns.start();
        window->cmdSearch_Click();
        while (window->searching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        turns.stop();

        lines = window->findChild<QListWidget*>(u"lstFind"_s)->count();
        state.PauseTiming();
        Forms::unload(window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    MainDatabase.close();
    state.counters["lines"] = lines;
    state.counters["longest_turn_ms"] = double(longestTurn);
}

void BM_FindWindowElmHome(benchmark::State& state) { findInTheWindow(state, FindEdition::Home); }
void BM_FindWindowElmOffice(benchmark::State& state)
{
    findInTheWindow(state, FindEdition::Office);
}

BENCHMARK(BM_FindWindowElmHome)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(2);
BENCHMARK(BM_FindWindowElmOffice)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(2);

void BM_FindElmHome(benchmark::State& state) { searchElm(state, FindEdition::Home); }
void BM_FindElmOffice(benchmark::State& state) { searchElm(state, FindEdition::Office); }

BENCHMARK(BM_FindElmHome)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);
BENCHMARK(BM_FindElmOffice)->Arg(100000)->Arg(600000)->Unit(benchmark::kMillisecond)
    ->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

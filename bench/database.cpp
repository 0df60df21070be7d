// The main database under a large address book: storing 100,000 households
// with their individuals and address types in one transaction, reading the
// whole listing in sort order, jumping to the first name at a letter, and
// the upgrade steps that go over every household (3.0 copies the address
// types, 4 converts the names of households and individuals), each one
// transaction.
//
// Goals: at least 100,000 rows stored per second, the listing within 150 ms
// at 100,000 households and within 12 times that at 1,000,000, a jump within
// 5 ms; storing households the way the address book does runs
// at 0.6 or more of a plain SQLite loop writing the same rows to the same
// layout (BM_StoreAsAddressBookVsPlainSqlite reports the ratio); the upgrade
// step that converts the names (BM_UpgradeStep40Names) at 100,000 households
// or more per second; BM_StoreHouseholds no slower than
// BM_StoreHouseholdsEarlierCollation, the same with the text collation as it
// compared before letters with a stroke took their base letters.

#include "bench/earliertextcompare.h"
#include "data/schema/schema.h"
#include "data/upgrade/upgradesteps.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/textcompare.h"
#include "platform/dao/transactionguard.h"

#include <QApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <ctime>
#include <map>
#include <memory>
#include <vector>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int HouseholdCount = 100000;

const char* const kLastNames[] = {"Smith", "de la Cruz", "O'Brien", "Müller", "Nguyen",
                                  "Abbott", "Zimmerman", "Larsen", "Kowalski", "Young"};
const char* const kFirstNames[] = {"John", "Ann", "Maria", "Chris", "Émile", "Li"};

// A fresh main database at the current version in its own folder.
struct BenchDatabase
{
    BenchDatabase()
    {
        db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createMainDatabase(db);
    }
    QTemporaryDir folder;
    dao::Database db;
};

// Stores the households, each with one or two individuals and an address
// type, in one transaction; returns the number of rows stored.
int64_t storeHouseholds(dao::Database& db, int households = HouseholdCount)
{
    const QString roof = u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, "
                         "State, Zip, Phone, FirstName, LastName) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                           "values (?, ?, ?, ?)"_s;
    const QString type = u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s;
    int64_t rows = 0;
    int personNumber = 0;
    dao::TransactionGuard transaction(db);
    for (int i = 1; i <= households; ++i) {
        const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
        const QString first = QString::fromUtf8(kFirstNames[i % 6]);
        db.execute(roof, {i, first + u' ' + last, last + u", "_s + first,
                          QString::number(i) + u" Oak St"_s, u"Springfield"_s, u"IL"_s,
                          u"62704"_s, u"555-0100"_s, first, last});
        ++rows;
        for (int p = 0; p < 1 + i % 2; ++p) {
            db.execute(person, {i, ++personNumber, first, last});
            ++rows;
        }
        db.execute(type, {i, i % 5});
        ++rows;
    }
    transaction.commit();
    return rows;
}

// One database with that many households stored, shared by the reading
// benchmarks.
BenchDatabase& filledDatabase(int households = HouseholdCount)
{
    static std::map<int, std::unique_ptr<BenchDatabase>> made;
    auto& bench = made[households];
    if (!bench) {
        bench = std::make_unique<BenchDatabase>();
        storeHouseholds(bench->db, households);
    }
    return *bench;
}

void BM_StoreHouseholds(benchmark::State& state)
{
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        rows += storeHouseholds(bench->db);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// BM_StoreHouseholds with the text collation as it compared before letters
// with a stroke took their base letters: the present one is to cost no more.
void BM_StoreHouseholdsEarlierCollation(benchmark::State& state)
{
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchDatabase>();
        bench::registerEarlierCollation(bench->db.connection()->handle(), dao::kTextCollation);
        state.ResumeTiming();
        rows += storeHouseholds(bench->db);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// The same rows stored through statements prepared once and bound anew for
// each row, straight on the connection (the layer's rules still apply through
// its triggers): what the layer's own writes cost without preparing each
// statement again.
void BM_StoreHouseholdsPreparedOnce(benchmark::State& state)
{
    int64_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<BenchDatabase>();
        state.ResumeTiming();
        sqlite3* handle = bench->db.connection()->handle();
        sqlite3_stmt* roof = nullptr;
        sqlite3_stmt* person = nullptr;
        sqlite3_stmt* type = nullptr;
        sqlite3_prepare_v2(handle,
                           "insert into Roof (RoofNumber, RoofName, sortName, Address1, City, "
                           "State, Zip, Phone, FirstName, LastName) "
                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &roof, nullptr);
        sqlite3_prepare_v2(handle,
                           "insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                           "values (?, ?, ?, ?)",
                           -1, &person, nullptr);
        sqlite3_prepare_v2(handle, "insert into RoofTypeAssignment (RoofNumber, RoofType) "
                                   "values (?, ?)",
                           -1, &type, nullptr);
        auto text = [](sqlite3_stmt* s, int column, const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(s, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        auto finish = [&](sqlite3_stmt* s) {
            if (sqlite3_step(s) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(handle));
            sqlite3_reset(s);
            ++rows;
        };
        int personNumber = 0;
        dao::TransactionGuard transaction(bench->db);
        for (int i = 1; i <= HouseholdCount; ++i) {
            const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
            const QString first = QString::fromUtf8(kFirstNames[i % 6]);
            sqlite3_bind_int(roof, 1, i);
            text(roof, 2, first + u' ' + last);
            text(roof, 3, last + u", "_s + first);
            text(roof, 4, QString::number(i) + u" Oak St"_s);
            text(roof, 5, u"Springfield"_s);
            text(roof, 6, u"IL"_s);
            text(roof, 7, u"62704"_s);
            text(roof, 8, u"555-0100"_s);
            text(roof, 9, first);
            text(roof, 10, last);
            finish(roof);
            for (int p = 0; p < 1 + i % 2; ++p) {
                sqlite3_bind_int(person, 1, i);
                sqlite3_bind_int(person, 2, ++personNumber);
                text(person, 3, first);
                text(person, 4, last);
                finish(person);
            }
            sqlite3_bind_int(type, 1, i);
            sqlite3_bind_int(type, 2, i % 5);
            finish(type);
        }
        transaction.commit();
        sqlite3_finalize(roof);
        sqlite3_finalize(person);
        sqlite3_finalize(type);
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}

// ---- Storing as the address book does, against a plain SQLite loop --------

constexpr int CompareHouseholdCount = 20000;

// Names as a real address book holds them, about one in four with accents.
const char* const kBookLastNames[] = {
    "Smith",   "Johnson", "Lefèvre", "Williams", "Brown",   "Müller",  "Garcia",
    "O'Brien", "Nguyen",  "Dvořák",  "Anderson", "Peña",    "Taylor",  "Thomas",
    "Björk",   "Moore",   "Martin",  "Jackson",  "Żukowski", "White",  "Harris",
    "Thompson", "Gonçalves", "Clark", "Lewis",   "Robinson", "Walker", "Østergaard"};
const char* const kBookFirstNames[] = {"John",  "Mary",  "Émile", "Robert", "Patricia",
                                       "José",  "Linda", "Zoë",   "Michael", "Søren",
                                       "Susan", "David", "Chloé", "James",  "Karen"};
const char* const kBookCities[] = {"Springfield", "Portland", "Montréal", "Madison",
                                   "San José",    "Salem",    "Québec",   "Georgetown"};

// One household of the comparison: the household row, its individuals and
// its address type.
struct Household
{
    int number = 0;
    QString roofName, sortName, address1, city, state, zip, phone, email, firstName, lastName;
    struct Individual
    {
        int number = 0;
        QString firstName, lastName, email;
    };
    QList<Individual> individuals;
    int type = 0;
};

std::vector<Household> makeHouseholds(int count)
{
    std::vector<Household> households;
    households.reserve(count);
    int personNumber = 0;
    for (int i = 1; i <= count; ++i) {
        Household h;
        h.number = i;
        h.lastName = QString::fromUtf8(kBookLastNames[(i * 7) % std::size(kBookLastNames)]);
        h.firstName = QString::fromUtf8(kBookFirstNames[(i * 11) % std::size(kBookFirstNames)]);
        h.roofName = u"The "_s + h.lastName + u" Family"_s;
        h.sortName = h.lastName + u", "_s + h.firstName;
        h.address1 = QString::number(100 + i % 8900) + u" Oak St"_s;
        h.city = QString::fromUtf8(kBookCities[i % std::size(kBookCities)]);
        h.state = u"IL"_s;
        h.zip = QString::number(60000 + i % 2000);
        h.phone = u"555-01"_s + QString::number(10 + i % 90);
        h.email = h.firstName.toLower() + u'.' + QString::number(i) + u"@example.com"_s;
        for (int p = 0; p < 1 + i % 2; ++p) {
            const QString first =
                QString::fromUtf8(kBookFirstNames[(i * 11 + p * 3) % std::size(kBookFirstNames)]);
            h.individuals.append({++personNumber, first, h.lastName,
                                  first.toLower() + u'@' + u"example.org"_s});
        }
        h.type = i % 5;
        households.push_back(h);
    }
    return households;
}

dao::Value textValue(const QString& text)
{
    return text.isEmpty() ? dao::Value() : dao::Value(text);
}

// Stores the households as the address book stores one: the household row
// through a recordset on its key (addNew, the fields, update), each
// individual likewise, and the address types replaced through execute(); all
// in one transaction. Returns the number of rows stored.
int64_t storeAsAddressBook(dao::Database& db, const std::vector<Household>& households)
{
    int64_t rows = 0;
    dao::TransactionGuard transaction(db);
    for (const Household& h : households) {
        {
            dao::Recordset rs = db.openRecordset(u"Select * from Roof where RoofNumber = ?"_s,
                                                 dao::RecordsetType::Dynaset, {h.number});
            rs.addNew();
            rs.setField(u"RoofNumber"_s, dao::Value(h.number));
            rs.setField(u"RoofName"_s, textValue(h.roofName));
            rs.setField(u"Address1"_s, textValue(h.address1));
            rs.setField(u"City"_s, textValue(h.city));
            rs.setField(u"State"_s, textValue(h.state));
            rs.setField(u"Zip"_s, textValue(h.zip));
            rs.setField(u"Phone"_s, textValue(h.phone));
            rs.setField(u"Email"_s, textValue(h.email));
            rs.setField(u"FirstName"_s, textValue(h.firstName));
            rs.setField(u"LastName"_s, textValue(h.lastName));
            rs.setField(u"sortName"_s, textValue(h.sortName));
            rs.update();
            rs.close();
            ++rows;
        }
        for (const Household::Individual& person : h.individuals) {
            dao::Recordset rs = db.openRecordset(u"Select * from Person where PersonNumber = ?"_s,
                                                 dao::RecordsetType::Dynaset, {person.number});
            rs.addNew();
            rs.setField(u"RoofNumber"_s, dao::Value(h.number));
            rs.setField(u"PersonNumber"_s, dao::Value(person.number));
            rs.setField(u"FirstName"_s, textValue(person.firstName));
            rs.setField(u"LastName"_s, textValue(person.lastName));
            rs.setField(u"Email"_s, textValue(person.email));
            rs.update();
            rs.close();
            ++rows;
        }
        db.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {h.number});
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                   {h.number, h.type});
        ++rows;
    }
    transaction.commit();
    return rows;
}

// The same rows written with execute() alone, one statement per row.
int64_t storeThroughExecute(dao::Database& db, const std::vector<Household>& households)
{
    const QString roof = u"insert into Roof (RoofNumber, RoofName, Address1, City, State, Zip, "
                         "Phone, Email, FirstName, LastName, sortName) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                           "Email) values (?, ?, ?, ?, ?)"_s;
    int64_t rows = 0;
    dao::TransactionGuard transaction(db);
    for (const Household& h : households) {
        db.execute(roof, {h.number, h.roofName, h.address1, h.city, h.state, h.zip, h.phone,
                          h.email, h.firstName, h.lastName, h.sortName});
        ++rows;
        for (const Household::Individual& p : h.individuals) {
            db.execute(person, {h.number, p.number, p.firstName, p.lastName, p.email});
            ++rows;
        }
        db.execute(u"delete from RoofTypeAssignment where RoofNumber = ?"_s, {h.number});
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                   {h.number, h.type});
        ++rows;
    }
    transaction.commit();
    return rows;
}

// A main database made as the program makes it, then closed, for the plain
// loop: tables and indexes as they are, the layer's check triggers dropped
// unless `keepTriggers`.
QString makePlainFile(const QTemporaryDir& folder, const QString& name, bool keepTriggers)
{
    const QString path = folder.filePath(name);
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    if (keepTriggers) {
        db.close();
        return path;
    }
    QStringList triggers;
    {
        dao::Recordset rs = db.openRecordset(
            u"select name from sqlite_schema where type = 'trigger' "
            "and name like 'pendrel\\_dao\\_%' escape '\\'"_s,
            dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            triggers.append(rs.field(u"name"_s).toString());
    }
    for (const QString& trigger : triggers)
        db.execute(u"drop trigger \""_s + trigger + u'"');
    db.close();
    return path;
}

// The peer: the same rows written with the SQLite C API alone (statements
// prepared once, one transaction, the collation registered since the
// indexes are ordered by it). Returns the number of rows stored.
int64_t storePlainSqlite(const QString& path, const std::vector<Household>& households,
                         benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    dao::registerTextFunctions(db);
    sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    auto prepare = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            state.SkipWithError(sqlite3_errmsg(db));
        return statement;
    };
    sqlite3_stmt* roof = prepare("insert into Roof (RoofNumber, RoofName, Address1, City, State, "
                                 "Zip, Phone, Email, FirstName, LastName, sortName) "
                                 "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* person = prepare("insert into Person (RoofNumber, PersonNumber, FirstName, "
                                   "LastName, Email) values (?, ?, ?, ?, ?)");
    sqlite3_stmt* clearTypes = prepare("delete from RoofTypeAssignment where RoofNumber = ?");
    sqlite3_stmt* type = prepare("insert into RoofTypeAssignment (RoofNumber, RoofType) "
                                 "values (?, ?)");
    auto text = [](sqlite3_stmt* s, int column, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        sqlite3_bind_text(s, column, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    };
    int64_t rows = 0;
    auto finish = [&](sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(s);
    };
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Household& h : households) {
        sqlite3_bind_int(roof, 1, h.number);
        text(roof, 2, h.roofName);
        text(roof, 3, h.address1);
        text(roof, 4, h.city);
        text(roof, 5, h.state);
        text(roof, 6, h.zip);
        text(roof, 7, h.phone);
        text(roof, 8, h.email);
        text(roof, 9, h.firstName);
        text(roof, 10, h.lastName);
        text(roof, 11, h.sortName);
        finish(roof);
        ++rows;
        for (const Household::Individual& p : h.individuals) {
            sqlite3_bind_int(person, 1, h.number);
            sqlite3_bind_int(person, 2, p.number);
            text(person, 3, p.firstName);
            text(person, 4, p.lastName);
            text(person, 5, p.email);
            finish(person);
            ++rows;
        }
        sqlite3_bind_int(clearTypes, 1, h.number);
        finish(clearTypes);
        sqlite3_bind_int(type, 1, h.number);
        sqlite3_bind_int(type, 2, h.type);
        finish(type);
        ++rows;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* s : {roof, person, clearTypes, type})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return rows;
}

// The CPU time of this thread: the machine may be busy with other work, and
// the comparison is between two ways of doing the same work here.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs a layer path and the plain loop on fresh files of the same layout in
// turn; reports both rates, in CPU time of this thread, and the layer's share
// of the plain loop's speed ("ratio"; the goal is 0.6 or more). The plain
// loop also runs on a file that keeps the check triggers ("checked"): every
// write to a table with them runs their program and journals the pages it
// changes, SQLite's own work that the layer cannot shed, so "checked ratio"
// is the share left to the layer's own overhead.
void compareWithPlainSqlite(benchmark::State& state,
                            int64_t (*layerPath)(dao::Database&, const std::vector<Household>&))
{
    const std::vector<Household> households = makeHouseholds(CompareHouseholdCount);
    double layerSeconds = 0, plainSeconds = 0, checkedSeconds = 0;
    int64_t layerRows = 0, plainRows = 0, checkedRows = 0;
    for (auto _ : state) {
        QTemporaryDir folder;
        const QString plainPath = makePlainFile(folder, u"plain.mdb"_s, false);
        const QString checkedPath = makePlainFile(folder, u"checked.mdb"_s, true);
        dao::Database db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createMainDatabase(db);

        double start = threadSeconds();
        layerRows += layerPath(db, households);
        const double layer = threadSeconds() - start;
        db.close();

        start = threadSeconds();
        plainRows += storePlainSqlite(plainPath, households, state);
        const double plain = threadSeconds() - start;

        start = threadSeconds();
        checkedRows += storePlainSqlite(checkedPath, households, state);
        const double checked = threadSeconds() - start;

        layerSeconds += layer;
        plainSeconds += plain;
        checkedSeconds += checked;
        state.SetIterationTime(layer + plain + checked);
    }
    const double layerRate = double(layerRows) / layerSeconds;
    const double plainRate = double(plainRows) / plainSeconds;
    const double checkedRate = double(checkedRows) / checkedSeconds;
    state.counters["layer rows/s"] = layerRate;
    state.counters["plain rows/s"] = plainRate;
    state.counters["ratio"] = layerRate / plainRate;
    state.counters["checked rows/s"] = checkedRate;
    state.counters["checked ratio"] = layerRate / checkedRate;
    state.counters["layer us/row"] = layerSeconds * 1e6 / double(layerRows);
    state.counters["plain us/row"] = plainSeconds * 1e6 / double(plainRows);
    state.counters["checked us/row"] = checkedSeconds * 1e6 / double(checkedRows);
}

void BM_StoreAsAddressBookVsPlainSqlite(benchmark::State& state)
{
    compareWithPlainSqlite(state, storeAsAddressBook);
}

void BM_StoreThroughExecuteVsPlainSqlite(benchmark::State& state)
{
    compareWithPlainSqlite(state, storeThroughExecute);
}

void BM_ListingInSortOrder(benchmark::State& state)
{
    dao::Database& db = filledDatabase(int(state.range(0))).db;
    for (auto _ : state) {
        dao::Recordset rs = db.openRecordset(
            u"select RoofNumber, RoofName, sortName from Roof order by sortName"_s,
            dao::RecordsetType::Snapshot);
        int count = 0;
        for (; !rs.eof(); rs.moveNext()) {
            benchmark::DoNotOptimize(rs.field(u"sortName"_s));
            ++count;
        }
        if (count != state.range(0))
            state.SkipWithError("listing incomplete");
    }
}

// The first household at or after each letter of the alphabet in turn.
void BM_JumpToLetter(benchmark::State& state)
{
    dao::Database& db = filledDatabase().db;
    char letter = 'A';
    for (auto _ : state) {
        dao::Recordset rs = db.openRecordset(
            u"select RoofNumber, sortName from Roof where sortName >= ? "
            "order by sortName limit 1"_s,
            dao::RecordsetType::Snapshot, {QString(QLatin1Char(letter))});
        benchmark::DoNotOptimize(rs.eof() ? dao::Value() : rs.field(u"RoofNumber"_s));
        letter = letter == 'Z' ? 'A' : char(letter + 1);
    }
}

// A Home-edition main database at the layout before `step` with the
// households (each with one or two individuals, the second of every
// thousandth sharing its number with another) stored in the old layout,
// open as MainDatabase beside an options database.
struct UpgradeDatabase
{
    explicit UpgradeDatabase(bool (*step)())
    {
        CachedOfficeEdition = false;
        MainDatabase = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createBaseMainDatabase(MainDatabase);
        OptionsDatabase = dao::Database::create(folder.filePath(u"options.mdb"_s));
        schema::createOptionsDatabase(OptionsDatabase);
        bool (*const before[])() = {&ConvertDatabase, &ConvertDatabase12, &ConvertDatabase20,
                                    &ConvertDatabase30, &ConvertDatabase31};
        for (bool (*earlier)() : before) {
            if (earlier == step)
                break;
            earlier();
        }
        const bool typed = step == &ConvertDatabase30;
        const QString roof = typed ? u"insert into Roof (RoofNumber, RoofName, sortName, "
                                     "Address1, City, RoofType) values (?, ?, ?, ?, ?, ?)"_s
                                   : u"insert into Roof (RoofNumber, RoofName, sortName, "
                                     "Address1, City) values (?, ?, ?, ?, ?)"_s;
        const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, "
                               "LastName, work, WorkPhone) values (?, ?, ?, ?, ?, ?)"_s;
        int personNumber = 0;
        dao::TransactionGuard transaction(MainDatabase);
        for (int i = 1; i <= HouseholdCount; ++i) {
            const QString last = QString::fromUtf8(kLastNames[i % 10]) + QString::number(i % 997);
            const QString first = QString::fromUtf8(kFirstNames[i % 6]);
            QList<dao::Value> values{i, first + u' ' + last, last + u", "_s + first,
                                     QString::number(i) + u" Oak St"_s, u"Springfield"_s};
            if (typed)
                values.append(i % 5);
            MainDatabase.execute(roof, values);
            for (int p = 0; p < 1 + i % 2; ++p) {
                const int number = p == 1 && i % 1000 == 1 ? personNumber : ++personNumber;
                MainDatabase.execute(person, {i, number, first, last, u"Acme"_s, u"555-0101"_s});
            }
        }
        transaction.commit();
    }
    ~UpgradeDatabase()
    {
        MainDatabase.close();
        OptionsDatabase.close();
    }
    QTemporaryDir folder;
};

// One upgrade step over the households, timed alone.
void runUpgradeStep(benchmark::State& state, bool (*step)())
{
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<UpgradeDatabase>(step);
        state.ResumeTiming();
        if (!step())
            state.SkipWithError("the step did not complete");
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["households/s"] =
        benchmark::Counter(double(HouseholdCount) * double(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_UpgradeStep30AddressTypes(benchmark::State& state)
{
    runUpgradeStep(state, &ConvertDatabase30);
}

void BM_UpgradeStep40Names(benchmark::State& state)
{
    runUpgradeStep(state, &ConvertDatabase40);
}

} // namespace

BENCHMARK(BM_StoreHouseholds)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreHouseholdsEarlierCollation)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreHouseholdsPreparedOnce)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreAsAddressBookVsPlainSqlite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StoreThroughExecuteVsPlainSqlite)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ListingInSortOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLetter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpgradeStep30AddressTypes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpgradeStep40Names)->Unit(benchmark::kMillisecond)->Iterations(1);

// The upgrade steps write to the debug window, which needs the application.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

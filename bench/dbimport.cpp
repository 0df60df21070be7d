// Importing another database of this program: a file of 100,000 households,
// each with two individuals and one address type, into a database of 100,000
// other households (Home edition, one run).
//
// Goal: at least 50,000 rows/s, households and individuals counted.
//
// BM_PlainSqliteOwnDatabaseLoop is the same-run reference: a plain SQLite C
// loop over the same files doing the import's work with statements prepared
// once (each source household read with its type and individuals, looked up
// by name in the main database, written with its type and individuals), in
// one transaction. The import reports its CPU rate against it
// (vs_sqlite_cpu, below 1 is slower).

#include "data/schema/schema.h"
#include "exchange/import/databasereaders.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"
#include "platform/prompts/prompts.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <ctime>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// Times the same copying job twice: once as a bare SQLite loop, once through ImportPND. Two files
// are generated on first use and kept for the whole process; each run writes to its own copy of
// the main one, so both start from identical data. The loop leaves its rows per CPU second in a
// global, which the import then divides into its own rate, so the loop has to run first.
constexpr int kHouseholds = 100000;
constexpr int kSourceHouseholds = 100000;
// Used both by fill() for the source and by the reference loop for the target; the two must agree,
// or assignments would point at type numbers that the loop did not insert.
constexpr int kTypes = 20;

// Answers the closing message without showing it.
class SilentPrompts : public Prompts
{
public:
    // Picks the first label of the comma-separated list, so "OK,Cancel" gives "OK"; a list without
    // a comma comes back whole.
    QString msgBox2(const QString&, const QString& buttons, const QString&, int, bool&) override
    {
        return buttons.section(u',', 0, 0);
    }
    int msgBox(const QString&, int, const QString&) override { return vbOK; }
    QString inputBox(const QString&, const QString&, const QString&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }
};

// A database of this program with `households` households named by `prefix`;
// with individuals and types when `source`.
void fill(const QString& path, const QString& prefix, int households, bool source)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    // The inserts share one transaction, since SQLite would otherwise commit after every
    // statement.
    dao::TransactionGuard transaction(db);
    if (source) {
        // Emptying the table first leaves exactly one version row, whatever the schema creation
        // put there.
        db.execute(u"delete from ProgramVersion"_s);
        db.execute(u"insert into ProgramVersion (ProgramVersion) values (5)"_s);
        for (int t = 1; t <= kTypes; ++t)
            db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                       {t, u"Type "_s + QString::number(t)});
    }
    int person = 0;
    for (int i = 1; i <= households; ++i) {
        const QString n = QString::number(i);
        // The prefix keeps the names of the two files apart ("Household 7" against "Imported 7"),
        // so a lookup by name finds no match and every source household counts as new.
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip, "
                   u"Phone, Anniversary, LastName) values (?,?,?,?,?,?,?,?,?,?)"_s,
                   {i, prefix + n, prefix + n, n + u" Main Street"_s, u"Springfield"_s, u"IL"_s,
                    u"62701"_s, u"555-"_s + n, QDateTime(QDate(1990, 6, 14), QTime(0, 0)),
                    prefix + n});
        // 1 + i % 20 stays within the type numbers 1 to 20: household 19 gets type 20, household
        // 20 gets type 1. Households of the main database get 0.
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                   {i, source ? 1 + i % kTypes : 0});
        // The running counter numbers individuals 1 to 200,000, household i holding 2i - 1 and 2i.
        // The main database gets none, which both benchmarks rely on.
        if (source)
            for (const QString& first : {u"Ann"_s, u"Bob"_s})
                db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                           u"work, WorkPhone, Email) values (?,?,?,?,?,?,?)"_s,
                           {i, ++person, first, prefix + n, u"Acme"_s, u"555-0100"_s,
                            first.toLower() + n + u"@example.com"_s});
    }
    transaction.commit();
}

double threadCpuSeconds()
{
    timespec now{};
    // This clock counts the calling thread's processor time alone: waiting for the disk is left
    // out, and so is any work done on other threads.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The reference's rows per CPU second, for the import's ratio.
double gSqliteRowsPerCpuSecond = 0;

QTemporaryDir& benchFolder()
{
    // A function-local static lives until the program exits, so the generated files outlast each
    // benchmark and are deleted with the folder at the end.
    static QTemporaryDir folder;
    return folder;
}

// The main database's template and the source, made once.
std::pair<QString, QString> benchFiles()
{
    const QString mainTemplate = benchFolder().filePath(u"main.mdb"_s);
    const QString source = benchFolder().filePath(u"source.pnd"_s);
    // The source is written last, so its presence means that the template exists too. Whichever
    // benchmark runs first pays for the filling, before its timed loop.
    if (!QFile::exists(source)) {
        fill(mainTemplate, u"Household "_s, kHouseholds, false);
        fill(source, u"Imported "_s, kSourceHouseholds, true);
    }
    return {mainTemplate, source};
}

void BM_PlainSqliteOwnDatabaseLoop(benchmark::State& state)
{
    const auto [mainTemplate, sourcePath] = benchFiles();
    const QString path = benchFolder().filePath(u"reference.mdb"_s);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // QFile::copy() does not overwrite an existing file, so a leftover has to go first.
        QFile::remove(path);
        QFile::copy(mainTemplate, path);
        // Read-only access keeps this loop from altering the source that BM_ImportOwnDatabase
        // reads afterwards.
        dao::OpenOptions readOnly;
        readOnly.readOnly = true;
        readOnly.keepJournalMode = true;
        dao::Database source(sourcePath, readOnly);
        dao::Database target(path);
        sqlite3* from = source.connection()->handle();
        sqlite3* to = target.connection()->handle();
        // The statement stays null when the SQL cannot be prepared. Stepping a null insert does
        // not return SQLITE_DONE, so ok turns false at its first use.
        const auto prepare = [](sqlite3* db, const char* sql) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
            return statement;
        };
        // The CPU clock is read at the edges of the timed part, so copying and opening the files
        // is not counted, while preparing and finalizing the statements is.
        const double before = threadCpuSeconds();
        state.ResumeTiming();

        sqlite3_stmt* households = prepare(
            from, "select RoofNumber, RoofName, sortName, Address1, Address2, City, State, Zip, "
                  "Email, Phone, Cell, Country, Anniversary, Notes, Fax from Roof order by "
                  "RoofNumber");
        sqlite3_stmt* types =
            prepare(from, "select RoofType from RoofTypeAssignment where RoofNumber = ?");
        sqlite3_stmt* people = prepare(
            from, "select FirstName, LastName, work, WorkPhone, BirthDate, BirthMonthNumber, "
                  "BirthDayNumber, Email, Notes from Person where RoofNumber = ? order by "
                  "PersonNumber");
        // Stands for the import's lookup by name. No match is expected, so a hit further down
        // counts as a failure.
        sqlite3_stmt* find =
            prepare(to, "select rowid, RoofNumber from Roof where RoofName = ? limit 1");
        sqlite3_stmt* roof = prepare(
            to, "insert into Roof (RoofNumber, RoofName, sortName, Address1, Address2, City, "
                "State, Zip, Email, Phone, Cell, Country, Anniversary, Notes, Fax) values (?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* assignment =
            prepare(to, "insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)");
        sqlite3_stmt* person = prepare(
            to, "insert into Person (RoofNumber, PersonNumber, FirstName, LastName, work, "
                "WorkPhone, BirthDate, BirthMonthNumber, BirthDayNumber, Email, Notes) values (?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        sqlite3_stmt* type = prepare(to, "insert into RoofType (RoofTypeNumber, Description) "
                                         "values (?, ?)");
        // "immediate" takes the write lock at once instead of at the first insert.
        bool ok = sqlite3_exec(to, "begin immediate", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (int t = 1; t <= kTypes && ok; ++t) {
            sqlite3_bind_int(type, 1, t);
            const QByteArray description = "Type " + QByteArray::number(t);
            // SQLITE_TRANSIENT makes SQLite copy the text. The binding outlasts this turn of the
            // loop, but description does not.
            sqlite3_bind_text(type, 2, description.constData(), int(description.size()),
                              SQLITE_TRANSIENT);
            ok = sqlite3_step(type) == SQLITE_DONE;
            sqlite3_reset(type);
        }
        // Numbering continues after the template's households, so the first one copied becomes
        // 100001. Individuals start at 1 because the template has none.
        int roofNumber = kHouseholds;
        int personNumber = 0;
        int64_t rows = 0;
        while (ok && sqlite3_step(households) == SQLITE_ROW) {
            const int sourceNumber = sqlite3_column_int(households, 0);
            // The value goes straight from one statement to the other, keeping its type and any
            // null; sqlite3_bind_value makes its own copy.
            sqlite3_bind_value(find, 1, sqlite3_column_value(households, 1));
            if (sqlite3_step(find) == SQLITE_ROW)
                ok = false;
            // A statement must be reset before its parameters can be bound again, hence the reset
            // after every use in this loop.
            sqlite3_reset(find);
            sqlite3_bind_int(roof, 1, ++roofNumber);
            // Column c goes to parameter c + 1, as both lists have the same order: Fax is column
            // 14 and parameter 15. Column 0, the old number, is replaced by the new one bound
            // above.
            for (int c = 1; c < 15; ++c)
                sqlite3_bind_value(roof, c + 1, sqlite3_column_value(households, c));
            ok = ok && sqlite3_step(roof) == SQLITE_DONE;
            sqlite3_reset(roof);
            // Types and individuals are looked up by the source's number but written under the new
            // one: household 1's rows are read with 1 and stored with 100001.
            sqlite3_bind_int(types, 1, sourceNumber);
            while (ok && sqlite3_step(types) == SQLITE_ROW) {
                sqlite3_bind_int(assignment, 1, roofNumber);
                sqlite3_bind_value(assignment, 2, sqlite3_column_value(types, 0));
                ok = sqlite3_step(assignment) == SQLITE_DONE;
                sqlite3_reset(assignment);
            }
            sqlite3_reset(types);
            sqlite3_bind_int(people, 1, sourceNumber);
            while (ok && sqlite3_step(people) == SQLITE_ROW) {
                sqlite3_bind_int(person, 1, roofNumber);
                sqlite3_bind_int(person, 2, ++personNumber);
                // Parameters 1 and 2 hold the new numbers, so column c goes to c + 3: BirthDate,
                // column 4, is parameter 7.
                for (int c = 0; c < 9; ++c)
                    sqlite3_bind_value(person, c + 3, sqlite3_column_value(people, c));
                ok = sqlite3_step(person) == SQLITE_DONE;
                sqlite3_reset(person);
                ++rows;
            }
            sqlite3_reset(people);
            ++rows;
        }
        ok = ok && sqlite3_exec(to, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
        // Households and individuals are counted, type assignments are not: 100,000 + 200,000 =
        // 300,000, the same three rows per household that both rates use.
        if (!ok || rows != int64_t(kSourceHouseholds) * 3)
            state.SkipWithError("the reference did not copy every row");
        // Finalized before the databases are closed, because SQLite will not fully close a
        // connection that still has statements. Finalizing a null statement does nothing.
        for (sqlite3_stmt* statement : {households, types, people, find, roof, assignment, person, type})
            sqlite3_finalize(statement);

        state.PauseTiming();
        cpu += threadCpuSeconds() - before;
        target.close();
        source.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    // Iterations are multiplied in because cpu adds up over all of them; one run taking 3 CPU
    // seconds would give 100,000 rows per second.
    gSqliteRowsPerCpuSecond = double(kSourceHouseholds) * 3 * double(state.iterations()) / cpu;
    state.counters["rows/s_cpu"] = gSqliteRowsPerCpuSecond;
    state.SetItemsProcessed(state.iterations() * kSourceHouseholds * 3);
}

void BM_ImportOwnDatabase(benchmark::State& state)
{
    const auto [mainTemplate, source] = benchFiles();
    QTemporaryDir& folder = benchFolder();
    double cpu = 0;
    CachedOfficeEdition = false;
    StartupInProgress = false;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(u"run%1.mdb"_s.arg(++runs));
        QFile::copy(mainTemplate, path);
        // ImportPND is not given a target, so the global database is pointed at this run's copy;
        // the check below counts in the same one.
        MainDatabase = dao::Database(path);
        ImportSeams seams;
        // The callbacks answer at once, so nothing waits for a user and neither progress display
        // nor yielding adds to the time.
        seams.askDuplicate = [](const QString&) { return u"addall"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        QList<ImportTypeChoice> types;
        const double before = threadCpuSeconds();
        state.ResumeTiming();

        ImportPND(source, types, seams, {});

        state.PauseTiming();
        cpu += threadCpuSeconds() - before;
        // The template holds no individuals, so the total must be exactly the 200,000 of the
        // source. The count runs while timing is paused.
        const qint64 people =
            MainDatabase.openRecordset(u"select count(*) as n from Person"_s).field(u"n"_s).toLongLong();
        if (people != 2 * kSourceHouseholds)
            state.SkipWithError("the run did not import every individual");
        MainDatabase.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSourceHouseholds * 3);
    const double perCpuSecond = double(kSourceHouseholds) * 3 * double(state.iterations()) / cpu;
    state.counters["rows/s_cpu"] = perCpuSecond;
    // The reference rate is still 0 if that benchmark was filtered out; the ratio is then left out
    // instead of dividing by zero. A value of 0.5 means half the reference's rate.
    if (gSqliteRowsPerCpuSecond > 0)
        state.counters["vs_sqlite_cpu"] = perCpuSecond / gSqliteRowsPerCpuSecond;
}

// Benchmarks run in the order of registration by default, so the reference must stay above the
// import for the ratio to appear.
BENCHMARK(BM_PlainSqliteOwnDatabaseLoop)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportOwnDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Installed before any benchmark runs, so a message raised during the import gets its answer
    // from SilentPrompts instead of stopping the run.
    installPrompts(std::make_unique<SilentPrompts>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

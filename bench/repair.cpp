// The repair of a damaged main database: every row on a readable page read
// page by page from the file, against a plain SQLite copy of the same rows
// read through the engine's own tree from the sound file (the least any
// rebuild of the file costs), in one run: "ratio" is repair time / copy time.

#include "bench/freshdatabases.h"
#include "data/repair/householdsremade.h"
#include "data/repair/repair.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/dao/transactionguard.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// An address book of `households` households, each with two individuals and
// an address type, closed with every page in the file.
QString makeAddressBook(const QString& folder, int households)
{
    const QString path = bench::householdsTemplate(folder, households);
    dao::Database db(path);
    dao::TransactionGuard transaction(db);
    for (int p = 0; p < 2; ++p)
        db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                   "select RoofNumber, 2 * RoofNumber + %1, 'First ' || RoofNumber, "
                   "'Last ' || RoofNumber from Roof"_s.arg(p));
    transaction.commit();
    db.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    db.close();
    return path;
}

// Overwrites the start of an interior page of the household table, which
// cuts the rows of every leaf below it off from the tree.
void damageAnInteriorPage(const QString& path)
{
    int page = 0;
    int size = 0;
    {
        dao::Database db(path, {.readOnly = true});
        dao::Statement pages(db.connection()->handle(),
                             u"select pageno from dbstat where name = 'Roof' and pagetype = "
                             "'internal' and path <> '/' limit 1"_s,
                             dao::SqlContext::Read);
        page = pages.step() ? int(pages.value(0).toLongLong()) : 2;
        dao::Statement pageSize(db.connection()->handle(), u"PRAGMA page_size"_s,
                                dao::SqlContext::Read);
        pageSize.step();
        size = int(pageSize.value(0).toLongLong());
    }
    QFile file(path);
    if (file.open(QIODevice::ReadWrite) && file.seek(qint64(page - 1) * size))
        file.write(QByteArray(64, '\x5A'));
}

// SQLite's own copy of every table of the sound file, rows through the
// engine's tree, then the indexes: the rebuild a repair is measured against.
void plainCopy(const QString& from, const QString& to)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(to).constData(), &db);
    dao::registerTextFunctions(db);
    const QByteArray attach = "ATTACH " + dao::quoteText(from).toUtf8() + " AS src";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QList<QByteArray> tables, indexes;
    sqlite3_stmt* schema = nullptr;
    sqlite3_prepare_v2(db,
                       "select type, name, sql from src.sqlite_schema where sql is not null and "
                       "name not like 'sqlite%'",
                       -1, &schema, nullptr);
    while (sqlite3_step(schema) == SQLITE_ROW) {
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(schema, 0));
        const QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(schema, 1));
        const QByteArray sql = reinterpret_cast<const char*>(sqlite3_column_text(schema, 2));
        if (type == "table") {
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            tables << name;
        } else {
            indexes << sql;
        }
    }
    sqlite3_finalize(schema);
    for (const QByteArray& table : tables) {
        const QByteArray copy = "INSERT INTO main.\"" + table + "\" SELECT * FROM src.\"" + table
                                + "\" ORDER BY rowid";
        sqlite3_exec(db, copy.constData(), nullptr, nullptr, nullptr);
    }
    for (const QByteArray& index : indexes)
        sqlite3_exec(db, index.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void BM_RepairVsPlainCopy(benchmark::State& state)
{
    const int households = int(state.range(0));
    QTemporaryDir folder;
    const QString sound = makeAddressBook(folder.path(), households);
    const QString damaged = folder.filePath(u"damaged.mdb"_s);
    QFile::copy(sound, damaged);
    damageAnInteriorPage(damaged);

    double repairSeconds = 0;
    double copySeconds = 0;
    int64_t lost = 0;
    for (auto _ : state) {
        const QString repaired = folder.filePath(u"repaired.mdb"_s);
        const QString copied = folder.filePath(u"copied.mdb"_s);
        QFile::remove(repaired);
        QFile::remove(copied);
        QElapsedTimer timer;
        timer.start();
        const RepairReport report = repairDatabaseInto(damaged, repaired, remakeMissingHouseholds);
        const double repair = double(timer.nsecsElapsed()) / 1e9;
        lost += report.lost(u"Roof"_s);
        timer.restart();
        plainCopy(sound, copied);
        const double copy = double(timer.nsecsElapsed()) / 1e9;
        repairSeconds += repair;
        copySeconds += copy;
        state.SetIterationTime(repair);
    }
    state.counters["repair s"] = repairSeconds / double(state.iterations());
    state.counters["plain copy s"] = copySeconds / double(state.iterations());
    state.counters["ratio"] = repairSeconds / copySeconds;
    state.counters["households lost"] = double(lost) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_RepairVsPlainCopy)
    ->Arg(100000)
    ->Arg(600000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The repair writes to the debug window, which needs the application.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Walking a large table from start to end through a recordset, as the
// start-up procedures do over every household: on the table by name and
// through a select on it. Besides the time, each run reports how far the
// process's peak resident memory rose during the walk (peak_MiB).

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int RowCount = 1000000;

// A database with one table of a million households.
struct WalkDatabase
{
    WalkDatabase()
    {
        db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        db.execute(u"create table Roof (RoofNumber integer, RoofName text(50), "
                   "Address1 text(50), City text(30), Zip text(10))"_s);
        dao::TransactionGuard transaction(db);
        for (int i = 1; i <= RowCount; ++i) {
            const QString n = QString::number(i);
            db.execute(u"insert into Roof (RoofNumber, RoofName, Address1, City, Zip) "
                       "values (?, ?, ?, ?, ?)"_s,
                       {i, u"Household "_s + n, n + u" Main Street"_s, u"Springfield"_s,
                        u"62701"_s});
        }
        transaction.commit();
    }
    QTemporaryDir folder;
    dao::Database db;
};

WalkDatabase& walkDatabase()
{
    static std::unique_ptr<WalkDatabase> made = std::make_unique<WalkDatabase>();
    return *made;
}

// A line of /proc/self/status in bytes ("VmRSS:", "VmHWM:").
double statusBytes(const QByteArray& key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// Lets the peak start again from the present resident size.
void resetPeak()
{
    malloc_trim(0);
    QFile refs(u"/proc/self/clear_refs"_s);
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

void walk(benchmark::State& state, const QString& source)
{
    dao::Database& db = walkDatabase().db;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const double before = statusBytes("VmRSS:");
        state.ResumeTiming();
        qint64 count = 0;
        {
            dao::Recordset rs = db.openRecordset(source);
            for (; !rs.eof(); rs.moveNext()) {
                benchmark::DoNotOptimize(rs.field(u"RoofName"_s));
                ++count;
            }
        }
        state.PauseTiming();
        grown = std::max(grown, statusBytes("VmHWM:") - before);
        if (count != RowCount)
            state.SkipWithError("walk incomplete");
        state.ResumeTiming();
    }
    state.counters["rows/s"] = benchmark::Counter(double(RowCount) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["peak_MiB"] = grown / (1024 * 1024);
}

void BM_WalkTable(benchmark::State& state)
{
    walk(state, u"Roof"_s);
}

void BM_WalkSelect(benchmark::State& state)
{
    walk(state, u"select RoofNumber, RoofName, City from Roof"_s);
}

} // namespace

BENCHMARK(BM_WalkTable)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WalkSelect)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

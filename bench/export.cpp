// The export of 100,000 households with two individuals each, of one
// address type: to a comma-delimited file with the individuals (300,000
// lines) and to a database file of the program's layout (about 400,000
// rows).
//
// Goals: the comma-delimited file within 1 s; the database within 3 s.

#include "bench/freshdatabases.h"
#include "data/schema/schema.h"
#include "exchange/export/csvexport.h"
#include "exchange/export/databaseexport.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/prompts/prompts.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;
using namespace pendrel;

namespace {

constexpr int Households = 100000;

// Answers the closing message without showing it.
class SilentPrompts : public Prompts
{
public:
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

void prepare(QTemporaryDir& folder)
{
    bench::openFreshDatabases(folder.path(), false);
    QDir().mkpath(folder.filePath(u"program/data"_s));
    ProgramFolder = folder.filePath(u"program"_s) + u'/';
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        dao::Database shell =
            dao::Database::create(folder.filePath(u"program/data/Export.mdb"_s), options);
        schema::createMainDatabase(shell);
    }
    MainDatabase.beginTrans();
    MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (1, ?)"_s,
                         {dao::Value(u"Friends"_s)});
    const dao::Value anniversary(QDate(1999, 6, 9).startOfDay());
    for (int i = 1; i <= Households; ++i) {
        MainDatabase.execute(
            u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip,"
            u" Country, Phone, Cell, Fax, Email, Anniversary, Notes) values (?, ?, ?, ?,"
            u" 'Boston', 'MA', ?, 'USA', '555-1000', '555-1001', '555-1002', 'a@b.org', ?,"
            u" 'gate \"code\" 12')"_s,
            {dao::Value(i), dao::Value(u"The Lee%1 Family"_s.arg(i)),
             dao::Value(u"Lee%1"_s.arg(i)), dao::Value(u"%1 Elm Street"_s.arg(i % 997)),
             dao::Value(QString::number(10000 + i % 9000)), anniversary});
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 1)"_s,
                             {dao::Value(i)});
        for (int p = 0; p < 2; ++p)
            MainDatabase.execute(
                u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, Email,"
                u" WorkPhone, BirthDate, Notes) values (?, ?, ?, 'Lee', 'p@b.org', '555-2000', ?,"
                u" 'tea')"_s,
                {dao::Value(i), dao::Value(2 * i + p), dao::Value(u"Kid%1"_s.arg(p)),
                 anniversary});
    }
    MainDatabase.commitTrans();
}

QString targetIn(const char* name)
{
    return QDir::temp().filePath(QString::fromLatin1(name));
}

void BM_ExportCsv(benchmark::State& state)
{
    const QString path = targetIn("pendrel-bench-export.csv");
    int32_t count = 0;
    for (auto _ : state) {
        QFile::remove(path);
        count = 0;
        benchmark::DoNotOptimize(ExportCSV(path, {1}, true, count));
    }
    state.counters["lines"] = count;
    QFile::remove(path);
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportDatabase(benchmark::State& state)
{
    const QString path = targetIn("pendrel-bench-export.mdb");
    int32_t count = 0;
    for (auto _ : state) {
        QFile::remove(path);
        benchmark::DoNotOptimize(ExportDatabase(path, {1}, count));
    }
    state.counters["households"] = count;
    QFile::remove(path);
}
BENCHMARK(BM_ExportDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installPrompts(std::make_unique<SilentPrompts>());
    QTemporaryDir folder;
    prepare(folder);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

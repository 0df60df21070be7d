// Importing another database of this program: a file of 100,000 households,
// each with two individuals and one address type, into a database of 100,000
// other households (Home edition, one run).
//
// Goal: at least 50,000 rows/s, households and individuals counted.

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

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kHouseholds = 100000;
constexpr int kSourceHouseholds = 100000;
constexpr int kTypes = 20;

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

// A database of this program with `households` households named by `prefix`;
// with individuals and types when `source`.
void fill(const QString& path, const QString& prefix, int households, bool source)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    dao::TransactionGuard transaction(db);
    if (source) {
        db.execute(u"delete from ProgramVersion"_s);
        db.execute(u"insert into ProgramVersion (ProgramVersion) values (5)"_s);
        for (int t = 1; t <= kTypes; ++t)
            db.execute(u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                       {t, u"Type "_s + QString::number(t)});
    }
    int person = 0;
    for (int i = 1; i <= households; ++i) {
        const QString n = QString::number(i);
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Address1, City, State, Zip, "
                   u"Phone, Anniversary, LastName) values (?,?,?,?,?,?,?,?,?,?)"_s,
                   {i, prefix + n, prefix + n, n + u" Main Street"_s, u"Springfield"_s, u"IL"_s,
                    u"62701"_s, u"555-"_s + n, QDateTime(QDate(1990, 6, 14), QTime(0, 0)),
                    prefix + n});
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                   {i, source ? 1 + i % kTypes : 0});
        if (source)
            for (const QString& first : {u"Ann"_s, u"Bob"_s})
                db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName, "
                           u"work, WorkPhone, Email) values (?,?,?,?,?,?,?)"_s,
                           {i, ++person, first, prefix + n, u"Acme"_s, u"555-0100"_s,
                            first.toLower() + n + u"@example.com"_s});
    }
    transaction.commit();
}

void BM_ImportOwnDatabase(benchmark::State& state)
{
    static QTemporaryDir folder;
    const QString mainTemplate = folder.filePath(u"main.mdb"_s);
    const QString source = folder.filePath(u"source.pnd"_s);
    if (!QFile::exists(source)) {
        fill(mainTemplate, u"Household "_s, kHouseholds, false);
        fill(source, u"Imported "_s, kSourceHouseholds, true);
    }
    CachedOfficeEdition = false;
    StartupInProgress = false;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = folder.filePath(u"run%1.mdb"_s.arg(++runs));
        QFile::copy(mainTemplate, path);
        MainDatabase = dao::Database(path);
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"addall"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        QList<ImportTypeChoice> types;
        state.ResumeTiming();

        ImportPND(source, types, seams, {});

        state.PauseTiming();
        const qint64 people =
            MainDatabase.openRecordset(u"select count(*) as n from Person"_s).field(u"n"_s).toLongLong();
        if (people != 2 * kSourceHouseholds)
            state.SkipWithError("the run did not import every individual");
        MainDatabase.close();
        QFile::remove(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSourceHouseholds * 3);
}

BENCHMARK(BM_ImportOwnDatabase)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    installPrompts(std::make_unique<SilentPrompts>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

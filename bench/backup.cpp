// The user's backup and the automatic backup at exit of a main database of
// about 100 MB (300,000 households with their individuals).
//
// Goals: the backup (compaction of the closed database, the compacted copy
// to the target, the row-by-row check of the copy) within 5 s; the automatic
// backup at exit, in its costlier run that also moves the generations on
// (Backup1 and Backup2 written), within 2 s. The automatic backup's copy of
// the database, read as one committed state while others may write it, is
// also timed on its own beside a copy of the file's bytes.

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "data/schema/schema.h"
#include "data/folders/databasefolders.h"
#include "exchange/backup/autobackup.h"
#include "exchange/backup/backuprestore.h"
#include "data/copies/committedcopy.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "platform/dao/database.h"
#include "platform/dao/transactionguard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

constexpr int kHouseholds = 300000;

const QString kNotes = u"Met at the spring fair; prefers letters to calls."_s;

// The data folder of the run, with a main database of that size made once.
struct BenchFolders
{
    BenchFolders()
    {
        DataFolder = root.filePath(u"Data/"_s);
        QDir().mkpath(DataFolder);
        MainDatabasePath = DataFolder + u"qlnpnd.mdb"_s;
        dao::Database db = dao::Database::create(MainDatabasePath);
        schema::createMainDatabase(db);
        const QString roof = u"insert into Roof (RoofNumber, RoofName, SortName, Address1, City, State, Zip, "
                             "Phone, EMail, Notes) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
        const QString person = u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                               "values (?, ?, ?, ?)"_s;
        dao::TransactionGuard transaction(db);
        int personNumber = 0;
        for (int i = 1; i <= kHouseholds; ++i) {
            const QString last = u"Family%1"_s.arg(i % 9973);
            db.execute(roof, {i, u"The "_s + last + u"s"_s, last, QString::number(i) + u" Oak Street"_s,
                              u"Springfield"_s, u"IL"_s, u"62704"_s, u"555-0100"_s,
                              last.toLower() + u"@example.com"_s, kNotes});
            for (int p = 0; p < 1 + i % 2; ++p)
                db.execute(person, {i, ++personNumber, u"Ann"_s, last});
        }
        transaction.commit();
        db.close();
        QFile images(DataFolder + u"Images.mdb"_s);
        images.open(QIODevice::WriteOnly);
        images.write(QByteArray(64 * 1024, 'i'));
    }

    QTemporaryDir root;
};

BenchFolders& folders()
{
    static BenchFolders made;
    return made;
}

void BM_BackupDatabase(benchmark::State& state)
{
    BenchFolders& bench = folders();
    const QString target = bench.root.filePath(u"media/Backup.pnd"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());
    int32_t rows = 0;
    for (auto _ : state) {
        CompactDatabase();
        writeBackupCopy(target);
        rows = 0;
        if (!VerifyDatabase(target, u"Roof"_s, rows))
            state.SkipWithError("the copy did not verify");
    }
    state.counters["households"] = rows;
    state.counters["MB"] = double(QFileInfo(MainDatabasePath).size()) / (1024.0 * 1024.0);
}

// The parts of the backup, each on its own.
void BM_BackupParts(benchmark::State& state)
{
    folders();
    const QString target = folders().root.filePath(u"media/Part.pnd"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());
    writeBackupCopy(target);
    for (auto _ : state) {
        int32_t rows = 0;
        switch (state.range(0)) {
        case 0: CompactDatabase(); break;
        case 1: writeBackupCopy(target); break;
        case 2: VerifyDatabase(target, u"Roof"_s, rows); break;
        }
    }
}

void BM_AutoBackupMovingGenerations(benchmark::State& state)
{
    folders(); // the data folder and the database the backups copy
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(automaticBackupPath(2));
        state.ResumeTiming();
        AutoBackup();
    }
    state.counters["MB"] = double(QFileInfo(automaticBackupPath(2)).size()) / (1024.0 * 1024.0);
}

// The automatic backup's copy of the main database: 0 the file's bytes, 1 the
// database as committed at one moment.
void BM_AutoBackupCopy(benchmark::State& state)
{
    folders();
    const QString target = folders().root.filePath(u"media/Copy.pnd"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());
    for (auto _ : state) {
        if (state.range(0) == 0)
            copyFileChecked(MainDatabasePath, target);
        else
            writeCommittedCopy(MainDatabasePath, target);
    }
    state.counters["MB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
}

} // namespace

BENCHMARK(BM_BackupDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AutoBackupCopy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AutoBackupMovingGenerations)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The automatic backup's folder lies under the user's data folder.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    QApplication app(argc, argv);
    AppSubFolder = ProductName;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

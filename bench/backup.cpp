// The user's backup and the automatic backup at exit of a main database of
// about 100 MB (300,000 households with their individuals).
//
// Goals: the backup (compaction of the closed database, the copy to the
// target, the row-by-row check of the copy) within 5 s; the automatic backup
// at exit, in its costlier run that also moves the generations on (Backup1
// and Backup2 written), within 2 s. The automatic backup's copy of the
// database, read as one committed state while others may write it, takes at
// most 1.3 times a copy of the same file's bytes, timed beside it; another
// user's save waits for it no longer than reading the file's bytes takes.

#include "data/compaction/compaction.h"
#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/schema/schema.h"
#include "exchange/backup/autobackup.h"
#include "exchange/backup/backuprestore.h"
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

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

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

// Milliseconds a call takes.
double millisecondsOf(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The automatic backup's copy of the main database, read as committed at
// one moment, and a copy of the same file's bytes, taken in turns in each
// iteration; the time reported is the backup's copy, and "ratio" is its time
// over the byte copy's. 0: the database closed, as at the end of a run; 1:
// another program keeps its last saves in the log beside the file.
void BM_AutoBackupCopy(benchmark::State& state)
{
    folders();
    const QString target = folders().root.filePath(u"media/Copy.pnd"_s);
    const QString bytes = folders().root.filePath(u"media/Bytes.pnd"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());
    std::optional<dao::Database> other;
    if (state.range(0) == 1) {
        other.emplace(MainDatabasePath);
        other->execute(u"update Roof set Notes = Notes || '.' where RoofNumber % 100 = 0"_s);
    }
    double copyTime = 0;
    double byteTime = 0;
    for (auto _ : state) {
        byteTime += millisecondsOf([&] { copyFileChecked(MainDatabasePath, bytes); });
        const double copy = millisecondsOf([&] { writeCommittedCopy(MainDatabasePath, target); });
        copyTime += copy;
        state.SetIterationTime(copy / 1000.0);
    }
    if (other) {
        other->execute(u"update Roof set Notes = ? where RoofNumber % 100 = 0"_s, {kNotes});
        other.reset();
    }
    state.counters["MB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
    state.counters["bytes_ms"] = byteTime / double(state.iterations());
    state.counters["ratio"] = copyTime / byteTime;
}

// How long another user's save waits while the automatic backup copies the
// shared database (a rollback journal, so that a save waits for the copy's
// reading): the longest wait of a save that met a copy ("wait_ms"), beside
// the time it takes to read the file's bytes, from the system's cache
// ("read_ms"), and the whole copy, made durable ("copy_ms").
void BM_SaveWaitDuringCopy(benchmark::State& state)
{
    folders();
    const QString shared = folders().root.filePath(u"shared/qlnpnd.mdb"_s);
    QDir().mkpath(QFileInfo(shared).absolutePath());
    if (!QFileInfo::exists(shared))
        writeCommittedCopy(MainDatabasePath, shared);
    const QString target = folders().root.filePath(u"media/Shared.pnd"_s);
    QDir().mkpath(QFileInfo(target).absolutePath());

    std::atomic<bool> copying = false;
    std::atomic<bool> done = false;
    std::atomic<double> longestWait = 0;
    std::thread user([&] {
        dao::OpenOptions options;
        options.sharedFolder = true;
        options.busyTimeoutMs = 60000;
        dao::Database db(shared, options);
        // What is timed is the wait for the copy's lock, not the disk's time
        // to make the save durable.
        db.execute(u"PRAGMA synchronous = OFF"_s);
        for (int key = kHouseholds + 1; !done; ++key) {
            const bool during = copying;
            const double wait = millisecondsOf([&] {
                db.execute(u"insert into Roof (RoofNumber, RoofName, SortName) "
                           "values (?, 'Saved', 'Saved')"_s,
                           {key});
            });
            if (during && wait > longestWait)
                longestWait = wait;
        }
        db.execute(u"delete from Roof where RoofNumber > ?"_s, {kHouseholds});
    });
    double readTime = 0;
    double copyTime = 0;
    for (auto _ : state) {
        readTime += millisecondsOf([&] {
            QFile file(shared);
            file.open(QIODevice::ReadOnly);
            while (!file.read(1 << 20).isEmpty()) {
            }
        });
        copying = true;
        copyTime += millisecondsOf([&] { writeCommittedCopy(shared, target); });
        copying = false;
    }
    done = true;
    user.join();
    state.counters["wait_ms"] = longestWait.load();
    state.counters["read_ms"] = readTime / double(state.iterations());
    state.counters["copy_ms"] = copyTime / double(state.iterations());
}

} // namespace

BENCHMARK(BM_BackupDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BackupParts)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AutoBackupCopy)
    ->DenseRange(0, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SaveWaitDuringCopy)->Unit(benchmark::kMillisecond)->Iterations(5);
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

// An Office import into a database that two accounts of one group share in
// a folder (rollback journal): while one account imports, the other's saves
// go through within a second, and the import keeps what it counts, also when
// it is killed at any moment; two imports at once never give one key twice.
// Each account is a process of its own.

#include "addressbook/office/officerecords.h"
#include "data/opening/mainopenoptions.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "tests/support/childprocess.h"
#include "tests/support/shareddatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <random>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::kAlice;
using test::kBob;

// The saves made while the import runs, and after a kill of it.
constexpr int kSavesDuringImport = 8;
constexpr int kSavesAfterKill = 3;
constexpr int kMostSaves = 64;
// How long the test waits for what it needs to see; a generous limit.
constexpr auto kPatience = std::chrono::seconds(90);
// The records the import would go on to; it is stopped long before.
constexpr int kSourceRows = 50000000;

using Clock = std::chrono::steady_clock;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// What the accounts' processes tell the test, in memory they share.
struct Shared
{
    struct Save
    {
        qint64 begun = 0;
        qint64 ended = 0;
        int rowBefore = 0;   // the import's record as the save began
        int rowAfter = 0;    // and as it ended
        bool importing = false;   // the import was running all along
        bool afterKill = false;
    };
    // An account's import.
    struct Import
    {
        std::atomic<int> row{0};         // the record it is at
        std::atomic<bool> ended{false};  // by itself (never when killed)
        int counted = -1;   // Records Imported, as its closing message gives it
        int stored = -1;    // its records stored, as it finds them after
    };
    Import imports[2];
    std::atomic<bool> killed{false};
    std::atomic<bool> stop{false};         // the importer's user clicks Cancel Import
    bool cancelWhenSaved = false;          // the saves done, the import is cancelled
    std::atomic<int> savesDuringImport{0};
    std::atomic<int> saveCount{0};
    Save saves[kMostSaves];
};

// The listings of each account's source: their names and their town.
QString importedName(int who, int row)
{
    return (who == 0 ? u"Imported %1"_s : u"Brought %1"_s).arg(row);
}

QString townOf(int who)
{
    return who == 0 ? u"Shelbyville"_s : u"Ogdenville"_s;
}

// The one value of a query ("select ... as n"), 0 for none or Null.
qint64 number(dao::Database& db, const QString& sql, const QList<dao::Value>& params = {})
{
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    return rs.eof() || rs.field(u"n"_s).isNull() ? 0 : rs.field(u"n"_s).toLongLong();
}

class OfficeImportSharedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        mShared = static_cast<Shared*>(::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(mShared, MAP_FAILED);
        new (mShared) Shared;
        test::makeSharedDatabase(folder(), database(), 1000);
    }

    void TearDown() override
    {
        if (mShared != MAP_FAILED && mShared)
            ::munmap(mShared, sizeof(Shared));
    }

    QString folder() const { return mRoot.filePath(u"shared"_s); }
    QString database() const { return folder() + u"/qlnpnd.mdb"_s; }

    // One account's import of new listings, one by one as a reader hands
    // them, until its user clicks Cancel Import; it then notes what its
    // closing message counts and what is stored.
    std::function<int()> importer(int who = 0)
    {
        return [this, who] {
            Shared::Import& mine = mShared->imports[who];
            CachedOfficeEdition = true;
            StartupInProgress = false;
            MainDatabase = dao::Database(database(), mainDatabaseOpenOptions());
            ImportSeams seams;
            seams.askDuplicate = [](const QString&) { return u"add"_s; };
            seams.progress = [&mine](int32_t row, int32_t) { mine.row = row; };
            seams.yield = [this] {
                if (mShared->stop)
                    ImportCancelled = -1;
            };
            ImportRun run(seams);
            for (int row = 1; row <= kSourceRows && run.Status != importstatus::Cancel; ++row) {
                ImportRecord record;
                record.RoofName = importedName(who, row);
                record.sortName = record.RoofName;
                record.City = townOf(who);
                record.RoofTypes = {2};
                run.ImportPNDRecord(record, row, kSourceRows);
            }
            const bool whole = run.finish();
            mine.counted = run.Counts.Imported;
            mine.stored = int(number(MainDatabase, u"select count(*) as n from Roof where City = ?"_s,
                                     {townOf(who)}));
            mine.ended = true;
            return whole && !::testing::Test::HasFailure() ? 0 : 1;
        };
    }

    // The other account's saves of new households, as the address book
    // stores them, one every little while: each is timed and noted with the
    // import's progress around it. It saves while the import runs until it
    // has saved enough, and after a kill of the import some more.
    std::function<int()> saver()
    {
        return [this] {
            CachedOfficeEdition = true;
            StartupInProgress = false;
            MainDatabase = dao::Database(database(), mainDatabaseOpenOptions());
            const Clock::time_point giveUp = Clock::now() + kPatience;
            while (mShared->imports[0].row < 100 && Clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            int afterKill = 0;
            while (Clock::now() < giveUp && mShared->saveCount < kMostSaves) {
                Shared::Save save;
                save.afterKill = mShared->killed;
                const bool importing = !save.afterKill && !mShared->imports[0].ended;
                save.rowBefore = mShared->imports[0].row;
                save.begun = nowMs();
                const QString name = u"Saved %1"_s.arg(mShared->saveCount + 1);
                {
                    dao::TransactionGuard transaction(MainDatabase);
                    writeRoof(0, {{u"RoofName"_s, name}, {u"sortName"_s, name}});
                    transaction.commit();
                }
                save.ended = nowMs();
                save.rowAfter = mShared->imports[0].row;
                save.importing = importing && !mShared->killed && !mShared->imports[0].ended;
                mShared->saves[mShared->saveCount] = save;
                ++mShared->saveCount;
                if (save.importing)
                    ++mShared->savesDuringImport;
                if (save.afterKill)
                    ++afterKill;
                if (mShared->cancelWhenSaved) {
                    if (mShared->savesDuringImport >= kSavesDuringImport)
                        mShared->stop = true;
                    if (mShared->imports[0].ended)
                        break;
                } else if (mShared->killed && afterKill >= kSavesAfterKill) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    // Every save went through within a second; several of them while the
    // import wrote records (overlap).
    void expectSavesWithinASecond(int duringImport)
    {
        qint64 longest = 0;
        int importWentOn = 0;
        for (int i = 0; i < mShared->saveCount; ++i) {
            const Shared::Save& save = mShared->saves[i];
            longest = std::max(longest, save.ended - save.begun);
            EXPECT_LT(save.ended - save.begun, 1000)
                << "save " << i + 1 << (save.afterKill ? " after the kill" : "");
            if (save.importing && save.rowAfter > save.rowBefore)
                ++importWentOn;
        }
        EXPECT_GE(mShared->savesDuringImport.load(), duringImport);
        EXPECT_GE(importWentOn, duringImport / 2)
            << "the import wrote records during only " << importWentOn << " of the saves";
        RecordProperty("longest_save_ms", int(longest));
        RecordProperty("saves_while_the_import_wrote", importWentOn);
    }

    // What the file holds is whole: no damage, every household under a key
    // of its own, the counter of keys past every key, each imported
    // household with its type, and the saves all kept.
    void expectConsistentFile(dao::Database& db)
    {
        QStringList problems;
        EXPECT_TRUE(db.integrityCheck(&problems)) << problems.join(u"; "_s).toStdString();
        EXPECT_EQ(number(db, u"select count(*) as n from (select RoofNumber from Roof group by "
                             u"RoofNumber having count(*) > 1)"_s),
                  0)
            << "a key was given twice";
        EXPECT_GE(number(db, u"select Option as n from NumberOptions where OptionNumber = 64"_s),
                  number(db, u"select max(RoofNumber) as n from Roof"_s));
        EXPECT_EQ(number(db, u"select count(*) as n from Roof where City in ('Shelbyville', "
                             u"'Ogdenville') and "
                             u"RoofNumber not in (select RoofNumber from RoofTypeAssignment "
                             u"where RoofType = 2)"_s),
                  0);
        EXPECT_EQ(number(db, u"select count(*) as n from Roof where RoofName like 'Saved %'"_s),
                  mShared->saveCount.load());
    }

    QTemporaryDir mRoot;
    Shared* mShared = nullptr;
};

TEST_F(OfficeImportSharedFolder, AnotherAccountsSavesGoThroughAndTheImportKeepsWhatItCounts)
{
    mShared->cancelWhenSaved = true;
    test::AccountChild import(folder(), kAlice, importer());
    test::AccountChild saves(folder(), kBob, saver());
    EXPECT_EQ(saves.result(), 0);
    EXPECT_EQ(import.result(), 0);
    expectSavesWithinASecond(kSavesDuringImport);

    EXPECT_GT(mShared->imports[0].counted, 0);
    EXPECT_EQ(mShared->imports[0].counted, mShared->imports[0].stored);
    dao::Database db(database(), mainDatabaseOpenOptions());
    expectConsistentFile(db);
    EXPECT_EQ(number(db, u"select count(*) as n from Roof where City = 'Shelbyville'"_s),
              mShared->imports[0].counted);
}

// The importing program is killed at a moment drawn at random: what it had
// committed stays whole, the open transaction is gone, and the other
// account's saves go on.
TEST_F(OfficeImportSharedFolder, AKilledImportLeavesAWholeFileAndTheSavesGoOn)
{
    std::random_device seed;
    const unsigned drawn = seed();
    SCOPED_TRACE(::testing::Message() << "random seed " << drawn);
    std::minstd_rand random(drawn);
    test::AccountChild import(folder(), kAlice, importer());
    test::AccountChild saves(folder(), kBob, saver());
    const Clock::time_point giveUp = Clock::now() + kPatience;
    while (mShared->savesDuringImport < kSavesDuringImport / 2 && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300000));
    const int rowAtKill = mShared->imports[0].row;
    import.kill();
    EXPECT_EQ(import.result(), -1);
    mShared->killed = true;
    EXPECT_FALSE(mShared->imports[0].ended) << "the import ended before the kill";
    EXPECT_EQ(saves.result(), 0);
    expectSavesWithinASecond(kSavesDuringImport / 2);
    int afterKill = 0;
    for (int i = 0; i < mShared->saveCount; ++i)
        afterKill += mShared->saves[i].afterKill ? 1 : 0;
    EXPECT_GE(afterKill, kSavesAfterKill);

    // The records stored are those of the first rows, up to a commit.
    dao::Database db(database(), mainDatabaseOpenOptions());
    expectConsistentFile(db);
    const qint64 stored = number(db, u"select count(*) as n from Roof where City = 'Shelbyville'"_s);
    EXPECT_GT(stored, 0);
    EXPECT_LE(stored, rowAtKill);
    EXPECT_EQ(number(db, u"select count(*) as n from Roof where RoofName = ?"_s,
                     {dao::Value(importedName(0, int(stored)))}),
              1)
        << "the rows kept are not the first " << stored;
    RecordProperty("row_at_kill", rowAtKill);
    RecordProperty("rows_kept", int(stored));
}

// Two accounts import at once: their short transactions take turns, each
// takes its keys under its own write lock, and each keeps what it counts.
TEST_F(OfficeImportSharedFolder, TwoImportsAtOnceTakeTurnsAndNeverShareAKey)
{
    test::AccountChild alice(folder(), kAlice, importer(0));
    test::AccountChild bob(folder(), kBob, importer(1));
    // Both go on while the other runs: seen, now and then, each further on
    // than before.
    const Clock::time_point giveUp = Clock::now() + kPatience;
    int bothWent = 0;
    int before[2] = {0, 0};
    while (bothWent < 10 && Clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int now[2] = {mShared->imports[0].row, mShared->imports[1].row};
        if (now[0] > before[0] && now[1] > before[1] && before[0] > 0 && before[1] > 0)
            ++bothWent;
        before[0] = now[0];
        before[1] = now[1];
    }
    EXPECT_GE(bothWent, 10) << "the imports did not run side by side";
    mShared->stop = true;
    EXPECT_EQ(alice.result(), 0);
    EXPECT_EQ(bob.result(), 0);

    dao::Database db(database(), mainDatabaseOpenOptions());
    expectConsistentFile(db);
    for (int who : {0, 1}) {
        SCOPED_TRACE(townOf(who).toStdString());
        const Shared::Import& import = mShared->imports[who];
        EXPECT_GT(import.counted, 0);
        EXPECT_EQ(import.counted, import.stored);
        EXPECT_EQ(number(db, u"select count(*) as n from Roof where City = ?"_s, {townOf(who)}),
                  import.counted);
    }
}

} // namespace
} // namespace pendrel

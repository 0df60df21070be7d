// An Office import's answer to a duplicate question against what another
// user did to the household while the question waited: each user a process
// of its own account on one database in a shared folder, the importer
// through the record importer, the other through the address book's own
// routines. The answer is written for the household the question named, as
// it was then; nothing another user stored is written over, and the counts
// say what was stored.

#include "addressbook/office/officerecords.h"
#include "data/opening/mainopenoptions.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/locks/rowlocks.h"
#include "tests/support/childprocess.h"
#include "tests/support/shareddatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <ostream>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::kAlice;
using test::kBob;

// The household the importer's listing meets, stored last so that a row
// added after its delete takes its place in the table.
constexpr int kSolo = 6;

// What the other user does while the question waits.
enum class Other {
    Nothing,
    Changes,          // saves a change to the household
    Deletes,          // deletes it
    DeletesAndAdds,   // deletes it, then adds another household
    IsChanging,       // holds it open for a change, and saves once the import is done
};

// What the two processes tell each other, in memory they share.
struct Meeting
{
    std::atomic<bool> asked{false};     // the question waits
    std::atomic<bool> acted{false};     // the other user has done what it does meanwhile
    std::atomic<bool> imported{false};  // the importer's run has ended
    ImportCounts counts;
    bool whole = false;
};

// Waits until the flag is set, for a generous while; whether it was.
bool await(const std::atomic<bool>& flag)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!flag && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return flag;
}

struct Case
{
    const char* answer;
    Other other;
    ImportCounts counts;       // Imported, DuplicatesAdded, Skipped, Replaced
    QStringList households;    // "RoofName|Address1|City" past the first five, by key
    bool replacedInPlace;      // the listing is stored under the key of the household found
};

const QString kOld = u"Solo Racer|1 Old Rd|Oldtown"_s;
const QString kChanged = u"Solo Racer|1 Old Rd|Changedtown"_s;
const QString kNew = u"Solo Racer|9 Race Rd|Dover"_s;
const QString kNina = u"Nina Other||"_s;

std::string caseName(const Case& c)
{
    static const char* const others[] = {"Nothing", "Changes", "Deletes", "DeletesAndAdds",
                                         "IsChanging"};
    return std::string(c.answer) + "_WhileTheOther" + others[int(c.other)];
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << caseName(c);
}

// One value of a query ("... as n"), 0 for none.
qint64 number(dao::Database& db, const QString& sql, const QList<dao::Value>& params = {})
{
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    return rs.eof() || rs.field(u"n"_s).isNull() ? 0 : rs.field(u"n"_s).toLongLong();
}

QStringList texts(dao::Database& db, const QString& sql, const QList<dao::Value>& params = {})
{
    QStringList values;
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    for (; !rs.eof(); rs.moveNext())
        values.append(rs.field(u"t"_s).isNull() ? u"null"_s : rs.field(u"t"_s).toString());
    return values;
}

class ImportAgainstOtherUsersWork : public ::testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        mMeeting = static_cast<Meeting*>(::mmap(nullptr, sizeof(Meeting), PROT_READ | PROT_WRITE,
                                                MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(mMeeting, MAP_FAILED);
        new (mMeeting) Meeting;
        test::makeSharedDatabase(folder(), database(), kSolo - 1);
        dao::Database db(database(), mainDatabaseOpenOptions());
        dao::TransactionGuard transaction(db);
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName, FirstName, LastName, "
                   u"Address1, City) values (?, 'Solo Racer', 'Racer, Solo', 'Solo', 'Racer', "
                   u"'1 Old Rd', 'Oldtown')"_s,
                   {kSolo});
        db.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 3)"_s,
                   {kSolo});
        db.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                   u"values (?, 1, 'Solo', 'Racer')"_s,
                   {kSolo});
        // The counter of household keys, as the program keeps it.
        db.execute(u"insert into NumberOptions (OptionNumber, Option) values (64, ?)"_s, {kSolo});
        transaction.commit();
        mSoloRow = number(db, u"select rowid as n from Roof where RoofNumber = ?"_s, {kSolo});
    }

    void TearDown() override
    {
        if (mMeeting != MAP_FAILED && mMeeting)
            ::munmap(mMeeting, sizeof(Meeting));
    }

    QString folder() const { return mRoot.filePath(u"shared"_s); }
    QString database() const { return folder() + u"/qlnpnd.mdb"_s; }

    static void openShared(const QString& path)
    {
        CachedOfficeEdition = true;
        StartupInProgress = false;
        MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
    }

    // The importing account: one listing of the household's name, whose
    // question waits until the other user has done what it does.
    std::function<int()> importer(const QString& answer)
    {
        return [this, answer] {
            openShared(database());
            ImportSeams seams;
            seams.askDuplicate = [&](const QString&) {
                mMeeting->asked = true;
                EXPECT_TRUE(await(mMeeting->acted)) << "the other user did not act";
                return answer;
            };
            ImportRun run(seams);
            ImportRecord record;
            record.RoofName = u"Solo Racer"_s;
            record.sortName = u"Racer, Solo"_s;
            record.Address1 = u"9 Race Rd"_s;
            record.City = u"Dover"_s;
            record.RoofTypes = {5};
            run.ImportPNDRecord(record, 1, 1);
            mMeeting->whole = run.finish();
            mMeeting->counts = run.Counts;
            mMeeting->imported = true;
            MainDatabase.close();
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    // The other account, with the address book's routines.
    std::function<int()> otherUser(Other other)
    {
        return [this, other] {
            openShared(database());
            if (!await(mMeeting->asked)) {
                ADD_FAILURE() << "the question was never asked";
                mMeeting->acted = true;
                return 1;
            }
            const auto change = [] {
                RowLock lock(officeRowLocks(), RoofTable, kSolo, LockPurpose::Update);
                dao::TransactionGuard transaction(MainDatabase);
                writeRoof(kSolo, {{u"City"_s, u"Changedtown"_s}});
                transaction.commit();
            };
            switch (other) {
            case Other::Nothing:
                break;
            case Other::Changes:
                change();
                break;
            case Other::Deletes:
            case Other::DeletesAndAdds:
                EXPECT_TRUE(deleteRoof(officeRowLocks(), kSolo));
                if (other == Other::DeletesAndAdds) {
                    dao::TransactionGuard transaction(MainDatabase);
                    writeRoof(0, {{u"RoofName"_s, u"Nina Other"_s}, {u"sortName"_s, u"Other, Nina"_s},
                                  {u"FirstName"_s, u"Nina"_s}, {u"LastName"_s, u"Other"_s}});
                    transaction.commit();
                }
                break;
            case Other::IsChanging:
                EXPECT_TRUE(takeEditLock(RoofTable, kSolo));
                break;
            }
            mMeeting->acted = true;
            if (other == Other::IsChanging) {
                EXPECT_TRUE(await(mMeeting->imported));
                change();
                releaseEditLock();
            }
            MainDatabase.close();
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    QTemporaryDir mRoot;
    Meeting* mMeeting = nullptr;
    qint64 mSoloRow = 0;
};

TEST_P(ImportAgainstOtherUsersWork, StoresWhatTheUserWouldExpectAndCountsIt)
{
    const Case& c = GetParam();
    {
        test::AccountChild import(folder(), kAlice, importer(QString::fromUtf8(c.answer)));
        test::AccountChild other(folder(), kBob, otherUser(c.other));
        EXPECT_EQ(other.result(), 0);
        EXPECT_EQ(import.result(), 0);
    }
    EXPECT_TRUE(mMeeting->whole);
    EXPECT_EQ(mMeeting->counts.Imported, c.counts.Imported);
    EXPECT_EQ(mMeeting->counts.DuplicatesAdded, c.counts.DuplicatesAdded);
    EXPECT_EQ(mMeeting->counts.Skipped, c.counts.Skipped);
    EXPECT_EQ(mMeeting->counts.Replaced, c.counts.Replaced);

    dao::Database db(database(), mainDatabaseOpenOptions());
    EXPECT_EQ(texts(db, u"select RoofName || '|' || coalesce(Address1, '') || '|' || "
                        u"coalesce(City, '') as t from Roof where RoofNumber >= ? "
                        u"order by RoofNumber"_s,
                    {kSolo})
                  .join(u" / "_s)
                  .toStdString(),
              c.households.join(u" / "_s).toStdString());
    if (c.other == Other::DeletesAndAdds) {
        // The fault this case stands for: the new household took the row.
        EXPECT_EQ(number(db, u"select rowid as n from Roof where RoofName = 'Nina Other'"_s),
                  mSoloRow);
    }
    EXPECT_EQ(number(db, u"select count(*) as n from Roof where RoofNumber = ? and "
                         u"Address1 = '9 Race Rd'"_s,
                     {kSolo}),
              c.replacedInPlace ? 1 : 0);
    // Each household keeps its own address types: the stored one its 3, the
    // listing its 5; the household the other user added has none of them.
    const auto typesAt = [&](const char* address) {
        return texts(db, u"select group_concat(t.RoofType) as t from Roof r join "
                         u"RoofTypeAssignment t on t.RoofNumber = r.RoofNumber "
                         u"where r.Address1 = ?"_s,
                     {QString::fromUtf8(address)})
            .value(0)
            .toStdString();
    };
    EXPECT_EQ(typesAt("1 Old Rd"),
              c.households.contains(kOld) || c.households.contains(kChanged) ? "3" : "null");
    EXPECT_EQ(typesAt("9 Race Rd"), c.households.contains(kNew) ? "5" : "null");
    EXPECT_EQ(number(db, u"select count(*) as n from RoofTypeAssignment t join Roof r on "
                         u"r.RoofNumber = t.RoofNumber where r.RoofName = 'Nina Other' and "
                         u"t.RoofType <> 0"_s),
              0);

    // No row points to a household that is not there, and the file is whole.
    QStringList problems;
    EXPECT_TRUE(db.integrityCheck(&problems)) << problems.join(u"; "_s).toStdString();
    EXPECT_EQ(number(db, u"select count(*) as n from pragma_foreign_key_check"_s), 0);
    for (const QString& table : {u"RoofTypeAssignment"_s, u"Person"_s})
        EXPECT_EQ(number(db, u"select count(*) as n from "_s + table
                                 + u" where RoofNumber not in (select RoofNumber from Roof)"_s),
                  0)
            << table.toStdString() << " points to a household that is gone";
    EXPECT_EQ(number(db, u"select count(*) as n from (select RoofNumber from Roof group by "
                         u"RoofNumber having count(*) > 1)"_s),
              0);
    // The individual stays with the household it belongs to, for as long
    // as that is stored.
    const bool soloStored = number(db, u"select count(*) as n from Roof where RoofNumber = ?"_s,
                                   {kSolo}) == 1;
    EXPECT_EQ(number(db, u"select count(*) as n from Person where RoofNumber = ?"_s, {kSolo}),
              soloStored ? 1 : 0);
    EXPECT_EQ(soloStored, c.replacedInPlace || c.households.contains(kOld)
                              || c.households.contains(kChanged));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ImportAgainstOtherUsersWork,
    ::testing::Values(
        Case{"replace", Other::Nothing, {1, 0, 0, 1}, {kNew}, true},
        Case{"replace", Other::Changes, {1, 1, 0, 0}, {kChanged, kNew}, false},
        Case{"replace", Other::Deletes, {1, 0, 0, 0}, {kNew}, false},
        Case{"replace", Other::DeletesAndAdds, {1, 0, 0, 0}, {kNina, kNew}, false},
        Case{"replace", Other::IsChanging, {1, 1, 0, 0}, {kChanged, kNew}, false},
        Case{"add", Other::Nothing, {1, 1, 0, 0}, {kOld, kNew}, false},
        Case{"add", Other::Changes, {1, 1, 0, 0}, {kChanged, kNew}, false},
        Case{"add", Other::Deletes, {1, 0, 0, 0}, {kNew}, false},
        Case{"add", Other::DeletesAndAdds, {1, 0, 0, 0}, {kNina, kNew}, false},
        Case{"add", Other::IsChanging, {1, 1, 0, 0}, {kChanged, kNew}, false},
        Case{"skip", Other::Nothing, {0, 0, 1, 0}, {kOld}, false},
        Case{"skip", Other::Changes, {0, 0, 1, 0}, {kChanged}, false},
        Case{"skip", Other::Deletes, {0, 0, 1, 0}, {}, false},
        Case{"skip", Other::DeletesAndAdds, {0, 0, 1, 0}, {kNina}, false},
        Case{"skip", Other::IsChanging, {0, 0, 1, 0}, {kChanged}, false}),
    [](const auto& info) { return caseName(info.param); });

} // namespace
} // namespace pendrel

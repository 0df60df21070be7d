// New record keys: the largest key plus one, taken and stored in one write
// transaction, the counter options, errors, overflow, and two users asking at
// once; and the doubling of apostrophes.

#include "data/keys/newkeys.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/errors/apperror.h"
#include "tests/support/scriptedprompts.h"

#include "tests/support/printers.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <set>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// One key routine with the table and field it keys.
struct KeyKind
{
    const char* name;
    int32_t (*next)(const StoreKeyedRow&);
    const char* table;
    const char* field;
    int32_t counterOption;
};

const KeyKind kKinds[] = {
    {"NextRoofNumber", &NextRoofNumber, "Roof", "RoofNumber", 64},
    {"NextPerson", &NextPerson, "Person", "PersonNumber", 65},
    {"NextRoofTypeNumber", &NextRoofTypeNumber, "RoofType", "RoofTypeNumber", 66},
};

// A fresh main database at the current version, open as MainDatabase.
class NewKeys : public ::testing::TestWithParam<KeyKind>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        MainDatabase = dao::Database::create(path());
        schema::createMainDatabase(MainDatabase);
    }
    void TearDown() override { MainDatabase.close(); }

    QString path() const { return mFolder.filePath(u"qlnpnd.mdb"_s); }
    QString table() const { return QString::fromLatin1(GetParam().table); }
    QString field() const { return QString::fromLatin1(GetParam().field); }

    // Takes a key and stores a row with it.
    int32_t takeKey()
    {
        return GetParam().next([this](int32_t key) { addRow(key); });
    }
    void addRow(int32_t key)
    {
        MainDatabase.execute(u"insert into [%1] ([%2]) values (?)"_s.arg(table(), field()),
                             {dao::Value(key)});
    }
    std::set<qint64> keys()
    {
        std::set<qint64> result;
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select [%2] from [%1]"_s.arg(table(), field()), dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            result.insert(rs.field(field()).toLongLong());
        return result;
    }

    QTemporaryDir mFolder;
};

TEST_P(NewKeys, OneAboveTheLargestAndTheLastHandedOutWithTheCounterWritten)
{
    EXPECT_EQ(takeKey(), 1);   // empty table
    EXPECT_EQ(GetNOption(GetParam().counterOption, -1), 1.0);
    EXPECT_EQ(takeKey(), 2);
    EXPECT_EQ(takeKey(), 3);
    EXPECT_EQ(GetNOption(GetParam().counterOption, -1), 3.0);

    // A deleted largest key never comes back; a gap below the largest stays.
    MainDatabase.execute(u"delete from [%1] where [%2] in (2, 3)"_s.arg(table(), field()));
    EXPECT_EQ(takeKey(), 4);
    MainDatabase.execute(u"delete from [%1]"_s.arg(table()));
    EXPECT_EQ(takeKey(), 5);   // not even an empty table starts again
    addRow(10);
    EXPECT_EQ(takeKey(), 11);
    EXPECT_EQ(keys(), (std::set<qint64>{5, 10, 11}));
    EXPECT_EQ(GetNOption(GetParam().counterOption, -1), 11.0);
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
}

// Files of older builds: no counter, or one that lags behind keys added
// without it; their keys stay as they are and new ones follow the largest.
TEST_P(NewKeys, AFileWithoutOrBehindItsCounterFollowsItsLargestKey)
{
    const struct
    {
        const char* what;
        std::optional<int> counter;
        std::optional<int> largest;
        int32_t next;
    } cases[] = {
        {"empty, no counter", std::nullopt, std::nullopt, 1},
        {"no counter", std::nullopt, 7, 8},
        {"counter behind", 3, 7, 8},
        {"counter ahead", 12, 7, 13},
        {"counter of an emptied table", 4, std::nullopt, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainDatabase.execute(u"delete from [%1]"_s.arg(table()));
        MainDatabase.execute(u"delete from NumberOptions where OptionNumber = ?"_s,
                             {dao::Value(GetParam().counterOption)});
        if (c.counter)
            SetNOption(GetParam().counterOption, QVariant(*c.counter));
        if (c.largest) {
            addRow(1);
            addRow(*c.largest);
        }
        EXPECT_EQ(takeKey(), c.next);
        EXPECT_EQ(GetNOption(GetParam().counterOption, -1), double(c.next));
        std::set<qint64> expected{c.next};
        if (c.largest)
            expected.insert({1, *c.largest});
        EXPECT_EQ(keys(), expected);
    }
}

TEST_P(NewKeys, FailedStoreLeavesNothingAndYieldsNoKey)
{
    addRow(4);
    SetNOption(GetParam().counterOption, QVariant(4));
    scriptedPrompts().answer(u"Ignore"_s);
    const int32_t key = GetParam().next([this](int32_t key) {
        addRow(key);   // stored, then undone with the rest
        raiseError(3022, u"duplicate"_s);
    });
    EXPECT_EQ(key, 0);
    EXPECT_EQ(keys(), (std::set<qint64>{4}));
    EXPECT_EQ(GetNOption(GetParam().counterOption, -1), 4.0);
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title,
              u"Error 3022 in %1"_s.arg(QString::fromLatin1(GetParam().name)));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"Module: MISC"_s));
}

TEST_P(NewKeys, RetryTakesTheKeyAfresh)
{
    int attempts = 0;
    scriptedPrompts().answer(u"Retry"_s);
    const int32_t key = GetParam().next([&](int32_t key) {
        if (++attempts == 1) {
            addRow(key);
            raiseError(3218, u"locked"_s);
        }
        addRow(key);
    });
    EXPECT_EQ(key, 1);
    EXPECT_EQ(keys(), (std::set<qint64>{1}));
}

TEST_P(NewKeys, JoinsAnOpenTransaction)
{
    addRow(1);
    MainDatabase.beginTrans();
    addRow(5);   // the caller's own work, not yet committed
    EXPECT_EQ(takeKey(), 6);
    EXPECT_EQ(MainDatabase.transactionDepth(), 1);

    // A failing store undoes only its own part.
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(GetParam().next([](int32_t) { raiseError(3022); }), 0);
    EXPECT_EQ(MainDatabase.transactionDepth(), 1);
    EXPECT_EQ(keys(), (std::set<qint64>{1, 5, 6}));

    MainDatabase.rollback();
    EXPECT_EQ(keys(), (std::set<qint64>{1}));
}

TEST_P(NewKeys, OverflowAtTheLargestKeyIsReported)
{
    addRow(std::numeric_limits<int32_t>::max());
    bool stored = false;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(GetParam().next([&](int32_t) { stored = true; }), 0);
    EXPECT_FALSE(stored);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title,
              u"Error 6 in %1"_s.arg(QString::fromLatin1(GetParam().name)));
}

TEST_P(NewKeys, ClosedDatabaseIsReportedAndYieldsNoKey)
{
    MainDatabase.close();
    bool stored = false;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(GetParam().next([&](int32_t) { stored = true; }), 0);
    EXPECT_FALSE(stored);
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
}

// In a batch the keys count on from the largest key, read once; the counter
// is written only by store(), inside the batch's transaction.
TEST_P(NewKeys, ABatchCountsOnAndWritesTheCounterOnce)
{
    const int32_t counter = GetParam().counterOption;
    addRow(4);
    SetNOption(counter, QVariant(4));
    MainDatabase.beginTrans();
    {
        KeyBatch batch;
        EXPECT_EQ(takeKey(), 5);
        const KeyBatch::Mark beforeSix = batch.mark();
        EXPECT_EQ(takeKey(), 6);
        EXPECT_EQ(GetNOption(counter, -1), 4.0);

        // A part of the run undone after it took its key: the key comes back.
        MainDatabase.execute(u"delete from [%1] where [%2] = 6"_s.arg(table(), field()));
        batch.restore(beforeSix);
        EXPECT_EQ(takeKey(), 6);

        // A failing store takes no key.
        scriptedPrompts().answer(u"Ignore"_s);
        EXPECT_EQ(GetParam().next([](int32_t) { raiseError(3022); }), 0);
        EXPECT_EQ(takeKey(), 7);
        EXPECT_EQ(GetNOption(counter, -1), 4.0);
        batch.store();
        EXPECT_EQ(GetNOption(counter, -1), 7.0);
    }
    MainDatabase.commitTrans();
    EXPECT_EQ(keys(), (std::set<qint64>{4, 5, 6, 7}));

    // Without a batch, one key at a time again.
    EXPECT_EQ(takeKey(), 8);
    EXPECT_EQ(GetNOption(counter, -1), 8.0);
}

TEST_P(NewKeys, ABatchWithoutItsTransactionIsNotUsed)
{
    KeyBatch batch;
    EXPECT_EQ(takeKey(), 1);
    EXPECT_EQ(GetNOption(GetParam().counterOption, -1), 1.0);
    addRow(10);
    EXPECT_EQ(takeKey(), 11);
}

TEST_P(NewKeys, ABatchReportsOverflowAtTheLargestKey)
{
    addRow(std::numeric_limits<int32_t>::max() - 1);
    MainDatabase.beginTrans();
    KeyBatch batch;
    EXPECT_EQ(takeKey(), std::numeric_limits<int32_t>::max());
    scriptedPrompts().answer(u"Ignore"_s);
    bool stored = false;
    EXPECT_EQ(GetParam().next([&](int32_t) { stored = true; }), 0);
    EXPECT_FALSE(stored);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title,
              u"Error 6 in %1"_s.arg(QString::fromLatin1(GetParam().name)));
    MainDatabase.rollback();
}

INSTANTIATE_TEST_SUITE_P(Keys, NewKeys, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// The routine without arguments serves a caller that stores in its own
// transaction.
TEST(NewKeysPlain, ComputesTheKeyAndWritesTheCounter)
{
    QTemporaryDir folder;
    MainDatabase = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
    schema::createMainDatabase(MainDatabase);
    MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber) values (1, 40)"_s);
    EXPECT_EQ(NextPerson(), 41);
    EXPECT_EQ(GetNOption(65, -1), 41.0);
    EXPECT_EQ(NextRoofNumber(), 1);
    EXPECT_EQ(NextRoofTypeNumber(), 1);
    MainDatabase.close();
}

// In the Office edition the counters are in the shared main database, not in
// each user's options: a key that one user handed out and deleted is not
// handed out by another.
TEST(NewKeysOffice, TheCountersAreSharedByEveryUserOfTheFile)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"qlnpnd.mdb"_s);
    CachedOfficeEdition = true;
    OptionsDatabase = dao::Database::create(folder.filePath(u"options.mdb"_s));
    schema::createOptionsDatabase(OptionsDatabase);
    MainDatabase = dao::Database::create(path);
    schema::createMainDatabase(MainDatabase);
    dao::Database other(path);

    for (const KeyKind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const QString insert = u"insert into [%1] ([%2]) values (?)"_s.arg(
            QString::fromLatin1(kind.table), QString::fromLatin1(kind.field));
        const auto take = [&] {
            return kind.next([&](int32_t key) { MainDatabase.execute(insert, {dao::Value(key)}); });
        };
        EXPECT_EQ(take(), 1);
        EXPECT_EQ(take(), 2);
        MainDatabase.execute(u"delete from [%1] where [%2] = 2"_s.arg(
            QString::fromLatin1(kind.table), QString::fromLatin1(kind.field)));
        std::swap(MainDatabase, other);
        EXPECT_EQ(take(), 3);   // the other user
        std::swap(MainDatabase, other);
        EXPECT_EQ(take(), 4);
        EXPECT_EQ(GetNOption(kind.counterOption, -1), -1.0);   // the user's own options
    }
    other.close();
    MainDatabase.close();
    OptionsDatabase.close();
    CachedOfficeEdition = false;
}

// Two users asking for household keys at once: this process and a second one
// (this test program again, running the child test below) each take keys and
// store households; no key is handed out twice.
constexpr int kKeysPerUser = 150;
constexpr char kChildDatabaseVariable[] = "PENDREL_TEST_KEYS_DATABASE";

void takeHouseholdKeys(std::set<int32_t>& taken)
{
    for (int i = 0; i < kKeysPerUser; ++i) {
        const int32_t key = NextRoofNumber([](int32_t key) {
            MainDatabase.execute(u"insert into Roof (RoofNumber) values (?)"_s, {dao::Value(key)});
        });
        ASSERT_NE(key, 0);
        taken.insert(key);
    }
}

TEST(NewKeysConcurrency, TwoUsersNeverReceiveOneKey)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"qlnpnd.mdb"_s);
    MainDatabase = dao::Database::create(path);
    schema::createMainDatabase(MainDatabase);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildDatabaseVariable), path);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=NewKeysConcurrency.ChildUser"_s});
    ASSERT_TRUE(child.waitForStarted());

    std::set<int32_t> taken;
    takeHouseholdKeys(taken);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();

    std::set<qint64> stored;
    dao::Recordset rs = MainDatabase.openRecordset(u"select RoofNumber from Roof"_s,
                                                   dao::RecordsetType::Snapshot);
    int rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows)
        stored.insert(rs.field(u"RoofNumber"_s).toLongLong());
    EXPECT_EQ(rows, 2 * kKeysPerUser);
    EXPECT_EQ(int(stored.size()), 2 * kKeysPerUser);   // no key twice
    EXPECT_EQ(*stored.rbegin(), 2 * kKeysPerUser);     // and no gaps
    EXPECT_EQ(int(taken.size()), kKeysPerUser);
    MainDatabase.close();
}

// The second user of the test above; does nothing when run on its own.
TEST(NewKeysConcurrency, ChildUser)
{
    const QString path = qEnvironmentVariable(kChildDatabaseVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second user of TwoUsersNeverReceiveOneKey";
    MainDatabase = dao::Database(path);
    std::set<int32_t> taken;
    takeHouseholdKeys(taken);
    EXPECT_EQ(int(taken.size()), kKeysPerUser);
    MainDatabase.close();
}

TEST(FixApostrophes, DoublesEveryApostrophe)
{
    const struct
    {
        QString in, out;
    } cases[] = {
        {u"O'Brien"_s, u"O''Brien"_s},
        {u"''"_s, u"''''"_s},
        {u""_s, u""_s},
        {u"Smith & Sons"_s, u"Smith & Sons"_s},
        {u"'a'b'"_s, u"''a''b''"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixApostrophes(c.in), c.out) << c.in.toStdString();
}

} // namespace
} // namespace pendrel

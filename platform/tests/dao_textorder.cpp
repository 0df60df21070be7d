// A file made before the present order of text, used by several programs at
// once: this one, another run of it (a second process) and earlier versions
// that know the text collation only by its earlier name.

#include "dao_fixture.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/textcompare.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cstdio>

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

// Names whose place differs between the two orders, and plain ones.
QStringList namesStarting(const QString& tag, int count)
{
    QStringList names;
    for (const QString& start : {u"Łania"_s, u"Ørsted"_s, u"Straße"_s, u"Đorđe"_s, u"Lane"_s,
                                 u"Zeno"_s})
        for (int i = 0; i < count; ++i)
            names.append(start + u' ' + tag + QString::number(i));
    return names;
}

bool exec(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok)
        ADD_FAILURE() << sql << ": " << (message ? message : "");
    sqlite3_free(message);
    return ok;
}

// Inserts names through a connection of SQLite's own; the SQLite result of
// the first that fails, else SQLITE_OK.
int insertNames(sqlite3* db, const QStringList& names)
{
    sqlite3_stmt* insert = nullptr;
    int rc = sqlite3_prepare_v2(db, "INSERT INTO People VALUES (?)", -1, &insert, nullptr);
    for (qsizetype i = 0; rc == SQLITE_OK && i < names.size(); ++i) {
        const QByteArray text = names[i].toUtf8();
        sqlite3_bind_text(insert, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(insert) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    return rc;
}

// A connection of an earlier version of the program: it knows the text
// collation only by its earlier name, comparing in `order`.
sqlite3* openAsEarlierVersion(const QString& path, int order)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    registerTextFunctions(db, order);
    sqlite3_create_collation_v2(db, kTextCollation, SQLITE_UTF8, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

// Makes a file as an earlier version did: a table of names under the
// collation's earlier name, its index in `order`, recorded as the file's
// user_version.
void makeEarlierFile(const QString& path, const QStringList& names, int order)
{
    sqlite3* db = openAsEarlierVersion(path, order);
    exec(db, "CREATE TABLE People (Name TEXT COLLATE NOCASE_U);"
             "CREATE INDEX ByName ON People (Name)");
    exec(db, QByteArray("PRAGMA user_version = " + QByteArray::number(order)).constData());
    exec(db, "BEGIN");
    EXPECT_EQ(insertNames(db, names), SQLITE_OK);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// Whether the file is sound and every name is found through the index, as
// this program reads it.
::testing::AssertionResult indexServes(Database& db, const QStringList& names)
{
    QStringList problems;
    if (!db.integrityCheck(&problems))
        return ::testing::AssertionFailure() << problems.mid(0, 3).join(u' ').toStdString();
    int missing = 0;
    QString first;
    for (const QString& name : names) {
        Recordset rs(db, u"select Name from People indexed by ByName where Name = ?"_s,
                     RecordsetType::Snapshot, {name});
        if (rs.eof() && missing++ == 0)
            first = name;
    }
    if (missing > 0)
        return ::testing::AssertionFailure()
               << missing << " names not found through the index, " << first.toStdString();
    return ::testing::AssertionSuccess();
}

// Whether the schema the connection reads still names the earlier collation.
bool namesEarlierCollation(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT count(*) FROM sqlite_schema WHERE instr(sql, 'NOCASE_U') > 0 "
                       "AND instr(sql, 'NOCASE_U2') = 0",
                       -1, &statement, nullptr);
    const bool earlier = sqlite3_step(statement) == SQLITE_ROW
                         && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    return earlier;
}

class DaoTextOrderShared : public DaoTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
    }
};

TEST_F(DaoTextOrderShared, AFileOfTheEarlierOrderIsMovedToTheNewCollation)
{
    const QStringList names = namesStarting(u"s"_s, 20);
    makeEarlierFile(path(), names, kFirstTextOrder);
    Database db = open();
    EXPECT_FALSE(namesEarlierCollation(db.connection()->handle()));
    EXPECT_TRUE(indexServes(db, names));
    Recordset rs(db, u"select Name from People order by Name"_s, RecordsetType::Snapshot);
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"Đorđe s0"_s);   // with D, not after Z
    // Tables made from now on name the new collation too.
    TableDef more;
    more.name = u"More"_s;
    more.fields = {{u"Text"_s, FieldType::Text, 20}};
    SchemaEditor(db).createTable(more);
    EXPECT_FALSE(namesEarlierCollation(db.connection()->handle()));
}

// An earlier version (knowing only the earlier name, in either of its
// orders) that had the file open before it was rebuilt, or opens it after:
// it cannot write to the rebuilt indexes, so they stay sound.
TEST_F(DaoTextOrderShared, AnEarlierVersionCannotLeaveARebuiltFileUnsound)
{
    const QStringList names = namesStarting(u"s"_s, 10);
    for (const int earlierOrder : {kFirstTextOrder, kTextOrder}) {
        const QString file = path(u"order%1.mdb"_s.arg(earlierOrder));
        makeEarlierFile(file, names, kFirstTextOrder);
        sqlite3* before = openAsEarlierVersion(file, earlierOrder);
        ASSERT_TRUE(namesEarlierCollation(before));   // its schema read before the rebuild
        Database db(file);
        ASSERT_FALSE(namesEarlierCollation(db.connection()->handle()));
        sqlite3* after = openAsEarlierVersion(file, earlierOrder);
        for (sqlite3* earlier : {before, after}) {
            EXPECT_EQ(insertNames(earlier, {u"Łb"_s}), SQLITE_ERROR);
            EXPECT_STREQ(sqlite3_errmsg(earlier), "no such collation sequence: NOCASE_U2");
        }
        sqlite3_close(before);
        sqlite3_close(after);
        db.execute(u"insert into People values ('Łc')"_s);
        EXPECT_TRUE(indexServes(db, names + QStringList{u"Łc"_s}));
    }
}

// An index built in the present order under the earlier name, and then
// written in the earlier order by a program that opened the file while it
// was rebuilt: the next open alone puts it right.
TEST_F(DaoTextOrderShared, AFileLeftUnsoundByAnEarlierVersionIsMendedWhenOpenedAlone)
{
    const QStringList names = namesStarting(u"s"_s, 10);
    makeEarlierFile(path(), names, kTextOrder);
    sqlite3* late = openAsEarlierVersion(path(), kFirstTextOrder);
    const QStringList misplaced = namesStarting(u"late"_s, 10);
    ASSERT_EQ(insertNames(late, misplaced), SQLITE_OK);
    sqlite3_close(late);
    {
        // Read as the file records it; only read, it stays as it is.
        Database reader = open({.readOnly = true});
        ASSERT_FALSE(reader.integrityCheck());
    }
    Database db = open();
    EXPECT_TRUE(indexServes(db, names + misplaced));
}

TEST_F(DaoTextOrderShared, AFileOfALaterVersionIsRefusedInWordsOfTheProgram)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path()).constData(), &db);
    sqlite3_create_collation_v2(db, "NOCASE_U9", SQLITE_UTF8, nullptr,
                                [](void*, int, const void*, int, const void*) { return 0; },
                                nullptr);
    exec(db, "CREATE TABLE People (Name TEXT COLLATE \"NOCASE_U9\");"
             "CREATE INDEX ByName ON People (Name)");
    sqlite3_close(db);
    for (const OpenOptions& options : {OpenOptions{}, OpenOptions{.readOnly = true}}) {
        try {
            Database refused = open(options);
            ADD_FAILURE() << "opened";
        } catch (const AppError& error) {
            EXPECT_EQ(error.number(), UnknownTextOrder);
            EXPECT_EQ(error.description(),
                      u"The database was made or changed by a later version of Korvex Pendrel: "
                      "it orders its texts in a way that this version does not know, so this "
                      "version cannot use it."_s);
        }
    }
}

// Two processes on one file of the earlier order: the second opens it at
// several moments while the first rebuilds its indexes (and once while the
// first has it open after the rebuild), and both then write names whose
// place differs between the orders.

constexpr char kChildVariable[] = "PENDREL_TEXTORDER_CHILD";

OpenOptions trialOptions(bool shared)
{
    return {.sharedFolder = shared, .busyTimeoutMs = 60000};
}

// The first program: opens the file (rebuilding it, as it has it to
// itself), writes its names and keeps it open until it is told to let go.
TEST(DaoTextOrderChild, FirstProgramOfTheTwoProcessTest)
{
    const QString task = qEnvironmentVariable(kChildVariable);
    if (task.isEmpty())
        GTEST_SKIP() << "run by the two-process test of the order of text";
    const bool shared = task.section(u':', 0, 0) == u"shared";
    const QString path = task.section(u':', 1);
    QFile(path + u".opening"_s).open(QIODevice::WriteOnly);
    Database db(path, trialOptions(shared));
    std::printf("rebuilt=%d\n", namesEarlierCollation(db.connection()->handle()) ? 0 : 1);
    std::fflush(stdout);
    QFile(path + u".opened"_s).open(QIODevice::WriteOnly);
    db.beginTrans();
    for (const QString& name : namesStarting(u"first"_s, 5))
        db.execute(u"insert into People values (?)"_s, {name});
    db.commitTrans();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(path + u".release"_s) && waited.elapsed() < 60000)
        QThread::msleep(2);
}

struct Trial
{
    QString name;
    bool afterRebuild = false;   // opens once the first has opened and rebuilt
    int delayMs = 0;             // after the first began to open
};

class DaoTextOrderTwoProcesses : public DaoTextOrderShared,
                                 public ::testing::WithParamInterface<bool>
{
};

TEST_P(DaoTextOrderTwoProcesses, EveryWriteKeepsTheIndexSoundWhoeverRebuilt)
{
    const bool shared = GetParam();
    const QStringList stored = namesStarting(u"s"_s, 5000);   // a rebuild that takes a while
    const QString earlier = path(u"earlier.mdb"_s);
    makeEarlierFile(earlier, stored, kFirstTextOrder);

    const Trial trials[] = {{u"t0"_s, false, 0},   {u"t1"_s, false, 1},  {u"t3"_s, false, 3},
                            {u"t10"_s, false, 10}, {u"t30"_s, false, 30}, {u"t100"_s, false, 100},
                            {u"after"_s, true, 0}};
    int overlapped = 0;
    for (const Trial& trial : trials) {
        SCOPED_TRACE(trial.name.toStdString());
        const QString file = path(trial.name + u".mdb"_s);
        ASSERT_TRUE(QFile::copy(earlier, file));
        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kChildVariable),
                           (shared ? u"shared:"_s : u"wal:"_s) + file);
        first.setProcessEnvironment(environment);
        first.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=DaoTextOrderChild.*"_s});
        ASSERT_TRUE(first.waitForStarted());
        const QString waitFor = file + (trial.afterRebuild ? u".opened"_s : u".opening"_s);
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(waitFor) && waited.elapsed() < 30000)
            QThread::usleep(200);
        QThread::msleep(trial.delayMs);

        const QStringList mine = namesStarting(trial.name, 5);
        bool openedBeforeTheRebuildWasSaved = false;
        {
            Database second(file, trialOptions(shared));
            openedBeforeTheRebuildWasSaved = namesEarlierCollation(second.connection()->handle());
            second.beginTrans();
            for (const QString& name : mine)
                second.execute(u"insert into People values (?)"_s, {name});
            second.commitTrans();
        }
        QFile(file + u".release"_s).open(QIODevice::WriteOnly);
        ASSERT_TRUE(first.waitForFinished(60000));
        const QString output = QString::fromUtf8(first.readAllStandardOutput());
        EXPECT_EQ(first.exitCode(), 0) << output.toStdString();
        // The first rebuilt the file when it had it to itself; the second,
        // opened after that was decided and before the rebuild was saved,
        // read the earlier schema.
        const bool rebuilt = output.contains(u"rebuilt=1"_s);
        if (trial.afterRebuild) {
            EXPECT_TRUE(rebuilt) << output.toStdString();
        }
        if (rebuilt && openedBeforeTheRebuildWasSaved)
            ++overlapped;

        // The check covers every row; the lookups, the names just written and
        // a sample of those stored before.
        Database check(file);
        QStringList sample;
        for (qsizetype i = 0; i < stored.size(); i += 997)
            sample.append(stored[i]);
        EXPECT_TRUE(indexServes(check, sample + mine + namesStarting(u"first"_s, 5)));
    }
    // The race of the two programs did happen.
    EXPECT_GE(overlapped, 1);
    std::printf("trials in which the second opened during the rebuild: %d of %d\n", overlapped,
                int(std::size(trials)));
}

INSTANTIATE_TEST_SUITE_P(Journals, DaoTextOrderTwoProcesses, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SharedFolder" : "Wal"; });

} // namespace

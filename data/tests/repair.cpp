// Rebuilding a damaged database from what can still be read, and refusing
// what cannot be rebuilt without losing the file.

#include "data/repair/householdsremade.h"
#include "data/repair/repair.h"
#include "data/repair/repairinplace.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"
#include "tests/support/childprocess.h"
#include "tests/support/damagedpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <random>
#include <vector>
#include <sqlite3.h>
#include <sys/stat.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

template <class F>
int errorOf(F&& call)
{
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A main database of `households` households with notes of `notes` letters.
void makeDatabase(const QString& path, int households = 600, int notes = 200)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    db.beginTrans();
    for (int i = 1; i <= households; ++i)
        db.execute(u"INSERT INTO Roof (RoofNumber, RoofName, Notes) VALUES (?, ?, ?)"_s,
                   {i, u"Household %1"_s.arg(i), QString(notes, u'n')});
    db.commitTrans();
    db.close();
}

// The number of a page that dbstat names for the query, and the page size.
std::pair<int, int> pageOf(const QString& path, const QString& query)
{
    dao::Database db(path);
    dao::Statement pages(db.connection()->handle(), query, dao::SqlContext::Read);
    EXPECT_TRUE(pages.step());
    const int page = int(pages.value(0).toLongLong());
    dao::Statement size(db.connection()->handle(), u"PRAGMA page_size"_s, dao::SqlContext::Read);
    size.step();
    return {page, int(size.value(0).toLongLong())};
}

void overwritePage(const QString& path, std::pair<int, int> page)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(page.first - 1) * page.second));
    file.write(QByteArray(page.second, '\x5A'));
}

int count(dao::Database& db, const QString& sql)
{
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

class Repair : public ::testing::Test
{
protected:
    QString at(const char* name) const { return mDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir mDir;
};

// A main database of households, each with two individuals and one or two
// address types, in the program's layout with its indexes.
void makeAddressBook(const QString& path, int households)
{
    dao::Database db = dao::Database::create(path);
    schema::createMainDatabase(db);
    db.beginTrans();
    for (int type = 1; type <= 8; ++type)
        db.execute(u"INSERT INTO RoofType (RoofTypeNumber, Description) VALUES (?, ?)"_s,
                   {type, u"Type %1"_s.arg(type)});
    for (int i = 1; i <= households; ++i) {
        db.execute(u"INSERT INTO Roof (RoofNumber, RoofName, sortName, Address1, City, Notes) "
                   "VALUES (?, ?, ?, ?, ?, ?)"_s,
                   {i, u"Household %1"_s.arg(i), u"Household %1"_s.arg(i, 6, 10, QChar(u'0')),
                    u"%1 Long Street"_s.arg(i), u"Georgetown"_s, QString(100 + i % 60, u'n')});
        for (int p = 0; p < 2; ++p)
            db.execute(u"INSERT INTO Person (RoofNumber, PersonNumber, FirstName, LastName) "
                       "VALUES (?, ?, ?, ?)"_s,
                       {i, 2 * i + p, u"First %1"_s.arg(2 * i + p), u"Last %1"_s.arg(i)});
        db.execute(u"INSERT INTO RoofTypeAssignment (RoofNumber, RoofType) VALUES (?, ?)"_s,
                   {i, 1 + i % 8});
        if (i % 3 == 0)
            db.execute(u"INSERT INTO RoofTypeAssignment (RoofNumber, RoofType) VALUES (?, ?)"_s,
                       {i, 1 + (i + 1) % 8});
    }
    db.commitTrans();
    db.close();
}

// One damaged page and what it costs.
struct DamagedPage
{
    const char* what;
    const char* table;   // the table or index whose page is damaged
    const char* query;   // picks the page among dbstat's rows of it
    bool rowsLost;       // its rows are gone with it (a table's leaf)
};

class RepairOfADamagedPage : public ::testing::TestWithParam<DamagedPage>
{
protected:
    QTemporaryDir mDir;
};

// Whatever page is damaged, every row that lies on a readable page is in the
// repaired file, as it was, under its row id; the rows of a damaged leaf are
// counted as lost; no individual or address type is left without its
// household.
TEST_P(RepairOfADamagedPage, KeepsEveryRowOnAReadablePage)
{
    const DamagedPage& c = GetParam();
    const QString damaged = mDir.filePath(u"damaged.mdb"_s);
    makeAddressBook(damaged, 30000);
    const auto before = test::everyRow(damaged);
    const QString name = QString::fromLatin1(c.table);
    const auto page = test::pageWhere(damaged, name, QString::fromLatin1(c.query));
    ASSERT_NE(page.first, 0) << c.what;
    const QList<qint64> onPage =
        c.rowsLost ? test::rowidsOnPage(damaged, name, page.first) : QList<qint64>();
    ASSERT_TRUE(!c.rowsLost || !onPage.isEmpty());
    test::damageStartOfPage(damaged, page);

    const RepairReport report =
        repairDatabaseInto(damaged, mDir.filePath(u"repaired.mdb"_s), remakeMissingHouseholds);

    EXPECT_EQ(test::rowsNotKept(before, test::everyRow(mDir.filePath(u"repaired.mdb"_s)), name,
                                onPage)
                  .join(u", "_s)
                  .left(300),
              QString())
        << c.what;
    if (c.rowsLost)
        EXPECT_EQ(report.lost(name), onPage.size()) << c.what;
    else
        EXPECT_FALSE(report.lostAny()) << c.what;

    dao::Database db(mDir.filePath(u"repaired.mdb"_s));
    EXPECT_TRUE(db.integrityCheck());
    EXPECT_EQ(count(db, u"select count(*) as n from (select RoofNumber from Person union select "
                        "RoofNumber from RoofTypeAssignment) where RoofNumber not in (select "
                        "RoofNumber from Roof)"_s),
              0)
        << c.what << ": no row points at a household that is not there";
}

const DamagedPage kDamagedPages[] = {
    {"a leaf of households", "Roof", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 40", true},
    {"an interior page of households", "Roof", "pagetype = 'internal' AND path <> '/' LIMIT 1",
     false},
    {"the root of the households", "Roof", "path = '/'", false},
    {"a leaf of individuals", "Person", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 30", true},
    {"a leaf of address types", "RoofTypeAssignment",
     "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 5", false},
    {"a leaf of the name index", "pendrel_help_Roof_RoofName",
     "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 5", false},
};

INSTANTIATE_TEST_SUITE_P(Pages, RepairOfADamagedPage, ::testing::ValuesIn(kDamagedPages));

// Pages damaged together, each picked among dbstat's rows of its table or
// index.
struct DamagedPages
{
    const char* what;
    std::vector<std::pair<const char*, const char*>> pages;   // (table or index, query)
    // Rows whose loss nothing left can tell: a table's only page, without
    // an index.
    int uncounted = 0;
};

class RepairOfSeveralDamagedPages : public ::testing::TestWithParam<DamagedPages>
{
protected:
    QTemporaryDir mDir;
};

// The rows of `after` that were not in `before` as they are, table by
// table: rows a repair put into a table they never belonged to.
QStringList rowsNotFromTheirTable(const QHash<QString, QMap<qint64, QString>>& before,
                                  const QHash<QString, QMap<qint64, QString>>& after)
{
    QStringList strays;
    for (auto table = after.begin(); table != after.end(); ++table)
        for (auto row = table->begin(); row != table->end(); ++row)
            if (before.value(table.key()).value(row.key(), u"\x01none"_s) != row.value())
                strays << table.key() + u" "_s + QString::number(row.key()) + u": "_s
                              + row.value();
    return strays;
}

// Whichever pages are damaged together, no row lands in a table it did not
// come from, and the report counts every row that is not back, once: under
// the table it names, or among those whose table could not be told.
TEST_P(RepairOfSeveralDamagedPages, PutsNoRowIntoATableItNeverBelongedTo)
{
    const DamagedPages& c = GetParam();
    const QString damaged = mDir.filePath(u"damaged.mdb"_s);
    makeAddressBook(damaged, 20000);
    const auto before = test::everyRow(damaged);
    QList<std::pair<int, int>> pages;
    for (const auto& [table, query] : c.pages) {
        pages.append(test::pageWhere(damaged, QString::fromLatin1(table),
                                     QString::fromLatin1(query)));
        ASSERT_NE(pages.last().first, 0) << c.what << ": " << table;
    }
    for (const auto& page : pages)
        test::damageStartOfPage(damaged, page);

    const RepairReport report = repairDatabaseInto(damaged, mDir.filePath(u"repaired.mdb"_s));
    const auto after = test::everyRow(mDir.filePath(u"repaired.mdb"_s));

    EXPECT_EQ(rowsNotFromTheirTable(before, after).join(u", "_s).left(300).toStdString(), "")
        << c.what;
    int64_t missing = 0;
    for (auto table = before.begin(); table != before.end(); ++table) {
        int64_t gone = 0;
        for (auto row = table->begin(); row != table->end(); ++row)
            gone += after.value(table.key()).contains(row.key()) ? 0 : 1;
        missing += gone;
        // A table's own count never says more were lost than were.
        EXPECT_LE(report.lost(table.key()), gone) << c.what << ": " << qPrintable(table.key());
    }
    int64_t counted = 0;
    for (auto it = report.tables.begin(); it != report.tables.end(); ++it)
        counted += it->lost;
    EXPECT_EQ(counted, missing - c.uncounted) << c.what;
}

const DamagedPages kDamagedPageSets[] = {
    {"the roots of the address types and of their assignments",
     {{"RoofType", "path = '/'"}, {"RoofTypeAssignment", "path = '/'"}}},
    {"the roots of the households and of the individuals",
     {{"Roof", "path = '/'"}, {"Person", "path = '/'"}}},
    {"the root of the households and of their name index",
     {{"Roof", "path = '/'"}, {"pendrel_help_Roof_RoofName", "path = '/'"}}},
    {"the root of the assignments and of one of their indexes",
     {{"RoofTypeAssignment", "path = '/'"}, {"pendrel_help_RoofTypeAssignment_RoofType", "path = '/'"}}},
    // Both tables of two columns that take numbers: the assignments' index
    // says whose the rows are.
    {"the roots of the version table and of the assignments",
     {{"ProgramVersion", "path = '/'"}, {"RoofTypeAssignment", "path = '/'"}},
     1},
    // Nothing tells whose the assignments are: none are put anywhere.
    {"the roots of the version table, of the assignments and of both their indexes",
     {{"ProgramVersion", "path = '/'"},
      {"RoofTypeAssignment", "path = '/'"},
      {"pendrel_help_RoofTypeAssignment_RoofType", "path = '/'"},
      {"pendrel_ix_RoofTypeAssignment_RoofAssIndex", "path = '/'"}},
     1},
    {"two leaves of households",
     {{"Roof", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 10"},
      {"Roof", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 50"}}},
    {"a leaf of households and one of individuals",
     {{"Roof", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 10"},
      {"Person", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 30"}}},
};

INSTANTIATE_TEST_SUITE_P(Sets, RepairOfSeveralDamagedPages, ::testing::ValuesIn(kDamagedPageSets),
                         [](const auto& info) { return "Set" + std::to_string(info.index); });

// The individuals and address types of a household whose own row was lost
// stay with it: it is made again under its key, with the name an index kept.
TEST_F(Repair, AHouseholdLostWithItsPageIsMadeAgainForItsIndividuals)
{
    makeAddressBook(at("damaged.mdb"), 3000);
    const auto page = test::pageWhere(at("damaged.mdb"), u"Roof"_s,
                                      u"pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 10"_s);
    const QList<qint64> lost = test::rowidsOnPage(at("damaged.mdb"), u"Roof"_s, page.first);
    test::damageStartOfPage(at("damaged.mdb"), page);

    const RepairReport report =
        repairDatabaseInto(at("damaged.mdb"), at("repaired.mdb"), remakeMissingHouseholds);

    EXPECT_EQ(report.lost(u"Roof"_s), lost.size());
    EXPECT_EQ(report.tables.value(u"Roof"_s).remade, lost.size());
    dao::Database db(at("repaired.mdb"));
    for (const qint64 rowid : lost) {
        dao::Recordset roof = db.openRecordset(
            u"select RoofNumber, RoofName, sortName, Address1 from Roof where rowid = ?"_s,
            dao::RecordsetType::Snapshot, {rowid});
        ASSERT_FALSE(roof.eof()) << rowid;
        const qint64 number = roof.field(u"RoofNumber"_s).toLongLong();
        EXPECT_EQ(roof.field(u"RoofName"_s).toString(), u"Household %1"_s.arg(number));
        EXPECT_EQ(count(db, u"select count(*) as n from Person where RoofNumber = %1"_s.arg(number)), 2);
    }
}

TEST_F(Repair, DamagedRowPagesCostOnlyTheirOwnRows)
{
    makeDatabase(at("damaged.mdb"));
    for (int leaf : {20, 5}) {
        overwritePage(at("damaged.mdb"),
                      pageOf(at("damaged.mdb"),
                             u"SELECT pageno FROM dbstat WHERE name = 'Roof' AND pagetype = "
                             "'leaf' ORDER BY pageno LIMIT 1 OFFSET %1"_s.arg(leaf)));
    }
    const QByteArray before = contents(at("damaged.mdb"));
    DebugLog::setText(QString());

    repairDatabaseInto(at("damaged.mdb"), at("repaired.mdb"));

    EXPECT_EQ(contents(at("damaged.mdb")), before) << "the source is only read";
    dao::Database db(at("repaired.mdb"));
    EXPECT_TRUE(db.integrityCheck());
    const int saved = count(db, u"select count(*) as n from Roof"_s);
    EXPECT_LT(saved, 600);
    EXPECT_GT(saved, 600 - 80);
    EXPECT_EQ(count(db, u"select count(*) as n from Roof where RoofNumber = 600"_s), 1)
        << "rows after the damaged page are kept";
    EXPECT_EQ(count(db, u"select count(*) as n from ProgramVersion"_s), 1);
    EXPECT_TRUE(DebugLog::text().contains(u"Repair: rows of Roof could not be read"_s));
    EXPECT_TRUE(QDir(mDir.path()).entryList({u"*repairing*"_s}, QDir::Files | QDir::Hidden).isEmpty());
}

// A file whose texts are in the earlier order: the copy is made in the
// present one, as its new file says, so that its indexes are sound for
// every program that opens it.
TEST_F(Repair, AFileOfTheEarlierTextOrderIsRebuiltInThePresentOne)
{
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(at("earlier.mdb")).constData(), &db), SQLITE_OK);
        dao::registerTextFunctions(db, dao::kFirstTextOrder);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE People (Name TEXT COLLATE NOCASE_U);"
                               "CREATE INDEX ByName ON People (Name);"
                               "INSERT INTO People VALUES ('Zeno'), ('Łania'), ('Ørsted'), "
                               "('Straße'), ('Lane'), ('Osk')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }

    repairDatabaseInto(at("earlier.mdb"), at("repaired.mdb"));

    // Read as it is (only read, it is not rebuilt on opening).
    dao::Database db(at("repaired.mdb"), {.readOnly = true});
    QStringList problems;
    EXPECT_TRUE(db.integrityCheck(&problems)) << problems.join(u' ').toStdString();
    dao::Recordset rs(db, u"select Name from People indexed by ByName order by Name"_s,
                      dao::RecordsetType::Snapshot);
    QStringList names;
    for (; !rs.eof(); rs.moveNext())
        names.append(rs.field(u"Name"_s).toString());
    EXPECT_EQ(names, (QStringList{u"Lane"_s, u"Łania"_s, u"Ørsted"_s, u"Osk"_s, u"Straße"_s,
                                  u"Zeno"_s}));
}

TEST_F(Repair, WhatCannotBeRebuiltLeavesNoTarget)
{
    makeDatabase(at("noschema.mdb"));
    overwritePage(at("noschema.mdb"), {1, 4096});   // the header and the list of tables
    {
        QFile text(at("text.mdb"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Name,Address\r\n");
    }
    makeDatabase(at("held.mdb"));
    dao::Database other(at("held.mdb"));   // another user has it open
    makeDatabase(at("good.mdb"));
    QFile::copy(at("good.mdb"), at("exists.mdb"));

    const struct
    {
        const char* source;
        const char* target;
        int number;
    } cases[] = {
        {"noschema.mdb", "a.mdb", 3343},
        {"text.mdb", "b.mdb", 3343},
        {"missing.mdb", "c.mdb", 3024},
        {"held.mdb", "d.mdb", 3356},
        {"good.mdb", "exists.mdb", 3204},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { repairDatabaseInto(at(c.source), at(c.target)); }), c.number)
            << c.source;
    }
    for (const char* name : {"a.mdb", "b.mdb", "c.mdb", "d.mdb"})
        EXPECT_FALSE(QFile::exists(at(name))) << name;
    EXPECT_EQ(contents(at("exists.mdb")), contents(at("good.mdb")));
}

// A disk without room for the rebuilt copy, whether it fills at the copy's
// first page or half way through its rows: the repair says so (3026), never
// that the file cannot be rebuilt, and leaves nothing on that disk. The file
// is larger than a connection's page cache, so that the copy's rows reach the
// disk while they are copied: a row that found no room there is never taken
// for an unreadable one of the file.
TEST_F(Repair, ACopyWithoutRoomSaysSoAndLeavesNothing)
{
    makeDatabase(at("large.mdb"), 20000, 2000);
    const qint64 size = QFileInfo(at("large.mdb")).size();
    const QString small = at("small");
    const QString filler = small + u"/filler"_s;
    const int result = test::runOnSmallFileSystem(small, int(2 * size / 1024), [&] {
        // No room at all, an eighth and half of the file's size.
        for (const int eighths : {0, 1, 4}) {
            const qint64 room = size * eighths / 8 / 4096 * 4096;
            SCOPED_TRACE(room);
            if (test::fillLeaving(filler, room) < room)
                return 10;
            EXPECT_EQ(errorOf([&] { repairDatabaseInto(at("large.mdb"), small + u"/copy.mdb"_s); }),
                      3026);
            QFile::remove(filler);
            EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "10: the small disk could not be filled";
}

// A repaired file takes the place of the damaged one with its mode, whatever
// the umask of the account that repairs it, and the damaged file is kept
// beside it as it was.
TEST_F(Repair, InPlaceKeepsTheModeAndTheDamagedFile)
{
    for (const auto& [umaskValue, mode] : {std::pair{0022, 0664}, std::pair{0077, 0644}}) {
        const QString path = at("modes.mdb");
        makeAddressBook(path, 2000);
        test::damageStartOfPage(path, test::pageWhere(path, u"Roof"_s,
                                                      u"pagetype = 'leaf' LIMIT 1 OFFSET 3"_s));
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
        const QByteArray damaged = contents(path);
        const mode_t before = ::umask(mode_t(umaskValue));

        const InPlaceRepair repaired = repairInPlace(path, {u"Roof"_s}, u"damaged"_s);

        ::umask(before);
        struct stat info = {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode_t(mode)) << "umask " << umaskValue;
        EXPECT_EQ(contents(repaired.keptAs), damaged);
        EXPECT_TRUE(QFileInfo(repaired.keptAs).fileName().startsWith(u"modes damaged "_s));
        EXPECT_GT(repaired.report.lost(u"Roof"_s), 0);
        QFile::remove(repaired.keptAs);
        QFile::remove(path);
    }
    EXPECT_EQ(QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "nothing of the repair's own is left";
}

// Damage of any kind, anywhere: random bytes over random stretches of the
// file (the page headers, cell pointers, varints, overflow links and record
// headers among them). The repair reads what it can and never crashes,
// loops or reads out of bounds; it either makes a sound copy or refuses.
TEST_F(Repair, RandomDamageNeverCrashesTheRepair)
{
    makeAddressBook(at("sound.mdb"), 400);
    {
        dao::Database db(at("sound.mdb"));
        db.execute(u"UPDATE Roof SET Notes = ? WHERE RoofNumber % 7 = 0"_s, {QString(9000, u'x')});
        db.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
    const QByteArray sound = contents(at("sound.mdb"));
    std::mt19937 random(20261216);
    for (int round = 0; round < 150; ++round) {
        QByteArray damaged = sound;
        const int stretches = 1 + int(random() % 6);
        for (int s = 0; s < stretches; ++s) {
            // Past the file's header, which says what the file is at all.
            const qsizetype at = 100 + qsizetype(random() % quint32(damaged.size() - 200));
            const qsizetype length = 1 + qsizetype(random() % 300);
            for (qsizetype i = at; i < std::min(at + length, damaged.size()); ++i)
                damaged[i] = char(random());
        }
        const QString path = mDir.filePath(u"round.mdb"_s);
        const QString repaired = mDir.filePath(u"repaired.mdb"_s);
        QFile::remove(path);
        QFile::remove(repaired);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        try {
            repairDatabaseInto(path, repaired, remakeMissingHouseholds);
            dao::Database db(repaired, {.readOnly = true});
            EXPECT_TRUE(db.integrityCheck()) << "round " << round;
        } catch (const AppError&) {
            EXPECT_FALSE(QFile::exists(repaired)) << "round " << round;
        }
    }
}

} // namespace

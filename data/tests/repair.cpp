// Rebuilding a damaged database from what can still be read, and refusing
// what cannot be rebuilt without losing the file.

#include "data/opening/repair.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"
#include "tests/support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sqlite3.h>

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

} // namespace

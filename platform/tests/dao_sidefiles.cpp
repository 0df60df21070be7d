// The guard that takes away the side files a reader made beside a database
// in WAL mode: what it removes, and what it never touches (a log or index
// that was there before, files a connection still uses).

#include "platform/dao/sidefiles.h"
#include "platform/dao/textcompare.h"
#include "platform/tests/dao_fixture.h"
#include "tests/support/childprocess.h"

#include <QFileInfo>

#include <functional>
#include <optional>

namespace pendrel::dao::test {
namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds the database open in WAL mode from another process, as another
// program would, for as long as this lives.
class OtherProgram : public pendrel::test::HoldingChild
{
public:
    explicit OtherProgram(const QString& path)
        : HoldingChild([path] {
              sqlite3* db = nullptr;
              sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr);
              return sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr,
                                  nullptr)
                     == SQLITE_OK;
          })
    {
    }
};

class DaoSideFiles : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        Database db = openWithRoof();   // in WAL mode from here on
        db.execute(
            u"INSERT INTO Roof (RoofNumber, RoofName, DayOfMonthski) VALUES (1, 'Smith', '1')"_s);
    }

    QString log() const { return path() + u"-wal"_s; }
    QString index() const { return path() + u"-shm"_s; }

    // Reads the file through a read-only connection, which leaves the log
    // and its index behind, under a guard.
    void readUnderGuard()
    {
        const SideFilesGuard guard(path());
        Database reader = open({.readOnly = true});
        EXPECT_EQ(reader.openRecordset(u"select count(*) as n from Roof"_s)
                      .field(u"n"_s)
                      .toLongLong(),
                  mRoofs);
        reader.close();
        EXPECT_TRUE(QFileInfo::exists(log())) << "the reading made no log to take away";
    }

    // Leaves a log holding a saved row beside the file, as a run that ended
    // after its save but before it closed the file does.
    void leaveLogWithASave()
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path()).constData(), &db,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        registerTextFunctions(db);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        const QByteArray insert = "INSERT INTO Roof (RoofNumber, RoofName, DayOfMonthski) VALUES ("
                                  + QByteArray::number(++mRoofs) + ", 'Jones', '1')";
        ASSERT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_GT(QFileInfo(log()).size(), 32);
    }

    qint64 mRoofs = 1;
};

TEST_F(DaoSideFiles, WhatTheReadingMadeGoesWhatWasThereStays)
{
    const struct
    {
        const char* name;
        std::function<void()> before;   // what lies beside the file before the reading
        bool logStays;
        bool indexStays;
    } cases[] = {
        {"nothing beside the file", [] {}, false, false},
        {"a log with a save and its index", [&] { leaveLogWithASave(); }, true, true},
        {"a log with a save, without its index",
         [&] {
             leaveLogWithASave();
             QFile::remove(index());
         },
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const QByteArray logBefore = contents(log());

        readUnderGuard();

        EXPECT_EQ(QFileInfo::exists(log()), c.logStays);
        EXPECT_EQ(QFileInfo::exists(index()), c.indexStays);
        if (c.logStays) {
            EXPECT_EQ(contents(log()), logBefore) << "the log that was there is untouched";
        }
        // What the log held is still there for the next open, which takes
        // it into the file.
        Database db = open();
        EXPECT_EQ(db.openRecordset(u"select count(*) as n from Roof"_s).field(u"n"_s).toLongLong(),
                  mRoofs);
    }
}

// Side files a connection still uses stay, whether it is a Database of this
// program or another program's connection: the guard goes while the holder
// still has the file open.
TEST_F(DaoSideFiles, FilesInUseStay)
{
    for (const bool ours : {true, false}) {
        SCOPED_TRACE(ours ? "a Database of this program" : "another program's connection");
        ASSERT_FALSE(QFileInfo::exists(log()));
        std::optional<SideFilesGuard> guard(std::in_place, path());
        std::optional<Database> holder;
        std::optional<OtherProgram> other;
        if (ours) {
            holder.emplace(open());
            holder->execute(
                u"INSERT INTO Roof (RoofNumber, RoofName, DayOfMonthski) VALUES (?, 'Jones', '1')"_s,
                {++mRoofs});
        } else {
            other.emplace(path());
            ASSERT_TRUE(other->holding());
        }
        open({.readOnly = true}).close();
        ASSERT_TRUE(QFileInfo::exists(log()));

        guard.reset();

        EXPECT_TRUE(QFileInfo::exists(log()));
        EXPECT_TRUE(QFileInfo::exists(index()));
        if (holder) {
            EXPECT_EQ(holder->openRecordset(u"select count(*) as n from Roof"_s)
                          .field(u"n"_s)
                          .toLongLong(),
                      mRoofs);
        }
        holder.reset();
        other.reset();
        open().close();   // the last to close takes the log and its index with it
    }
}

} // namespace
} // namespace pendrel::dao::test

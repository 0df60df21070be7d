// The guard that takes away the side files a reader made beside a database
// in WAL mode: what it removes, and what it never touches (a log or index
// that was there before, files a connection still uses).

#include "platform/dao/sidefiles.h"
#include "platform/dao/textcompare.h"
#include "platform/tests/dao_fixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/folderevents.h"
#include "tests/support/sandbox.h"
#include "tests/support/specialfiles.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <optional>

#include <sys/stat.h>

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

// A file opened only to be read leaves its folder as it was: byte for byte
// where nobody else has it open and nothing waits in a log beside it; else
// it is read with its log, and what the reading made goes.
TEST_F(DaoSideFiles, AFileOnlyReadIsLeftAsItWas)
{
    const struct
    {
        const char* name;
        std::function<void()> before;
        bool byteForByte;   // else the index's bytes are the engine's to change
    } cases[] = {
        {"in WAL mode", [] {}, true},
        {"with a rollback journal", [&] { open({.sharedFolder = true}).close(); }, true},
        {"a log with a save beside it", [&] { leaveLogWithASave(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        const std::string listing = pendrel::test::folderListing(mDir.path());
        const std::string snapshot = pendrel::test::folderSnapshot(mDir.path());
        const QByteArray logBefore = contents(log());

        {
            Database reader = open({.untouched = true});
            EXPECT_EQ(reader.openRecordset(u"select count(*) as n from Roof"_s)
                          .field(u"n"_s)
                          .toLongLong(),
                      mRoofs);
            EXPECT_EQ(errorOf([&] { reader.execute(u"DELETE FROM Roof"_s); }), 3027);
        }

        EXPECT_EQ(pendrel::test::folderListing(mDir.path()), listing);
        if (c.byteForByte) {
            EXPECT_EQ(pendrel::test::folderSnapshot(mDir.path()), snapshot);
        } else {
            EXPECT_EQ(contents(log()), logBefore) << "the log that was there is untouched";
        }
        open().close();   // the next open takes the log into the file
    }
}

// While another program has the file open and writes it, the reading sees
// what it saved, and its side files stay.
TEST_F(DaoSideFiles, AFileOnlyReadThatAnotherHasOpenIsReadWithItsLog)
{
    const OtherProgram other(path());
    ASSERT_TRUE(other.holding());
    Database writer = open();
    writer.execute(u"INSERT INTO Roof (RoofNumber, RoofName, DayOfMonthski) VALUES (?, 'Jones', '1')"_s,
                   {++mRoofs});
    const std::string listing = pendrel::test::folderListing(mDir.path());

    open({.untouched = true}).close();
    {
        Database reader = open({.untouched = true});
        EXPECT_EQ(reader.openRecordset(u"select count(*) as n from Roof"_s)
                      .field(u"n"_s)
                      .toLongLong(),
                  mRoofs);
    }

    EXPECT_EQ(pendrel::test::folderListing(mDir.path()), listing);
    EXPECT_EQ(writer.openRecordset(u"select count(*) as n from Roof"_s).field(u"n"_s).toLongLong(),
              mRoofs);
}

// A file in WAL mode opens to be read from a folder the user may only read,
// where the engine could make no side file.
TEST_F(DaoSideFiles, AFileOnlyReadOpensFromAFolderTheUserMayOnlyRead)
{
    const QByteArray folder = QFile::encodeName(mDir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    const std::string snapshot = pendrel::test::folderSnapshot(mDir.path());
    const qint64 roofs = mRoofs;

    const int result = pendrel::test::runAsOrdinaryUser(mDir.path(), [&] {
        try {
            Database reader = open({.untouched = true});
            return reader.openRecordset(u"select count(*) as n from Roof"_s)
                               .field(u"n"_s)
                               .toLongLong()
                           == roofs
                       ? 0
                       : 1;
        } catch (const AppError& error) {
            return 2;
        }
    });
    ::chmod(folder.constData(), 0755);
    if (result < 0)
        GTEST_SKIP() << "no ordinary user's process can be started here";
    EXPECT_EQ(result, 0) << "1: other rows; 2: not opened";
    EXPECT_EQ(pendrel::test::folderSnapshot(mDir.path()), snapshot);
}

// A pipe, a socket or a device is no database, for any open: refused at
// once, never waited on (the child is stopped after ten seconds).
// The side files of a database that others may change with it: the rollback
// journal of a database in a shared folder, the log and its index of one in
// WAL mode. Each is made whole under a name of its own and then takes its
// name, with the database's permissions, also under a umask that would give
// others nothing: no one ever opens one with less. An ordinary account writes,
// as the program's users do.
TEST(DaoSideFileModes, SideFilesHaveTheDatabasesPermissionsFromTheStart)
{
    constexpr uid_t kAccount = 65534;
    const struct
    {
        const char* name;
        bool sharedFolder;
        QStringList sideFiles;
    } cases[] = {
        {"rollback journal", true, {u"-journal"_s}},
        {"write-ahead log", false, {u"-wal"_s, u"-shm"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"qlnpnd.mdb"_s);
        makeEmptyDatabase(path);
        for (const QString& made : {dir.path(), path})
            ASSERT_EQ(::chown(QFile::encodeName(made).constData(), kAccount, kAccount), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0664), 0);
        pendrel::test::FolderEvents events(dir.path());
        ASSERT_TRUE(events.watching());

        const auto write = [&] {
            ::umask(077);
            OpenOptions options;
            options.sharedFolder = c.sharedFolder;
            Database db(path, options);
            db.beginTrans();
            db.execute(u"CREATE TABLE Written (x)"_s);
            db.execute(u"INSERT INTO Written VALUES (1)"_s);
            for (const QString& suffix : c.sideFiles) {
                struct stat side = {};
                EXPECT_EQ(::stat(QFile::encodeName(path + suffix).constData(), &side), 0)
                    << suffix.toStdString();
                EXPECT_EQ(side.st_mode & 07777, 0664u) << suffix.toStdString();
            }
            db.commitTrans();
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
        EXPECT_EQ(pendrel::test::runAsOrdinaryUser(dir.path(), write), 0);

        for (const QString& suffix : c.sideFiles)
            EXPECT_TRUE(events.appeared(u"qlnpnd.mdb"_s + suffix)) << suffix.toStdString();
        EXPECT_TRUE(events.changedUnderTheirNames().isEmpty())
            << "given their permissions under their names: "
            << events.changedUnderTheirNames().join(u", "_s).toStdString();
    }
}

TEST(DaoNoFile, APipeASocketOrADeviceIsRefusedAtOnce)
{
    using pendrel::test::SpecialEntry;
    QTemporaryDir dir;
    const QString pipe = dir.filePath(u"pipe.mdb"_s);
    const QString socket = dir.filePath(u"socket.mdb"_s);
    ASSERT_TRUE(pendrel::test::makeSpecialEntry(SpecialEntry::Pipe, pipe));
    ASSERT_TRUE(pendrel::test::makeSpecialEntry(SpecialEntry::Socket, socket));

    for (const QString& entry : {pipe, socket, u"/dev/zero"_s}) {
        for (const OpenOptions& options :
             {OpenOptions{}, OpenOptions{.readOnly = true}, OpenOptions{.untouched = true}}) {
            SCOPED_TRACE(qPrintable(entry));
            const int error = pendrel::test::runWithin(10, [&] {
                return errorOf([&] { Database db(entry, options); }) == 3343 ? 0 : 1;
            });
            EXPECT_EQ(error, 0) << "-1: it waited; 1: another answer";
        }
    }
}

} // namespace
} // namespace pendrel::dao::test

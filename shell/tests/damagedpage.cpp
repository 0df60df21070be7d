// A database whose household table has one damaged page deep inside, which
// the start's quick look does not reach: reading it is told as damage, with
// the start's way on for a damaged file, never as a raw error box.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "foundation/errors/steps.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "shell/programwiring.h"

#include "tests/support/damagedpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class DamagedPage : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
    }

    bool startAgain()
    {
        clearEndedRun();
        return start()->isFormLoaded();
    }

    // The file as its edition keeps it: an Office file stays in its journal
    // mode.
    static dao::Database openAsItIs(const QString& path)
    {
        dao::OpenOptions options;
        options.keepJournalMode = true;
        return dao::Database(path, options);
    }

    // Overwrites with noise a page of Roof's rows half way through the table.
    static void damageARoofPage(const QString& path)
    {
        QList<qint64> pages;
        {
            dao::Database db = openAsItIs(path);
            dao::Statement query(db.connection()->handle(),
                                 u"select pageno from dbstat where name = 'Roof' and pagetype = 'leaf' order by pageno"_s,
                                 dao::SqlContext::Read);
            while (query.step())
                pages << query.value(0).toLongLong();
            // Every page in the file itself, none left in a log to stand in
            // for the damaged one.
            db.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
        }
        ASSERT_LE(QFileInfo(path + u"-wal"_s).size(), 0);
        ASSERT_GT(pages.size(), 10);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray header = file.read(100);
        const int size = qFromBigEndian<quint16>(header.constData() + 16);
        ASSERT_TRUE(file.seek((pages.at(pages.size() / 2) - 1) * size));
        file.write(QByteArray(size, '\x5A'));
    }
};

TEST_P(DamagedPage, ReadingItIsToldAsDamageAndTheFileIsRepaired)
{
    ASSERT_TRUE(start()->isFormLoaded());
    addHouseholds(1000, 3000);
    const QString database = MainDatabasePath;
    ASSERT_TRUE(shutDown());
    damageARoofPage(database);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the damage
    scriptedPrompts().answer(vbOK);   // the repair

    ASSERT_TRUE(startAgain());
    // Whatever the start's windows read, a command that reads every household
    // whole meets the damage (an index may hold the names alone).
    runProcedure(u"ReadEveryHousehold", u"test", [&](Steps& step) {
        step(10, [&] {
            dao::Statement all(MainDatabase.connection()->handle(),
                               u"select * from Roof"_s, dao::SqlContext::Read);
            while (all.step()) {
            }
        });
    });
    // The repair waits for the start, which may have met the damage itself.
    const auto& asked = scriptedPrompts().asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }, 30000));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).title, u"Damaged Database"_s);
    EXPECT_EQ(asked.at(0).text, u"Korvex Pendrel found damage in your database:\r\n\r\n"_s
                                    + MainDatabase.path()
                                    + u"\r\n\r\nThe database will now be repaired."_s);
    EXPECT_EQ(asked.at(1).title, u"Repair Complete"_s);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    EXPECT_GT(MainDatabase.openRecordset(u"select count(*) as n from Roof"_s,
                                         dao::RecordsetType::Snapshot)
                  .field(u"n"_s)
                  .toLongLong(),
              2500)
        << "the rows on the sound pages are kept";
}

// The start adds an index for speed to a file that lacks one, on a table
// the damage leaves readable: the damage is found before that write, so the
// file kept as damaged is, byte for byte, the one the user had.
TEST_P(DamagedPage, TheFileKeptAsDamagedIsTheOneTheUserHad)
{
    ASSERT_TRUE(start()->isFormLoaded());
    addHouseholds(1000, 3000);
    const QString database = MainDatabasePath;
    ASSERT_TRUE(shutDown());
    {
        dao::Database db = openAsItIs(database);
        db.execute(u"DROP INDEX pendrel_help_RoofType_RoofTypeNumber"_s);
    }
    damageARoofPage(database);
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray asTheUserHadIt = file.readAll();
    file.close();
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the repair

    // Found at the start, the damage goes straight to the repair.
    ASSERT_TRUE(startAgain());
    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).title, u"Repair Complete"_s);
    const QFileInfo info(database);
    const QStringList kept = QDir(info.absolutePath())
                                 .entryList({info.completeBaseName() + u" damaged *.mdb"_s},
                                            QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    QFile keptFile(info.absolutePath() + u'/' + kept.first());
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(keptFile.readAll() == asTheUserHadIt) << "the kept file was changed";
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
}

INSTANTIATE_TEST_SUITE_P(Editions, DamagedPage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

// One damaged page of a large address book, and the reading that meets it.
struct DamageCase
{
    const char* name;
    const char* table;       // the table or index whose page is damaged
    const char* condition;   // picks the page among dbstat's rows of it
    const char* reading;     // a reading that meets the damage
    const char* lostLine;    // the line of the box that counts the rows lost, "" for none
};

class DamagedAddressBook
    : public ShellTest,
      public ::testing::WithParamInterface<std::tuple<DamageCase, bool>>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(std::get<1>(GetParam()));
    }
};

// The start as the program runs it, on 100,000 households with one damaged
// page: the damage is told, the repair keeps every row on a readable page,
// says what it could not read and where the damaged file is kept, and the
// program goes on to its address book.
TEST_P(DamagedAddressBook, TheRepairKeepsEveryReadableRowAndSaysWhatItCouldNot)
{
    const DamageCase& c = std::get<0>(GetParam());
    const bool office = std::get<1>(GetParam());
    ASSERT_TRUE(start()->isFormLoaded());
    addHouseholds(1000, 100000);
    MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                         "select RoofNumber, 1000000 + RoofNumber, 'First ' || RoofNumber, 'House' "
                         "from Roof where RoofNumber >= 1000"_s);
    const QString database = MainDatabasePath;
    ASSERT_TRUE(shutDown());
    const QString table = QString::fromLatin1(c.table);
    const auto page = test::pageWhere(database, table, QString::fromLatin1(c.condition));
    ASSERT_NE(page.first, 0);
    const bool rowsLost = *c.lostLine != 0;
    const QList<qint64> lost = rowsLost ? test::rowidsOnPage(database, table, page.first)
                                        : QList<qint64>();
    const auto before = test::everyRow(database);
    test::damageStartOfPage(database, page);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the damage
    scriptedPrompts().answer(vbOK);   // the repair

    clearEndedRun();
    ASSERT_TRUE(start()->isFormLoaded());
    runProcedure(u"ReadAll", u"test", [&](Steps& step) {
        step(10, [&] {
            dao::Statement all(MainDatabase.connection()->handle(), QString::fromLatin1(c.reading),
                               dao::SqlContext::Read);
            while (all.step()) {
            }
        });
    });
    const auto& asked = scriptedPrompts().asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }, 120000));

    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).title, u"Damaged Database"_s);
    EXPECT_EQ(asked.at(1).title, u"Repair Complete"_s);
    const QStringList kept = QDir(QFileInfo(database).absolutePath())
                                 .entryList({QFileInfo(database).completeBaseName() + u" damaged *.mdb"_s},
                                            QDir::Files);
    ASSERT_EQ(kept.size(), 1) << "the damaged file is kept beside the database";
    if (rowsLost)
        EXPECT_EQ(asked.at(1).text,
                  u"The database was repaired, but part of it could not be read.\r\n\r\n"_s
                      + QString::fromLatin1(c.lostLine).arg(lost.size())
                      + u"\r\n\r\nThe damaged database is kept as:\r\n\r\n"_s
                      + QFileInfo(database).absolutePath() + u'/' + kept.first());
    else
        EXPECT_EQ(asked.at(1).text, u"Database was successfully repaired"_s);

    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    Form* book = Forms::find(office ? u"AddressBookOE"_s : u"AddressBook"_s);
    ASSERT_TRUE(book && book->isFormLoaded()) << "the program goes on to its address book";
    MainDatabase.close();
    EXPECT_EQ(test::rowsNotKept(before, test::everyRow(database), table, lost)
                  .join(u", "_s)
                  .left(300),
              QString());
}

const DamageCase kDamageCases[] = {
    {"HouseholdInterior", "Roof", "pagetype = 'internal' AND path <> '/' LIMIT 1",
     "select * from Roof", ""},
    {"HouseholdLeaf", "Roof", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 100",
     "select * from Roof",
     "Households that could not be read: %1\r\nHouseholds made again, by name only, to keep "
     "their individuals and address types: %1"},
    {"IndividualLeaf", "Person", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 100",
     "select * from Person", "Individuals that could not be read: %1"},
    {"AddressTypeLeaf", "RoofTypeAssignment", "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 20",
     "select * from RoofTypeAssignment", ""},
};

INSTANTIATE_TEST_SUITE_P(
    Pages, DamagedAddressBook,
    ::testing::Combine(::testing::ValuesIn(kDamageCases), ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name)
               + (std::get<1>(info.param) ? "Office" : "Home");
    });


// A damaged page of the image library: told once, in words, and repaired
// where it lies, every picture on a readable page kept.
TEST_P(DamagedPage, TheImageLibraryIsRepairedKeepingEveryReadablePicture)
{
    ASSERT_TRUE(start()->isFormLoaded());
    const QString images = GetImagesDatabase();
    {
        dao::Database db(images);
        db.beginTrans();
        for (int i = 1; i <= 200; ++i)
            db.execute(u"insert into Image (imagename, blob, FileSize) values (?, ?, ?)"_s,
                       {u"Picture %1"_s.arg(i), QByteArray(3000 + 37 * i, char('a' + i % 26)),
                        3000 + 37 * i});
        db.commitTrans();
    }
    const auto page =
        test::pageWhere(images, u"Image"_s, u"pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 3"_s);
    ASSERT_NE(page.first, 0);
    const QList<qint64> lost = test::rowidsOnPage(images, u"Image"_s, page.first);
    const auto before = test::everyRow(images);
    test::damageStartOfPage(images, page);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the damage
    scriptedPrompts().answer(vbOK);   // the repair

    // Read as the library's list reads it, twice: the damage is told once.
    for (int i = 0; i < 2; ++i)
        runProcedure(u"lstImages_Click", u"frmImageLibrary", [&](Steps& step) {
            step(10, [&] {
                dao::Database db(images);
                dao::Statement all(db.connection()->handle(), u"select * from Image"_s,
                                   dao::SqlContext::Read);
                while (all.step()) {
                }
            });
        });
    const auto& asked = scriptedPrompts().asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }, 30000));

    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).title, u"Damaged Image Library"_s);
    EXPECT_EQ(asked.at(0).text, u"Korvex Pendrel found damage in your image library:\r\n\r\n"_s
                                    + images + u"\r\n\r\nThe image library will now be repaired."_s);
    const QStringList kept =
        QDir(QFileInfo(images).absolutePath()).entryList({u"Images damaged *.mdb"_s}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(asked.at(1).title, u"Repair Complete"_s);
    EXPECT_EQ(asked.at(1).text,
              u"The image library was repaired, but part of it could not be read.\r\n\r\n"
              "Pictures that could not be read: %1\r\n\r\n"
              "The damaged image library is kept as:\r\n\r\n"_s.arg(lost.size())
                  + QFileInfo(images).absolutePath() + u'/' + kept.first());
    EXPECT_EQ(test::rowsNotKept(before, test::everyRow(images), u"Image"_s, lost).join(u", "_s),
              QString());
}

// The category links of a picture that could not be read go with it: no
// category lists a picture that is not there, and every readable picture
// keeps its links.
TEST_P(DamagedPage, ALostPictureLeavesNoCategoryLinkBehind)
{
    ASSERT_TRUE(start()->isFormLoaded());
    const QString images = GetImagesDatabase();
    {
        dao::Database db(images);
        db.beginTrans();
        db.execute(u"insert into Category (CategoryNumber, Description) values (1, 'Family')"_s);
        for (int i = 1; i <= 200; ++i) {
            db.execute(u"insert into Image (ImageNumber, imagename, blob, FileSize) "
                       "values (?, ?, ?, ?)"_s,
                       {i, u"Picture %1"_s.arg(i), QByteArray(3000 + 37 * i, char('a' + i % 26)),
                        3000 + 37 * i});
            db.execute(u"insert into ImageCategory (ImageNumber, CategoryNumber) values (?, 1)"_s,
                       {i});
        }
        db.commitTrans();
    }
    const auto page =
        test::pageWhere(images, u"Image"_s, u"pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 3"_s);
    ASSERT_NE(page.first, 0);
    const QList<qint64> lost = test::rowidsOnPage(images, u"Image"_s, page.first);
    ASSERT_FALSE(lost.isEmpty());
    test::damageStartOfPage(images, page);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the damage
    scriptedPrompts().answer(vbOK);   // the repair

    runProcedure(u"lstImages_Click", u"frmImageLibrary", [&](Steps& step) {
        step(10, [&] {
            dao::Database db(images);
            dao::Statement all(db.connection()->handle(), u"select * from Image"_s,
                               dao::SqlContext::Read);
            while (all.step()) {
            }
        });
    });
    const auto& asked = scriptedPrompts().asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }, 30000));
    ASSERT_EQ(asked.value(1).title, u"Repair Complete"_s);

    dao::Database db(images);
    const auto countOf = [&](const QString& sql) {
        return db.openRecordset(sql, dao::RecordsetType::Snapshot).field(u"n"_s).toLongLong();
    };
    EXPECT_EQ(countOf(u"select count(*) as n from ImageCategory where ImageNumber not in "
                      "(select ImageNumber from Image)"_s),
              0);
    EXPECT_EQ(countOf(u"select count(*) as n from ImageCategory"_s), 200 - lost.size());
}

// An image library that cannot be repaired now (another window of the
// program still holds it) is left as it was, and the user is told so in
// words, not with an error number's box.
TEST_P(DamagedPage, AnImageLibraryThatCannotBeRepairedNowIsLeftAsItWas)
{
    ASSERT_TRUE(start()->isFormLoaded());
    const QString images = GetImagesDatabase();
    {
        dao::Database db(images);
        db.execute(u"insert into Image (imagename, blob, FileSize) values ('One', ?, 3)"_s,
                   {QByteArray("abc")});
    }
    test::damageStartOfPage(images, test::pageWhere(images, u"Image"_s, u"path = '/'"_s));
    QFile file(images);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();
    dao::Database holder(images);   // as a preview that shows a picture would
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);   // the damage
    scriptedPrompts().answer(vbOK);   // the repair not made

    runProcedure(u"lstImages_Click", u"frmImageLibrary", [&](Steps& step) {
        step(10, [&] {
            dao::Statement all(holder.connection()->handle(), u"select * from Image"_s,
                               dao::SqlContext::Read);
            while (all.step()) {
            }
        });
    });
    const auto& asked = scriptedPrompts().asked;
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() >= 2; }, 30000));

    EXPECT_EQ(asked.at(0).title, u"Damaged Image Library"_s);
    EXPECT_EQ(asked.at(1).title, u"Repair Not Made"_s);
    EXPECT_TRUE(asked.at(1).text.startsWith(
        u"Korvex Pendrel could not repair your image library:\r\n\r\n"_s + images))
        << qPrintable(asked.at(1).text);
    EXPECT_EQ(asked.at(1).text,
              u"Korvex Pendrel could not repair your image library:\r\n\r\n"_s + images
                  + u"\r\n\r\nIt is open elsewhere: in another window of Korvex Pendrel, or in "
                    "the program of someone else who uses it.\r\n\r\nThe image library has not "
                    "been changed.  Close the windows that show pictures, and ask anyone else who "
                    "uses this image library to close theirs; then open the image library "
                    "again."_s);
    holder.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
    EXPECT_TRUE(QDir(QFileInfo(images).absolutePath())
                    .entryList({u"Images damaged *"_s, u".pendwin-tmp-*"_s},
                               QDir::Files | QDir::Hidden)
                    .isEmpty());
}

// A file of the repair copy's name that the user keeps beside the database
// is the user's: starts and exits leave it as it is.
TEST_P(DamagedPage, AUsersRepairBackupOutlivesStartsAndExits)
{
    ASSERT_TRUE(start()->isFormLoaded());
    const QString mine = QFileInfo(MainDatabasePath).absolutePath() + u"/RepairBackup.mdb"_s;
    {
        QFile file(mine);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept by the user");
    }
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(shutDown());
        ASSERT_TRUE(startAgain());
    }
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("kept by the user"));
}

} // namespace
} // namespace pendrel::test

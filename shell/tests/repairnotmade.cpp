// A damaged main database met while the program runs, whose repair cannot be
// made now: no room for the repaired copy, no room to keep the damaged file
// on a disk without second names for files, another program holding the
// file. Each is told in one box in words, the file stays as the user had it,
// the address book never shows the damaged file as if it were the data, and
// the repair is made once the way is clear.

#include "shell/tests/shellfixture.h"

#include "data/opening/openingmessages.h"
#include "foundation/errors/steps.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "shell/programwiring.h"
#include "tests/support/childprocess.h"
#include "tests/support/damagedpages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 3000;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's pages, past the header where the engine notes the journal mode
// it was last opened in and a count of its changes (the Office edition's
// open keeps a shared file in its rollback journal's mode).
QByteArray pages(const QString& path)
{
    return contents(path).mid(100);
}

class RepairNotMade : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
    }

    // A first run that adds the households, then a household leaf damaged,
    // which the start's quick look does not reach: false when it could not
    // be made.
    bool makeDamagedBook()
    {
        start();
        if (!MainDatabase.isOpen())
            return false;
        addHouseholds(1000, kHouseholds);
        households = MainDatabase
                         .openRecordset(u"select count(*) as n from Roof"_s,
                                        dao::RecordsetType::Snapshot)
                         .field(u"n"_s)
                         .toLongLong();
        database = MainDatabase.path();
        if (!shutDown())
            return false;
        // A second run, so that the file is as every later start leaves it.
        clearEndedRun();
        start();
        if (!MainDatabase.isOpen() || !shutDown())
            return false;
        clearEndedRun();
        const auto page = test::pageWhere(database, u"Roof"_s,
                                          u"pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 20"_s);
        if (page.first == 0)
            return false;
        test::damageStartOfPage(database, page);
        damaged = pages(database);
        fileSize = QFileInfo(database).size();
        return true;
    }

    // Starts the program and reads every household, which meets the damage;
    // waits until `boxes` boxes have been shown or the program has ended.
    void startAndMeetTheDamage(qsizetype boxes)
    {
        scriptedPrompts().asked.clear();
        try {
            start();
        } catch (const ProgramEnd&) {
            return;
        }
        runProcedure(u"ReadEveryHousehold", u"test", [&](Steps& step) {
            step(10, [&] {
                dao::Statement all(MainDatabase.connection()->handle(), u"select * from Roof"_s,
                                   dao::SqlContext::Read);
                while (all.step()) {
                }
            });
        });
        const auto& asked = scriptedPrompts().asked;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return asked.size() >= boxes || programEnding(); }, 60000));
        // What the last box left to run (the end of the program, the
        // address book coming back) has run.
        QTest::qWait(200);
    }

    // The boxes shown, by title.
    static QStringList titles()
    {
        QStringList shown;
        for (const auto& asked : scriptedPrompts().asked)
            shown << asked.title;
        return shown;
    }

    // The repair was not made: one box said why, in words, the program
    // ended without showing the damaged file, and the file is as it was, with
    // nothing of the repair left beside it.
    void expectNotMade(const QString& why)
    {
        const auto& asked = scriptedPrompts().asked;
        EXPECT_EQ(titles(), (QStringList{u"Damaged Database"_s, u"Repair Not Made"_s}));
        if (asked.size() >= 2) {
            EXPECT_TRUE(asked.at(1).text.startsWith(
                u"Korvex Pendrel found damage in your database:\r\n\r\n"_s + database))
                << qPrintable(asked.at(1).text);
            EXPECT_TRUE(asked.at(1).text.contains(why)) << qPrintable(asked.at(1).text);
            EXPECT_TRUE(asked.at(1).text.contains(u"Your database has not been changed."_s));
        }
        EXPECT_TRUE(programEnding()) << "the program goes on on the damaged file";
        EXPECT_FALSE(MainDatabase.isOpen());
        const QString book = GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s;
        Form* shown = Forms::find(book);
        EXPECT_FALSE(shown && shown->isFormLoaded() && shown->isVisible())
            << "an address book shows the damaged file";
        EXPECT_TRUE(pages(database) == damaged) << "the damaged file was changed";
        const QDir folder = QFileInfo(database).absoluteDir();
        EXPECT_EQ(folder.entryList({u"RepairBackup*"_s, u"* damaged *"_s, u".pendwin-tmp-*"_s},
                                   QDir::Files | QDir::Hidden),
                  QStringList());
    }

    // With the way clear, the next start meets the damage again and repairs
    // the file, every household but those of the damaged page kept.
    void expectRepairedAtTheNextStart()
    {
        clearEndedRun();
        scriptedPrompts().answer(vbOK);   // the damage
        scriptedPrompts().answer(vbOK);   // the repair
        startAndMeetTheDamage(2);
        EXPECT_EQ(titles(), (QStringList{u"Damaged Database"_s, u"Repair Complete"_s}));
        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_TRUE(MainDatabase.integrityCheck());
        EXPECT_EQ(MainDatabase
                      .openRecordset(u"select count(*) as n from Roof"_s,
                                     dao::RecordsetType::Snapshot)
                      .field(u"n"_s)
                      .toLongLong(),
                  households)
            << "every household kept or made again by name";
        EXPECT_EQ(QFileInfo(database).absoluteDir().entryList({u"* damaged *"_s}, QDir::Files).size(),
                  1);
    }

    // Runs the body in a child that has the documents folder on a small
    // disk of its own.
    void onSmallDisk(const std::function<int()>& body)
    {
        const int result = runOnSmallFileSystem(at(u"documents"_s), 16384, body);
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 0) << "see the child's report above (10: no damaged book, 11: the "
                                "disk could not be filled so, 12: a second name was given)";
    }

    QString filler() const { return at(u"documents/filler"_s); }

    QString database;
    QByteArray damaged;
    qint64 households = 0;
    qint64 fileSize = 0;
};

TEST_P(RepairNotMade, WithoutRoomForTheRepairedCopy)
{
    onSmallDisk([&] {
        if (!makeDamagedBook())
            return 10;
        // Half the room the repaired copy takes.
        if (fillLeaving(filler(), damaged.size() / 2) < 0)
            return 11;
        scriptedPrompts().answer(vbOK);   // the damage
        scriptedPrompts().answer(vbOK);   // the repair not made
        startAndMeetTheDamage(2);
        expectNotMade(u"there is not enough room on the disk that holds the folder:\r\n\r\n"_s
                      + QFileInfo(database).absolutePath()
                      + u"\r\n\r\nThe repair needs about %1 free there."_s.arg(
                          roomText(fileSize)));
        QFile::remove(filler());
        expectRepairedAtTheNextStart();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

TEST_P(RepairNotMade, WithoutRoomToKeepTheDamagedFile)
{
    onSmallDisk([&] {
        if (!makeDamagedBook() || !refuseHardLinks())
            return 10;
        const QByteArray secondName = QFile::encodeName(database + u".second"_s);
        if (::link(QFile::encodeName(database).constData(), secondName.constData()) == 0
            || errno != EPERM)
            return 12;
        // Room for the repaired copy, not for a copy of the damaged file
        // beside it.
        if (fillLeaving(filler(), damaged.size() * 3 / 2) < 0)
            return 11;
        scriptedPrompts().answer(vbOK);   // the damage
        scriptedPrompts().answer(vbOK);   // the repair not made
        startAndMeetTheDamage(2);
        // Room for the repaired copy and for a copy of the damaged file.
        expectNotMade(u"there is not enough room on the disk that holds the folder:\r\n\r\n"_s
                      + QFileInfo(database).absolutePath()
                      + u"\r\n\r\nThe repair needs about %1 free there."_s.arg(
                          roomText(2 * fileSize)));
        QFile::remove(filler());
        expectRepairedAtTheNextStart();
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
}

// Another program keeps the file open through every attempt: the user is
// asked to have the others exit each time, then told the repair was not made.
TEST_P(RepairNotMade, WhileAnotherProgramHoldsTheFile)
{
    ASSERT_TRUE(makeDamagedBook());
    const QString path = database;
    auto holder = std::make_unique<HoldingChild>([path] {
        static dao::Database held;
        try {
            held = dao::Database(path);
        } catch (...) {
            return false;
        }
        return true;
    });
    ASSERT_TRUE(holder->holding());
    scriptedPrompts().onAsk = [] { scriptedPrompts().answer(vbOK); };
    startAndMeetTheDamage(11);
    scriptedPrompts().onAsk = {};
    const QStringList shown = titles();
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.first(), u"Damaged Database"_s);
    EXPECT_EQ(shown.mid(1, shown.size() - 2),
              QStringList(shown.size() - 2, u"Database Repair"_s));
    // The box at the end alone, as expectNotMade checks it.
    scriptedPrompts().asked.remove(1, shown.size() - 2);
    expectNotMade(u"another user still has it open"_s);
    holder.reset();
    expectRepairedAtTheNextStart();
}

// The other program lets the file go while the user is asked to wait: the
// repair goes on with the next attempt.
TEST_P(RepairNotMade, GoesOnOnceTheOtherProgramLetsGo)
{
    ASSERT_TRUE(makeDamagedBook());
    const QString path = database;
    auto holder = std::make_unique<HoldingChild>([path] {
        static dao::Database held;
        try {
            held = dao::Database(path);
        } catch (...) {
            return false;
        }
        return true;
    });
    ASSERT_TRUE(holder->holding());
    scriptedPrompts().onAsk = [&] {
        if (scriptedPrompts().asked.last().title == u"Database Repair"_s)
            holder.reset();
        scriptedPrompts().answer(vbOK);
    };
    startAndMeetTheDamage(3);
    scriptedPrompts().onAsk = {};
    EXPECT_EQ(titles(), (QStringList{u"Damaged Database"_s, u"Database Repair"_s,
                                     u"Repair Complete"_s}));
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
    Form* book = Forms::find(GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s);
    EXPECT_TRUE(book && book->isFormLoaded());
}

INSTANTIATE_TEST_SUITE_P(Editions, RepairNotMade, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// A database whose household table has one damaged page deep inside, which
// the start's quick look does not reach: reading it is told as damage, with
// the start's way on for a damaged file, never as a raw error box.

#include "shell/tests/shellfixture.h"

#include "foundation/errors/steps.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "shell/programwiring.h"

#include <QFile>
#include <QFileInfo>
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

    // Overwrites with noise a page of Roof's rows half way through the table.
    static void damageARoofPage(const QString& path)
    {
        QList<qint64> pages;
        {
            dao::Database db(path);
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
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    const auto& asked = scriptedPrompts().asked;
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

INSTANTIATE_TEST_SUITE_P(Editions, DamagedPage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

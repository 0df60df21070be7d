// The report selections reset at start-up, and what a failure half-way
// through the reset leaves behind.

#include "shell/tests/shellfixture.h"

#include "data/schema/startingfiles.h"
#include "platform/dao/recordset.h"
#include "shell/startuprepair.h"

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Runs LoadSelections against two real database files and checks which numbers end up in the two
// selection tables of the options database. Each test fills Roof and Person in the main database,
// usually plants stale rows in the options database, calls LoadSelections and reads the tables
// back as sorted lists. Failures come from a trigger in the options database, and the error box
// they raise is answered from scriptedPrompts, so an answer has to be queued before the call that
// needs it.
class Selections : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        schema::writeStartingMainDatabase(at(u"main.mdb"_s));
        schema::writeStartingOptionsDatabase(at(u"options.mdb"_s));
        MainDatabase = dao::Database(at(u"main.mdb"_s));
        OptionsDatabase = dao::Database(at(u"options.mdb"_s));
        // Emptied so that the expected lists hold only what a test adds itself.
        MainDatabase.execute(u"delete from Person"_s);
        MainDatabase.execute(u"delete from Roof"_s);
    }

    // An empty list makes a household without individuals.
    void addRoof(int number, std::initializer_list<int> people)
    {
        MainDatabase.execute(u"insert into Roof (RoofNumber, LastName) values (?, ?)"_s,
                             {number, u"R"_s + QString::number(number)});
        for (int person : people)
            MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber) values (?, ?)"_s,
                                 {number, person});
    }

    static QList<qint64> column(dao::Database& db, const QString& sql)
    {
        QList<qint64> values;
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        // The value is read by the name of the first result column, so any one-column query works;
        // no rows give an empty list.
        for (; !rs.eof(); rs.moveNext())
            values.append(rs.field(rs.fields().first().name).toLongLong());
        return values;
    }
    QList<qint64> selectedRoofs()
    {
        return column(OptionsDatabase, u"select RoofNumber from RoofSelections order by 1"_s);
    }
    QList<qint64> selectedPeople()
    {
        return column(OptionsDatabase, u"select PersonNumber from PersonSelections order by 1"_s);
    }

    // Makes every write of that individual's number to PersonSelections fail.
    void failOnPerson(int number)
    {
        // The number is put into the text because SQLite allows no bound parameters inside a
        // trigger.
        OptionsDatabase.execute(
            u"create trigger failing before insert on PersonSelections when NEW.PersonNumber = %1 "
            "begin select raise(abort, 'disk full'); end"_s.arg(number));
    }
};

TEST_F(Selections, HoldExactlyEveryHouseholdAndEveryIndividualAboveZero)
{
    // Of these individuals only 7 and 5 are above zero; household 1 has nobody and must still be
    // selected.
    addRoof(3, {7, 0, -2});
    addRoof(1, {});
    addRoof(2, {5});
    // 99 and 98 match nothing in the main database, so they show whether old rows are cleared.
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (99)"_s);
    OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (98)"_s);

    LoadSelections();
    EXPECT_EQ(selectedRoofs(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(selectedPeople(), (QList<qint64>{5, 7}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    // Nothing left attached: a second reset sees the same database again.
    MainDatabase.execute(u"delete from Roof where RoofNumber = 2"_s);
    LoadSelections();
    EXPECT_EQ(selectedRoofs(), (QList<qint64>{1, 3}));
}

TEST_F(Selections, EmptyDatabaseLeavesBothTablesEmpty)
{
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (99)"_s);
    LoadSelections();
    EXPECT_TRUE(selectedRoofs().isEmpty());
    EXPECT_TRUE(selectedPeople().isEmpty());
}

// A failure copying the individuals, answered in each way the error box
// offers: leaving keeps the earlier selections whole, Ignore goes on without
// the individuals, Retry copies them once the cause is gone.
TEST_F(Selections, FailureHalfWayLeavesNoHalfCopiedTables)
{
    // One transaction spares a separate commit for each of the 600 inserts.
    MainDatabase.beginTrans();
    for (int i = 1; i <= 200; ++i)
        addRoof(i, {i * 10, i * 10 + 1});
    MainDatabase.commitTrans();
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (7)"_s);
    OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (70)"_s);
    // Household i has individuals 10i and 10i + 1, so 1500 is the first one of household 150, well
    // inside the 400.
    failOnPerson(1500);

    scriptedPrompts().answer(u"Copy"_s);   // leaves the procedure
    LoadSelections();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.contains(u"LoadSelections"_s))
        << qPrintable(scriptedPrompts().asked[0].title);
    EXPECT_EQ(selectedRoofs(), QList<qint64>{7});
    EXPECT_EQ(selectedPeople(), QList<qint64>{70});

    // The trigger is still there, so the copy of the individuals fails again, but this time the
    // households are replaced.
    scriptedPrompts().answer(u"Ignore"_s);
    LoadSelections();
    EXPECT_EQ(selectedRoofs().size(), 200);
    EXPECT_TRUE(selectedPeople().isEmpty()) << "the failed copy added no row at all";

    scriptedPrompts().answer(u"Retry"_s);
    // The trigger goes while the box is being answered; otherwise the retry would meet the same
    // failure.
    scriptedPrompts().onAsk = [this] { OptionsDatabase.execute(u"drop trigger failing"_s); };
    LoadSelections();
    EXPECT_EQ(selectedRoofs().size(), 200);
    EXPECT_EQ(selectedPeople().size(), 400);
}

TEST_F(Selections, FollowTheMainDatabaseWhereverItLies)
{
    // A path with quotes and spaces reaches SQLite as a bound value.
    const QString odd = at(u"it's a \"folder\""_s);
    QDir().mkpath(odd);
    MainDatabase.close();
    schema::writeStartingMainDatabase(odd + u"/main.mdb"_s);
    MainDatabase = dao::Database(odd + u"/main.mdb"_s);
    LoadSelections();
    // This main database keeps its starting rows, so the expected list is read from it rather than
    // written out.
    EXPECT_EQ(selectedRoofs(), column(MainDatabase, u"select RoofNumber from Roof order by 1"_s));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

} // namespace
} // namespace pendrel::test

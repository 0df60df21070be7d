// Check triggers lifted for one bulk writer in a transaction: its own rows go
// unchecked, every other row written meanwhile is checked when the triggers
// come back, and a rollback brings them back as they were.

#include "dao_fixture.h"

#include "platform/dao/liftedchecks.h"
#include "platform/dao/statement.h"

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

// Exercises LiftedChecks on a database that SetUp gives two tables with check triggers, Roof and
// Types, and one without, Plain. The tests begin a transaction, lift the checks of some tables,
// may write rows inside or outside an OwnWrites scope, and then either call restore() before the
// commit or roll back. triggersBefore, taken once in SetUp, is what triggers() has to give again
// wherever the schema itself did not change. The numbers that errorOf() returns tell which rule a
// row broke, with 0 for none.
class DaoLiftedChecks : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        db = openWithRoof();
        SchemaEditor(db).createTable({u"Types"_s,
                                      {{u"RoofNumber"_s, FieldType::Long},
                                       {u"TypeName"_s, FieldType::Text, 10}},
                                      {{u"ByRoof"_s, {u"RoofNumber"_s}, false, false, true}}});
        SchemaEditor(db).createTable({u"Plain"_s, {{u"Code"_s, FieldType::Long}}});
        triggersBefore = triggers();
        // All four triggers belong to Roof and Types, so a test that lifts both tables expects an
        // empty list.
        ASSERT_EQ(triggersBefore.size(), 4);
    }

public:
    // The check triggers' names and SQL, in order.
    QStringList triggers()
    {
        // Name and SQL are kept together, so a trigger that comes back under its old name with
        // another body still shows as a difference.
        QStringList found;
        Statement query(*db.connection(),
                        u"select name || ': ' || sql from sqlite_schema "
                        u"where type = 'trigger' order by name"_s,
                        SqlContext::Read);
        while (query.step())
            found.append(query.value(0).toString());
        return found;
    }

    // The default day satisfies the Required field DayOfMonthski. The case table calls this
    // through a DaoLiftedChecks&, which would not compile if it were protected.
    void insertRoof(int number, const QString& name, const QString& day = u"1"_s)
    {
        db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (?, ?, ?)"_s,
                   {Value(number), Value(name), Value(day)});
    }

    Database db;
    QStringList triggersBefore;
};

TEST_F(DaoLiftedChecks, OnlyInATransactionAndOnlyOnTablesThatCarryChecks)
{
    EXPECT_EQ(errorOf([&] { LiftedChecks(db, {u"Roof"_s}); }), 3219);
    EXPECT_EQ(triggers(), triggersBefore);

    db.beginTrans();
    // Table names match in any case, and a table without checks or one that does not exist is
    // passed over without an error.
    LiftedChecks checks(db, {u"roof"_s, u"Plain"_s, u"Nowhere"_s});
    EXPECT_TRUE(checks.lifts(u"Roof"_s));
    EXPECT_FALSE(checks.lifts(u"Plain"_s));
    EXPECT_FALSE(checks.lifts(u"Types"_s));
    EXPECT_FALSE(SchemaEditor(db).hasChecks(u"Roof"_s));
    EXPECT_TRUE(SchemaEditor(db).hasChecks(u"Types"_s));
    checks.restore();
    db.commitTrans();
    EXPECT_EQ(triggers(), triggersBefore);
}

TEST_F(DaoLiftedChecks, TheWritersOwnRowsGoUncheckedAndTheChecksComeBackAsTheyWere)
{
    db.beginTrans();
    LiftedChecks checks(db, {u"Roof"_s, u"Types"_s});
    {
        // The mark lasts as long as this scope, which closes before restore(). The name of 60
        // characters is over the 50 that RoofName takes.
        const LiftedChecks::OwnWrites own(&checks);
        insertRoof(1, QString(60, u'x'));
        db.execute(u"insert into Types (RoofNumber, TypeName) values (1, '')"_s);
    }
    checks.restore();
    db.commitTrans();
    EXPECT_EQ(triggers(), triggersBefore);
    // The same 60 characters that went in unmolested as an own row are refused now, while the row
    // already stored raised nothing in restore().
    EXPECT_EQ(errorOf([&] { insertRoof(2, QString(60, u'x')); }), 3163);
    EXPECT_EQ(errorOf([&] { db.execute(u"insert into Types (RoofNumber) values (null)"_s); }),
              3058);
}

TEST_F(DaoLiftedChecks, RowsWrittenByAnythingElseAreCheckedWhenTheChecksComeBack)
{
    const struct
    {
        const char* name;
        std::function<void(DaoLiftedChecks&)> write;
        int error;   // raised by restore(); 0: none
    } cases[] = {
        {"a valid insert", [](auto& t) { t.insertRoof(5, u"Fine"_s); }, 0},
        {"a name too long", [](auto& t) { t.insertRoof(5, QString(51, u'x')); }, 3163},
        {"an empty name", [](auto& t) { t.insertRoof(5, u""_s); }, 3315},
        {"a Required field left Null",
         [](auto& t) {
             t.db.execute(u"insert into Roof (RoofNumber, RoofName) values (5, 'A')"_s);
         },
         3314},
        {"an update of the writer's row",
         [](auto& t) { t.db.execute(u"update Roof set RoofName = '' where RoofNumber = 1"_s); },
         3315},
        {"a Null in a Required index",
         [](auto& t) { t.db.execute(u"insert into Types (TypeName) values ('x')"_s); }, 3058},
        {"a bad row deleted again",
         [](auto& t) {
             // What counts is the table as restore() finds it, not each write on the way: row 5 is
             // gone by then, so its empty name raises nothing.
             t.insertRoof(5, u""_s);
             t.db.execute(u"delete from Roof where RoofNumber = 5"_s);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.beginTrans();
        int error = 0;
        {
            LiftedChecks checks(db, {u"Roof"_s, u"Types"_s});
            {
                const LiftedChecks::OwnWrites own(&checks);
                insertRoof(1, u"Own"_s);
            }
            c.write(*this);
            error = errorOf([&] { checks.restore(); });
        }
        EXPECT_EQ(error, c.error);
        // Undoes the rows as well as the lifting, also after restore() has raised, so that the
        // next case can use the numbers 1 and 5 again.
        db.rollback();
        EXPECT_EQ(triggers(), triggersBefore);
    }
}

TEST_F(DaoLiftedChecks, ChecksBuiltAnewMeanwhileStandForTheTableAsItIsNow)
{
    db.beginTrans();
    LiftedChecks checks(db, {u"Roof"_s});
    // Adding a field builds the table's checks anew while they are lifted; restore() must then
    // neither fail nor put back the older set, which knows nothing of Code.
    SchemaEditor(db).addField(u"Roof"_s, {u"Code"_s, FieldType::Text, 3});
    EXPECT_EQ(errorOf([&] { checks.restore(); }), 0);
    db.commitTrans();
    EXPECT_EQ(errorOf([&] {
                  db.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski, Code) "
                             u"values (1, 'A', '1', 'ABCD')"_s);
              }),
              3163);
    EXPECT_EQ(errorOf([&] { insertRoof(2, u""_s); }), 3315);
}

TEST_F(DaoLiftedChecks, ARollbackBringsTheChecksBack)
{
    db.beginTrans();
    {
        // Goes out of scope without restore(), so it is the rollback that has to bring the
        // triggers back.
        LiftedChecks checks(db, {u"Roof"_s, u"Types"_s});
        EXPECT_EQ(triggers(), QStringList());
    }
    db.rollback();
    EXPECT_EQ(triggers(), triggersBefore);
    EXPECT_EQ(errorOf([&] { insertRoof(1, u""_s); }), 3315);
}

} // namespace

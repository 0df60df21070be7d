// Recordsets: moving and counting, finding rows, adding, editing and deleting
// them, the rules every write meets (through a recordset and through SQL), and
// the errors of missing tables and fields.

#include "dao_fixture.h"

using namespace pendrel;
using namespace pendrel::dao;
using namespace pendrel::dao::test;

namespace {

// Tests Recordset on the Roof table that SetUp opens afresh, from plain moves up to walks during
// which other recordsets and connections write. Rows come from addRoof(), which goes through a
// recordset, or from fillRoof(), which goes through SQL and numbers the rows 1 to count, so that a
// row's number is also its place in the walk. Many tests run once for each entry of kWalkSources,
// because a table opened by name and a select on it must behave alike. Where they differ is
// recordCount(): a table knows all its rows from the start, a query just those reached so far.
// Failures are compared by error number through errorOf(), which gives 0 when nothing is raised.
class DaoRecordset : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        mDb = openWithRoof();
    }

    // Adds a household through a recordset.
    void addRoof(int number, const Value& name)
    {
        // Each call opens a recordset of its own, so no position is left behind. DayOfMonthski is
        // Required but takes empty text, so "" is enough to get the row stored; name may be Null.
        Recordset rs(mDb, u"Roof"_s);
        rs.addNew();
        rs.setField(u"RoofNumber"_s, number);
        rs.setField(u"RoofName"_s, name);
        rs.setField(u"DayOfMonthski"_s, u""_s);
        rs.update();
    }

    // Stores households 1..count, named "Name <number>", in one transaction:
    // more rows than a recordset reads at a time.
    void fillRoof(int count)
    {
        // The single transaction spares a commit for each row, which matters with up to 1000 of
        // them.
        mDb.beginTrans();
        for (int i = 1; i <= count; ++i)
            mDb.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) values (?, ?, '')"_s,
                        {i, u"Name %1"_s.arg(i)});
        mDb.commitTrans();
    }

    Database mDb;
};

// A table by name and a select on it, which read their rows in different ways.
const QString kWalkSources[] = {u"Roof"_s,
                                u"select RoofNumber, RoofName, DayOfMonthski from Roof"_s};

TEST_F(DaoRecordset, MovesThroughTheRowsInTableOrder)
{
    // With no rows the recordset stands at both ends at once, and every move, even moveFirst,
    // raises 3021 instead of doing nothing.
    Recordset empty(mDb, u"Roof"_s);
    EXPECT_TRUE(empty.eof() && empty.bof());
    EXPECT_EQ(empty.recordCount(), 0);
    for (auto move : {&Recordset::moveFirst, &Recordset::moveLast, &Recordset::moveNext,
                      &Recordset::movePrevious})
        EXPECT_EQ(errorOf([&] { (empty.*move)(); }), 3021);
    EXPECT_EQ(errorOf([&] { empty.field(u"RoofName"_s); }), 3021);

    // Added out of key order on purpose: the walk below must give 30, 10, 20, the order of adding,
    // and not 10, 20, 30.
    for (int number : {30, 10, 20})
        addRoof(number, u"Name"_s);
    EXPECT_EQ(Recordset(mDb, u"Roof"_s).recordCount(), 3);
    Recordset rs(mDb, u"select * from Roof"_s);
    EXPECT_FALSE(rs.eof() || rs.bof());
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 30);
    EXPECT_EQ(rs.recordCount(), 1);   // rows of a query reached so far
    rs.moveNext();
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 10);
    // Going to the last row makes the query read all its rows, so the count rises from those
    // reached to the full 3.
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 20);
    // One step past the last row is allowed and sets eof; the next one raises 3021. The same holds
    // at the other end with bof.
    rs.moveNext();
    EXPECT_TRUE(rs.eof());
    EXPECT_EQ(errorOf([&] { rs.moveNext(); }), 3021);
    rs.moveFirst();
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_EQ(errorOf([&] { rs.movePrevious(); }), 3021);
}

TEST_F(DaoRecordset, FindsRowsByCriterion)
{
    addRoof(1, u"Émile"_s);
    addRoof(2, Value());
    addRoof(3, u"Zoe"_s);
    addRoof(4, u"émile"_s);
    Recordset rs(mDb, u"Roof"_s);

    // Both the field name and the value match without regard to case, and that includes the
    // accented letter: "ÉMILE" finds "Émile" in row 1 and "émile" in row 4.
    rs.findFirst({u"roofname"_s, Compare::Equal, u"ÉMILE"_s});
    EXPECT_FALSE(rs.noMatch());
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 1);
    // The search begins after the current row, so it goes on from 1 to 4 and then finds nothing
    // more.
    rs.findNext({u"roofname"_s, Compare::Equal, u"ÉMILE"_s});
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 4);
    rs.findNext({u"roofname"_s, Compare::Equal, u"ÉMILE"_s});
    EXPECT_TRUE(rs.noMatch());
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 4);   // stays where it was

    // Rows 1 to 4 hold Émile, Null, Zoe and émile. Row 2 shows that Null fails every comparison on
    // the name: NotEqual "Zoe" gives row 1, Greater "F" passes over it to row 3, and Equal "" does
    // not take it for empty text.
    const struct
    {
        Criterion criterion;
        int found;   // 0: no match
    } cases[] = {
        {{u"RoofNumber"_s, Compare::Greater, 2}, 3},
        {{u"RoofNumber"_s, Compare::Equal, u"3"_s}, 3},
        {{u"RoofNumber"_s, Compare::LessOrEqual, 0}, 0},
        {{u"RoofNumber"_s, Compare::NotEqual, 1}, 2},
        {{u"RoofName"_s, Compare::Less, u"ZZ"_s}, 1},     // "Émile" sorts with the E
        {{u"RoofName"_s, Compare::Greater, u"F"_s}, 3},
        {{u"RoofName"_s, Compare::Equal, Value()}, 0},   // Null never matches
        {{u"RoofName"_s, Compare::NotEqual, u"Zoe"_s}, 1},
        {{u"RoofName"_s, Compare::Equal, u""_s}, 0},
        {{u"RoofListed"_s, Compare::Equal, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.criterion.field.toStdString());
        // Searches from the top wherever the case before left the recordset: after a match at row
        // 3, NotEqual 1 still gives row 2.
        rs.findFirst(c.criterion);
        EXPECT_EQ(rs.noMatch(), c.found == 0);
        if (c.found) {
            EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), c.found);
        }
    }
    // The text "3" is converted for a number field, as a case above shows; text that is no number
    // raises 3464 instead of counting as no match.
    EXPECT_EQ(errorOf([&] { rs.findFirst({u"RoofNumber"_s, Compare::Equal, u"abc"_s}); }),
              3464);
    EXPECT_EQ(errorOf([&] { rs.findFirst({u"Nothing"_s, Compare::Equal, 1}); }), 3265);
}

TEST_F(DaoRecordset, RowsRoundTripWithNullDistinctFromEmpty)
{
    // A leap day far in the future, which checks that the date is stored whole, beyond the usual
    // range of years.
    const QDateTime date(QDate(3964, 2, 29), QTime(0, 0));
    // 5005 characters with a line break of two characters in them; the text must come back neither
    // cut nor with its line ending changed.
    const QString notes = QString(5000, u'n') + u"\r\nend"_s;
    {
        Recordset rs(mDb, u"Roof"_s);
        rs.addNew();
        EXPECT_EQ(rs.editMode(), Recordset::EditMode::AddNew);
        // A new row starts with Null in fields that have not been set, not with empty text.
        EXPECT_TRUE(rs.field(u"RoofName"_s).isNull());
        rs.setField(u"RoofNumber"_s, 7);
        rs.setField(u"RoofName"_s, u"Smith"_s);
        rs.setField(u"Cell"_s, u""_s);
        rs.setField(u"DayOfMonthski"_s, u"29"_s);
        rs.setField(u"Notes"_s, notes);
        rs.setField(u"RoofListed"_s, true);
        rs.setField(u"Anniversary"_s, date);
        rs.update();
        // There was no current row before addNew(), so there is none after update() either; the
        // new row is reached by moving. Further down, adding row 8 leaves row 7 current in the
        // same way.
        EXPECT_TRUE(rs.eof());   // the row current before stays current
        rs.moveFirst();
        EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Smith"_s);
        EXPECT_EQ(rs.recordCount(), 1);

        rs.addNew();
        rs.setField(u"RoofNumber"_s, 8);
        rs.setField(u"DayOfMonthski"_s, u""_s);
        rs.update();
        EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 7);
        EXPECT_EQ(rs.recordCount(), 2);
    }
    Recordset rs(mDb, u"Roof"_s);
    EXPECT_EQ(rs.field(u"Cell"_s), Value(u""_s));
    EXPECT_EQ(rs.field(u"Notes"_s).toString(), notes);
    // True is stored as -1, and the row that never set the field reads 0 rather than Null.
    EXPECT_EQ(rs.field(u"RoofListed"_s), Value(-1));
    EXPECT_EQ(rs.field(u"Anniversary"_s).toDateTime(), date);
    rs.moveNext();
    EXPECT_TRUE(rs.field(u"Cell"_s).isNull());
    EXPECT_TRUE(rs.field(u"RoofName"_s).isNull());
    EXPECT_EQ(errorOf([&] { rs.field(u"RoofName"_s).toString(); }), 94);   // Invalid use of Null
    EXPECT_EQ(rs.field(u"RoofListed"_s), Value(0));

    // cancelUpdate() drops the pending values, so the name reads as Null again, as the database
    // holds it.
    rs.edit();
    rs.setField(u"RoofName"_s, u"Jones"_s);
    rs.cancelUpdate();
    EXPECT_TRUE(rs.field(u"RoofName"_s).isNull());
    rs.edit();
    rs.setField(u"Cell"_s, u""_s);
    rs.setField(u"RoofName"_s, u"Jones"_s);
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Jones"_s);   // the pending edit
    rs.update();
    // update() has closed the edit, so a second update() or a cancelUpdate() finds nothing pending
    // and raises 3020.
    EXPECT_EQ(errorOf([&] { rs.update(); }), 3020);
    EXPECT_EQ(errorOf([&] { rs.cancelUpdate(); }), 3020);

    rs.moveFirst();
    // The deleted row stays current until the next move, and reading it raises 3167 rather than
    // giving old values or those of its neighbour.
    rs.deleteRecord();
    EXPECT_EQ(errorOf([&] { rs.field(u"RoofName"_s); }), 3167);
    rs.moveNext();
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Jones"_s);
    EXPECT_EQ(rs.field(u"Cell"_s), Value(u""_s));

    Recordset after(mDb, u"Roof"_s);
    after.moveLast();
    EXPECT_EQ(after.recordCount(), 1);
}

// One write that breaks a rule, through a recordset and through SQL.
struct RuleCase
{
    const char* what;
    // Also the column that the SQL update below sets, so it has to be the name of a field in Roof.
    QString field;
    Value value;
    int error;
    bool sqlChecked;   // SQL writes meet the same rule
};

TEST_F(DaoRecordset, EveryWriteMeetsTheFieldAndIndexRules)
{
    // Row 1 is the target of the SQL updates, and row 5 is there so that the number 5 is already
    // taken.
    addRoof(1, u"First"_s);
    addRoof(5, u"Taken"_s);
    const RuleCase cases[] = {
        {"text longer than its field", u"RoofName"_s, QString(51, u'x'), 3163, true},
        {"non-ASCII text longer than its field", u"Cell"_s, QString(26, u'é'), 3163, true},
        {"empty text without AllowZeroLength", u"RoofName"_s, u""_s, 3315, true},
        {"Null in a Required field", u"DayOfMonthski"_s, Value(), 3314, true},
        {"duplicate primary key", u"RoofNumber"_s, 5, 3022, true},
        {"Null in a primary key", u"RoofNumber"_s, Value(), 3058, true},
        {"text in a number field", u"RoofNumber"_s, u"abc"_s, 3421, false},
        {"number too large for a Long", u"RoofNumber"_s, qint64(3000000000), 3349, false},
        {"text in a date field", u"Anniversary"_s, u"not a date"_s, 3421, false},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        Recordset rs(mDb, u"Roof"_s);
        rs.addNew();
        rs.setField(u"RoofNumber"_s, 2);
        rs.setField(u"RoofName"_s, u"Name"_s);
        rs.setField(u"DayOfMonthski"_s, u"1"_s);
        // The valid value of the field under test, kept so that the same pending row can be mended
        // after the refusal. For Cell, which is not set here, it is Null.
        const Value before = rs.field(c.field);
        // A rule may be raised by setField() or not until update(); with both in one call the case
        // holds either way.
        EXPECT_EQ(errorOf([&] {
                      rs.setField(c.field, c.value);
                      rs.update();
                  }),
                  c.error);
        // The refused row stays pending, to be mended and stored.
        rs.setField(c.field, before);
        rs.update();
        // Frees the number 2 for the next case, which adds its row under it again.
        mDb.execute(u"delete from Roof where RoofNumber = 2"_s);

        if (c.sqlChecked) {
            // The field name goes into the text because a name cannot be bound; the value is
            // bound. For the duplicate key this tries to give row 1 the number 5.
            const QString sql = u"update Roof set %1 = ? where RoofNumber = 1"_s.arg(c.field);
            EXPECT_EQ(errorOf([&] { mDb.execute(sql, {c.value}); }), c.error);
        }
    }
    // Row 1 still has its first name and there are just two rows, so the refused updates left
    // nothing behind.
    Recordset rs(mDb, u"Roof"_s);
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"First"_s);
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(DaoRecordset, YesNoFieldsHoldMinusOneOrZeroAndNeverNull)
{
    addRoof(1, u"A"_s);
    // Plain SQL reaches values that a recordset would convert: Null in row 2 and a positive 1 in
    // row 3.
    mDb.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski, RoofListed) "
                "values (2, 'B', '', NULL)"_s);
    mDb.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski, RoofListed) "
                "values (3, 'C', '', 1)"_s);
    {
        Recordset rs(mDb, u"Roof"_s);
        rs.edit();
        // The text "True" is converted to -1, and Null given to the second row becomes 0.
        rs.setField(u"RoofListed"_s, u"True"_s);
        rs.update();
        rs.moveNext();
        rs.edit();
        rs.setField(u"RoofListed"_s, Value());
        rs.update();
    }
    // Adding 0 makes the column an expression, so the number comes back as stored; the second
    // column is read as the Yes/No field it is.
    Recordset raw(mDb, u"select RoofListed + 0 as stored, RoofListed from Roof"_s,
                  RecordsetType::Snapshot);
    // Each pair is the stored number and what the field gives. Row 3 keeps its 1 in the file but
    // reads as -1, since any number other than 0 means yes here.
    const qint64 expected[][2] = {{-1, -1}, {0, 0}, {1, -1}};
    for (const auto& row : expected) {
        EXPECT_EQ(raw.field(u"stored"_s).toLongLong(), row[0]);
        EXPECT_EQ(raw.field(u"RoofListed"_s), Value(row[1]));
        raw.moveNext();
    }
    EXPECT_TRUE(raw.eof());
}

TEST_F(DaoRecordset, MissingTablesFieldsAndModesRaiseTheirErrors)
{
    addRoof(1, u"A"_s);
    // Caught by hand instead of with errorOf(), because the wording is checked as well as the
    // number.
    try {
        Recordset rs(mDb, u"NumberOptions"_s);
        ADD_FAILURE() << "opened a missing table";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3078);
        EXPECT_EQ(error.description(),
                  u"The database engine cannot find the input table or query 'NumberOptions'. "
                  "Make sure it exists and that its name is spelled correctly."_s);
    }
    EXPECT_EQ(errorOf([&] { Recordset(mDb, u"select * from font where id = ?"_s,
                                      RecordsetType::Dynaset, {3}); }),
              3078);
    try {
        Recordset(mDb, u"Roof"_s).field(u"Colour"_s);
        ADD_FAILURE() << "read a missing field";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 3265);
        EXPECT_EQ(error.description(), u"Item not found in this collection."_s);
    }
    Recordset rs(mDb, u"Roof"_s);
    // A field can be set only after addNew() or edit(); without one of them the call raises 3020.
    EXPECT_EQ(errorOf([&] { rs.setField(u"RoofName"_s, u"B"_s); }), 3020);
    Recordset snapshot(mDb, u"Roof"_s, RecordsetType::Snapshot);
    // A snapshot is read-only, which shows as soon as edit() or deleteRecord() is called, before
    // any value is set.
    EXPECT_EQ(errorOf([&] { snapshot.edit(); }), 3027);
    EXPECT_EQ(errorOf([&] { snapshot.deleteRecord(); }), 3027);
    EXPECT_EQ(errorOf([&] { Recordset(mDb, u"select"_s); }), 3075);
    rs.close();
    // Once closed, even asking for eof() raises 3420.
    EXPECT_EQ(errorOf([&] { rs.eof(); }), 3420);
}

TEST_F(DaoRecordset, QueriesOnOneTableCanBeChanged)
{
    // An aggregate gives one row even over an empty table, so there is a field to read and its
    // value is Null. No single row of Roof stands behind it, so it cannot be changed.
    Recordset max(mDb, u"select max([RoofNumber]) as [result] from Roof"_s);
    EXPECT_TRUE(max.field(u"Result"_s).isNull());
    EXPECT_FALSE(max.isUpdatable());
    addRoof(1, u"A"_s);
    addRoof(2, u"B"_s);

    // Name is a field of Roof under another name and can be written; Tenfold is computed, so
    // setting it raises 3027 although the recordset as a whole is updatable.
    Recordset rs(mDb, u"select RoofName as Name, RoofNumber * 10 as Tenfold from Roof "
                      "where RoofNumber = ?"_s,
                 RecordsetType::Dynaset, {2});
    ASSERT_TRUE(rs.isUpdatable());
    EXPECT_EQ(rs.field(u"tenfold"_s).toLongLong(), 20);
    rs.edit();
    EXPECT_EQ(errorOf([&] { rs.setField(u"Tenfold"_s, 5); }), 3027);
    // The limit of 50 characters follows the field through its alias. The two refusals leave the
    // edit open, so the next setField() and update() still work.
    EXPECT_EQ(errorOf([&] { rs.setField(u"Name"_s, QString(51, u'x')); }), 3163);
    rs.setField(u"Name"_s, u"Brown"_s);
    rs.update();
    EXPECT_EQ(rs.field(u"Name"_s).toString(), u"Brown"_s);
    EXPECT_EQ(rs.fields().value(0).size, 50);

    // A row of a distinct query may stand for several rows of the table, so there is no one row to
    // write to.
    Recordset distinct(mDb, u"select distinct RoofName from Roof"_s);
    EXPECT_FALSE(distinct.isUpdatable());
    Recordset max2(mDb, u"select max([RoofNumber]) as [result] from Roof"_s);
    EXPECT_EQ(max2.field(u"result"_s).toLongLong(), 2);
}

TEST_F(DaoRecordset, SelectsOrderedByColumnPositionKeepTheirOrder)
{
    addRoof(1, u"C"_s);
    addRoof(2, u"A"_s);
    addRoof(3, u"B"_s);
    // The names C, A, B belong to the numbers 1, 2, 3. Ordering by column 2 descending takes the
    // numbers 3, 2, 1 and so gives "BAC"; a position that came to mean another column would give a
    // different string.
    const struct
    {
        QString sql;
        QString names;
    } cases[] = {
        {u"select RoofName, RoofNumber from Roof order by 1"_s, u"ABC"_s},
        {u"select RoofName, RoofNumber from Roof order by 2 desc"_s, u"BAC"_s},
        {u"select RoofName, RoofNumber from Roof order by RoofNumber, 1"_s, u"CAB"_s},
        {u"select RoofName from Roof order by RoofName limit 2"_s, u"AB"_s},
    };
    for (const auto& c : cases) {
        // Both types have to keep the order: a dynaset must also be able to write its rows, a
        // snapshot need not.
        for (RecordsetType type : {RecordsetType::Dynaset, RecordsetType::Snapshot}) {
            SCOPED_TRACE(c.sql.toStdString());
            Recordset rs(mDb, c.sql, type);
            QString names;
            for (; !rs.eof(); rs.moveNext())
                names += rs.field(u"RoofName"_s).toString();
            EXPECT_EQ(names, c.names);
        }
    }
    // An order by, unlike distinct or an aggregate, does not stop the recordset from being
    // changed.
    EXPECT_TRUE(Recordset(mDb, u"select RoofName from Roof order by RoofName"_s).isUpdatable());
}

TEST_F(DaoRecordset, EditStartsFromWhatTheDatabaseHolds)
{
    addRoof(1, u"A"_s);
    addRoof(2, u"B"_s);
    Recordset rs(mDb, u"Roof"_s);
    // A second connection stands for another user, whose changes are committed while rs keeps the
    // rows it has read.
    Database other = open();
    other.execute(u"update Roof set RoofName = 'Changed' where RoofNumber = 1"_s);
    other.execute(u"delete from Roof where RoofNumber = 2"_s);
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"A"_s);
    // edit() reads the row again, so the user changes what is stored now and does not work from
    // the old "A".
    rs.edit();
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Changed"_s);
    rs.cancelUpdate();
    rs.moveNext();
    // The deleted row was read before it went, so the move still comes to it; it is edit() that
    // finds it missing. Moving to the start and the end afterwards drops it from the count.
    EXPECT_EQ(errorOf([&] { rs.edit(); }), 3167);
    rs.moveFirst();
    rs.moveLast();
    EXPECT_EQ(rs.recordCount(), 1);
}

TEST_F(DaoRecordset, EditsAndDeletesDuringAWalkAcrossManyChunks)
{
    fillRoof(1000);
    for (const QString& source : kWalkSources) {
        SCOPED_TRACE(source.toStdString());
        {
            Recordset rs(mDb, source);
            QList<qint64> seen;
            for (; !rs.eof(); rs.moveNext()) {
                const qint64 number = rs.field(u"RoofNumber"_s).toLongLong();
                seen.append(number);
                // Tested first, so 301, which is 7 times 43 and also ends in 01, is deleted and
                // not edited. That leaves nine edited rows.
                if (number % 7 == 0) {
                    rs.deleteRecord();
                    EXPECT_EQ(errorOf([&] { rs.field(u"RoofName"_s); }), 3167);
                } else if (number % 100 == 1) {
                    rs.edit();
                    rs.setField(u"RoofName"_s, u"Edited %1"_s.arg(number));
                    rs.update();
                    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Edited %1"_s.arg(number));
                }
            }
            ASSERT_EQ(seen.size(), 1000);
            // The numbers run from 1 to 1000 without a gap or a repeat, so no delete or edit on
            // the way made the walk skip a row or meet one twice.
            for (int i = 0; i < seen.size(); ++i)
                EXPECT_EQ(seen[i], i + 1);
        }
        Recordset after(mDb, u"Roof"_s);
        int count = 0;
        for (; !after.eof(); after.moveNext()) {
            const qint64 number = after.field(u"RoofNumber"_s).toLongLong();
            ++count;
            EXPECT_NE(number % 7, 0);
            const QString name = after.field(u"RoofName"_s).toString();
            EXPECT_EQ(name.startsWith(u"Edited"_s), number % 100 == 1) << name.toStdString();
        }
        // 1000 / 7 is 142 in whole numbers, so 858 rows are left.
        EXPECT_EQ(count, 1000 - 1000 / 7);
        // The next source needs the full set of 1000 untouched rows again.
        mDb.execute(u"delete from Roof"_s);
        fillRoof(1000);
    }
}

TEST_F(DaoRecordset, MovingBackReadsRowsAgainByKey)
{
    fillRoof(700);
    for (const QString& source : kWalkSources) {
        SCOPED_TRACE(source.toStdString());
        Recordset rs(mDb, source);
        while (rs.field(u"RoofNumber"_s).toLongLong() < 600)
            rs.moveNext();
        // Written behind the walk by another connection. Row 598 is close to where the walk stands
        // and row 2 far from it, and both must show the change on the way back.
        Database other = open();
        other.execute(u"update Roof set RoofName = 'Changed' where RoofNumber in (2, 598)"_s);
        other.execute(u"delete from Roof where RoofNumber = 300"_s);
        for (qint64 expected = 599; expected >= 1; --expected) {
            rs.movePrevious();
            // Where 300 was due, the move lands on 299. Lowering expected here keeps it in step,
            // and the loop goes on with 298.
            if (expected == 300)
                --expected;   // deleted meanwhile: skipped
            ASSERT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), expected);
            const bool changed = expected == 2 || expected == 598;
            EXPECT_EQ(rs.field(u"RoofName"_s).toString() == u"Changed"_s, changed) << expected;
        }
        rs.movePrevious();
        EXPECT_TRUE(rs.bof());
        rs.moveLast();
        EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 700);
        rs.moveFirst();
        EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 1);
        rs.moveNext();
        EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Changed"_s);
        other.execute(u"delete from Roof"_s);
        fillRoof(700);
    }
}

TEST_F(DaoRecordset, AWalkMeetsOnlyItsOwnAddedRows)
{
    fillRoof(600);
    for (const QString& source : kWalkSources) {
        SCOPED_TRACE(source.toStdString());
        Recordset rs(mDb, source);
        Recordset sibling(mDb, u"Roof"_s);
        Database other = open();
        QList<qint64> seen;
        for (; !rs.eof(); rs.moveNext()) {
            const qint64 number = rs.field(u"RoofNumber"_s).toLongLong();
            seen.append(number);
            // One point near the start and one far into the walk. The added thousands tell the
            // writers apart: 1410, for instance, would be a row that plain SQL added at 400.
            if (number == 10 || number == 400) {
                // The same connection, another recordset on it, another user, the walk itself.
                mDb.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) "
                            "values (?, 'SQL', '')"_s,
                            {number + 1000});
                sibling.addNew();
                sibling.setField(u"RoofNumber"_s, number + 2000);
                sibling.setField(u"DayOfMonthski"_s, u""_s);
                sibling.update();
                other.execute(u"insert into Roof (RoofNumber, RoofName, DayOfMonthski) "
                              "values (?, 'Other', '')"_s,
                              {number + 3000});
                rs.addNew();
                rs.setField(u"RoofNumber"_s, number + 4000);
                rs.setField(u"DayOfMonthski"_s, u""_s);
                rs.update();
                // Adding a row does not move the walk from the one it was on.
                EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), number);
            }
        }
        QList<qint64> expected;
        for (int i = 1; i <= 600; ++i)
            expected.append(i);
        // The walk's own rows come after all the others, in the order they were added; those of
        // the three other writers do not turn up.
        expected << 4010 << 4400;
        EXPECT_EQ(seen, expected);
        // Takes away the rows of all four writers, so that the same numbers can be added again for
        // the next source.
        mDb.execute(u"delete from Roof where RoofNumber > 600"_s);
    }
}

TEST_F(DaoRecordset, TableCountsAllRowsFromTheStart)
{
    fillRoof(600);
    Recordset rs(mDb, u"Roof"_s);
    EXPECT_EQ(rs.recordCount(), 600);
    // The count follows this recordset's own changes: 600 less the deleted row is 599, and the row
    // added next makes it 600 again.
    rs.deleteRecord();
    EXPECT_EQ(rs.recordCount(), 599);
    rs.addNew();
    rs.setField(u"RoofNumber"_s, 601);
    rs.setField(u"DayOfMonthski"_s, u""_s);
    rs.update();
    open().execute(u"insert into Roof (RoofNumber, DayOfMonthski) values (602, '')"_s);
    EXPECT_EQ(rs.recordCount(), 600);   // not the other user's row

    // Counted first after changes, half-way through.
    Recordset later(mDb, u"Roof"_s);
    // recordCount() is not called before the changes, so the first count has to allow for them.
    // The table holds 601 rows at this point; one deleted and two added make 602.
    for (int i = 0; i < 300; ++i)
        later.moveNext();
    later.deleteRecord();
    later.addNew();
    later.setField(u"RoofNumber"_s, 603);
    later.setField(u"DayOfMonthski"_s, u""_s);
    later.update();
    later.addNew();
    later.setField(u"RoofNumber"_s, 604);
    later.setField(u"DayOfMonthski"_s, u""_s);
    later.update();
    EXPECT_EQ(later.recordCount(), 602);
    later.moveLast();
    EXPECT_EQ(later.field(u"RoofNumber"_s).toLongLong(), 604);
    EXPECT_EQ(later.recordCount(), 602);
    int walked = 0;
    // Walking from the start must agree with the count: the deleted row is left out, and the two
    // added ones are met at the end.
    for (later.moveFirst(); !later.eof(); later.moveNext())
        ++walked;
    EXPECT_EQ(walked, 602);
}

TEST_F(DaoRecordset, QueryCountsTheRowsReachedUntilMoveLast)
{
    fillRoof(600);
    Recordset rs(mDb,
                 u"select RoofNumber, RoofName, DayOfMonthski from Roof where RoofNumber > ?"_s,
                 RecordsetType::Dynaset, {100});
    // The rows 101 to 600 match, 500 in all, but opening the query reaches just the first.
    EXPECT_EQ(rs.recordCount(), 1);
    for (int i = 0; i < 299; ++i)
        rs.moveNext();
    // The first row and 299 moves make 300 rows reached, with number 400 current. Deleting it
    // takes one off the count.
    EXPECT_EQ(rs.recordCount(), 300);
    rs.deleteRecord();
    EXPECT_EQ(rs.recordCount(), 299);
    rs.addNew();
    rs.setField(u"RoofNumber"_s, 1000);
    rs.setField(u"DayOfMonthski"_s, u""_s);
    rs.update();
    EXPECT_EQ(rs.recordCount(), 300);   // added rows count at once
    // Moving back does not lower the count, which stands for the furthest row reached and not for
    // the position.
    rs.movePrevious();
    EXPECT_EQ(rs.recordCount(), 300);
    rs.moveLast();
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 1000);
    // 500 matching rows, less the deleted 400, plus the added 1000.
    EXPECT_EQ(rs.recordCount(), 500);
    rs.findFirst({u"RoofNumber"_s, Compare::Equal, 550});
    EXPECT_FALSE(rs.noMatch());
    rs.findNext({u"RoofName"_s, Compare::Equal, u"name 590"_s});
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), 590);
    // Rows below 550 exist, but they lie before the current one, and findNext() does not start
    // over from the top. The recordset stays on 590.
    rs.findNext({u"RoofNumber"_s, Compare::Less, 550});
    EXPECT_TRUE(rs.noMatch());
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Name 590"_s);
}

// Recordsets on one source share the SQL of their writes; each write still
// changes only the fields it set, so a default stays and a trigger on a field
// not set does not fire.
TEST_F(DaoRecordset, EachWriteChangesOnlyTheFieldsItSets)
{
    // The default shows whether an insert left Stamp out: if it named the column with Null, the
    // default would not apply.
    mDb.execute(u"alter table Roof add column Stamp TEXT DEFAULT 'default'"_s);
    mDb.execute(u"create table NotesLog (RoofNumber INTEGER)"_s);
    // SQLite fires an "update of Notes" trigger whenever the statement names Notes, even with an
    // unchanged value, so the log gives away an update that writes more than was set.
    mDb.execute(u"create trigger NotesChanged after update of Notes on Roof "
                "begin insert into NotesLog values (new.RoofNumber); end"_s);
    const QString source = u"select * from Roof where RoofNumber = ?"_s;
    // Neighbouring writes set different fields on the same source, so SQL kept from one write and
    // used for the next unchanged would put a value in the wrong field or touch one not set.
    const struct
    {
        int number;
        bool add;             // else an edit of the row
        QString field;        // set besides the name (and, when adding, the key)
        QString value;
        QString stamp;        // what the row then holds
        QString notes;
    } writes[] = {
        {1, true, u"Stamp"_s, u"one"_s, u"one"_s, QString()},
        {2, true, u"Notes"_s, u"two"_s, u"default"_s, u"two"_s},
        {3, true, u"Stamp"_s, u"three"_s, u"three"_s, QString()},
        {4, true, QString(), QString(), u"default"_s, QString()},
        {2, false, u"Stamp"_s, u"2"_s, u"2"_s, u"two"_s},
        {3, false, u"Notes"_s, u"3"_s, u"three"_s, u"3"_s},
        {1, false, u"Stamp"_s, u"1"_s, u"1"_s, QString()},
        {4, false, QString(), QString(), u"default"_s, QString()},
    };
    for (const auto& write : writes) {
        SCOPED_TRACE(testing::Message() << write.number << (write.add ? " add " : " edit ")
                                        << write.field.toStdString());
        Recordset rs(mDb, source, RecordsetType::Dynaset, {write.number});
        if (write.add) {
            rs.addNew();
            rs.setField(u"RoofNumber"_s, write.number);
            rs.setField(u"DayOfMonthski"_s, u""_s);
        } else {
            ASSERT_FALSE(rs.eof());
            rs.edit();
        }
        rs.setField(u"RoofName"_s, u"Name %1"_s.arg(write.number));
        // With no further field given, the name is the one field an edit sets, and Stamp and Notes
        // must stay as they were.
        if (!write.field.isEmpty())
            rs.setField(write.field, write.value);
        rs.update();

        Recordset row(mDb, source, RecordsetType::Snapshot, {write.number});
        ASSERT_FALSE(row.eof());
        EXPECT_EQ(row.field(u"Stamp"_s).toString(), write.stamp);
        EXPECT_EQ(row.field(u"Notes"_s), write.notes.isNull() ? Value() : Value(write.notes));
        EXPECT_EQ(row.field(u"RoofName"_s).toString(), u"Name %1"_s.arg(write.number));
    }
    // Of the edits, just the one of row 3 sets Notes. Adding row 2 sets it as well, but that is an
    // insert and does not fire the trigger.
    Recordset log(mDb, u"select RoofNumber from NotesLog"_s, RecordsetType::Snapshot);
    ASSERT_FALSE(log.eof());
    EXPECT_EQ(log.field(u"RoofNumber"_s).toLongLong(), 3);
    log.moveNext();
    EXPECT_TRUE(log.eof());
}

// Recordsets on one source remember where the fields set last time were; a
// program that sets them in another order, or names them in another case,
// still writes each value to the field it names.
TEST_F(DaoRecordset, FieldsSetInAnyOrderOrCaseLandInTheFieldsTheyName)
{
    const QString source = u"select * from Roof where RoofNumber = ?"_s;
    // The second list changes the order, the third also the case, and the last leaves RoofName
    // out, which must then be Null and not take over a value from the row before.
    const QStringList orders[] = {
        {u"RoofNumber"_s, u"RoofName"_s, u"DayOfMonthski"_s},
        {u"DayOfMonthski"_s, u"RoofNumber"_s, u"RoofName"_s},
        {u"roofname"_s, u"ROOFNUMBER"_s, u"dayofmonthski"_s},
        {u"RoofNumber"_s, u"DayOfMonthski"_s},
    };
    int number = 0;
    for (const QStringList& order : orders) {
        ++number;
        SCOPED_TRACE(order.join(u' ').toStdString());
        // No row has this number yet, so the recordset opens empty and serves just to add one.
        Recordset rs(mDb, source, RecordsetType::Dynaset, {number});
        rs.addNew();
        for (const QString& name : order) {
            const QString folded = name.toCaseFolded();
            if (folded == u"roofnumber")
                rs.setField(name, number);
            else if (folded == u"roofname")
                rs.setField(name, u"Name %1"_s.arg(number));
            else
                rs.setField(name, u"Day %1"_s.arg(number));
        }
        rs.update();

        Recordset row(mDb, source, RecordsetType::Snapshot, {number});
        ASSERT_FALSE(row.eof());
        EXPECT_EQ(row.field(u"RoofName"_s),
                  order.size() == 3 ? Value(u"Name %1"_s.arg(number)) : Value());
        EXPECT_EQ(row.field(u"DayOfMonthski"_s).toString(), u"Day %1"_s.arg(number));
    }
}

// Names alike but for case find the first such field, whatever case is asked.
TEST_F(DaoRecordset, AFieldNamedTwiceIsFoundFirstWhateverTheCase)
{
    addRoof(1, u"A"_s);
    for (int open = 0; open < 2; ++open) {   // learnt, then as kept
        // The two columns hold different values, "A" and 1, so reading the second by mistake would
        // show.
        Recordset rs(mDb, u"select RoofName as Name, RoofNumber as NAME from Roof"_s);
        for (const QString& name : {u"Name"_s, u"NAME"_s, u"name"_s})
            EXPECT_EQ(rs.field(name).toString(), u"A"_s) << name.toStdString();
    }
}

// Several users on a shared file: a recordset left half-way through its rows
// holds no lock, so another user's write goes through at once.
TEST_F(DaoRecordset, AnOpenRecordsetLetsOtherUsersWrite)
{
    fillRoof(600);
    // Leaves the two connections opened below as the only ones this test works with.
    mDb.close();
    OpenOptions shared;
    shared.sharedFolder = true;
    // With so short a wait, a write that meets a lock fails soon, where a long timeout would only
    // make the test slow.
    shared.busyTimeoutMs = 50;
    Database mine = open(shared);
    Database other = open(shared);
    for (const QString& source : kWalkSources) {
        SCOPED_TRACE(source.toStdString());
        Recordset rs(mine, source);
        // 100 rows of 600 leaves many unread, which is when a query kept running would still hold
        // its read lock.
        for (int i = 0; i < 100; ++i)
            rs.moveNext();
        EXPECT_EQ(errorOf([&] {
                      other.execute(u"update Roof set RoofName = 'Other' where RoofNumber = 1"_s);
                  }),
                  0);
        // Going to the end and back makes the recordset read row 1 again, so it shows the other
        // user's name and not the one read at the start.
        rs.moveLast();
        rs.moveFirst();
        EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"Other"_s);
        // After moving to both ends the recordset is still open, and it must not hold a lock then
        // either.
        EXPECT_EQ(errorOf([&] {
                      other.execute(u"update Roof set RoofName = 'Again' where RoofNumber = 1"_s);
                  }),
                  0);
    }
}

} // namespace

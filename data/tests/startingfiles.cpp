// The shipped starting databases and the base layout: every table, field and
// index they must hold, read back through the schema editor and compared with
// the layout the program's windows and upgrade steps rely on.

#include "data/schema/schema.h"
#include "data/schema/startingfiles.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/shellfolders/shellfolders.h"

#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <span>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using dao::FieldType;

// Expected state of one field. The rows also define the set of tables: expectLayout collects the
// table names from them, so a table without a row here counts as unexpected. Rows are matched by
// name, so their order, and the order of fields in the database, is not checked.
struct ExpectedField
{
    const char* table;
    const char* field;
    FieldType type;
    // Rows of other types carry 0, which expectLayout does not compare.
    int size;          // text fields only
    // Compared for every type, and also used by LaterHouseholdFieldsTakeEmptyTextAndNull to pick
    // the household fields it writes to.
    bool allowZeroLength;
    bool required;
};

// Expected state of one index, looked up by table and name together, because names repeat between
// tables: the image library has a PrimaryKey in both Image and Category.
struct ExpectedIndex
{
    const char* table;
    const char* name;
    // Split at each comma without trimming, so a space after a comma would become part of the
    // field name and break the match.
    const char* fields;   // comma-separated, in order
    bool primary;
    bool unique;
    bool required;
};

// Besides shortening the rows, this value decides in expectLayout whether a size is compared.
constexpr auto Text = FieldType::Text;
constexpr auto Memo = FieldType::Memo;
constexpr auto Long = FieldType::Long;
constexpr auto Date = FieldType::DateTime;
constexpr auto YesNo = FieldType::YesNo;

// The main database at version 5.0.
const ExpectedField kMainFields[] = {
    {"Roof", "RoofNumber", Long, 0, false, false},
    {"Roof", "RoofName", Text, 50, false, false},
    {"Roof", "sortName", Text, 50, false, false},
    {"Roof", "Address1", Text, 50, false, false},
    {"Roof", "Address2", Text, 50, false, false},
    {"Roof", "City", Text, 30, false, false},
    {"Roof", "State", Text, 20, false, false},
    {"Roof", "Zip", Text, 20, false, false},
    {"Roof", "Country", Text, 40, false, false},
    {"Roof", "Phone", Text, 25, false, false},
    {"Roof", "Fax", Text, 25, false, false},
    {"Roof", "Email", Text, 50, false, false},
    {"Roof", "Anniversary", Date, 0, false, false},
    {"Roof", "Notes", Memo, 0, false, false},
    {"Roof", "RoofListed", YesNo, 0, false, false},
    {"Roof", "RoofSelected", YesNo, 0, false, false},
    {"Roof", "Cell", Text, 25, true, false},
    {"Roof", "Company", Text, 40, true, false},
    {"Roof", "Title", Text, 20, true, false},
    {"Roof", "JobTitle", Text, 30, true, false},
    {"Roof", "FirstName", Text, 30, true, false},
    {"Roof", "MiddleName", Text, 30, true, false},
    {"Roof", "LastName", Text, 30, true, false},
    {"Roof", "Address3", Text, 50, true, false},
    {"Roof", "Office", Text, 25, true, false},
    {"Roof", "Pager", Text, 25, true, false},
    {"Roof", "OtherPhone", Text, 25, true, false},
    {"Roof", "Email2", Text, 50, true, false},
    {"Roof", "Website", Text, 50, true, false},
    {"Roof", "Birthdate", Date, 0, false, false},
    {"Roof", "Custom1", Text, 50, true, false},
    {"Roof", "Custom2", Text, 50, true, false},
    {"Roof", "Custom3", Text, 50, true, false},
    {"Roof", "Custom4", Text, 50, true, false},
    {"Roof", "Custom5", Text, 50, true, false},

    {"Person", "RoofNumber", Long, 0, false, false},
    {"Person", "PersonNumber", Long, 0, false, false},
    {"Person", "FirstName", Text, 20, false, false},
    {"Person", "LastName", Text, 30, false, false},
    {"Person", "work", Text, 50, false, false},
    {"Person", "WorkPhone", Text, 25, false, false},
    {"Person", "BirthDate", Date, 0, false, false},
    {"Person", "BirthMonthNumber", FieldType::Integer, 0, false, false},
    {"Person", "BirthDayNumber", FieldType::Integer, 0, false, false},
    {"Person", "Email", Text, 50, false, false},
    {"Person", "Notes", Memo, 0, false, false},
    {"Person", "PersonListed", YesNo, 0, false, false},
    {"Person", "PersonSelected", YesNo, 0, false, false},
    {"Person", "Title", Text, 20, true, false},
    {"Person", "JobTitle", Text, 30, true, false},
    {"Person", "MiddleName", Text, 30, true, false},
    {"Person", "Phone", Text, 25, true, false},
    {"Person", "Office", Text, 25, true, false},
    {"Person", "Fax", Text, 25, true, false},
    {"Person", "Cell", Text, 25, true, false},
    {"Person", "Pager", Text, 25, true, false},
    {"Person", "OtherPhone", Text, 25, true, false},
    {"Person", "Email2", Text, 50, true, false},
    {"Person", "Website", Text, 50, true, false},
    {"Person", "Anniversary", Date, 0, false, false},
    {"Person", "Custom1", Text, 50, true, false},
    {"Person", "Custom2", Text, 50, true, false},
    {"Person", "Custom3", Text, 50, true, false},
    {"Person", "Custom4", Text, 50, true, false},
    {"Person", "Custom5", Text, 50, true, false},

    {"RoofType", "RoofTypeNumber", Long, 0, false, false},
    {"RoofType", "Description", Text, 50, false, false},

    {"RoofTypeAssignment", "RoofNumber", Long, 0, false, false},
    {"RoofTypeAssignment", "RoofType", Long, 0, false, false},

    {"ProgramVersion", "ProgramVersion", FieldType::Single, 0, false, false},
    {"ProgramVersion", "versiondate", Date, 0, false, false},

    {"NumberOptions", "OptionNumber", Long, 0, false, false},
    {"NumberOptions", "Option", FieldType::Double, 0, false, false},
    {"NumberOptions", "OptionDescription", Text, 50, true, false},
    {"StringOptions", "OptionNumber", Long, 0, false, false},
    {"StringOptions", "Option", Text, 255, true, false},
    {"StringOptions", "OptionDescription", Text, 50, true, false},

    {"PieceLayout", "PieceName", Text, 25, false, false},
    {"PieceLayout", "ItemNumber", Long, 0, false, false},
    {"PieceLayout", "AlignHorizontal", Text, 255, false, false},
    {"PieceLayout", "AlignVertical", Text, 255, false, false},
    {"PieceLayout", "BorderStyle", Text, 255, false, false},
    {"PieceLayout", "Height", Text, 255, false, false},
    {"PieceLayout", "Width", Text, 255, false, false},
    {"PieceLayout", "Left", Text, 255, false, false},
    {"PieceLayout", "Top", Text, 255, false, false},
    {"PieceLayout", "IsVisible", YesNo, 0, false, false},

    {"Font", "ID", Long, 0, false, false},
    {"Font", "Bold", YesNo, 0, false, false},
    {"Font", "Charset", Long, 0, false, false},
    {"Font", "Italic", YesNo, 0, false, false},
    {"Font", "Name", Text, 100, true, false},
    {"Font", "Size", Long, 0, false, false},
    {"Font", "StrikeThrough", YesNo, 0, false, false},
    {"Font", "Underline", YesNo, 0, false, false},
    {"Font", "Weight", Long, 0, false, false},

    {"MemoOptions", "OptionNumber", Long, 0, false, false},
    {"MemoOptions", "Option", Memo, 0, true, false},
    {"MemoOptions", "OptionDescription", Text, 25, true, false},

    {"RptBirthday", "DayOfMonthski", Text, 5, true, true},
    {"RptLabels", "RoofNumber", Long, 0, false, false},
    {"RptLabels", "PersonNumber", Long, 0, false, false},

    {"EnumTable", "TypeName", Text, 25, false, false},
    {"EnumTable", "ItemNumber", Long, 0, false, false},
    {"EnumTable", "Description", Text, 25, false, false},

    {"PersonSelections", "PersonNumber", Long, 0, false, false},
    {"RoofSelections", "RoofNumber", Long, 0, false, false},
};

// Tables whose unused base fields are not part of the layout: only the fields
// listed above are checked in them.
const std::set<QString> kOpenTables{u"RptBirthday"_s, u"RptLabels"_s};

// A table without a row here, such as Roof, must have no index at all, because expectLayout then
// compares its index names with an empty set. RoofAssIndex lets a household have several types but
// each type once. PersonNumber is unique here, while the base layout still expects it to be
// non-unique.
const ExpectedIndex kMainIndexes[] = {
    {"Person", "PersonNumber", "PersonNumber", false, true, true},
    {"RoofTypeAssignment", "RoofAssIndex", "RoofNumber,RoofType", true, true, true},
    {"PieceLayout", "PieceNameIndex", "PieceName,ItemNumber", true, true, true},
    {"EnumTable", "TypeItem", "TypeName,ItemNumber", true, true, true},
};

// These four tables are also in kMainFields with the same definitions, so a change to one of the
// shared tables has to be made in both lists.
const ExpectedField kOptionsFields[] = {
    {"NumberOptions", "OptionNumber", Long, 0, false, false},
    {"NumberOptions", "Option", FieldType::Double, 0, false, false},
    {"NumberOptions", "OptionDescription", Text, 50, true, false},
    {"StringOptions", "OptionNumber", Long, 0, false, false},
    {"StringOptions", "Option", Text, 255, true, false},
    {"StringOptions", "OptionDescription", Text, 50, true, false},
    {"RoofSelections", "RoofNumber", Long, 0, false, false},
    {"PersonSelections", "PersonNumber", Long, 0, false, false},
};

// Joins the name to the folder fixed at compile time. The path is not checked for existence;
// openCopy finds that out when it copies.
QString startingFile(const char16_t* name)
{
    return QDir(QStringLiteral(PENDREL_STARTING_FILES)).filePath(QString::fromUtf16(name));
}

// Compares the tables, fields and indexes of a database with the expected
// layout; every difference is a failure of its own.
void expectLayout(dao::Database& db, std::span<const ExpectedField> fields,
                  std::span<const ExpectedIndex> indexes)
{
    dao::SchemaEditor editor(db);
    std::set<QString> expectedTables;
    for (const ExpectedField& e : fields)
        expectedTables.insert(QString::fromLatin1(e.table));
    // Kept in a variable so that begin() and end() below belong to the same list; two calls to
    // tables() could give iterators into two different lists.
    const QStringList tables = editor.tables();
    // Compares in both directions, so a missing table and an extra one both fail here. It does not
    // stop the function, and the tables that do exist are still checked.
    EXPECT_EQ(std::set<QString>(tables.begin(), tables.end()), expectedTables);

    for (const QString& table : expectedTables) {
        // The set comparison above has already reported a missing table, so its fields and indexes
        // are not asked for.
        if (!editor.tableExists(table))
            continue;
        std::set<QString> expectedNames;
        for (const ExpectedField& e : fields) {
            if (QString::fromLatin1(e.table) != table)
                continue;
            expectedNames.insert(QString::fromLatin1(e.field));
            bool found = false;
            for (const dao::FieldDef& field : editor.fields(table)) {
                // The comparison is case-sensitive, so the rows must keep the exact spelling in
                // the database, as in "sortName", "work" and "versiondate".
                if (field.name != QString::fromLatin1(e.field))
                    continue;
                found = true;
                // The checks below print just the two values, so the trace adds the table and
                // field, such as "Roof.City", to each failure. It lasts until the end of this loop
                // pass.
                SCOPED_TRACE((table + u'.' + field.name).toStdString());
                EXPECT_EQ(field.type, e.type);
                if (e.type == Text) {
                    EXPECT_EQ(field.size, e.size);
                }
                EXPECT_EQ(field.allowZeroLength, e.allowZeroLength);
                EXPECT_EQ(field.required, e.required);
            }
            // Needed for the open tables, whose name sets are not compared below. In the other
            // tables a missing field is reported here and again by that comparison.
            EXPECT_TRUE(found) << "missing field " << (table + u'.' + QString::fromLatin1(e.field)).toStdString();
        }
        // The loop above finds missing fields but not extra ones. Comparing the full name sets
        // catches the extras, except in the open tables, where unlisted fields are allowed.
        if (!kOpenTables.count(table)) {
            std::set<QString> names;
            for (const dao::FieldDef& field : editor.fields(table))
                names.insert(field.name);
            EXPECT_EQ(names, expectedNames) << "fields of " << table.toStdString();
        }

        // Built for the open tables too: their extra fields are tolerated, but an index without a
        // row in the expected list still fails.
        std::set<QString> expectedIndexNames, indexNames;
        for (const ExpectedIndex& e : indexes)
            if (QString::fromLatin1(e.table) == table)
                expectedIndexNames.insert(QString::fromLatin1(e.name));
        for (const dao::IndexDef& index : editor.indexes(table)) {
            indexNames.insert(index.name);
            // An index that has no expected row passes through this loop without a check; the name
            // comparison after it reports it.
            for (const ExpectedIndex& e : indexes) {
                if (QString::fromLatin1(e.table) != table || QString::fromLatin1(e.name) != index.name)
                    continue;
                SCOPED_TRACE((table + u'.' + index.name).toStdString());
                // Lists are compared element by element, so field order counts:
                // "RoofNumber,RoofType" does not match an index on RoofType first and RoofNumber
                // second.
                EXPECT_EQ(index.fields, QString::fromLatin1(e.fields).split(u','));
                EXPECT_EQ(index.primary, e.primary);
                EXPECT_EQ(index.unique, e.unique);
                EXPECT_EQ(index.required, e.required);
            }
        }
        EXPECT_EQ(indexNames, expectedIndexNames) << "indexes of " << table.toStdString();
    }
}

// GoogleTest builds a new fixture object for each test, so every test has its own folder and
// changes made to a copy do not reach another test.
class StartingFiles : public ::testing::Test
{
protected:
    // Opens a copy of a shipped file, so that the staged one stays untouched.
    dao::Database openCopy(const char16_t* name)
    {
        const QString source = startingFile(name);
        const QString copy = mFolder.filePath(QString::fromUtf16(name));
        // QFile::copy does not overwrite, so a test can open a given name once; a second call with
        // the same name would fail here. An ASSERT cannot be used in a function that returns a
        // value, so after a failed copy the constructor below still runs.
        EXPECT_TRUE(QFile::copy(source, copy)) << source.toStdString();
        return dao::Database(copy);
    }

    // Deletes the folder and the copies when the fixture is destroyed, which is after the
    // databases local to the test body have gone out of scope.
    QTemporaryDir mFolder;
};

TEST_F(StartingFiles, MainDatabaseHoldsTheCurrentLayout)
{
    dao::Database db = openCopy(schema::kStartingMainDatabaseName);
    expectLayout(db, kMainFields, kMainIndexes);
}

TEST_F(StartingFiles, MainDatabaseNamesVersionFiveOfOctober2011)
{
    dao::Database db = openCopy(schema::kStartingMainDatabaseName);
    dao::Recordset rs = db.openRecordset(u"ProgramVersion"_s);
    rs.moveLast();
    // With exactly one row, the row reached by moveLast is the one whose version and date are
    // checked below.
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(float(rs.field(u"ProgramVersion"_s).toDouble()), 5.0f);
    EXPECT_EQ(rs.field(u"versiondate"_s).toDateTime().date(), QDate(2011, 10, 1));
}

// Start-up recognises the untouched first-run database by one household whose
// name holds "Smith" after its first character.
TEST_F(StartingFiles, MainDatabaseHoldsTheSampleHousehold)
{
    dao::Database db = openCopy(schema::kStartingMainDatabaseName);
    dao::Recordset roof = db.openRecordset(u"select * from roof"_s);
    // The field reads below need a current row, so an empty table ends the test here.
    ASSERT_FALSE(roof.eof());
    const QString name = roof.field(u"RoofName"_s).toString();
    // indexOf gives -1 when the text is absent and 0 when the name begins with it, and both must
    // fail. "John Smith" gives 5 and passes; "Smith" alone gives 0 and does not.
    EXPECT_GT(name.indexOf(u"Smith"_s), 0) << name.toStdString();
    EXPECT_EQ(roof.field(u"sortName"_s).toString(), u"Smith"_s);
    // Kept for the check of RoofTypeAssignment below, which must refer to this same household.
    const int key = int(roof.field(u"RoofNumber"_s).toLongLong());
    EXPECT_GT(key, 0);
    // In DAO the count of a query's recordset covers the rows visited so far, so the last row has
    // to be reached before recordCount can show that there is no second household.
    roof.moveLast();
    EXPECT_EQ(roof.recordCount(), 1);

    dao::Recordset types = db.openRecordset(u"RoofTypeAssignment"_s);
    ASSERT_EQ(types.recordCount(), 1);
    EXPECT_EQ(types.field(u"RoofNumber"_s).toLongLong(), key);
    EXPECT_EQ(types.field(u"RoofType"_s).toLongLong(), 0);
}

TEST_F(StartingFiles, MainDatabaseCarriesTheCustomFieldCaptions)
{
    dao::Database db = openCopy(schema::kStartingMainDatabaseName);
    dao::Recordset rs = db.openRecordset(u"StringOptions"_s);
    // Two groups of five captions. The last digit gives the caption number: 500 and 510 both
    // expect "Custom1", 504 and 514 both expect "Custom5".
    for (int number : {500, 501, 502, 503, 504, 510, 511, 512, 513, 514}) {
        rs.findFirst({u"OptionNumber"_s, dao::Compare::Equal, dao::Value(number)});
        // After a failed search the field read below would not belong to this option number, so
        // the test stops.
        ASSERT_FALSE(rs.noMatch()) << number;
        EXPECT_EQ(rs.field(u"Option"_s).toString(), u"Custom%1"_s.arg(number % 10 + 1));
    }
}

// A household row takes the empty text, and Null, in every field added with
// the phone and Office-edition fields.
TEST_F(StartingFiles, LaterHouseholdFieldsTakeEmptyTextAndNull)
{
    dao::Database db = openCopy(schema::kStartingMainDatabaseName);
    // The fields come from the layout table, so a new Roof row that allows empty text is tested
    // without a change here. Birthdate is passed over because its flag is false.
    for (const ExpectedField& e : kMainFields) {
        if (QString::fromLatin1(e.table) != u"Roof"_s || !e.allowZeroLength)
            continue;
        const QString field = QString::fromLatin1(e.field);
        for (const dao::Value& value : {dao::Value(QString(u""_s)), dao::Value()}) {
            // A field name cannot be a parameter, so it is put into the statement in brackets,
            // while the values are bound. Every insert reuses household number 100, which works
            // because Roof has no unique index in this layout. A failure is recorded and the
            // remaining fields are still tried.
            EXPECT_NO_THROW(db.execute(u"insert into Roof (RoofNumber, [%1]) values (?, ?)"_s.arg(field),
                                       {dao::Value(100), value}))
                << field.toStdString();
        }
    }
    // A base text field keeps refusing the empty text.
    try {
        db.execute(u"insert into Roof (RoofNumber, RoofName) values (101, ?)"_s,
                   {dao::Value(QString(u""_s))});
        // Reached when the insert did not throw; without this line an accepted value would let the
        // test pass.
        ADD_FAILURE() << "RoofName took the empty text";
    } catch (const AppError& error) {
        // Checking the number, not just the exception, tells this refusal from another failure of
        // the statement, such as a wrong field name.
        EXPECT_EQ(error.number(), 3315);
    }
}

TEST_F(StartingFiles, OptionsDatabaseHoldsItsStartingTables)
{
    dao::Database db = openCopy(schema::kStartingOptionsDatabaseName);
    // The empty index list is itself a check: none of the four tables may have an index.
    expectLayout(db, kOptionsFields, {});
}

// The empty image library that start-up copies beside the main database.
TEST_F(StartingFiles, ImagesDatabaseHoldsTheLibraryTablesWithoutRows)
{
    dao::Database db = openCopy(schema::kStartingImagesDatabaseName);
    const ExpectedField fields[] = {
        {"Image", "ImageNumber", FieldType::Counter, 0, false, false},
        {"Image", "imagename", Text, 255, true, false},
        {"Image", "blob", FieldType::LongBinary, 0, false, false},
        {"Image", "FileSize", Long, 0, false, false},
        {"Category", "CategoryNumber", FieldType::Counter, 0, false, false},
        {"Category", "Description", Text, 255, true, false},
        {"ImageCategory", "ImageNumber", Long, 0, false, false},
        {"ImageCategory", "CategoryNumber", Long, 0, false, false},
    };
    // In ImageCategory the unique pair lets an image belong to several categories but to each of
    // them once. The separate CategoryNumber index is not unique, since many images can share a
    // category.
    const ExpectedIndex indexes[] = {
        {"Image", "PrimaryKey", "ImageNumber", true, true, true},
        {"Image", "imagename", "imagename", false, false, false},
        {"Category", "PrimaryKey", "CategoryNumber", true, true, true},
        {"ImageCategory", "ImageCategory", "ImageNumber,CategoryNumber", false, true, true},
        {"ImageCategory", "CategoryNumber", "CategoryNumber", false, false, false},
    };
    // Checks the structure only; the loop below checks that the tables are empty.
    expectLayout(db, fields, indexes);
    for (const char16_t* table : {u"Image", u"Category", u"ImageCategory"}) {
        dao::Recordset rows = db.openRecordset(QString::fromUtf16(table));
        EXPECT_TRUE(rows.eof()) << QString::fromUtf16(table).toStdString();
    }
}

// An image database that lacks some of the tables gets them, and keeps what
// it holds.
TEST(ImagesLayout, MissingTablesAreAddedAndRowsKept)
{
    // Declared before the database, so it is destroyed after it and the folder is not removed
    // while the database object still exists.
    QTemporaryDir folder;
    dao::Database db = dao::Database::create(folder.filePath(u"Images.mdb"_s));
    // The second entry of imagesTables() has to be Category, because the insert below writes to
    // that table. Reordering that list breaks this test.
    dao::SchemaEditor(db).createTable(schema::imagesTables().at(1));
    db.execute(u"insert into Category (Description) values (?)"_s, {QString(u"Birds"_s)});

    schema::ensureImagesTables(db);
    // Compared as a list, unlike in expectLayout, so the names must also come back in this order.
    EXPECT_EQ(dao::SchemaEditor(db).tables(),
              (QStringList{u"Category"_s, u"Image"_s, u"ImageCategory"_s}));
    dao::Recordset kept = db.openRecordset(u"select Description from Category"_s);
    ASSERT_FALSE(kept.eof());
    EXPECT_EQ(kept.field(u"Description"_s).toString(), u"Birds"_s);
}

// The layout from which the upgrade chain starts.
const ExpectedField kBaseFields[] = {
    {"Roof", "RoofNumber", Long, 0, false, false},
    {"Roof", "RoofName", Text, 50, false, false},
    {"Roof", "sortName", Text, 50, false, false},
    {"Roof", "Address1", Text, 50, false, false},
    {"Roof", "Address2", Text, 50, false, false},
    {"Roof", "City", Text, 30, false, false},
    {"Roof", "State", Text, 20, false, false},
    {"Roof", "Zip", Text, 20, false, false},
    {"Roof", "Country", Text, 40, false, false},
    {"Roof", "Phone", Text, 25, false, false},
    {"Roof", "Fax", Text, 25, false, false},
    {"Roof", "Email", Text, 50, false, false},
    {"Roof", "Anniversary", Date, 0, false, false},
    {"Roof", "Notes", Memo, 0, false, false},
    {"Roof", "RoofListed", YesNo, 0, false, false},
    {"Roof", "RoofSelected", YesNo, 0, false, false},
    {"Roof", "RoofType", Long, 0, false, false},
    {"Person", "RoofNumber", Long, 0, false, false},
    {"Person", "PersonNumber", Long, 0, false, false},
    {"Person", "FirstName", Text, 20, false, false},
    {"Person", "LastName", Text, 30, false, false},
    {"Person", "work", Text, 50, false, false},
    {"Person", "WorkPhone", Text, 25, false, false},
    {"Person", "BirthDate", Date, 0, false, false},
    {"Person", "BirthMonthNumber", FieldType::Integer, 0, false, false},
    {"Person", "BirthDayNumber", FieldType::Integer, 0, false, false},
    {"Person", "Email", Text, 50, false, false},
    {"Person", "Notes", Memo, 0, false, false},
    {"Person", "PersonListed", YesNo, 0, false, false},
    {"Person", "PersonSelected", YesNo, 0, false, false},
    {"RoofType", "RoofTypeNumber", Long, 0, false, false},
    {"RoofType", "Description", Text, 50, false, false},
    {"NumberOptions", "OptionNumber", Long, 0, false, false},
    {"NumberOptions", "Option", FieldType::Double, 0, false, false},
    {"NumberOptions", "OptionDescription", Text, 50, true, false},
    {"StringOptions", "OptionNumber", Long, 0, false, false},
    {"StringOptions", "Option", Text, 255, true, false},
    {"StringOptions", "OptionDescription", Text, 50, true, false},
    {"ProgramVersion", "ProgramVersion", FieldType::Single, 0, false, false},
    {"ProgramVersion", "versiondate", Date, 0, false, false},
};

TEST(BaseLayout, HoldsTheTablesTheUpgradeChainStartsFrom)
{
    QTemporaryDir folder;
    dao::Database db = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
    // Builds the layout in a new, empty database, so everything checked below comes from this
    // call.
    schema::createBaseMainDatabase(db);

    // RptBirthday and RptLabels hold their base fields only: the steps append
    // DayOfMonthski, RoofNumber and PersonNumber.
    dao::SchemaEditor editor(db);
    for (const char* table : {"RptBirthday", "RptLabels"}) {
        // Stops the test if a table is missing, since both are read here and deleted further down.
        ASSERT_TRUE(editor.tableExists(QString::fromLatin1(table))) << table;
        for (const dao::FieldDef& field : editor.fields(QString::fromLatin1(table)))
            for (const char* later : {"DayOfMonthski", "RoofNumber", "PersonNumber"})
                EXPECT_NE(field.name, QString::fromLatin1(later)) << table;
    }
    // kBaseFields has no rows for these two tables, so expectLayout would report them as
    // unexpected. They can go once the loop above has looked at their fields.
    editor.deleteTable(u"RptBirthday"_s);
    editor.deleteTable(u"RptLabels"_s);

    // Both indexes differ from the current layout: there Roof has neither the RoofType field nor
    // its index, and the index on PersonNumber is unique and required.
    const ExpectedIndex indexes[] = {
        {"Roof", "RoofType", "RoofType", false, false, false},
        {"Person", "PersonNumber", "PersonNumber", false, false, false},
    };
    expectLayout(db, kBaseFields, indexes);

    dao::Recordset version = db.openRecordset(u"ProgramVersion"_s);
    version.moveLast();
    ASSERT_EQ(version.recordCount(), 1);
    // Both sides are compared as float because the field holds single precision. A stored 1.01 is
    // about 1.00999999 and, read as a double, would count as less than 1.01; as floats the two are
    // equal and the check fails, as it must for a database already at 1.01.
    EXPECT_LT(float(version.field(u"ProgramVersion"_s).toDouble()), 1.01f);
}

// The files are written whole or not at all, replacing an older one.
TEST(StartingFileWriter, ReplacesAnExistingFileAndLeavesNoTemporary)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"options.shell"_s);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a database");
    // Flushes the text and closes the handle, so the old content is on disk and the file is not
    // held open when the writer replaces it.
    old.close();

    schema::writeStartingOptionsDatabase(path);

    // Hidden files are listed too, so a leftover temporary with a leading dot would show up. The
    // exact comparison also proves that the target file exists.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"options.shell"_s});
    // Opening the path as a database and finding a table in it shows that the old text was
    // replaced.
    dao::Database db(path);
    EXPECT_TRUE(dao::SchemaEditor(db).tableExists(u"RoofSelections"_s));
}

// The build stages the program folder beside the programs, where the program
// finds its data, help and icons.
TEST(StagedProgramFolder, HoldsTheStartingFilesAndTheHelp)
{
    // cleanPath removes the "..", turning "/a/b/data/.." into "/a/b". The next check compares
    // plain strings, so an uncleaned path would differ even if it named the same folder.
    const QString staged = QDir::cleanPath(QStringLiteral(PENDREL_STARTING_FILES) + u"/.."_s);
    EXPECT_EQ(programFolder(), staged);
    EXPECT_TRUE(QFileInfo::exists(staged + u"/help/pndhelp.idx"_s));
    EXPECT_TRUE(QFileInfo::exists(staged + u"/help/pno/contents.html"_s));
    EXPECT_TRUE(QFileInfo::exists(staged + u"/data/pnd10db.shell"_s));
    EXPECT_TRUE(QFileInfo::exists(staged + u"/data/images.mdb"_s));
}

// The template of the database export: the main database's layout at the
// current version, no households, shipped read-only.
TEST(StagedProgramFolder, HoldsTheCurrentExportTemplateReadOnly)
{
    const QString path = QStringLiteral(PENDREL_STARTING_FILES) + u"/Export.mdb"_s;
    // The permission check below says nothing about a file that is not there, so a missing
    // template ends the test first.
    ASSERT_TRUE(QFileInfo::exists(path));
    // The mask covers owner, group and others; one write bit set in any of them makes the result
    // non-zero and fails the check.
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup
                                                  | QFile::WriteOther));
    dao::OpenOptions options;
    // This test opens the staged file in place, not a copy, and the file has no write permission.
    options.readOnly = true;
    dao::Database db(path, options);
    dao::Recordset version = db.openRecordset(u"ProgramVersion"_s, dao::RecordsetType::Snapshot);
    EXPECT_FLOAT_EQ(float(version.field(u"ProgramVersion"_s).toDouble()),
                    float(schema::kCurrentVersion));
    version.close();
    // Compares table names only, not fields or indexes. A table added to mainTables() fails here
    // until the template holds it too.
    for (const dao::TableDef& table : schema::mainTables()) {
        EXPECT_TRUE(dao::SchemaEditor(db).tableExists(table.name)) << table.name.toStdString();
    }
    // A count without grouping returns one row even when Roof is empty, so the field can be read
    // without an eof check.
    dao::Recordset roofs = db.openRecordset(u"select count(*) as n from Roof"_s,
                                            dao::RecordsetType::Snapshot);
    EXPECT_EQ(roofs.field(u"n"_s).toLongLong(), 0);
}

} // namespace
} // namespace pendrel

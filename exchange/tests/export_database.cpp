// The database export: what the file holds (version row, chosen types,
// households with every individual, assignments), keys and Nulls kept, the
// count message, and what a failure leaves behind.

#include "exchange/export/databaseexport.h"
#include "exchange/tests/exportfixture.h"

#include "foundation/options/databases.h"
#include "platform/dao/schemaeditor.h"

#include <QFileInfo>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

// Opens an export file read-only.
dao::Database openExport(const QString& path)
{
    dao::OpenOptions options;
    // Read-only, so that the checks cannot change the file they are judging.
    options.readOnly = true;
    return dao::Database(path, options);
}

// The order matters: the first test replaces the values at positions 2 and 3, PersonListed and
// PersonSelected, by index. Anniversary is left out because the export does not carry it for
// individuals; it is checked on its own.
const QString kPersonFields =
    u"RoofNumber, PersonNumber, PersonListed, PersonSelected, FirstName, LastName, work, "
    u"WorkPhone, BirthDate, BirthMonthNumber, BirthDayNumber, Email, Notes, Title, JobTitle, "
    u"MiddleName, Phone, Fax, Cell, Office, Pager, OtherPhone, Email2, Website, Custom1, "
    u"Custom2, Custom3, Custom4, Custom5"_s;

} // namespace

// Follows one export through each table of the file. Types 0 and 7 choose households 1 and 2 by
// type 7 and household 3 for having no type; household 4, with type 3 only, stays out.
TEST_F(HomeExport, DatabaseHoldsTheChosenTypesHouseholdsIndividualsAndAssignments)
{
    addFourHouseholds();
    // Gives household 2 the values a copy loses most easily: an empty text beside a Null, a date
    // far in the future and a line break. RoofListed is set so that its 0 in the file proves the
    // flag was not copied.
    MainDatabase.execute(u"update Roof set Custom1 = '', Phone = null, Cell = '555', "
                         u"Anniversary = '3964-02-03 00:00:00', Notes = 'a\r\nb', "
                         u"RoofListed = -1, Custom3 = 'c3' where RoofNumber = 2"_s);
    // Month and day numbers 9 and 9 disagree with the birth date of April 5 on purpose: they must
    // arrive as stored, and values worked out from the date would be 4 and 5. PersonListed and
    // Anniversary are filled so that their absence from the file means something.
    addPerson(2, 21, {{u"FirstName"_s, text("Bea")}, {u"BirthDate"_s, date(1980, 4, 5)},
                      {u"BirthMonthNumber"_s, dao::Value(9)}, {u"BirthDayNumber"_s, dao::Value(9)},
                      {u"PersonListed"_s, dao::Value(true)}, {u"Anniversary"_s, date(2000, 1, 1)},
                      {u"Custom1"_s, text("")}, {u"Custom5"_s, text("p5")}});
    addPerson(2, 20, {{u"FirstName"_s, text("Bill")}});
    addPerson(4, 40, {{u"FirstName"_s, text("Dora")}});   // type 3 only: not exported

    const QString path = target(u"Export Names.mdb"_s);
    int32_t count = 0;
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportDatabase(path, {0, 7}, count));
    // Households alone are counted here: two individuals go into the file as well, whereas the
    // comma-delimited export would count them.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Export Successful"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"3 records successfully exported to: \r\n\r\n"_s + path);

    dao::Database file = openExport(path);
    EXPECT_EQ(rowsOf(file, u"select ProgramVersion, versiondate from ProgramVersion"_s),
              rowsOf(MainDatabase, u"select ProgramVersion, versiondate from ProgramVersion"_s));
    // Type 0 has no row of its own among the types, although it was chosen.
    EXPECT_EQ(rowsOf(file, u"select RoofTypeNumber, Description from RoofType"_s),
              QStringList{u"7|Friends"_s});
    // Household 2 also carries type 3, which was not chosen, so that link is missing from the
    // file. Household 3, without a type, appears with an assignment to 0.
    EXPECT_EQ(rowsOf(file, u"select RoofNumber, RoofType from RoofTypeAssignment "
                           u"order by RoofNumber, RoofType"_s),
              (QStringList{u"1|7"_s, u"2|7"_s, u"3|0"_s}));

    // Every copied field as the main database holds it, Nulls and empty
    // texts apart; the two old flags keep the template's 0.
    const QString roofSql =
        u"select RoofNumber, RoofName, Address1, Address2, City, State, Zip, Country, Phone, "
        u"Cell, Fax, Email, Notes, sortName, Anniversary, Company, Title, JobTitle, FirstName, "
        u"MiddleName, LastName, Address3, Office, Pager, OtherPhone, Email2, Website, "
        u"Birthdate, Custom1, Custom2, Custom3, Custom4, Custom5 from Roof "
        u"where RoofNumber in (1, 2, 3) order by RoofNumber"_s;
    EXPECT_EQ(rowsOf(file, roofSql), rowsOf(MainDatabase, roofSql));
    EXPECT_EQ(rowsOf(file, u"select distinct RoofListed, RoofSelected from Roof"_s),
              QStringList{u"0|0"_s});

    // The expected rows come from the main database, with both flags then set to 0 as the file has
    // them. Splitting at the bar works because no value of these two persons contains one.
    QStringList expectedPeople = rowsOf(
        MainDatabase, u"select "_s + kPersonFields
                          + u" from Person where RoofNumber = 2 order by PersonNumber"_s);
    for (QString& row : expectedPeople) {
        QStringList values = row.split(u'|');
        values[2] = u"0"_s;   // PersonListed
        values[3] = u"0"_s;   // PersonSelected
        row = values.join(u'|');
    }
    // Has no condition on the household, so an individual of household 4 in the file would show up
    // here as an extra row.
    EXPECT_EQ(rowsOf(file, u"select "_s + kPersonFields + u" from Person order by PersonNumber"_s),
              expectedPeople);
    EXPECT_EQ(rowsOf(file, u"select count(*) from Person where Anniversary is not null"_s),
              QStringList{u"0"_s});

    // The file is a database of the program's layout: its tables and keys.
    EXPECT_TRUE(dao::SchemaEditor(file).tableExists(u"Font"_s));
    // Looks for the primary key by name and kind, since a file with the right rows could still
    // lack its indexes.
    bool keyed = false;
    for (const dao::IndexDef& index : dao::SchemaEditor(file).indexes(u"RoofTypeAssignment"_s))
        keyed = keyed || (index.name == u"RoofAssIndex" && index.primary);
    EXPECT_TRUE(keyed);

    // Nothing is left beside the options database; the pointer is back.
    EXPECT_FALSE(QFileInfo::exists(exportTempPath()));
    EXPECT_FALSE(mMainWindow.busy);
}

// One household gives "1 record", while two and none take the plural. Type 9 has no household, yet
// its file is made and holds the type; the comma-delimited export writes no file in that case.
TEST_F(HomeExport, DatabaseCountTextAndFreshCopyEachTime)
{
    addFourHouseholds();
    addType(9, u"Unused"_s);
    struct Case
    {
        QList<int32_t> types;
        QString countText;
        QStringList roofTypes;
    };
    const Case cases[] = {
        {{0}, u"1 record"_s, {}},
        {{7}, u"2 records"_s, {u"7"_s}},
        {{9}, u"0 records"_s, {u"9"_s}},
    };
    for (const Case& c : cases) {
        const QString path = target(u"count.mdb"_s);
        QFile::remove(path);
        scriptedPrompts().asked.clear();
        int32_t count = 0;
        scriptedPrompts().answer(vbOK);
        ASSERT_TRUE(ExportDatabase(path, c.types, count));
        EXPECT_EQ(scriptedPrompts().asked[0].text,
                  c.countText + u" successfully exported to: \r\n\r\n"_s + path);
        dao::Database file = openExport(path);
        // Exactly the types of this round are expected. Had a round gone on with the copy of an
        // earlier one, 7 would still stand beside 9 in the last file.
        EXPECT_EQ(rowsOf(file, u"select RoofTypeNumber from RoofType"_s), c.roofTypes);
    }
    EXPECT_FALSE(QFileInfo::exists(exportTempPath()));
}

// Chooses both types and the households without one, so that all four households pass through the
// export before the tables are compared.
TEST_F(HomeExport, DatabaseExportLeavesTheMainDatabaseUnchanged)
{
    addFourHouseholds();
    addPerson(1, 10, {{u"FirstName"_s, text("Al")}});
    // Reads with a star so that a change in any column shows, including the flags the export
    // leaves behind.
    const QStringList before = rowsOf(MainDatabase, u"select * from Roof"_s)
                               + rowsOf(MainDatabase, u"select * from Person"_s)
                               + rowsOf(MainDatabase, u"select * from RoofTypeAssignment"_s);
    int32_t count = 0;
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportDatabase(target(u"same.mdb"_s), {7, 3, 0}, count));
    EXPECT_EQ(rowsOf(MainDatabase, u"select * from Roof"_s)
                  + rowsOf(MainDatabase, u"select * from Person"_s)
                  + rowsOf(MainDatabase, u"select * from RoofTypeAssignment"_s),
              before);
}

// The target folder is missing. Besides the target itself, the temporary copy must be gone, and
// the user sees one report.
TEST_F(HomeExport, AnUnwritableTargetLeavesNoFileAndNoCopy)
{
    addFourHouseholds();
    const QString path = mTargets + u"/no such folder/out.mdb"_s;
    int32_t count = 0;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_FALSE(ExportDatabase(path, {7}, count));
    EXPECT_EQ(titlesAsked(), QStringList{u"Error 76 in ExportDatabase"_s});
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(exportTempPath()));
    EXPECT_FALSE(mMainWindow.busy);
}

// The error is reported once, under the name of the inner step, and ExportDatabase adds no second
// report of its own. Both Ignore and Copy must end the whole export rather than go on to the next
// step with half the data.
TEST_F(HomeExport, AFailureInsideACopyStepEndsTheWholeExport)
{
    addFourHouseholds();
    addPerson(1, 10, {{u"FirstName"_s, text("Al")}});
    // A template without Person: the households' step fails half way.
    {
        const QString shipped = mProgram + u"/data/Export.mdb"_s;
        // The inner block closes the template again before the export needs it.
        dao::Database broken(shipped);
        broken.execute(u"drop table Person"_s);
    }
    const QString path = target(u"broken.mdb"_s);
    for (const QString& answer : {u"Ignore"_s, u"Copy"_s}) {
        // Without this the title of the first round would still be listed and the comparison with
        // a single title would fail in the second.
        scriptedPrompts().asked.clear();
        int32_t count = 0;
        scriptedPrompts().answer(answer);
        EXPECT_FALSE(ExportDatabase(path, {7}, count));
        EXPECT_EQ(titlesAsked(), QStringList{u"Error 3078 in ExportRoofPerson"_s});
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_FALSE(QFileInfo::exists(exportTempPath()));
        EXPECT_FALSE(mMainWindow.busy);
    }
}

// The template must bring a version row of its own: with the table there but empty, the export
// fails instead of adding one.
TEST_F(HomeExport, ATemplateWithoutVersionRowIsReported)
{
    addFourHouseholds();
    {
        dao::Database shipped(mProgram + u"/data/Export.mdb"_s);
        shipped.execute(u"delete from ProgramVersion"_s);
    }
    int32_t count = 0;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_FALSE(ExportDatabase(target(u"v.mdb"_s), {7}, count));
    EXPECT_EQ(titlesAsked(), QStringList{u"Error 3021 in ExportProgramVersion"_s});
    EXPECT_TRUE(filesIn(mTargets).isEmpty());
}

// The template is present but is no database, so the failure comes from opening it and not from a
// missing table or row.
TEST_F(HomeExport, ADamagedTemplateLeavesNoFile)
{
    addFourHouseholds();
    {
        QFile shipped(mProgram + u"/data/Export.mdb"_s);
        // Truncating first leaves nothing of the old content behind the 4096 bytes. The file is
        // closed, and its buffer written out, at the end of the block.
        ASSERT_TRUE(shipped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        shipped.write(QByteArray(4096, 'x'));
    }
    int32_t count = 0;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_FALSE(ExportDatabase(target(u"d.mdb"_s), {7}, count));
    EXPECT_EQ(titlesAsked(), QStringList{u"Error 3343 in ExportDatabase"_s});
    EXPECT_TRUE(filesIn(mTargets).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(exportTempPath()));
}

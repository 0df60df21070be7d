// The name conversion: households split into their name fields, List By kept
// in Custom1, nameless households, the individuals' work fields and last
// names, the household-only run of the address-book listing, and a
// conversion that is left or goes on after a failure.

#include "data/names/convertnames.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;
using Text = std::optional<QString>;   // nullopt stands for a missing value

dao::Value valueOf(const Text& text)
{
    return text ? dao::Value(*text) : dao::Value();
}

Text textOf(const dao::Value& value)
{
    return value.isNull() ? Text() : Text(value.toString());
}

// A main database at the current layout, open as MainDatabase. Person's
// LastName takes the empty text here, as in databases whose individuals were
// entered with an empty last name.
class NameConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        MainDatabase = dao::Database::create(mFolder.filePath(u"qlnpnd.mdb"_s));
        dao::SchemaEditor editor(MainDatabase);
        for (dao::TableDef table : schema::mainTables()) {
            for (dao::FieldDef& field : table.fields)
                if (table.name == u"Person" && field.name == u"LastName")
                    field.allowZeroLength = true;
            editor.createTable(table);
        }
        schema::addVersionRow(MainDatabase, 4.0, QDate(2007, 12, 15));
        DebugLog::setText(QString());
    }
    void TearDown() override { MainDatabase.close(); }

    static void addHousehold(int number, const Text& roofName, const Text& sortName,
                             const Text& custom1 = {}, const Text& firstName = {},
                             const Text& company = {})
    {
        dao::Recordset rs = MainDatabase.openRecordset(u"Roof"_s);
        rs.addNew();
        rs.setField(u"RoofNumber"_s, dao::Value(number));
        rs.setField(u"RoofName"_s, valueOf(roofName));
        rs.setField(u"sortName"_s, valueOf(sortName));
        rs.setField(u"Custom1"_s, valueOf(custom1));
        rs.setField(u"FirstName"_s, valueOf(firstName));
        rs.setField(u"Company"_s, valueOf(company));
        rs.update();
        MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, 0)"_s,
                             {dao::Value(number)});
    }
    static void addIndividual(int roofNumber, int personNumber, const Text& lastName,
                              const Text& work = {}, const Text& workPhone = {})
    {
        dao::Recordset rs = MainDatabase.openRecordset(u"Person"_s);
        rs.addNew();
        rs.setField(u"RoofNumber"_s, dao::Value(roofNumber));
        rs.setField(u"PersonNumber"_s, dao::Value(personNumber));
        rs.setField(u"LastName"_s, valueOf(lastName));
        rs.setField(u"work"_s, valueOf(work));
        rs.setField(u"WorkPhone"_s, valueOf(workPhone));
        rs.update();
    }

    // The households' (or individuals') values of one field, in table order.
    static QList<Text> column(const QString& table, const QString& field)
    {
        QList<Text> values;
        dao::Recordset rs = MainDatabase.openRecordset(table, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            values.append(textOf(rs.field(field)));
        return values;
    }
    static int count(const QString& sql)
    {
        dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot);
        return int(rs.field(u"n"_s).toLongLong());
    }

    QTemporaryDir mFolder;
};

// --- Household pass --------------------------------------------------------

struct HouseholdCase
{
    const char* name;
    Text roofName;
    Text sortName;
    Text custom1;
    Text firstName;
    Text company;
    bool withIndividual;
    // Expected afterwards; a deleted household has no row left.
    bool deleted;
    Text title;
    Text first;
    Text middle;
    Text last;
    Text custom1After;
};

class Households : public NameConversion, public ::testing::WithParamInterface<HouseholdCase>
{
};

TEST_P(Households, SplitIntoNameFieldsOrLeftAlone)
{
    const HouseholdCase& c = GetParam();
    addHousehold(1, c.roofName, c.sortName, c.custom1, c.firstName, c.company);
    if (c.withIndividual)
        addIndividual(1, 1, u"Lee"_s);

    // The second run finds the household named already and changes nothing.
    for (const NamePasses passes : {NamePasses::HouseholdOnly, NamePasses::All}) {
        ASSERT_TRUE(ConvertNamestoOE(passes));
        EXPECT_EQ(scriptedPrompts().asked.size(), 0);
        if (c.deleted) {
            // Only the upgrade's run removes it; the listing's pass deletes nothing.
            const int left = passes == NamePasses::All ? 0 : 1;
            EXPECT_EQ(count(u"select count(*) as n from Roof"_s), left);
            EXPECT_EQ(count(u"select count(*) as n from RoofTypeAssignment"_s), left);
            continue;
        }
        ASSERT_EQ(count(u"select count(*) as n from Roof"_s), 1);
        EXPECT_EQ(column(u"Roof"_s, u"Title"_s)[0], c.title);
        EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s)[0], c.first);
        EXPECT_EQ(column(u"Roof"_s, u"MiddleName"_s)[0], c.middle);
        EXPECT_EQ(column(u"Roof"_s, u"LastName"_s)[0], c.last);
        EXPECT_EQ(column(u"Roof"_s, u"Custom1"_s)[0], c.custom1After);
        EXPECT_EQ(column(u"Roof"_s, u"RoofName"_s)[0], c.roofName);
        EXPECT_EQ(column(u"Roof"_s, u"sortName"_s)[0], c.sortName);
    }
}

const Text none;
const Text empty = u""_s;

INSTANTIATE_TEST_SUITE_P(
    HouseholdPass, Households,
    ::testing::Values(
        HouseholdCase{"CoupleTitleParticleAndSuffix", u"Mr. and Mrs. John Van Dyke Jr."_s,
                      u"Van Dyke"_s, none, none, none, false, false, u"Mr. and Mrs."_s,
                      u"John"_s, empty, u"Van Dyke Jr."_s, u"Van Dyke"_s},
        HouseholdCase{"LastNameCommaFirstName", u"Smith, John"_s, u"Smith, John"_s, none, none,
                      none, false, false, empty, u"John"_s, empty, u"Smith"_s, none},
        HouseholdCase{"ListByAfterCustom1OnANewLine", u"Ann Lee"_s, u"Lee"_s, u"Aunt"_s, none,
                      none, false, false, empty, u"Ann"_s, empty, u"Lee"_s, u"Aunt\r\nLee"_s},
        HouseholdCase{"ListBySameOnceTrimmed", u" Ann Lee "_s, u"Ann Lee"_s, none, none, none,
                      false, false, empty, u"Ann"_s, empty, u"Lee"_s, none},
        HouseholdCase{"NoListBy", u"Ann Q Lee"_s, none, none, none, none, false, false, empty,
                      u"Ann"_s, u"Q"_s, u"Lee"_s, none},
        HouseholdCase{"WithCompanyUnchanged", u"Ann Lee"_s, u"Lee"_s, none, none, u"Acme"_s,
                      false, false, none, none, none, none, none},
        HouseholdCase{"WithFirstNameUnchanged", u"Ann Lee"_s, u"Lee"_s, none, u"Bo"_s, none,
                      false, false, none, u"Bo"_s, none, none, none},
        HouseholdCase{"LongFirstNameCut", u"Abcdefghijklmnopqrstuvwxyzabcdefgh Lee"_s, u"Lee"_s,
                      none, none, none, false, false, empty, u"Abcdefghijklmnopqrstuvwxyzabcd"_s,
                      empty, u"Lee"_s, u"Lee"_s},
        HouseholdCase{"LongLastNameCut", u"Al Abcdefghijklmnopqrstuvwxyzabcdefghij"_s, u"A"_s,
                      none, none, none, false, false, empty, u"Al"_s, empty,
                      u"Abcdefghijklmnopqrstuvwxyzabcd"_s, u"A"_s},
        HouseholdCase{"NamelessDeletedWithItsTypes", u"   "_s, u"X"_s, none, none, none, false,
                      true, none, none, none, none, none},
        HouseholdCase{"NamelessKeptWhileIndividualsBelong", u"   "_s, u"X"_s, none, none, none,
                      true, false, none, none, none, none, none},
        // A name that is a title alone is listed, and found, by its List By.
        HouseholdCase{"TitleAloneDr", u"Dr"_s, u"Doctor"_s, none, none, none, false, false,
                      u"Dr"_s, empty, empty, u"Doctor"_s, u"Doctor"_s},
        HouseholdCase{"TitleAloneRev", u"Rev"_s, u"Pastor"_s, none, none, none, false, false,
                      u"Rev"_s, empty, empty, u"Pastor"_s, u"Pastor"_s},
        HouseholdCase{"TitleAloneMiss", u"Miss"_s, u"Piano Teacher"_s, none, none, none, false,
                      false, u"Miss"_s, empty, empty, u"Piano Teacher"_s, u"Piano Teacher"_s},
        HouseholdCase{"CoupleTitleAlone", u"Mr. and Mrs."_s, u"Nguyen"_s, none, none, none,
                      false, false, u"Mr. and Mrs."_s, empty, empty, u"Nguyen"_s, u"Nguyen"_s},
        HouseholdCase{"TitleAloneLongListByCut", u"Dr"_s, u"Abcdefghijklmnopqrstuvwxyzabcdefgh"_s,
                      none, none, none, false, false, u"Dr"_s, empty, empty,
                      u"Abcdefghijklmnopqrstuvwxyzabcd"_s, u"Abcdefghijklmnopqrstuvwxyzabcdefgh"_s},
        // Without a List By of its own the name itself is the last name.
        HouseholdCase{"TitleAloneWithoutListBy", u" Dr "_s, none, none, none, none, false, false,
                      empty, empty, empty, u"Dr"_s, none},
        HouseholdCase{"TitleAloneListedByItself", u"Rev"_s, u"Rev"_s, none, none, none, false,
                      false, empty, empty, empty, u"Rev"_s, none},
        // Copies of the List By that runs on a blank household added one
        // after another fold into one; it is not added behind itself.
        HouseholdCase{"ListByCopiesFoldIntoOne", u"Dr"_s, u"Doctor"_s,
                      u"Doctor\r\nDoctor\r\nDoctor\r\nDoctor"_s, none, none, false, false,
                      u"Dr"_s, empty, empty, u"Doctor"_s, u"Doctor"_s},
        HouseholdCase{"ListByCopiesAfterCustom1FoldIntoOne", u"Ann Lee"_s, u"Lee"_s,
                      u"Aunt\r\nLee\r\nLee"_s, none, none, false, false, empty, u"Ann"_s, empty,
                      u"Lee"_s, u"Aunt\r\nLee"_s},
        HouseholdCase{"ListByInsideCustom1StillAdded", u"Ann Lee"_s, u"Lee"_s, u"Lee\r\nAunt"_s,
                      none, none, false, false, empty, u"Ann"_s, empty, u"Lee"_s,
                      u"Lee\r\nAunt\r\nLee"_s}),
    [](const ::testing::TestParamInfo<HouseholdCase>& info) { return info.param.name; });

// --- Individuals -----------------------------------------------------------

// Households 1 ("Ann Lee", List By "Lee"), 2 (name and List By alike) and 3
// (a List By longer than a last name); individuals in them and one whose
// household is missing.
class Individuals : public NameConversion
{
protected:
    void SetUp() override
    {
        NameConversion::SetUp();
        // Before the upgrade's renumbering individuals may share a number.
        dao::SchemaEditor editor(MainDatabase);
        editor.deleteIndex(u"Person"_s, u"PersonNumber"_s);
        editor.createIndex(u"Person"_s, {u"PersonNumber"_s, {u"PersonNumber"_s}});
        addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
        addHousehold(2, u"Bo Kim"_s, u"Bo Kim"_s);
        addHousehold(3, u"Cy Day"_s, u"Day-Abcdefghijklmnopqrstuvwxyzabc"_s);
        addIndividual(1, 1, u""_s, u"Acme"_s, u"555-0101"_s);
        addIndividual(1, 2, none, none, none);
        addIndividual(1, 3, u"Smith"_s, u"Zeta"_s, none);
        addIndividual(2, 4, u""_s);
        addIndividual(3, 5, u""_s);
        addIndividual(2, 6, u"Kim"_s);   // shares its number with the next
        addIndividual(1, 6, u""_s);
        addIndividual(99, 8, u""_s);     // no such household
    }
};

TEST_F(Individuals, WorkFieldsCopiedAndEmptyLastNamesTakeTheListBy)
{
    ASSERT_TRUE(ConvertNamestoOE(NamePasses::All));
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
    EXPECT_EQ(column(u"Person"_s, u"Custom1"_s),
              (QList<Text>{u"Acme"_s, empty, u"Zeta"_s, empty, empty, empty, empty, empty}));
    EXPECT_EQ(column(u"Person"_s, u"Office"_s),
              (QList<Text>{u"555-0101"_s, none, none, none, none, none, none, none}));
    EXPECT_EQ(column(u"Person"_s, u"LastName"_s),
              (QList<Text>{u"Lee"_s, none, u"Smith"_s, empty, u"Day-Abcdefghijklmnopqrstuvwxyz"_s,
                           u"Kim"_s, u"Lee"_s, empty}));
    EXPECT_EQ(column(u"Person"_s, u"work"_s),
              (QList<Text>{u"Acme"_s, none, u"Zeta"_s, none, none, none, none, none}));

    const QString log = DebugLog::text();
    const qsizetype entered = log.indexOf(u": Entered ConvertNamestoOE:  \r\n"_s);
    const qsizetype exited = log.indexOf(u": Exited ConvertNamestoOE\r\n"_s);
    ASSERT_GE(entered, 0);
    ASSERT_GE(exited, 0);
    EXPECT_LT(exited, entered);   // newest first
}

// Of two households under one number the first in table order lends its
// List By, whichever the individual was added beside; a household that only
// individuals with last names belong to lends nothing.
TEST_F(NameConversion, EmptyLastNameTakesTheListByOfTheFirstHouseholdOfItsNumber)
{
    dao::SchemaEditor editor(MainDatabase);
    editor.deleteIndex(u"Person"_s, u"PersonNumber"_s);
    editor.createIndex(u"Person"_s, {u"PersonNumber"_s, {u"PersonNumber"_s}});
    addHousehold(4, u"Al Fox"_s, u"Fox"_s);
    MainDatabase.execute(
        u"insert into Roof (RoofNumber, RoofName, sortName) values (4, 'Al Fox', 'Zed')"_s);
    addHousehold(5, u"Di Ray"_s, u"Ray"_s);
    addIndividual(5, 1, u"Ray"_s);
    addIndividual(4, 2, u""_s);

    ASSERT_TRUE(ConvertNamestoOE(NamePasses::All));
    EXPECT_EQ(column(u"Person"_s, u"LastName"_s), (QList<Text>{u"Ray"_s, u"Fox"_s}));
}

// Work texts stored by other programs: Custom1 gets the text that work
// reads as, in valid UTF-8 and without a leading byte-order mark, beside
// individuals whose work is copied unchanged.
TEST_F(Individuals, WorkReadAsTextWhateverItsStoredBytes)
{
    struct StoredWork
    {
        int personNumber;
        const char* bytes;   // hex
        const char* custom1;   // hex, as stored afterwards
    };
    const StoredWork cases[] = {
        {1, "41C3A96D65", "41C3A96D65"},         // "Aéme" as it stands
        {2, "41FF42", "41EFBFBD42"},             // a byte that is not UTF-8
        {3, "EFBBBF41636D65", "41636D65"},       // a byte-order mark first
    };
    for (const StoredWork& c : cases)
        MainDatabase.execute(u"update Person set work = cast(x'%1' as text) "
                             "where PersonNumber = %2"_s.arg(QLatin1String(c.bytes))
                                 .arg(c.personNumber));

    ASSERT_TRUE(ConvertNamestoOE(NamePasses::All));
    for (const StoredWork& c : cases) {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select hex(Custom1) as v from Person where PersonNumber = ?"_s,
            dao::RecordsetType::Snapshot, {dao::Value(c.personNumber)});
        EXPECT_EQ(rs.field(u"v"_s).toString(), QString::fromLatin1(c.custom1)) << c.personNumber;
    }
}

TEST_F(Individuals, HouseholdOnlyRunLeavesIndividualsAlone)
{
    ASSERT_TRUE(ConvertNamestoOE(NamePasses::HouseholdOnly));
    EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s), (QList<Text>{u"Ann"_s, u"Bo"_s, u"Cy"_s}));
    EXPECT_EQ(column(u"Person"_s, u"Custom1"_s), QList<Text>(8, none));
    EXPECT_EQ(column(u"Person"_s, u"Office"_s), QList<Text>(8, none));
    EXPECT_EQ(column(u"Person"_s, u"LastName"_s),
              (QList<Text>{empty, none, u"Smith"_s, empty, empty, u"Kim"_s, empty, empty}));
}

// --- Individuals not converted yet ------------------------------------------

// What one individual holds: before, and after the run for individuals not
// converted yet.
struct PersonRow
{
    int roofNumber;
    Text lastName, work, workPhone, custom1, office;
};

struct AwaitingCase
{
    const char* what;
    PersonRow before;
    PersonRow after;
};

// Households 1 ("Ann Lee", List By "Lee"), 2 (name and List By alike), 3 (no
// List By) and 4 (a title alone, no name fields); individuals as the
// Home edition leaves them, as the Office edition saves them (its work phone
// in work, WorkPhone and Office alike, an empty box as Null) and as a
// conversion left them.
const AwaitingCase kAwaiting[] = {
    {"HomeWorkAndPhone", {1, u"Ann"_s, u"Acme"_s, u"555-0101"_s, none, none},
     {1, u"Ann"_s, u"Acme"_s, u"555-0101"_s, u"Acme"_s, u"555-0101"_s}},
    {"HomeWorkAlone", {1, u"Bo"_s, u"Zeta"_s, none, none, none},
     {1, u"Bo"_s, u"Zeta"_s, none, u"Zeta"_s, none}},
    {"HomePhoneAlone", {1, u"Cy"_s, none, u"555-0103"_s, none, none},
     {1, u"Cy"_s, none, u"555-0103"_s, empty, u"555-0103"_s}},
    {"HomeNeither", {1, u"Di"_s, none, none, none, none}, {1, u"Di"_s, none, none, none, none}},
    {"OfficeTypedCustom1", {1, u"Ed"_s, u"555-0105"_s, u"555-0105"_s, u"Typed"_s, u"555-0105"_s},
     {1, u"Ed"_s, u"555-0105"_s, u"555-0105"_s, u"Typed"_s, u"555-0105"_s}},
    {"OfficeCleared", {1, u"Flo"_s, none, none, none, none}, {1, u"Flo"_s, none, none, none, none}},
    {"OfficePhoneCustom1Cleared", {1, u"Gus"_s, u"555-0107"_s, u"555-0107"_s, none, u"555-0107"_s},
     {1, u"Gus"_s, u"555-0107"_s, u"555-0107"_s, none, u"555-0107"_s}},
    {"ConvertedThenRetyped", {1, u"Hal"_s, u"Old"_s, none, u"New"_s, none},
     {1, u"Hal"_s, u"Old"_s, none, u"New"_s, none}},
    {"ConvertedWithoutWork", {1, u"Ida"_s, none, none, empty, none},
     {1, u"Ida"_s, none, none, empty, none}},
    {"EmptyLastNameTakesTheListBy", {1, empty, none, none, none, none},
     {1, u"Lee"_s, none, none, none, none}},
    {"EmptyLastNameBesideItsOwnName", {2, empty, none, none, none, none},
     {2, empty, none, none, none, none}},
    {"EmptyLastNameBesideNoListBy", {3, empty, none, none, none, none},
     {3, empty, none, none, none, none}},
    {"MissingLastName", {1, none, none, none, none, none}, {1, none, none, none, none, none}},
    {"TitleAloneHouseholdsIndividual", {4, empty, u"Clinic"_s, none, none, none},
     {4, u"Doctor"_s, u"Clinic"_s, none, u"Clinic"_s, none}},
};

class AwaitingIndividuals : public NameConversion, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        NameConversion::SetUp();
        addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
        addHousehold(2, u"Bo Kim"_s, u"Bo Kim"_s);
        addHousehold(3, u"Cy Day"_s, none);
        addHousehold(4, u"Dr"_s, u"Doctor"_s);
        // A trigger of Person of its own has each individual written alone.
        if (GetParam())
            MainDatabase.execute(u"create trigger PersonTouched after update on Person "
                                 "begin select 1; end"_s);
    }

    static void add(int personNumber, const PersonRow& row)
    {
        addIndividual(row.roofNumber, personNumber, row.lastName, row.work, row.workPhone);
        MainDatabase.execute(u"update Person set Custom1 = ?, Office = ? where PersonNumber = ?"_s,
                             {valueOf(row.custom1), valueOf(row.office), personNumber});
    }

    static QList<Text> individual(int personNumber)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select * from Person where PersonNumber = ?"_s, dao::RecordsetType::Snapshot,
            {personNumber});
        QList<Text> values;
        for (const QString& field : {u"LastName"_s, u"work"_s, u"WorkPhone"_s, u"Custom1"_s,
                                     u"Office"_s})
            values.append(textOf(rs.field(field)));
        return values;
    }

    static QList<Text> expected(const PersonRow& row)
    {
        return {row.lastName, row.work, row.workPhone, row.custom1, row.office};
    }
};

// Each individual the Office edition has not shown is converted once, and
// nothing the Office edition stored is written over, however often it runs.
TEST_P(AwaitingIndividuals, ConvertedOnceAndOfficeTextKept)
{
    int number = 0;
    for (const AwaitingCase& c : kAwaiting)
        add(++number, c.before);
    ASSERT_TRUE(individualsAwaitConversion());

    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(ConvertNamestoOE(NamePasses::UnconvertedIndividuals));
        EXPECT_EQ(scriptedPrompts().asked.size(), 0);
        EXPECT_FALSE(individualsAwaitConversion());
        number = 0;
        for (const AwaitingCase& c : kAwaiting)
            EXPECT_EQ(individual(++number), expected(c.after)) << c.what;
        // The households are the listing's to name.
        EXPECT_EQ(column(u"Roof"_s, u"LastName"_s), QList<Text>(4, none));
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, AwaitingIndividuals, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "EachAlone" : "OneUpdate";
                         });

// Whether the individual pass has anything left to do, for each kind of
// individual alone.
TEST_F(NameConversion, IndividualsAwaitConversionOnlyWhereThePassWouldWrite)
{
    addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
    addHousehold(2, u"Bo Kim"_s, u"Bo Kim"_s);
    addHousehold(3, u"Cy Day"_s, none);
    addHousehold(4, u"Dr"_s, u"Doctor"_s);
    EXPECT_FALSE(individualsAwaitConversion()) << "no individual";
    for (const AwaitingCase& c : kAwaiting) {
        MainDatabase.execute(u"delete from Person"_s);
        addIndividual(c.before.roofNumber, 1, c.before.lastName, c.before.work,
                      c.before.workPhone);
        MainDatabase.execute(u"update Person set Custom1 = ?, Office = ?"_s,
                             {valueOf(c.before.custom1), valueOf(c.before.office)});
        const bool changes = c.before.lastName != c.after.lastName
                             || c.before.custom1 != c.after.custom1
                             || c.before.office != c.after.office;
        EXPECT_EQ(individualsAwaitConversion(), changes) << c.what;
    }
}

// --- Failures --------------------------------------------------------------

struct FailureCase
{
    const char* name;
    const char* answer;
    bool completes;
};

class Failures : public NameConversion, public ::testing::WithParamInterface<FailureCase>
{
};

// The second household's List By no longer fits behind its Custom1.
TEST_P(Failures, LeftConversionIsUndoneIgnoredRowIsSkipped)
{
    const FailureCase& c = GetParam();
    addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
    addHousehold(2, u"Bo Kim"_s, u"Kim"_s, QString(48, u'x'));
    addIndividual(1, 1, none, u"Acme"_s);
    scriptedPrompts().answer(QString::fromLatin1(c.answer));

    EXPECT_EQ(ConvertNamestoOE(NamePasses::All), c.completes);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 3163 in ConvertNamestoOE"_s);
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);
    if (c.completes) {
        EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s), (QList<Text>{u"Ann"_s, none}));
        EXPECT_EQ(column(u"Person"_s, u"Custom1"_s), QList<Text>{u"Acme"_s});
    } else {
        EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s), (QList<Text>{none, none}));
        EXPECT_EQ(column(u"Person"_s, u"Custom1"_s), QList<Text>{none});
    }
}

// Two individuals whose work would give them the same Custom1, which a
// unique index refuses: the second is reported on its own row, as if each
// individual were written alone, and Ignore keeps every other one.
TEST_P(Failures, IndividualRefusedByTheDatabaseIsReportedOnItsOwnRow)
{
    const FailureCase& c = GetParam();
    dao::SchemaEditor editor(MainDatabase);
    editor.deleteIndex(u"Person"_s, u"PersonNumber"_s);
    editor.createIndex(u"Person"_s, {u"PersonNumber"_s, {u"PersonNumber"_s}});
    editor.createIndex(u"Person"_s, {u"Custom1"_s, {u"Custom1"_s}, false, true});
    addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
    addIndividual(1, 1, u"Lee"_s, u"Acme"_s, u"555-0101"_s);
    addIndividual(1, 2, u"Lee"_s, u"Zeta"_s, u"555-0102"_s);
    addIndividual(1, 3, u"Lee"_s, u"Acme"_s, u"555-0103"_s);
    addIndividual(1, 4, u"Lee"_s, u"Bolt"_s, u"555-0104"_s);
    scriptedPrompts().answer(QString::fromLatin1(c.answer));

    EXPECT_EQ(ConvertNamestoOE(NamePasses::All), c.completes);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 3022 in ConvertNamestoOE"_s);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"Line Number: 110"_s))
        << scriptedPrompts().asked[0].text.toStdString();
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);
    if (c.completes) {
        EXPECT_EQ(column(u"Person"_s, u"Custom1"_s),
                  (QList<Text>{u"Acme"_s, u"Zeta"_s, none, u"Bolt"_s}));
        EXPECT_EQ(column(u"Person"_s, u"Office"_s),
                  (QList<Text>{u"555-0101"_s, u"555-0102"_s, none, u"555-0104"_s}));
    } else {
        EXPECT_EQ(column(u"Person"_s, u"Custom1"_s), QList<Text>(4, none));
        EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s), QList<Text>{none});
    }
}

// A household without a RoofName has no name to be read: the failed read is
// reported like any other, and going on passes over that household alone.
TEST_P(Failures, MissingRoofNameIsReportedAndItsHouseholdLeftAlone)
{
    const FailureCase& c = GetParam();
    for (const NamePasses passes : {NamePasses::HouseholdOnly, NamePasses::All}) {
        MainDatabase.execute(u"delete from Roof"_s);
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        scriptedPrompts().asked.clear();
        addHousehold(1, none, u"X"_s, u"Aunt"_s);
        addHousehold(2, u"Bo Kim"_s, u"Bo Kim"_s);
        scriptedPrompts().answer(QString::fromLatin1(c.answer));

        EXPECT_EQ(ConvertNamestoOE(passes), c.completes);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 94 in ConvertNamestoOE"_s);
        EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"Invalid use of Null"_s));
        EXPECT_EQ(MainDatabase.transactionDepth(), 0);
        // Never deleted, never named: the household keeps what it had.
        EXPECT_EQ(column(u"Roof"_s, u"RoofName"_s), (QList<Text>{none, u"Bo Kim"_s}));
        EXPECT_EQ(column(u"Roof"_s, u"Custom1"_s), (QList<Text>{u"Aunt"_s, none}));
        EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s),
                  (QList<Text>{none, c.completes ? Text(u"Bo"_s) : none}));
        EXPECT_EQ(count(u"select count(*) as n from RoofTypeAssignment"_s), 2);
    }
}

// A field rule of Roof that the first household's naming breaks.
struct RuleCase
{
    const char* name;
    dao::FieldDef field;   // replaces the field of that name
    const char* title;
    const char* text;
};

class Rules : public NameConversion, public ::testing::WithParamInterface<RuleCase>
{
};

// The conversion holds every row it names to the table's rules, as the
// table's own checks do, and those checks stand again once it is through.
TEST_P(Rules, BrokenRuleIsReportedItsHouseholdLeftAloneAndTheChecksStandAgain)
{
    const RuleCase& c = GetParam();
    addHousehold(1, u"Ann Lee"_s, u"Lee"_s);
    addHousehold(2, u"Dr. Bo Kim"_s, u"Dr. Bo Kim"_s);
    {
        dao::SchemaEditor editor(MainDatabase);
        editor.deleteField(u"Roof"_s, c.field.name);
        editor.addField(u"Roof"_s, c.field);
    }
    if (c.field.required)
        MainDatabase.execute(u"update Roof set "_s + c.field.name
                             + u" = 'x' where RoofNumber = 2"_s);
    scriptedPrompts().answer(u"Ignore"_s);

    EXPECT_TRUE(ConvertNamestoOE(NamePasses::All));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, QString::fromLatin1(c.title));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(QString::fromLatin1(c.text)))
        << scriptedPrompts().asked[0].text.toStdString();
    EXPECT_EQ(column(u"Roof"_s, u"FirstName"_s), (QList<Text>{none, u"Bo"_s}));

    EXPECT_TRUE(dao::SchemaEditor(MainDatabase).hasChecks(u"Roof"_s));
    int refused = 0;
    try {
        MainDatabase.execute(u"update Roof set LastName = ? where RoofNumber = 2"_s,
                             {QString(31, u'x')});
    } catch (const AppError& error) {
        refused = error.number();
    }
    EXPECT_EQ(refused, 3163);
}

INSTANTIATE_TEST_SUITE_P(
    RoofFields, Rules,
    ::testing::Values(
        RuleCase{"EmptyTitleRefused", {u"Title"_s, dao::FieldType::Text, 20, false, false},
                 "Error 3315 in ConvertNamestoOE",
                 "Field 'Roof.Title' cannot be a zero-length string."},
        RuleCase{"FirstNameTooLong", {u"FirstName"_s, dao::FieldType::Text, 2, false, true},
                 "Error 3163 in ConvertNamestoOE", "The field is too small"},
        RuleCase{"RequiredFieldLeftNull", {u"Custom5"_s, dao::FieldType::Text, 50, true, true},
                 "Error 3314 in ConvertNamestoOE",
                 "The field 'Roof.Custom5' cannot contain a Null value"}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Answers, Failures,
    ::testing::Values(FailureCase{"Leave", "", false}, FailureCase{"Ignore", "Ignore", true}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

} // namespace
} // namespace pendrel

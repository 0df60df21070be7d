// The upgrade chain's steps: a base database brought to the current layout,
// the address types of step 3.0, the renumbering of step 4, the list sorts of
// step 5.0, the settings and fonts of the early steps, and a step that is
// interrupted and runs again.

#include "data/opening/upgradechain.h"
#include "data/schema/schema.h"
#include "data/upgrade/upgradesteps.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using dao::FieldDef;
using dao::FieldType;
using dao::IndexDef;
using test::scriptedPrompts;

// The chain's steps in order.
bool (*const kChain[])() = {
    &ConvertDatabase,   &ConvertDatabase12, &ConvertDatabase20, &ConvertDatabase30,
    &ConvertDatabase31, &ConvertDatabase40, &ConvertDatabase41, &ConvertDatabase50,
};

// A main database in the base layout and an options database, open as the
// program's two databases, in the Home edition.
class Upgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        startAfresh(false);
    }
    void TearDown() override
    {
        MainDatabase.close();
        OptionsDatabase.close();
        CachedOfficeEdition = false;
        ShuttingDown = false;
    }

    // Fresh databases in a folder of their own, in the edition given.
    void startAfresh(bool office)
    {
        MainDatabase.close();
        OptionsDatabase.close();
        CachedOfficeEdition = office;
        PictureFont = FontRecord();
        QDir folder(mFolder.path());
        const QString name = u"run%1"_s.arg(++mRuns);
        ASSERT_TRUE(folder.mkdir(name));
        folder.cd(name);
        MainDatabase = dao::Database::create(folder.filePath(u"qlnpnd.mdb"_s));
        schema::createBaseMainDatabase(MainDatabase);
        OptionsDatabase = dao::Database::create(folder.filePath(u"options.mdb"_s));
        schema::createOptionsDatabase(OptionsDatabase);
    }

    // Runs the steps above the stored version in order, up to `last`
    // (included), stopping at a step that did not complete.
    void runChain(bool (*last)() = &ConvertDatabase50)
    {
        for (int i = firstUpgradeStep(storedVersion()); i < kUpgradeStepCount; ++i) {
            if (!kChain[i]() || kChain[i] == last)
                return;
        }
    }

    static float storedVersion()
    {
        dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s,
                                                       dao::RecordsetType::Snapshot);
        return float(rs.field(u"ProgramVersion"_s).toDouble());
    }
    static QDate storedVersionDate()
    {
        dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s,
                                                       dao::RecordsetType::Snapshot);
        return rs.field(u"versiondate"_s).toDateTime().date();
    }

    static QStringList fieldNames(dao::Database& db, const QString& table)
    {
        QStringList names;
        for (const FieldDef& field : dao::SchemaEditor(db).fields(table))
            names.append(field.name);
        return names;
    }
    static std::optional<IndexDef> index(const QString& table, const QString& name)
    {
        for (const IndexDef& index : dao::SchemaEditor(MainDatabase).indexes(table))
            if (index.name == name)
                return index;
        return std::nullopt;
    }
    static bool hasTable(dao::Database& db, const QString& name)
    {
        return dao::SchemaEditor(db).tableExists(name);
    }

    // One column of a query on the main database, row by row.
    static QList<dao::Value> column(const QString& sql, const QString& field,
                                    dao::Database& db = MainDatabase)
    {
        QList<dao::Value> values;
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            values.append(rs.field(field));
        return values;
    }

    static void setNumberOption(dao::Database& db, int number, double value)
    {
        db.execute(u"insert into NumberOptions (OptionNumber, [Option]) values (?, ?)"_s,
                   {dao::Value(number), dao::Value(value)});
    }

    // The numbers of a query's column.
    static QList<double> numbers(const QString& sql, const QString& field,
                                 dao::Database& db = MainDatabase)
    {
        QList<double> result;
        for (const dao::Value& value : column(sql, field, db))
            result.append(value.toDouble());
        return result;
    }

    QTemporaryDir mFolder;
    int mRuns = 0;
};

// --- The whole chain ------------------------------------------------------

// A field as the current layout describes it. Size -1 and type Undefined
// stand for what the layout leaves to the implementation: only the name is
// compared then, flags included.
struct ExpectedField
{
    const char* name;
    FieldType type;
    int size = 0;
    bool allowZeroLength = false;
    bool required = false;
};

struct ExpectedTable
{
    const char* name;
    std::vector<ExpectedField> fields;
    std::vector<IndexDef> indexes;
};

constexpr FieldType Text = FieldType::Text;
constexpr FieldType Long = FieldType::Long;
constexpr FieldType Date = FieldType::DateTime;
constexpr FieldType Memo = FieldType::Memo;
constexpr FieldType YesNo = FieldType::YesNo;
constexpr FieldType Any = FieldType::Undefined;

// The main database at version 5.0, written out from its description:
// every table, field with type, size and flags, and index with its flags.
// RptBirthday and RptLabels list only the fields the steps add, after the
// base fields; PieceLayout.IsVisible is added later by the label preview.
std::vector<ExpectedTable> currentLayout()
{
    const int D = dao::kDefaultTextSize;
    std::vector<ExpectedField> custom;
    for (const char* name : {"Custom1", "Custom2", "Custom3", "Custom4", "Custom5"})
        custom.push_back({name, Text, 50, true});
    auto withCustom = [&](std::vector<ExpectedField> fields) {
        fields.insert(fields.end(), custom.begin(), custom.end());
        return fields;
    };
    return {
        {"Roof",
         withCustom({{"RoofNumber", Long},
                     {"RoofName", Text, 50},
                     {"sortName", Text, 50},
                     {"Address1", Text, 50},
                     {"Address2", Text, 50},
                     {"City", Text, 30},
                     {"State", Text, 20},
                     {"Zip", Text, 20},
                     {"Country", Text, 40},
                     {"Phone", Text, 25},
                     {"Fax", Text, 25},
                     {"Email", Text, 50},
                     {"Anniversary", Date},
                     {"Notes", Memo},
                     {"RoofListed", YesNo},
                     {"RoofSelected", YesNo},
                     {"Cell", Text, 25, true},
                     {"Company", Text, 40, true},
                     {"Title", Text, 20, true},
                     {"JobTitle", Text, 30, true},
                     {"FirstName", Text, 30, true},
                     {"MiddleName", Text, 30, true},
                     {"LastName", Text, 30, true},
                     {"Address3", Text, 50, true},
                     {"Office", Text, 25, true},
                     {"Pager", Text, 25, true},
                     {"OtherPhone", Text, 25, true},
                     {"Email2", Text, 50, true},
                     {"Website", Text, 50, true},
                     {"Birthdate", Date}}),
         {}},
        {"Person",
         withCustom({{"RoofNumber", Long},
                     {"PersonNumber", Long},
                     {"FirstName", Text, 20},
                     {"LastName", Text, 30},
                     {"work", Text, 50},
                     {"WorkPhone", Text, 25},
                     {"BirthDate", Date},
                     {"BirthMonthNumber", Any, -1},
                     {"BirthDayNumber", Any, -1},
                     {"Email", Text, -1},
                     {"Notes", Memo},
                     {"PersonListed", YesNo},
                     {"PersonSelected", YesNo},
                     {"Title", Text, 20, true},
                     {"JobTitle", Text, 30, true},
                     {"MiddleName", Text, 30, true},
                     {"Phone", Text, 25, true},
                     {"Office", Text, 25, true},
                     {"Fax", Text, 25, true},
                     {"Cell", Text, 25, true},
                     {"Pager", Text, 25, true},
                     {"OtherPhone", Text, 25, true},
                     {"Email2", Text, 50, true},
                     {"Website", Text, 50, true},
                     {"Anniversary", Date}}),
         {{u"PersonNumber"_s, {u"PersonNumber"_s}, false, true, true}}},
        {"RoofType", {{"RoofTypeNumber", Long}, {"Description", Text, -1}}, {}},
        {"RoofTypeAssignment",
         {{"RoofNumber", Long}, {"RoofType", Long}},
         {{u"RoofAssIndex"_s, {u"RoofNumber"_s, u"RoofType"_s}, true, true, true}}},
        {"ProgramVersion", {{"ProgramVersion", Any, -1}, {"versiondate", Date}}, {}},
        {"NumberOptions",
         {{"OptionNumber", Any, -1}, {"Option", Any, -1}, {"OptionDescription", Any, -1}},
         {}},
        {"StringOptions",
         {{"OptionNumber", Any, -1}, {"Option", Any, -1}, {"OptionDescription", Any, -1}},
         {}},
        {"PieceLayout",
         {{"PieceName", Text, 25},
          {"ItemNumber", Long},
          {"AlignHorizontal", Text, D},
          {"AlignVertical", Text, D},
          {"BorderStyle", Text, D},
          {"Height", Text, D},
          {"Width", Text, D},
          {"Left", Text, D},
          {"Top", Text, D}},
         {{u"PieceNameIndex"_s, {u"PieceName"_s, u"ItemNumber"_s}, true, true, true}}},
        {"Font",
         {{"ID", Long},
          {"Bold", YesNo},
          {"Charset", Long},
          {"Italic", YesNo},
          {"Name", Text, 100, true},
          {"Size", Long},
          {"StrikeThrough", YesNo},
          {"Underline", YesNo},
          {"Weight", Long}},
         {}},
        {"MemoOptions",
         {{"OptionNumber", Long}, {"Option", Memo, 0, true}, {"OptionDescription", Text, 25, true}},
         {}},
        {"RptBirthday", {{"DayOfMonthski", Text, 5, true, true}}, {}},
        {"RptLabels", {{"RoofNumber", Long}, {"PersonNumber", Long}}, {}},
        {"EnumTable",
         {{"TypeName", Text, 25}, {"ItemNumber", Long}, {"Description", Text, 25}},
         {{u"TypeItem"_s, {u"TypeName"_s, u"ItemNumber"_s}, true, true, true}}},
        {"PersonSelections", {{"PersonNumber", Long}}, {}},
        {"RoofSelections", {{"RoofNumber", Long}}, {}},
    };
}

// Compares one field with its description; returns what differs.
std::string fieldDifference(const QString& table, const FieldDef& actual,
                            const ExpectedField& expected)
{
    const QString where = table + u'.' + QString::fromLatin1(expected.name);
    if (actual.name != QLatin1String(expected.name))
        return (where + u": found field "_s + actual.name).toStdString();
    if (expected.type == Any && expected.size < 0)
        return {};
    if (expected.type != Any && actual.type != expected.type)
        return (where + u": type %1"_s.arg(int(actual.type))).toStdString();
    if (expected.size >= 0 && expected.type == Text && actual.size != expected.size)
        return (where + u": size %1"_s.arg(actual.size)).toStdString();
    if (actual.allowZeroLength != expected.allowZeroLength)
        return (where + u": AllowZeroLength"_s).toStdString();
    if (actual.required != expected.required)
        return (where + u": Required"_s).toStdString();
    return {};
}

TEST_F(Upgrade, BaseDatabaseReachesEveryTableFieldAndIndexOfTheCurrentLayout)
{
    UpgradeChain(storedVersion());
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
    EXPECT_EQ(storedVersion(), 5.0f);
    EXPECT_EQ(storedVersionDate(), QDate(2011, 10, 1));
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);

    dao::SchemaEditor editor(MainDatabase);
    const std::vector<ExpectedTable> layout = currentLayout();
    QStringList expectedNames;
    for (const ExpectedTable& table : layout)
        expectedNames.append(QString::fromLatin1(table.name));
    QStringList actualNames = editor.tables();
    expectedNames.sort(Qt::CaseInsensitive);
    actualNames.sort(Qt::CaseInsensitive);
    EXPECT_EQ(actualNames, expectedNames);

    const QList<dao::TableDef> base = schema::baseMainTables();
    for (const ExpectedTable& table : layout) {
        const QString name = QString::fromLatin1(table.name);
        SCOPED_TRACE(table.name);
        QList<FieldDef> actual = editor.fields(name);
        // The report work tables keep base fields that nothing reads.
        if (name == u"RptBirthday" || name == u"RptLabels") {
            const auto it = std::find_if(base.cbegin(), base.cend(),
                                         [&](const dao::TableDef& t) { return t.name == name; });
            ASSERT_NE(it, base.cend());
            ASSERT_GE(actual.size(), it->fields.size());
            for (qsizetype i = 0; i < it->fields.size(); ++i)
                EXPECT_EQ(actual[i].name, it->fields[i].name);
            actual.remove(0, it->fields.size());
        }
        ASSERT_EQ(actual.size(), qsizetype(table.fields.size()));
        for (size_t i = 0; i < table.fields.size(); ++i)
            EXPECT_EQ(fieldDifference(name, actual[qsizetype(i)], table.fields[i]), "");

        const QList<IndexDef> indexes = editor.indexes(name);
        ASSERT_EQ(indexes.size(), qsizetype(table.indexes.size()));
        for (size_t i = 0; i < table.indexes.size(); ++i) {
            const IndexDef& want = table.indexes[i];
            EXPECT_EQ(indexes[qsizetype(i)].name, want.name);
            EXPECT_EQ(indexes[qsizetype(i)].fields, want.fields);
            EXPECT_EQ(indexes[qsizetype(i)].primary, want.primary);
            EXPECT_EQ(indexes[qsizetype(i)].unique, want.unique);
            EXPECT_EQ(indexes[qsizetype(i)].required, want.required);
        }
    }

    // The upgraded layout is the one the shipped starting database is made
    // in, but for the field the label preview adds at its first use.
    for (dao::TableDef table : schema::mainTables()) {
        SCOPED_TRACE(table.name.toStdString());
        table.fields.removeIf([](const FieldDef& f) { return f.name == u"IsVisible"; });
        const QList<FieldDef> actual = editor.fields(table.name);
        ASSERT_EQ(actual.size(), table.fields.size());
        for (qsizetype i = 0; i < actual.size(); ++i) {
            EXPECT_EQ(actual[i].name, table.fields[i].name);
            EXPECT_EQ(actual[i].type, table.fields[i].type) << actual[i].name.toStdString();
            EXPECT_EQ(actual[i].size, table.fields[i].size) << actual[i].name.toStdString();
        }
    }
}

TEST_F(Upgrade, NewFieldsTakeTheEmptyTextAndNull)
{
    runChain();
    ASSERT_EQ(storedVersion(), 5.0f);
    const QStringList roofFields = fieldNames(MainDatabase, u"Roof"_s).mid(16);   // from Cell on
    ASSERT_EQ(roofFields.size(), 19);
    for (const dao::Value& value : {dao::Value(u""_s), dao::Value()}) {
        dao::Recordset rs = MainDatabase.openRecordset(u"Roof"_s);
        rs.addNew();
        rs.setField(u"RoofNumber"_s, dao::Value(1));
        for (const QString& field : roofFields)
            if (field != u"Birthdate")
                rs.setField(field, value);
        EXPECT_NO_THROW(rs.update());
    }
}

// --- Steps 1.2, 2.0 and 3.0: rows, settings and fonts --------------------

TEST_F(Upgrade, EarlyStepsWriteTheirRowSettingsAndFontsWhereTheEditionKeepsThem)
{
    for (const bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office edition" : "Home edition");
        startAfresh(office);
        setNumberOption(MainDatabase, 4, 1);   // step 1.2 adds its row whatever is there
        PictureFont.setName(u"Courier New"_s);
        PictureFont.setSize(14);
        PictureFont.setBold(true);
        PictureFont.setItalic(true);
        PictureFont.setUnderline(true);

        runChain(&ConvertDatabase20);
        ASSERT_EQ(storedVersion(), 2.0f);
        EXPECT_EQ(GetNOption(50, -99), 1.0);
        SetNOption(50, QVariant(2));   // as the report preferences left them
        SetNOption(28, QVariant(1));
        PictureFont.setBold(true);
        PictureFont.setUnderline(true);
        ASSERT_TRUE(ConvertDatabase30());
        ASSERT_EQ(storedVersion(), 3.0f);
        EXPECT_EQ(numbers(u"select * from NumberOptions where OptionNumber = 4"_s, u"Option"_s),
                  (QList<double>{1, 0}));
        EXPECT_EQ(column(u"select * from NumberOptions where OptionNumber = 4"_s,
                         u"OptionDescription"_s)
                      .last(),
                  dao::Value(u"Include Country in Label"_s));

        // number, value after 2.0 and 3.0
        const std::pair<int, double> expected[] = {
            {13, 1},   {18, 1},   {15, 1},   {50, 2},   {9, 0},   {100, 1}, {101, 1},
            {102, 1},  {200, 500}, {201, 500}, {202, 1000}, {203, 1000}, {313, 1}, {314, 1},
            {60, 2},   {61, 2},   {62, 2},   {63, 2},   {52, 0},  {55, 0},  {27, 1},
            {28, 0},   {103, 0},  {10, 1},   {11, 1},   {143, 1}, {144, 1}, {142, 1},
            {145, 0},
        };
        for (const auto& [number, value] : expected)
            EXPECT_EQ(GetNOption(number, -99), value) << "option " << number;
        if (office) {
            EXPECT_EQ(numbers(u"select * from NumberOptions"_s, u"OptionNumber"_s),
                      (QList<double>{4, 4}))
                << "only row 4 goes to the main database";
        }

        // Slots 1 to 6 keep the working font's other attributes; slot 7 is
        // neither bold nor underlined.
        for (int32_t slot = 1; slot <= 7; ++slot) {
            FontRecord font;
            LoadFont(slot, font);
            EXPECT_EQ(font.name(), u"Arial"_s) << slot;
            EXPECT_EQ(font.size(), 10.0) << slot;
            EXPECT_EQ(font.bold(), slot != 7) << slot;
            EXPECT_EQ(font.underline(), slot != 7) << slot;
            EXPECT_TRUE(font.italic()) << slot;
        }
        EXPECT_TRUE(hasTable(MainDatabase, u"Font"_s));
        EXPECT_EQ(column(u"select * from Font"_s, u"ID"_s).size(), 0);
        EXPECT_EQ(scriptedPrompts().asked.size(), 0);
    }
}

TEST_F(Upgrade, MissingCommonColumnCountAndCountryItemGiveMinusOne)
{
    runChain(&ConvertDatabase20);
    MainDatabase.execute(u"delete from NumberOptions where OptionNumber in (28, 50)"_s);
    ASSERT_TRUE(ConvertDatabase30());
    for (int number : {60, 61, 62, 63, 27})
        EXPECT_EQ(GetNOption(number, -99), -1.0) << number;
    EXPECT_EQ(GetNOption(28, -99), 0.0);
}

// --- Step 3.0: address types ---------------------------------------------

struct TypeCase
{
    const char* name;
    const char* indexName;   // the index on Roof.RoofType; "" none
    bool withRows;
    bool dropped;            // RoofType and its index are gone afterwards
};

class AddressTypes : public Upgrade, public ::testing::WithParamInterface<TypeCase>
{
};

TEST_P(AddressTypes, CopiedIntoAssignmentsAndDroppedOnlyUnderTheExactIndexName)
{
    const TypeCase& c = GetParam();
    dao::SchemaEditor editor(MainDatabase);
    editor.deleteIndex(u"Roof"_s, u"RoofType"_s);
    if (*c.indexName)
        editor.createIndex(u"Roof"_s, {QString::fromLatin1(c.indexName), {u"RoofType"_s}});
    if (c.withRows) {
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, RoofType) values "
                             u"(1, 'A', 3), (2, 'B', null), (3, 'C', 0)"_s);
    }

    runChain(&ConvertDatabase30);
    ASSERT_EQ(storedVersion(), 3.0f);
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);

    const QList<dao::Value> numbers =
        column(u"select * from RoofTypeAssignment order by RoofNumber"_s, u"RoofNumber"_s);
    const QList<dao::Value> types =
        column(u"select * from RoofTypeAssignment order by RoofNumber"_s, u"RoofType"_s);
    if (c.withRows) {
        EXPECT_EQ(numbers, (QList<dao::Value>{dao::Value(1), dao::Value(2), dao::Value(3)}));
        EXPECT_EQ(types, (QList<dao::Value>{dao::Value(3), dao::Value(0), dao::Value(0)}));
    } else {
        EXPECT_TRUE(numbers.isEmpty());
    }
    const std::optional<IndexDef> assIndex = index(u"RoofTypeAssignment"_s, u"RoofAssIndex"_s);
    ASSERT_TRUE(assIndex);
    EXPECT_TRUE(assIndex->primary && assIndex->unique && assIndex->required);

    EXPECT_EQ(fieldNames(MainDatabase, u"Roof"_s).contains(u"RoofType"_s), !c.dropped);
    const QList<IndexDef> roofIndexes = editor.indexes(u"Roof"_s);
    EXPECT_EQ(roofIndexes.size(), (*c.indexName && !c.dropped) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Step30, AddressTypes,
    ::testing::Values(TypeCase{"ExactIndexWithRows", "RoofType", true, true},
                      TypeCase{"ExactIndexNoRows", "RoofType", false, true},
                      TypeCase{"IndexNameInOtherCase", "ROOFTYPE", true, false},
                      TypeCase{"IndexOfAnotherName", "TypeIndex", true, false},
                      TypeCase{"NoIndex", "", true, false}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return info.param.name; });

// --- Step 4: the name fields, captions and individual keys ---------------

class Step4 : public Upgrade
{
protected:
    void SetUp() override
    {
        Upgrade::SetUp();
        runChain(&ConvertDatabase31);
        ASSERT_EQ(storedVersion(), 3.1f);
    }
    static void addPerson(const QString& firstName, const dao::Value& number)
    {
        MainDatabase.execute(
            u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) values (1, ?, ?, 'X')"_s,
            {number, dao::Value(firstName)});
    }
    static QList<dao::Value> numbersByFirstName()
    {
        return column(u"select * from Person order by FirstName"_s, u"PersonNumber"_s);
    }
};

TEST_F(Step4, SharedNumbersAfterTheFirstTakeTheNextFreeOnes)
{
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (1, 'Lee', 'Lee')"_s);
    addPerson(u"A"_s, dao::Value(7));
    addPerson(u"B"_s, dao::Value(7));
    addPerson(u"C"_s, dao::Value(7));
    addPerson(u"D"_s, dao::Value(40));
    addPerson(u"E"_s, dao::Value(3));
    addPerson(u"F"_s, dao::Value(3));
    addPerson(u"G"_s, dao::Value());   // no key at all

    ASSERT_TRUE(ConvertDatabase40());
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
    EXPECT_EQ(storedVersion(), 4.0f);
    EXPECT_EQ(storedVersionDate(), QDate(2007, 12, 15));
    // 3 is handled before 7: its second row takes 41, then 7's take 42, 43.
    EXPECT_EQ(numbersByFirstName(),
              (QList<dao::Value>{dao::Value(7), dao::Value(42), dao::Value(43), dao::Value(40),
                                 dao::Value(3), dao::Value(41), dao::Value(44)}));
    EXPECT_EQ(GetNOption(65, -1), 44.0);
    const std::optional<IndexDef> personIndex = index(u"Person"_s, u"PersonNumber"_s);
    ASSERT_TRUE(personIndex);
    EXPECT_FALSE(personIndex->primary);
    EXPECT_TRUE(personIndex->unique);
    EXPECT_TRUE(personIndex->required);
    EXPECT_THROW(addPerson(u"H"_s, dao::Value(7)), AppError);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetSOption(500 + i), u"Custom%1"_s.arg(i + 1));
        EXPECT_EQ(GetSOption(510 + i), u"Custom%1"_s.arg(i + 1));
    }
    // The name conversion ran inside the step.
    EXPECT_EQ(column(u"Roof"_s, u"LastName"_s), QList<dao::Value>{dao::Value(u"Lee"_s)});
    EXPECT_EQ(column(u"select * from Person where FirstName = 'A'"_s, u"Custom1"_s),
              QList<dao::Value>{dao::Value(u""_s)});
}

TEST_F(Step4, ThreeRowsSharingSevenWithFortyHighestBecomeSevenFortyOneFortyTwo)
{
    addPerson(u"A"_s, dao::Value(7));
    addPerson(u"B"_s, dao::Value(7));
    addPerson(u"C"_s, dao::Value(7));
    addPerson(u"D"_s, dao::Value(40));
    ASSERT_TRUE(ConvertDatabase40());
    EXPECT_EQ(numbersByFirstName(), (QList<dao::Value>{dao::Value(7), dao::Value(41),
                                                       dao::Value(42), dao::Value(40)}));
}

TEST_F(Step4, WithoutSharedNumbersNothingIsRenumbered)
{
    addPerson(u"A"_s, dao::Value(9));
    addPerson(u"B"_s, dao::Value(2));
    SetSOption(503, u"Spouse"_s);   // an existing caption gets the default too
    ASSERT_TRUE(ConvertDatabase40());
    EXPECT_EQ(numbersByFirstName(), (QList<dao::Value>{dao::Value(9), dao::Value(2)}));
    EXPECT_EQ(GetNOption(65, -1), -1.0);
    EXPECT_EQ(GetSOption(503), u"Custom4"_s);
    EXPECT_EQ(column(u"select * from StringOptions where OptionNumber = 503"_s, u"Option"_s).size(),
              1);
}

// --- Step 5.0: list sorts and the date-report work table -----------------

struct SortCase
{
    std::optional<double> stored29;
    double expected29;
    std::optional<double> stored525;
    double expected525;
};

class ListSorts : public Upgrade, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(ListSorts, LabelSortBecomesFiveOrSevenAndAddressBookSortKeepsItsChoice)
{
    const SortCase& c = GetParam();
    for (const bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office edition" : "Home edition");
        startAfresh(office);
        dao::Database& settings = office ? OptionsDatabase : MainDatabase;
        if (c.stored29)
            setNumberOption(settings, 29, *c.stored29);
        if (c.stored525)
            setNumberOption(settings, 525, *c.stored525);
        MainDatabase.execute(u"update ProgramVersion set ProgramVersion = 4.1"_s);
        ASSERT_TRUE(ConvertDatabase50());
        EXPECT_EQ(GetNOption(29, -99), c.expected29);
        EXPECT_EQ(GetNOption(525, -99), c.expected525);
        EXPECT_EQ(column(u"select * from NumberOptions where OptionNumber = 525"_s,
                         u"OptionNumber"_s, settings)
                      .size(),
                  1);
        EXPECT_EQ(storedVersion(), 5.0f);
        EXPECT_EQ(storedVersionDate(), QDate(2011, 10, 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Step50, ListSorts,
                         ::testing::Values(SortCase{std::nullopt, 5, std::nullopt, 5},
                                           SortCase{0, 5, 0, 5},
                                           SortCase{1, 7, 3, 3},
                                           SortCase{5, 7, 5, 5},
                                           SortCase{0.4, 5, 2.5, 2}));

TEST_F(Upgrade, DateReportTableIsMadeAnewEmpty)
{
    MainDatabase.execute(u"update ProgramVersion set ProgramVersion = 4.1"_s);
    ASSERT_TRUE(ConvertDatabase50());   // absent: created
    ASSERT_TRUE(hasTable(OptionsDatabase, u"tempDateRptTable"_s));
    EXPECT_EQ(fieldNames(OptionsDatabase, u"tempDateRptTable"_s),
              (QStringList{u"RoofType"_s, u"RoofNumber"_s, u"PersonNumber"_s, u"DisplayName"_s,
                           u"FirstName"_s, u"MiddleName"_s, u"LastName"_s, u"Company"_s,
                           u"DateType"_s, u"ReportDate"_s, u"SortName"_s, u"ReminderDate"_s}));
    const QList<FieldDef> fields = dao::SchemaEditor(OptionsDatabase).fields(u"tempDateRptTable"_s);
    EXPECT_EQ(fields[3].size, 100);
    EXPECT_EQ(fields[4].size, dao::kDefaultTextSize);
    EXPECT_EQ(fields[8].size, 1);
    EXPECT_EQ(fields[9].type, FieldType::DateTime);

    OptionsDatabase.execute(u"insert into tempDateRptTable (RoofNumber) values (5)"_s);
    MainDatabase.execute(u"update ProgramVersion set ProgramVersion = 4.1"_s);
    ASSERT_TRUE(ConvertDatabase50());   // present with a row: empty afterwards
    EXPECT_TRUE(column(u"tempDateRptTable"_s, u"RoofNumber"_s, OptionsDatabase).isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
}

// --- A step that does not finish -----------------------------------------

// How the user answers the failure inside step 4.
struct InterruptCase
{
    const char* name;
    const char* answer;
    bool completes;
};

class Interrupted : public Step4, public ::testing::WithParamInterface<InterruptCase>
{
};

// EnumTable already there makes step 4's second operation fail.
TEST_P(Interrupted, StepLeftEarlyIsUndoneAndRunsAgainIgnoredOneCommits)
{
    const InterruptCase& c = GetParam();
    dao::SchemaEditor(MainDatabase)
        .createTable({u"EnumTable"_s, {{u"TypeName"_s, FieldType::Text, 25}}, {}});
    MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, work) values (1, 7, 'Acme')"_s);
    scriptedPrompts().answer(QString::fromLatin1(c.answer));

    bool ended = false;
    try {
        runChain();
    } catch (const ProgramEnd&) {
        ended = true;
        ShuttingDown = false;
        setProgramEnding(false);
    }
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 3010 in ConvertDatabase40"_s);
    EXPECT_EQ(ended, QLatin1String(c.answer) == u"Abort");
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);

    if (c.completes) {
        EXPECT_EQ(storedVersion(), 5.0f);
        EXPECT_TRUE(fieldNames(MainDatabase, u"Person"_s).contains(u"Custom1"_s));
        return;
    }
    // Nothing of the step stands, and the chain went no further.
    EXPECT_EQ(storedVersion(), 3.1f);
    EXPECT_FALSE(fieldNames(MainDatabase, u"RptLabels"_s).contains(u"PersonNumber"_s));
    EXPECT_FALSE(fieldNames(MainDatabase, u"Roof"_s).contains(u"Company"_s));
    EXPECT_EQ(GetSOption(500), u""_s);
    EXPECT_FALSE(hasTable(MainDatabase, u"PersonSelections"_s));
    EXPECT_FALSE(hasTable(OptionsDatabase, u"tempDateRptTable"_s));

    // The next start runs it again from its first operation.
    dao::SchemaEditor(MainDatabase).deleteTable(u"EnumTable"_s);
    scriptedPrompts().asked.clear();
    runChain();
    EXPECT_EQ(scriptedPrompts().asked.size(), 0);
    EXPECT_EQ(storedVersion(), 5.0f);
    EXPECT_EQ(column(u"Person"_s, u"Custom1"_s), QList<dao::Value>{dao::Value(u"Acme"_s)});
    EXPECT_TRUE(index(u"EnumTable"_s, u"TypeItem"_s).has_value());
}

INSTANTIATE_TEST_SUITE_P(Step40, Interrupted,
                         ::testing::Values(InterruptCase{"Leave", "", false},
                                           InterruptCase{"Abort", "Abort", false},
                                           InterruptCase{"Ignore", "Ignore", true}),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) {
                             return info.param.name;
                         });

TEST_F(Step4, NameConversionLeftEarlyLeavesTheWholeStep)
{
    // A household whose naming the database refuses.
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values "
                         u"(1, 'Ann Lee', 'Lee')"_s);
    MainDatabase.execute(u"create trigger refuse before update on Roof "
                         u"begin select raise(abort, 'refused'); end"_s);
    scriptedPrompts().answer(u""_s);
    EXPECT_FALSE(ConvertDatabase40());
    EXPECT_EQ(storedVersion(), 3.1f);
    EXPECT_FALSE(fieldNames(MainDatabase, u"Roof"_s).contains(u"FirstName"_s));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.endsWith(u" in ConvertNamestoOE"_s));
}

} // namespace
} // namespace pendrel

// The address report build on the design objects: the design per paper,
// orientation and columns, table locations, parameters, margins, the
// section pass, the content of each kind and edition, the globals formula,
// and a build that fails half way.

#include "reports/tests/addressreportfixture.h"

#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"
#include "tests/support/scriptedprompts.h"

#include <QRegularExpression>

namespace pendrel::test {
namespace {

using namespace Qt::StringLiterals;

// Paper 9 picks the A4 designs, 1 and 5 the OE ones; orientation 2 adds the "l" prefix. The column
// count is held between 1 and 3: unset, 0 and -5 give 1Col, and 7 gives 3Col.
TEST_F(OfficeReport, DesignFollowsPrinterPaperOrientationAndColumns)
{
    struct Row
    {
        int paper;
        int orientation;
        int columns;  // option 60; -2 leaves it unset
        QString design;
    };
    const Row rows[] = {
        {9, 1, 2, u"A4Address2Col"_s},  {9, 2, 3, u"lA4Address3Col"_s},
        {1, 1, 1, u"OEAddress1Col"_s},  {5, 1, 3, u"OEAddress3Col"_s},
        {5, 2, 2, u"lOEAddress2Col"_s}, {1, 2, 1, u"lOEAddress1Col"_s},
        {1, 1, -2, u"OEAddress1Col"_s}, {1, 1, 0, u"OEAddress1Col"_s},
        {1, 1, 7, u"OEAddress3Col"_s},  {9, 2, -5, u"lA4Address1Col"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.design.toStdString());
        printer().setPaperSize(row.paper);
        printer().setOrientation(row.orientation);
        // Earlier rows have stored a value for option 60, so the unset case has to delete it
        // rather than skip the call.
        if (row.columns == -2)
            OptionsDatabase.execute(u"delete from NumberOptions where OptionNumber = 60"_s);
        else
            SetNOption(60, row.columns);
        ASSERT_NE(build(u"A"_s), nullptr);
        EXPECT_EQ(Report->name(), row.design);
        EXPECT_EQ(view.shown, Report);
        // Several rows lead to OEAddress1Col and get the same object back, so a build has to set
        // again whatever an earlier build of that design changed.
        EXPECT_EQ(Report, &designInstance(row.design)) << "one kept instance per name";
    }
}

TEST_F(OfficeReport, HouseholdsAreReadAlongTheSortNameIndexWithoutSortingTheBook)
{
    // The keys are read in index order, only ties of one sort name sorted
    // among themselves; each piece of rows is found by its place among the
    // keys, not by a pass over all of them.
    build(u"A"_s);
    // The report's queries are explained on a separate connection, which therefore needs the names
    // they refer to: the options database attached as RoofSelections, and the ReportKeys table.
    dao::OpenOptions options;
    options.readOnly = true;
    dao::Database db(MainDatabase.path(), options);
    db.execute(u"ATTACH DATABASE ? AS \"RoofSelections\""_s, {OptionsDatabase.path()});
    // A temp table lives outside the database file, so it can be created although the book is
    // opened read-only. Being an INTEGER PRIMARY KEY, seq is the table's rowid, and a range of it
    // is found without a separate index.
    db.execute(u"CREATE TEMP TABLE ReportKeys (seq INTEGER PRIMARY KEY, key)"_s);
    // The steps of a query's plan at its top level: a sort there is a sort
    // of all its rows (the individuals and types of one household are
    // sorted apart, below it).
    const auto plan = [&](const QString& sql) {
        dao::Statement explain(*db.connection(), u"explain query plan "_s + sql,
                               dao::SqlContext::Read);
        QStringList details;
        // SQLite returns each plan step as id, parent, an unused column and the detail text.
        // Parent 0 marks a top-level step, so steps nested in subqueries are left out.
        while (explain.step())
            if (explain.value(1).toLongLong() == 0)
                details.append(explain.value(3).toString());
        return details;
    };
    const QStringList keys = plan(Report->keysQuery());
    // A covering index holds every column the query needs of that table, so the keys come in index
    // order without a visit to the table's rows.
    EXPECT_EQ(keys.filter(QRegularExpression(u"^SCAN k USING COVERING INDEX"_s)).size(), 1)
        << keys.join(u" | "_s).toStdString();
    // The list is searched for this exact step. SQLite words a sort of just the trailing ORDER BY
    // terms differently, so the sorting of ties passes while a sort of all keys fails.
    EXPECT_FALSE(keys.contains(u"USE TEMP B-TREE FOR ORDER BY"_s)) << keys.join(u" | "_s).toStdString();
    const QStringList rows = plan(Report->query());
    EXPECT_EQ(rows.filter(QRegularExpression(u"^SEARCH c USING INTEGER PRIMARY KEY"_s)).size(), 1)
        << rows.join(u" | "_s).toStdString();
    EXPECT_FALSE(rows.contains(u"USE TEMP B-TREE FOR ORDER BY"_s)) << rows.join(u" | "_s).toStdString();
}

// The first three tables are read from the book and the fourth, the selection, from the options
// database. The subreport has a table list of its own, so its locations must be set apart from the
// main report's.
TEST_F(OfficeReport, TablesPointAtTheMainAndOptionsDatabases)
{
    build(u"A"_s);
    const auto& tables = Report->Database().Tables();
    ASSERT_EQ(tables.Count(), 4);
    const QStringList names = {u"Roof"_s, u"Person"_s, u"RoofTypeAssignment"_s, u"RoofSelections"_s};
    // Items count from 1 and the name list from 0, hence t - 1; t < 4 separates the book's tables
    // from RoofSelections.
    for (int t = 1; t <= 4; ++t) {
        EXPECT_EQ(tables.Item(t).Name(), names[t - 1]);
        EXPECT_EQ(tables.Item(t).Location(), t < 4 ? MainDatabase.path() : OptionsDatabase.path());
    }
    const auto& sub = Report->OpenSubreport(u"subAddressTypes"_s).Database().Tables();
    EXPECT_EQ(sub.Item(1).Name(), u"RoofType"_s);
    EXPECT_EQ(sub.Item(1).Location(), MainDatabase.path());
    EXPECT_EQ(sub.Item(2).Location(), MainDatabase.path());
    EXPECT_EQ(view.helpTopic, 2190);
    EXPECT_TRUE(view.maximized);
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.zoom, 100);
    EXPECT_EQ(view.caption, u"Address Report"_s);
}

// The flags are compared with 1, not tested for non-zero: -1 and 2 leave everything off just as 0
// does. The report title does not depend on them.
TEST_F(OfficeReport, FooterFlagsAndLetterBreakCountOnlyAtOne)
{
    struct Row
    {
        int value;
        bool on;
    };
    for (const Row& row : {Row{1, true}, Row{0, false}, Row{-1, false}, Row{2, false}}) {
        SCOPED_TRACE(row.value);
        // All four options change together, so this shows how a value is judged, not which option
        // drives which object.
        for (int option : {100, 101, 102, 103})
            SetNOption(option, row.value);
        build(u"A"_s);
        EXPECT_EQ(Report->ParameterFields().GetItemByName(u"AlphaBreak"_s).CurrentValue(), QVariant(row.on));
        EXPECT_EQ(shown(u"fAlphaIndex1"_s), row.on);
        EXPECT_EQ(shown(u"fldPrintDate"_s), row.on);
        EXPECT_EQ(shown(u"fldLast"_s), row.on);
        EXPECT_EQ(shown(u"fldPageNofM"_s), row.on);
        EXPECT_TRUE(shown(u"fldReportTitle"_s));
    }
}

// An inch is 1000 stored units and 1440 twips, so 500 becomes 720. A stored -1 gives the default
// of one inch, 1440, while 0 is a real margin of zero. 4000 would be 5760 twips but comes out as
// 4320, the value of 3000, which is the upper limit.
TEST_F(OfficeReport, MarginsInTwipsFromThousandthsOfAnInch)
{
    struct Row
    {
        int stored;
        int twips;
    };
    for (const Row& row : {Row{-1, 1440}, Row{500, 720}, Row{4000, 4320}, Row{0, 0}}) {
        SCOPED_TRACE(row.stored);
        for (int option : {200, 201, 202, 203})
            SetNOption(option, row.stored);
        build(u"A"_s);
        EXPECT_EQ(Report->TopMargin(), row.twips);
        EXPECT_EQ(Report->BottomMargin(), row.twips);
        EXPECT_EQ(Report->LeftMargin(), row.twips);
        EXPECT_EQ(Report->RightMargin(), row.twips);
    }
}

TEST_F(OfficeReport, SectionPassLaysOutTitleIndexFooterAndBody)
{
    // The design is taken straight from its kept instance and laid out without a build, so the
    // widths set here are the ones the section pass works from.
    report::ReportDesign& design = designInstance(u"OEAddress1Col"_s);
    design.section(u"Section2"_s).setWidth(10800);
    design.section(u"Section7"_s).setWidth(10800);
    design.object(u"fAlphaIndex1"_s).setWidth(1000);
    report::Section& body = design.section(u"Section4"_s);
    body.setWidth(6000);
    // With a body 6000 wide, the email field starts beyond the right edge and the website field
    // exactly on it, the two sides of the check that pulls a field back in.
    design.object(u"fldEmail"_s).setLeft(7000);
    design.object(u"fldWebsite"_s).setLeft(6000);
    // Both objects start suppressed to tell apart what the section pass shows again, the notes,
    // from what it leaves to the content step, the subreport.
    design.object(u"fldNotes"_s).setSuppress(true);
    design.object(u"subAddressTypes"_s).setSuppress(true);

    formatSections(design, 3);

    // The title keeps the index's width free on both sides and so stays centred: 10800 - 2 * 1000
    // = 8800, starting at 1000. The index takes the last 1000, from 9800.
    EXPECT_EQ(design.object(u"fldReportTitle"_s).Width(), 8800);
    EXPECT_EQ(design.object(u"fldReportTitle"_s).Left(), 1000);
    EXPECT_EQ(design.object(u"fAlphaIndex1"_s).Left(), 9800);
    // The footer is split in three: date and page number take 1740 each at the ends, and the
    // middle field gets the rest, 10800 - 2 * 1740 = 7320. The page number starts at 10800 - 1740
    // = 9060.
    EXPECT_EQ(design.object(u"fldPrintDate"_s).Left(), 0);
    EXPECT_EQ(design.object(u"fldPrintDate"_s).Width(), 1740);
    EXPECT_EQ(design.object(u"fldLast"_s).Left(), 1740);
    EXPECT_EQ(design.object(u"fldLast"_s).Width(), 7320);
    EXPECT_EQ(design.object(u"fldPageNofM"_s).Left(), 9060);
    EXPECT_EQ(design.object(u"fldPageNofM"_s).Width(), 1740);
    // A field starting past the edge is moved to 500 before it and keeps that 500 as its width:
    // 6000 - 500 = 5500.
    EXPECT_EQ(design.object(u"fldEmail"_s).Left(), 5500);
    EXPECT_EQ(design.object(u"fldEmail"_s).Width(), 500);
    // A field starting exactly on the edge is not moved; what is left for it is a width of 0.
    EXPECT_EQ(design.object(u"fldWebsite"_s).Left(), 6000);
    EXPECT_EQ(design.object(u"fldWebsite"_s).Width(), 0);
    EXPECT_FALSE(design.object(u"fldNotes"_s).Suppress());
    EXPECT_TRUE(design.object(u"subAddressTypes"_s).Suppress()) << "the subreport object is the content's";
    EXPECT_EQ(design.object(u"fldNotes"_s).ConditionFormula(report::AfterFormat), u"formula=Chr(9)"_s);
    const report::ReportObject& types =
        design.OpenSubreport(u"subAddressTypes"_s).section(u"subAddressTypes_Section5"_s).ReportObjects().Item(1);
    // The object inside the subreport is stretched to the right edge of the main report's body,
    // 6000, measured from its own left position.
    EXPECT_EQ(types.Width(), 6000 - types.Left());
    EXPECT_FALSE(types.Suppress());
    // Fonts come from the kind's slot, tweaked by name.
    EXPECT_DOUBLE_EQ(design.object(u"fldReportTitle"_s).Font().Size(), 16);
    EXPECT_TRUE(design.object(u"fTitleAndName"_s).Font().Bold());
    // A line spans its section.
    EXPECT_EQ(design.object(u"lnHeader"_s).Right(), 10800);
}

TEST_F(OfficeReport, GlobalsFormulaOfTheAddressReportOnAnEmptyStore)
{
    // NumberOptions exists in both databases, so both are emptied to leave the build with nothing
    // but its defaults.
    MainDatabase.execute(u"delete from NumberOptions"_s);
    OptionsDatabase.execute(u"delete from NumberOptions"_s);
    build(u"A"_s);
    // The comparison is exact, down to the mixed case of "As Boolean" and the blanks before some
    // line breaks. Declarations come first, then the assignments, and the last line gives the
    // formula an empty result.
    const QString expected =
        u"global ShowCountry as boolean\r\nglobal RptTitle as string\r\n"
        "global LastNameFirst as boolean\r\nglobal ShowTitle as boolean\r\n"
        "global ShowJobTitle as boolean\r\nglobal ShowPersonTitle as boolean\r\n"
        "global ShowPersonJobTitle as boolean\r\nglobal ShowAddress as boolean\r\n"
        "global ShowCompany as boolean\r\nglobal PhoneReport As Boolean\r\n"
        "global RoofPhoneFlags As String \r\nglobal PersonPhoneFlags as String \r\n"
        "RptTitle = \"Address Report\"\r\nShowCountry = False\r\nShowTitle = False\r\n"
        "ShowJobTitle = False\r\nShowPersonTitle = False\r\nShowPersonJobTitle = False\r\n"
        "LastNameFirst = False\r\nShowAddress = True\r\nShowCompany = True\r\n"
        "PhoneReport = False\r\nRoofPhoneFlags = \"HCWFPO\"\r\nPersonPhoneFlags = \"HCWFPO\"\r\n"
        "formula = \"\""_s;
    EXPECT_EQ(Report->FormulaFields().Item(1).Text(), expected);
    EXPECT_EQ(Report->FormulaSyntax(), 1);
    EXPECT_EQ(Report->ParameterFields().GetItemByName(u"OE"_s).CurrentValue(), QVariant(true));
    // A caption is its text followed by a colon, so one without a text is the colon alone.
    for (const QString& name : {u"lblCustom1"_s, u"lblIndCustom5"_s})
        EXPECT_EQ(Report->ParameterFields().GetItemByName(name).CurrentValue(), QVariant(u":"_s));
    EXPECT_TRUE(shown(u"fTitleAndName"_s));
    EXPECT_TRUE(shown(u"fldCompanyJobTitleAddressCountry"_s));
    for (const QString& name : {u"fldPhone"_s, u"fldNotes"_s, u"subAddressTypes"_s, u"fldEmail"_s,
                                u"fldPersonTitleAndName"_s, u"fldFirst"_s, u"fldBirthday"_s})
        EXPECT_FALSE(shown(name)) << name.toStdString();
}

// With no options stored, the kinds differ by their own defaults: the detail report D turns on
// country, title and job title, the phone report P drops address and company, and the custom
// report C starts with everything off and empty phone letters.
TEST_F(OfficeReport, ValuesPerKindFromAnEmptyStore)
{
    struct Row
    {
        QString kind;
        QString address, country, company, phone, roofFlags, personFlags, title, jobTitle;
    };
    // Expected values are the formula's own text, so the phone letters carry their quotes, and an
    // empty set of letters reads as two quote characters.
    const Row rows[] = {
        {u"A"_s, u"True"_s, u"False"_s, u"True"_s, u"False"_s, u"\"HCWFPO\""_s, u"\"HCWFPO\""_s, u"False"_s, u"False"_s},
        {u"P"_s, u"False"_s, u"False"_s, u"False"_s, u"True"_s, u"\"HCWFPO\""_s, u"\"HCWFPO\""_s, u"False"_s, u"False"_s},
        {u"D"_s, u"True"_s, u"True"_s, u"True"_s, u"False"_s, u"\"HCWFPO\""_s, u"\"HCWFPO\""_s, u"True"_s, u"True"_s},
        {u"C"_s, u"False"_s, u"False"_s, u"False"_s, u"False"_s, u"\"\""_s, u"\"\""_s, u"False"_s, u"False"_s},
    };
    OptionsDatabase.execute(u"delete from NumberOptions"_s);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind.toStdString());
        build(row.kind);
        EXPECT_EQ(global(u"ShowAddress"_s), row.address);
        EXPECT_EQ(global(u"ShowCountry"_s), row.country);
        EXPECT_EQ(global(u"ShowCompany"_s), row.company);
        EXPECT_EQ(global(u"PhoneReport"_s), row.phone);
        EXPECT_EQ(global(u"RoofPhoneFlags"_s), row.roofFlags);
        EXPECT_EQ(global(u"PersonPhoneFlags"_s), row.personFlags);
        EXPECT_EQ(global(u"ShowPersonTitle"_s), row.title);
        EXPECT_EQ(global(u"ShowPersonJobTitle"_s), row.jobTitle);
    }
    // The loop ended on kind C, so D is built again before its objects are looked at.
    build(u"D"_s);
    EXPECT_FALSE(shown(u"fldNotes"_s));
    EXPECT_TRUE(shown(u"subAddressTypes"_s));
    build(u"C"_s);
    for (const QString& name : {u"fTitleAndName"_s, u"fldPhone"_s, u"fldEmail2"_s, u"fldNotes"_s,
                                u"subAddressTypes"_s, u"fldPersonDOB"_s, u"fldPersonEmail2"_s})
        EXPECT_FALSE(shown(name)) << name.toStdString();
}

// The custom report collects its phone letters from single options. The three switched on leave H,
// F and P, in the order they have in the full "HCWFPO", and a field whose letter is missing, such
// as fldCell, stays hidden.
TEST_F(OfficeReport, CustomPhoneLettersAndThePhoneColumn)
{
    for (int option : {15, 17, 31})
        SetNOption(option, 1);
    for (int option : {16, 22, 33})
        SetNOption(option, 0);
    build(u"C"_s);
    EXPECT_EQ(global(u"RoofPhoneFlags"_s), u"\"HFP\""_s);
    EXPECT_TRUE(shown(u"fldPhone"_s));
    EXPECT_TRUE(shown(u"fldFax"_s));
    EXPECT_TRUE(shown(u"fldPager"_s));
    EXPECT_FALSE(shown(u"fldCell"_s));

    // Option 12 turns on the phone column. The letters stay "HFP", but the single phone fields are
    // all hidden, since the numbers now appear in the column.
    SetNOption(12, 1);
    SetNOption(28, 1);
    build(u"C"_s);
    EXPECT_EQ(global(u"RoofPhoneFlags"_s), u"\"HFP\""_s);
    EXPECT_EQ(global(u"PhoneReport"_s), u"True"_s);
    EXPECT_EQ(global(u"ShowJobTitle"_s), u"True"_s) << "option 28 is the custom job title too";
    for (const QString& name : {u"fldPhone"_s, u"fldCell"_s, u"fldFax"_s, u"fldOffice"_s,
                                u"fldPager"_s, u"fldOther"_s})
        EXPECT_FALSE(shown(name)) << name.toStdString();
    EXPECT_EQ(Report->object(u"fPersonFirstPhone"_s).HorAlignment(), 3);

    // The meaning of an option number depends on the kind: the 28 stored for the custom report's
    // job title is read by kind A as its country switch.
    build(u"A"_s);
    EXPECT_EQ(global(u"ShowCountry"_s), u"True"_s) << "and the address report's country";
}

// The phone column takes 39 percent of the section at its right edge: of 10000 that is 3900,
// starting at 6100. Names get 60 percent, 6000, which leaves a gap of 100 between the two.
TEST_F(OfficeReport, PhoneColumnsTakeTheRightOfTheSection)
{
    build(u"P"_s);
    // Laid out again on a section of known width.
    Report->section(u"Section4"_s).setWidth(10000);
    // An indented field must end where the names end, so its left is taken off its width: 6000 -
    // 400 = 5600.
    Report->object(u"fldPersonTitleAndName"_s).setLeft(400);
    AddressReportValues values;
    // applyReportContent reads the kind from this global, not from an argument, so it must be set
    // before the call.
    CurrentActivity = u"P"_s;
    applyReportContent(*Report, values);
    for (const QString& name : {u"fFirstPhoneNumber"_s, u"fRemainingPhoneNumbers"_s,
                                u"fPersonFirstPhone"_s, u"fPersonRemainingPhone"_s}) {
        EXPECT_EQ(Report->object(name).Width(), 3900) << name.toStdString();
        EXPECT_EQ(Report->object(name).Left(), 6100) << name.toStdString();
    }
    EXPECT_EQ(Report->object(u"fTitleAndName"_s).Width(), 6000);
    EXPECT_EQ(Report->object(u"fldPersonTitleAndName"_s).Width(), 5600);
    // The phone report leaves the alignment of this column at 0, where the custom report sets 3.
    EXPECT_EQ(Report->object(u"fPersonFirstPhone"_s).HorAlignment(), 0);
}

// Positions are kept as fractions: 39 percent of 10001 is 3900.39, so the column starts at
// 6100.61. The exact accessors are compared because whole numbers would hide a fraction lost on
// the way.
TEST_F(OfficeReport, PhoneColumnsKeepTheFractionsOfAnOddWidth)
{
    // The custom report has a phone column just when option 12 is on; the phone report has one
    // without it.
    SetNOption(12, 1);
    build(u"C"_s);
    Report->section(u"Section4"_s).setWidth(10001);
    Report->object(u"fldPersonJobTitle"_s).setLeft(333);
    AddressReportValues values;
    CurrentActivity = u"C"_s;
    applyReportContent(*Report, values);
    const double column = 0.39 * 10001;
    for (const QString& name : {u"fFirstPhoneNumber"_s, u"fPersonRemainingPhone"_s}) {
        EXPECT_DOUBLE_EQ(Report->object(name).WidthExact(), column) << name.toStdString();
        EXPECT_DOUBLE_EQ(Report->object(name).LeftExact(), 10001 - column) << name.toStdString();
    }
    EXPECT_DOUBLE_EQ(Report->object(u"fTitleAndName"_s).WidthExact(), 0.6 * 10001);
    // The indent comes off the unrounded width: 6000.6 - 333 = 5667.6.
    EXPECT_DOUBLE_EQ(Report->object(u"fldPersonJobTitle"_s).WidthExact(), 0.6 * 10001 - 333);
    EXPECT_EQ(Report->object(u"fPersonFirstPhone"_s).HorAlignment(), 3);
}

TEST_F(HomeReport, HomeEditionHidesOfficeFieldsInEveryKind)
{
    // These options are switched on first, so an unset option cannot be the reason why the fields
    // are hidden.
    for (int option : {83, 84, 85, 86, 87, 23, 11})
        SetNOption(option, 1);
    for (const QString& kind : {u"A"_s, u"P"_s, u"D"_s, u"C"_s}) {
        SCOPED_TRACE(kind.toStdString());
        build(kind);
        for (const QString& name : {u"fldCustom1"_s, u"fldCustom5"_s, u"fldPersonOffice"_s,
                                    u"fPersonFirstPhone"_s, u"fPersonRemainingPhone"_s})
            EXPECT_FALSE(shown(name)) << name.toStdString();
        EXPECT_EQ(Report->ParameterFields().GetItemByName(u"OE"_s).CurrentValue(), QVariant(false));
    }
    // The edition does not hide everything custom: in the detail report the individual's work
    // fields and first custom field appear, while the household's custom fields stay hidden.
    build(u"D"_s);
    EXPECT_TRUE(shown(u"fldPersonWork"_s));
    EXPECT_TRUE(shown(u"fldPersonWorkPhone"_s));
    EXPECT_TRUE(shown(u"fldPersonCustom1"_s));
}

// The counterpart of the Home test: the individual's work fields that the Home detail report shows
// stay hidden here, even with options 37 and 23 on.
TEST_F(OfficeReport, OfficeEditionHidesTheHomeWorkFields)
{
    SetNOption(37, 1);
    SetNOption(23, 1);
    for (const QString& kind : {u"D"_s, u"C"_s}) {
        build(kind);
        EXPECT_FALSE(shown(u"fldPersonWork"_s));
        EXPECT_FALSE(shown(u"fldPersonWorkPhone"_s));
    }
}

// Option 500 feeds the first household caption and 514 the fifth individual one, each with a colon
// added. Kind A is built last, so it also shows that captions left on the design by D and C are
// cleared again.
TEST_F(OfficeReport, CaptionsOfDetailAndCustomReports)
{
    SetSOption(500, u"Spouse"_s);
    SetSOption(514, u"Team"_s);
    for (const QString& kind : {u"D"_s, u"C"_s, u"A"_s}) {
        SCOPED_TRACE(kind.toStdString());
        build(kind);
        const bool captioned = kind != u"A";
        EXPECT_EQ(Report->ParameterFields().GetItemByName(u"lblCustom1"_s).CurrentValue().toString(),
                  captioned ? u"Spouse:"_s : u":"_s);
        EXPECT_EQ(Report->ParameterFields().GetItemByName(u"lblIndCustom5"_s).CurrentValue().toString(),
                  captioned ? u"Team:"_s : u":"_s);
        // No text was stored for this caption, so it is a bare colon in each of the kinds.
        EXPECT_EQ(Report->ParameterFields().GetItemByName(u"lblCustom2"_s).CurrentValue().toString(), u":"_s);
    }
}

// The title stands between double quotes in the formula, where a quote of its own would end the
// text early. The replacement is made before the title is used, so the window caption shows the
// apostrophes too.
TEST_F(OfficeReport, TitleWithQuotesReachesTheFormulaAsApostrophes)
{
    SetSOption(6, u"The \"Best\" Phones"_s);
    build(u"P"_s);
    EXPECT_EQ(global(u"RptTitle"_s), u"\"The 'Best' Phones\""_s);
    EXPECT_EQ(view.caption, u"The 'Best' Phones"_s);
}

TEST_F(OfficeReport, NullNamesOfHouseholdsBecomeEmptyTexts)
{
    // Only the missing names are filled: the names a household has stay.
    addRoof(1, {{u"RoofName"_s, text("Baker")}});
    // This household lacks just its middle name, so a fill that overwrote the whole row would lose
    // Dr, Cy and Cole.
    addRoof(2, {{u"RoofName"_s, text("Cole")}, {u"Title"_s, text("Dr")},
                {u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Cole")}});
    // Building a report writes to the book itself: missing names are stored as empty texts in
    // Roof, not merely read as such.
    build(u"A"_s);
    dao::Recordset roof = MainDatabase.openRecordset(
        u"select RoofNumber, Title, FirstName, MiddleName, LastName from Roof order by RoofNumber"_s,
        dao::RecordsetType::Snapshot);
    const QStringList expected[] = {{u""_s, u""_s, u""_s, u""_s}, {u"Dr"_s, u"Cy"_s, u""_s, u"Cole"_s}};
    for (const QStringList& names : expected) {
        ASSERT_FALSE(roof.eof());
        QStringList stored;
        for (const QString& column : {u"Title"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s}) {
            // Nullness is checked apart from the text, because a null QString compares equal to an
            // empty one and the list comparison below could not tell them apart.
            EXPECT_FALSE(roof.field(column).isNull()) << column.toStdString();
            stored.append(roof.field(column).toString());
        }
        EXPECT_EQ(stored, names);
        roof.moveNext();
    }
}

TEST_F(OfficeReport, NullNamesAreFilledOverTheWholeBookWhateverTheKeys)
{
    // The book is gone through a piece at a time: households at either end
    // of the keys, at the edges of the pieces and without a key are all
    // reached; the others keep their names.
    const QList<dao::Value> nullKeys = {dao::Value(), -7, 0, 1, 1999, 2000, 2001, 4000, 4001, 9000};
    // The ten keys include a null one, negative and zero keys, both sides of 2000 and 4000, and
    // 9000, which lies beyond the named households.
    for (const dao::Value& key : nullKeys)
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName) values (?, 'Null names')"_s,
                             {key});
    {
        // One transaction covers the thousands of inserts, as a commit for each row would be slow.
        // Its block ends before the build, which updates the same table.
        dao::TransactionGuard transaction(MainDatabase);
        // Key 1 and the five keys skipped here already belong to households without names.
        for (int key = 2; key <= 8000; ++key)
            if (key != 1999 && key != 2000 && key != 2001 && key != 4000 && key != 4001)
                MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, Title, FirstName,"
                                     " MiddleName, LastName) values (?, 'Named', 'Ms', 'Di', 'K', 'Lee')"_s,
                                     {key});
        transaction.commit();
    }
    build(u"A"_s);
    const auto count = [](const QString& where) {
        return MainDatabase.openRecordset(u"select count(*) as n from Roof where "_s + where,
                                          dao::RecordsetType::Snapshot)
            .field(u"n"_s)
            .toLongLong();
    };
    EXPECT_EQ(count(u"Title is null or FirstName is null or MiddleName is null or LastName is null"_s), 0);
    // Matching the count to the number of keys proves that each of these households was filled,
    // the one with the null key included.
    EXPECT_EQ(count(u"RoofName = 'Null names' and Title = '' and FirstName = '' and MiddleName = ''"
                    " and LastName = ''"_s),
              nullKeys.size());
    // Keys 1 to 8000 without key 1 and the five skipped ones leave 7994 households, whose names
    // must be untouched.
    EXPECT_EQ(count(u"RoofName = 'Named' and Title = 'Ms' and FirstName = 'Di' and MiddleName = 'K'"
                    " and LastName = 'Lee'"_s),
              8000 - 1 - 5);
}

// Each kind has its own page size option: 52 for A, 53 for C, 54 for P and 55 for D. The value is
// rounded first, so 1.4 counts as 1 and 0.4 as 0. Then 1 gives the DayTimer design, 2 and 7 the
// DayPortable one, and 0, -1 or no value the ordinary column design.
TEST_F(OfficeReport, PageSizeOptionSendsEachKindToItsBuild)
{
    struct Row
    {
        QString kind;
        int option;
        double value;  // -2 leaves the option unset
        QString design;
    };
    const Row rows[] = {
        {u"A"_s, 52, 1, u"OEAddressDayTimer"_s},    {u"C"_s, 53, 2, u"OEAddressDayPortable"_s},
        {u"P"_s, 54, 7, u"OEAddressDayPortable"_s}, {u"D"_s, 55, 1.4, u"OEAddressDayTimer"_s},
        {u"A"_s, 52, 0, u"OEAddress1Col"_s},        {u"C"_s, 53, -1, u"OEAddress1Col"_s},
        {u"P"_s, 54, -2, u"OEAddress1Col"_s},       {u"D"_s, 55, 0.4, u"OEAddress1Col"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.kind + u" "_s + QString::number(row.value)).toStdString());
        mainWindow.calls.clear();
        // Option 54 still holds the 7 of an earlier row, so it is deleted to get the unset case.
        if (row.value == -2)
            OptionsDatabase.execute(u"delete from NumberOptions where OptionNumber = %1"_s.arg(row.option));
        else
            SetNOption(row.option, row.value);
        ASSERT_NE(build(row.kind), nullptr);
        EXPECT_EQ(Report->name(), row.design);
        EXPECT_EQ(view.shown, Report);
        // Whichever build the kind was sent to, the toolbar must be usable and both busy marks
        // cleared at the end.
        EXPECT_TRUE(mainWindow.toolbarEnabled);
        EXPECT_FALSE(mainWindow.busy);
        EXPECT_FALSE(view.busy);
    }
}

TEST_F(OfficeReport, BuildFailingHalfWayLeavesToolbarAndPointersRestored)
{
    // A table the design reads lies in a file that cannot be opened; the
    // error report is left (Copy) or passed over (Ignore).
    for (const QString& answer : {u"Copy"_s, u"Ignore"_s}) {
        SCOPED_TRACE(answer.toStdString());
        // Calls and prompts are cleared for each answer, so the counts below belong to this run
        // alone.
        mainWindow.calls.clear();
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(answer);
        // Just the path handed to the design's tables is changed. MainDatabase itself stays open,
        // so the build gets under way before it fails.
        MainDatabasePath = mFolder.filePath(u"missing.mdb"_s);
        RecordingView failing;
        report::ReportDesign* design = nullptr;
        CurrentActivity = u"A"_s;
        RefreshOEReport(failing, design);
        // The path is put back before the checks, since a failing ASSERT leaves the test at once.
        MainDatabasePath = MainDatabase.path();
        EXPECT_TRUE(mainWindow.toolbarEnabled);
        EXPECT_FALSE(mainWindow.busy);
        EXPECT_FALSE(failing.busy);
        // An enabled toolbar alone could mean it was not touched. One recorded switch-off shows
        // that the build had disabled it and the failure path enabled it again.
        EXPECT_EQ(mainWindow.callsStartingWith(u"setToolbarEnabled 0"_s).size(), 1);
        // One failure must lead to one prompt, whichever answer is given.
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_TRUE(scriptedPrompts().asked.front().text.contains(u"RefreshOEReport"_s));
    }
}

} // namespace
} // namespace pendrel::test

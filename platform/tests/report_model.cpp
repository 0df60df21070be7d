// The design object model: collections by index and name, missing names,
// parameters and formula globals, subreports, duplicate suppression and the
// data file.

#include "platform/errors/apperror.h"
#include "platform/report/formulatext.h"
#include "platform/report/reportrenderer.h"
#include "platform/tests/report_fixture.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace pendrel::report;
using namespace Qt::StringLiterals;

namespace {

using pendrel::test::raisedBy;


// Each test gets its own folder and data file of five households, builds a list design on it, and
// checks the object model either directly or through what a ReportRenderer draws. Errors are
// checked by number: raisedBy runs a statement and gives the number it raised, 0 when it raised
// none. As file and design are made anew for each test, a test may change both freely.
class ReportModel : public ::testing::Test
{
protected:
    void SetUp() override { data = test::makeHouseholds(QDir(dir.path()), 5); }
    // QTemporaryDir deletes the folder with the fixture, so the path in data is good only while
    // its test runs.
    QTemporaryDir dir;
    QString data;
};

TEST_F(ReportModel, SectionsAndObjectsByIndexAndName)
{
    auto design = test::listDesign(data);
    ReportDesign& d = *design;
    ASSERT_EQ(d.Sections().Count(), 4);
    EXPECT_EQ(d.Sections().Item(1).Kind(), PageHeader);
    EXPECT_EQ(d.Sections().Item(4).Kind(), PageFooter);
    EXPECT_EQ(d.Sections().Item(2).ReportObjects().Count(), 2);
    // The same object by index and by its design name in any letter case.
    EXPECT_EQ(&d.Sections().Item(2).ReportObjects().Item(1), &d.object(u"FROOFNAME"_s));
    // Names and positions are independent: the section named Section4 stands second, so code must
    // not work out an index from a name.
    EXPECT_EQ(&d.section(u"section4"_s), &d.Sections().Item(2));
    EXPECT_EQ(d.object(u"lnEnd"_s).Kind(), LineObject);

    // Positions count from 1, so 0 and one past the four sections both lie outside the range. A
    // bad index raises 9, while an unknown name raises 438 below; callers can tell the two apart.
    const std::pair<const char*, std::function<void()>> failures[] = {
        {"index 0", [&] { d.Sections().Item(0); }},
        {"index past the end", [&] { d.Sections().Item(5); }},
        {"object index", [&] { d.Sections().Item(1).ReportObjects().Item(4); }},
    };
    for (const auto& [what, statement] : failures)
        EXPECT_EQ(raisedBy(statement), 9) << what;
    const std::pair<const char*, std::function<void()>> missing[] = {
        {"object", [&] { d.object(u"fldNoSuch"_s); }},
        {"section", [&] { d.section(u"Section9"_s); }},
        {"parameter", [&] { d.ParameterFields().GetItemByName(u"NoSuch"_s); }},
        {"subreport", [&] { d.OpenSubreport(u"NoSuch"_s); }},
    };
    for (const auto& [what, statement] : missing)
        EXPECT_EQ(raisedBy(statement), 438) << what;
    // A second object of a name the design has is refused.
    EXPECT_NE(raisedBy([&] { d.section(u"Section7"_s).add(u"fldcity"_s, FieldObject); }), 0);
}

TEST_F(ReportModel, ParameterValuesOfEachKind)
{
    auto design = test::listDesign(data);
    // The lookup ignores letter case, and a parameter without a value reads as a null variant, not
    // as an empty text.
    ParameterField& field = design->ParameterFields().GetItemByName(u"subtitle"_s);
    EXPECT_TRUE(field.CurrentValue().isNull());
    field.AddCurrentValue(u"Friends"_s);
    EXPECT_EQ(field.CurrentValue().toString(), u"Friends"_s);
    field.ClearCurrentValueAndRange();
    field.AddCurrentValue(true);
    EXPECT_EQ(field.CurrentValue(), QVariant(true));
    // There is no clear before this call, so the number must take the place of the true added
    // above: CurrentValue gives the latest value, not the first.
    field.AddCurrentValue(qint16(2027));
    EXPECT_EQ(field.CurrentValue(), QVariant(2027));
    field.ClearCurrentValueAndRange();
    EXPECT_TRUE(field.CurrentValue().isNull());
}

// Each row gives a formula text and the whole map expected from it, so a global read by mistake
// fails as surely as one left out. Keys are in lower case, however the formula spells the name.
TEST_F(ReportModel, FormulaTextsReadIntoGlobals)
{
    struct Row
    {
        QString text;
        QVariantMap expected;
    };
    // A declaration without a value still gives an entry, False for a Boolean and 0 for a number.
    // In a quoted text a doubled quote stands for one quote, and a semicolon does not end the
    // statement. A global set from a field, such as {Roof.City}, gives no entry, nor does an empty
    // text.
    const Row rows[] = {
        {u"Global StringVar ReportTitle := \"Address Report\";"_s,
         {{u"reporttitle"_s, u"Address Report"_s}}},
        {u"Global BooleanVar ShowCountry := True; global booleanvar ShowAddress := false;"_s,
         {{u"showcountry"_s, true}, {u"showaddress"_s, false}}},
        {u"Global StringVar T;\nT := \"He said \"\"hi\"\"; then\";"_s,
         {{u"t"_s, u"He said \"hi\"; then"_s}}},
        {u"Global BooleanVar B; Global NumberVar N; Shared StringVar S := 'one';"_s,
         {{u"b"_s, false}, {u"n"_s, 0.0}, {u"s"_s, u"one"_s}}},
        {u"if x then y; Global StringVar Z := {Roof.City};"_s, {}},
        {QString(), {}},
    };
    for (const Row& row : rows) {
        // The function fills a map given by reference, so a fresh one for each row keeps the
        // globals of earlier rows out of the comparison.
        QVariantMap globals;
        readFormulaGlobals(row.text, globals);
        EXPECT_EQ(globals, row.expected) << row.text.toStdString();
    }
}

TEST_F(ReportModel, SubreportIsOneObjectOfItsSection)
{
    auto design = test::listDesign(data);
    auto phones = std::make_shared<ReportDesign>(u"Phones"_s);
    phones->addSection(u"Section1"_s, ReportHeader, 300)
        .add(u"fldPhoneHeading"_s, TextObject)
        .setText(u"Phones"_s);
    // The phones design is laid out inside this object's box, and setSubreport ties the two
    // together.
    ReportObject& sub = design->section(u"Section5"_s).add(u"subPhones"_s, SubreportObject);
    sub.setSubreport(phones);
    sub.setTop(100);
    sub.setLeft(4000);
    sub.setWidth(3000);
    sub.setHeight(300);
    EXPECT_EQ(sub.Kind(), 5);
    // A subreport is found by the name of the object that holds it or by the name of its own
    // design, the latter here in another letter case. Comparing addresses shows that the very
    // design set above comes back, not a copy.
    EXPECT_EQ(&design->OpenSubreport(u"subPhones"_s), phones.get());
    EXPECT_EQ(&design->OpenSubreport(u"phones"_s), phones.get());
    // Its objects are not the design's own.
    EXPECT_FALSE(design->hasObject(u"fldPhoneHeading"_s));

    // Each call lays the report out afresh, so a change to the design shows in the next call. Only
    // the last page is read.
    auto texts = [&] {
        ReportRenderer renderer(*design);
        renderer.layoutAll();
        QStringList found;
        for (const PageOp& op : renderer.pageOps(renderer.pageCount() - 1))
            found.append(op.text);
        return found;
    };
    EXPECT_TRUE(texts().contains(u"Phones"_s));
    // Suppressing the holding object is enough to remove the subreport's texts; the phones design
    // itself is not touched.
    sub.setSuppress(true);
    EXPECT_FALSE(texts().contains(u"Phones"_s));
}

TEST_F(ReportModel, RepeatedValuesLeftOutOnlyWhenAsked)
{
    auto design = test::listDesign(data);
    // Cities 1 2 3 4 5 with rows 1 to 5; make them repeat.
    design->setQuery(u"select RoofName, RoofNumber / 2 as City from Roof order by RoofNumber"_s);
    // Collects the one-character texts of the first page, which picks out the cities, as names
    // such as Row 0001 are longer. Halving the numbers 1 to 5 as integers gives 0 1 1 2 2.
    auto cities = [&] {
        ReportRenderer renderer(*design);
        renderer.layoutAll();
        QStringList found;
        for (const PageOp& op : renderer.pageOps(0))
            if (op.kind == PageOp::Text && op.text.size() == 1)
                found.append(op.text);
        return found.join(u' ');
    };
    EXPECT_EQ(cities(), u"0 1 1 2 2"_s);
    // A formula that yields True under another condition must leave the repeats alone; only
    // SuppressIfDuplicated drops them.
    design->object(u"fldCity"_s).setConditionFormula(AfterFormat, u"True"_s);
    EXPECT_EQ(cities(), u"0 1 1 2 2"_s);
    design->object(u"fldCity"_s).setConditionFormula(SuppressIfDuplicated, u"True"_s);
    // The condition can also be asked for by its number, 64, and gives the same formula.
    EXPECT_EQ(design->object(u"fldCity"_s).ConditionFormula(64), u"True"_s);
    // A value is left out when it equals the one before it, so the second 1 and the second 2 go.
    EXPECT_EQ(cities(), u"0 1 2"_s);
}

TEST_F(ReportModel, DataFileThatCannotBeOpenedRaisesItsError)
{
    auto design = test::listDesign(data);
    design->Database().Tables().Item(1).setLocation(dir.filePath(u"missing.mdb"_s));
    EXPECT_EQ(raisedBy([&] { design->Database().Verify(); }), 3024);
    // Constructing the renderer already raises the error, before any layout is asked for.
    EXPECT_EQ(raisedBy([&] { ReportRenderer renderer(*design); }), 3024);
    // Neither attempt may create the file, or a mistyped location would turn into an empty
    // database.
    EXPECT_FALSE(QFile::exists(dir.filePath(u"missing.mdb"_s)));
    design->Database().Tables().Item(1).setLocation(data);
    EXPECT_EQ(raisedBy([&] { design->Database().Verify(); }), 0);
}

TEST_F(ReportModel, RowsAreReadOnlyAsFarAsThePagesAskedFor)
{
    data = test::makeHouseholds(QDir(dir.path()), 500);
    auto design = test::listDesign(data);
    ReportRenderer renderer(*design);
    // One page is asked for out of more than ten. The renderer may have begun the next page, hence
    // a count of up to 2, but only one is ready and the report is not complete until layoutAll.
    renderer.layoutPages(1);
    EXPECT_EQ(renderer.readyPages(), 1);
    EXPECT_LE(renderer.pageCount(), 2);
    EXPECT_FALSE(renderer.complete());
    renderer.layoutAll();
    EXPECT_TRUE(renderer.complete());
    EXPECT_GT(renderer.pageCount(), 10);
}

TEST_F(ReportModel, OneFamilyUnderManyNamesDerivesItsPositions)
{
    // Letter and A4, upright and turned, one to three columns.
    DesignRegistry registry;
    QStringList names;
    // Two papers, two orientations and three column counts give twelve names, all built by the
    // same function from their own variant.
    for (const int paper : {1, 9})
        for (const int orientation : {1, 2})
            for (int columns = 1; columns <= 3; ++columns) {
                const QString name = u"rptList%1x%2x%3"_s.arg(paper).arg(orientation).arg(columns);
                registry.add(name, DesignVariant{paper, orientation, columns}, test::buildList);
                names.append(name);
            }
    // The registry lists names in the order they were added, while lookups ignore letter case.
    EXPECT_EQ(registry.names(), names);
    EXPECT_TRUE(registry.contains(u"RPTLIST9X2X3"_s));
    EXPECT_EQ(raisedBy([&] { registry.create(u"rptNoSuch"_s); }), 438);

    auto narrow = registry.create(u"rptList1x1x1"_s);
    auto wide = registry.create(u"rptList9x2x3"_s);
    EXPECT_EQ(wide->name(), u"rptList9x2x3"_s);
    EXPECT_EQ(wide->PaperSize(), 9);
    EXPECT_EQ(wide->PaperOrientation(), 2);
    EXPECT_EQ(wide->section(u"Section4"_s).columns(), 3);
    // Letter upright: 8.5 inches less two margins; A4 turned in three columns.
    EXPECT_DOUBLE_EQ(printableWidth(*narrow), 6.5 * 1440);
    EXPECT_EQ(narrow->object(u"fldPageNofM"_s).Width(), 6.5 * 1440);
    // Widths are whole twips, so the expected values cut off the fraction just as the design does.
    // The page number spans the printable width; the name takes half of one of the three columns,
    // a sixth of it.
    const int a4Across = int(printableWidth(*wide));
    EXPECT_EQ(wide->object(u"fldPageNofM"_s).Width(), a4Across);
    EXPECT_EQ(wide->object(u"fRoofName"_s).Width(), int(a4Across / 3.0 * 0.5));
    // Each creation is a fresh design.
    narrow->object(u"fldCity"_s).setSuppress(true);
    EXPECT_FALSE(registry.create(u"rptList1x1x1"_s)->object(u"fldCity"_s).Suppress());
}

} // namespace

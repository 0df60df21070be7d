// The planner-page builds: the design and orientation by page-size option,
// the planner table order, the section pass and layout step on sRoof, and
// the parameters each kind hands the design.

#include "reports/tests/addressreportfixture.h"

#include "reports/addressreports/plannerreportbuild.h"
#include "tests/support/scriptedprompts.h"

namespace pendrel::test {
namespace {

using namespace Qt::StringLiterals;

// Each edition gets the same helpers over its own fixture. The base class depends on the template
// parameter, so its members must be reached through this->; without it the compiler would not look
// for them there.
template <bool Office>
class PlannerTest : public AddressReportTest<Office>
{
protected:
    // Stores the page size under the option belonging to this kind and then builds, so one call
    // covers both steps. Tests may call it twice: the first build gives them a design to change or
    // measure, the second shows what a build does to it.
    report::ReportDesign* planner(const QString& kind, int page = 1)
    {
        // The option has to be in the store before the build. Tests that empty NumberOptions first
        // count on this line to put the page size back.
        SetNOption(this->kindOption(kind), page);
        return this->build(kind);
    }

    // Reads what the last build handed the design, so it needs a planner() call before it.
    QVariant parameter(const QString& name) const
    {
        return this->Report->ParameterFields().GetItemByName(name).CurrentValue();
    }

    int kindOption(const QString& kind) const { return addressReportKind(kind).plannerOption; }
};

using OfficePlanner = PlannerTest<true>;
using HomePlanner = PlannerTest<false>;

// Page size 1 puts two planner pages on a landscape sheet. Sizes 2 and 3 both expect the portable
// design, one upright page on paper of its own size.
TEST_F(OfficePlanner, DesignOrientationTablesAndEmptyFormula)
{
    struct Row
    {
        int page;
        QString design;
        int orientation;
        int pagesPerSheet;
        QSizeF ownPaper;  // twips; empty: the paper of PaperSize
    };
    // The printer's paper and orientation play no part.
    printer().setPaperSize(9);
    // Orientation 2 differs from the 1 that the portable rows expect, so a build that followed the
    // printer would fail there. The first row expects 2 itself and can tell only by the paper,
    // where 9 is set and 1 expected.
    printer().setOrientation(2);
    // There are 1440 twips to the inch, so this is 5400 by 9720 twips, or 270 by 486 points on the
    // printed page.
    const QSizeF portable(1440 * 3.75, 1440 * 6.75);
    for (const Row& row : {Row{1, u"OEAddressDayTimer"_s, 2, 2, QSizeF()},
                           Row{2, u"OEAddressDayPortable"_s, 1, 1, portable},
                           Row{3, u"OEAddressDayPortable"_s, 1, 1, portable}}) {
        SCOPED_TRACE(row.design.toStdString());
        // A fatal check, because the lines after it use the built Report.
        ASSERT_NE(planner(u"A"_s, row.page), nullptr);
        EXPECT_EQ(Report->name(), row.design);
        EXPECT_EQ(Report->PaperOrientation(), row.orientation);
        EXPECT_EQ(Report->PaperSize(), 1);
        EXPECT_EQ(Report->pagesPerSheet(), row.pagesPerSheet);
        EXPECT_EQ(Report->customPaper(), row.ownPaper);
        const auto& tables = Report->Database().Tables();
        // Items count from 1. The count is asserted first so that the loop below does not ask for
        // a table that is not there.
        ASSERT_EQ(tables.Count(), 4);
        const QStringList names = {u"Roof"_s, u"Person"_s, u"RoofSelections"_s, u"RoofTypeAssignment"_s};
        for (int t = 1; t <= 4; ++t) {
            EXPECT_EQ(tables.Item(t).Name(), names[t - 1]);
            // The third table, RoofSelections, lives in the options database; the other three are
            // in the main one. A wrong order would therefore also point a table at the wrong file.
            EXPECT_EQ(tables.Item(t).Location(), t == 3 ? OptionsDatabase.path() : MainDatabase.path());
        }
        // The subreport keeps a table list of its own, so its locations are checked apart from the
        // main report's.
        const auto& sub = Report->OpenSubreport(u"subAddressTypes"_s).Database().Tables();
        EXPECT_EQ(sub.Item(1).Location(), MainDatabase.path());
        EXPECT_EQ(sub.Item(2).Location(), MainDatabase.path());
        EXPECT_EQ(Report->FormulaFields().Item(1).Text(), u"formula = \"\""_s);
        EXPECT_EQ(view.shown, Report);
        EXPECT_EQ(view.caption, u"Address Report"_s);
        EXPECT_TRUE(view.maximized);
        EXPECT_TRUE(view.visible);
        EXPECT_EQ(view.helpTopic, 2190);
        // The build must leave the view and the main window ready for use, with the toolbar
        // enabled again.
        EXPECT_FALSE(view.busy);
        EXPECT_FALSE(mainWindow.busy);
        EXPECT_TRUE(mainWindow.toolbarEnabled);
    }
}

TEST_F(OfficePlanner, PageSetupMarginsLeaveThePlannerPagesAlone)
{
    planner(u"A"_s, 1);
    const int margins[] = {Report->TopMargin(), Report->BottomMargin(), Report->LeftMargin(),
                           Report->RightMargin()};
    // 2500 twips is far from the left margin of 720 expected below, so a build that took up these
    // options would show.
    for (int option : {200, 201, 202, 203})
        SetNOption(option, 2500);
    planner(u"A"_s, 1);
    EXPECT_EQ(Report->TopMargin(), margins[0]);
    EXPECT_EQ(Report->BottomMargin(), margins[1]);
    EXPECT_EQ(Report->LeftMargin(), margins[2]);
    EXPECT_EQ(Report->RightMargin(), margins[3]);
    // The comparisons above would also hold if both builds were wrong alike; this fixed value,
    // half an inch, rules that out for the left margin.
    EXPECT_EQ(Report->LeftMargin(), 720);
}

TEST_F(OfficePlanner, SectionPassMovesOnlyObjectsPastTheEdgeAndLeavesLines)
{
    // This build only supplies the design. The probes are added to its body afterwards, and the
    // second build runs the section pass over them.
    planner(u"D"_s);
    report::Section& body = Report->section(u"sRoof"_s);
    const int w = body.Width();
    report::ReportObject& past = body.add(u"probePast"_s, report::FieldObject);
    // The two probes stand on either side of the limit. In a section 10000 wide, a left of 9951 is
    // past it and moves to 9500, while 9950 stays where it is.
    past.setLeft(w - 49);
    report::ReportObject& atEdge = body.add(u"probeAtEdge"_s, report::FieldObject);
    atEdge.setLeft(w - 50);
    // The line gets a position, a width and a suppressed state that the pass would overwrite if it
    // treated lines like other objects.
    report::ReportObject& line = Report->object(u"lnRowEnd"_s);
    line.setLeft(123);
    line.setWidth(456);
    line.setSuppress(true);
    const QString fontBefore = line.Font().Name();
    planner(u"D"_s);
    EXPECT_EQ(past.Left(), w - 500);
    // Moved or not, a field's width then runs from its left to the section's edge: 500 for the
    // moved probe, 50 for the other.
    EXPECT_EQ(past.Width(), 500);
    EXPECT_EQ(atEdge.Left(), w - 50);
    EXPECT_EQ(atEdge.Width(), 50);
    EXPECT_EQ(past.ConditionFormula(report::AfterFormat), u"formula=Chr(9)"_s);
    EXPECT_EQ(line.Left(), 123);
    EXPECT_EQ(line.Width(), 456);
    EXPECT_TRUE(line.Suppress()) << "the detail report shows every object but lines";
    EXPECT_EQ(line.Font().Name(), fontBefore);
    report::ReportObject& first = Report->OpenSubreport(u"subAddressTypes"_s)
                                      .section(u"subAddressTypes_Section5"_s)
                                      .ReportObjects()
                                      .Item(1);
    // The width comes from the main report's body section, w, and not from the subreport's own
    // section.
    EXPECT_EQ(first.Width(), w - first.Left());
    EXPECT_FALSE(first.Suppress());
}

TEST_F(OfficePlanner, LayoutStepKeepsTheFractionsOfTheSectionWidth)
{
    planner(u"P"_s, 2);
    // A width that gives fractions: 0.39 of 10001 is 3900.39, so the phone columns start at
    // 6100.61. The exact values must keep those decimals, and only Left() rounds, to 6101. Calling
    // the layout step directly keeps a new build from playing a part.
    Report->section(u"sRoof"_s).setWidth(10001);
    layPlannerColumns(*Report);
    for (const QString& name : {u"fFirstPhoneNumber"_s, u"fRemainingPhoneNumbers"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_DOUBLE_EQ(Report->object(name).WidthExact(), 0.39 * 10001);
        EXPECT_DOUBLE_EQ(Report->object(name).LeftExact(), 10001 - 0.39 * 10001);
        EXPECT_EQ(Report->object(name).Left(), 6101);
    }
    for (const QString& name : {u"fTitleAndName"_s, u"fldCompanyJobTitleAddressCountry"_s})
        EXPECT_DOUBLE_EQ(Report->object(name).WidthExact(), 0.6 * 10001) << name.toStdString();
}

// The parameters per kind on an empty option store and with the options
// that change them.
TEST_F(OfficePlanner, ParametersPerKind)
{
    struct Row
    {
        QString kind;
        std::vector<std::pair<int, double>> options;
        bool address, country, company, phones, title, jobTitle, personTitle, personJobTitle,
            lastFirst;
    };
    // A missing option is not the same as a zero. With option 10 missing the address report's
    // phones are on, with 0 they are off. Options 70 to 73 put the last name first when they are
    // 0, but not when missing. Option 28 need not be whole: 1.2 turns the address report's country
    // on, 0.5 does not.
    const Row rows[] = {
        // Option 10 missing: every phone switch is on.
        {u"A"_s, {}, true, false, true, true, false, false, false, false, false},
        {u"A"_s, {{10, 0}, {28, 1.2}, {74, 1}, {75, 1}, {70, 0}},
         true, true, true, false, true, true, false, false, true},
        {u"A"_s, {{10, 1}, {28, 0.5}}, true, false, true, true, false, false, false, false, false},
        {u"P"_s, {}, false, true, false, true, false, false, false, false, false},
        {u"P"_s, {{9, 1}, {80, 1}, {81, 1}, {82, 1}, {71, 0}},
         true, true, true, true, true, true, false, false, true},
        {u"D"_s, {}, true, true, true, true, true, true, true, true, false},
        {u"D"_s, {{72, 0}}, true, true, true, true, true, true, true, true, true},
        {u"C"_s, {}, false, false, false, false, false, false, false, false, false},
        // Option 28 is the custom report's job title switch too.
        {u"C"_s, {{14, 1}, {27, 1}, {35, 1}, {34, 1}, {28, 1}, {38, 1}, {36, 1}, {73, 0}},
         true, true, true, false, true, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.kind + u" with "_s + QString::number(row.options.size())).toStdString());
        // Emptied for each row, since a value left by the row before would hide what a missing
        // option does.
        OptionsDatabase.execute(u"delete from NumberOptions"_s);
        for (const auto& [option, value] : row.options)
            SetNOption(option, value);
        planner(row.kind, 2);
        EXPECT_EQ(parameter(u"ShowAddress"_s), QVariant(row.address));
        EXPECT_EQ(parameter(u"ShowCountry"_s), QVariant(row.country));
        EXPECT_EQ(parameter(u"ShowCompany"_s), QVariant(row.company));
        // In these rows the six phone switches go together, so one expected value serves them all.
        // The next test sets them apart for the custom report.
        for (const QString& phone : {u"ShowPhone"_s, u"ShowCell"_s, u"ShowFax"_s, u"ShowPager"_s,
                                     u"ShowOffice"_s, u"ShowOtherPhone"_s})
            EXPECT_EQ(parameter(phone), QVariant(row.phones)) << phone.toStdString();
        EXPECT_EQ(parameter(u"ShowTitle"_s), QVariant(row.title));
        EXPECT_EQ(parameter(u"ShowJobTitle"_s), QVariant(row.jobTitle));
        EXPECT_EQ(parameter(u"ShowPersonTitle"_s), QVariant(row.personTitle));
        EXPECT_EQ(parameter(u"ShowPersonJobTitle"_s), QVariant(row.personJobTitle));
        EXPECT_EQ(parameter(u"LastNameFirst"_s), QVariant(row.lastFirst));
        EXPECT_EQ(parameter(u"OE"_s), QVariant(true));
        EXPECT_EQ(parameter(u"ReportTitle"_s).toString(), view.caption);
    }
}

TEST_F(OfficePlanner, CustomPhoneSwitchesAndObjectsFollowTheirOptions)
{
    for (int option : {15, 17, 31, 45, 23, 19, 25, 47})
        SetNOption(option, 1);
    // An option stored as 0 turns its switch off; ShowOffice below is off with no option set for
    // it.
    SetNOption(16, 0);
    planner(u"C"_s);
    EXPECT_EQ(parameter(u"ShowPhone"_s), QVariant(true));
    EXPECT_EQ(parameter(u"ShowCell"_s), QVariant(false));
    EXPECT_EQ(parameter(u"ShowFax"_s), QVariant(true));
    EXPECT_EQ(parameter(u"ShowPager"_s), QVariant(true));
    EXPECT_EQ(parameter(u"ShowOffice"_s), QVariant(false));
    // Parameters and objects are switched separately: fPersonOffice shows although ShowOffice is
    // false. The combined address field also shows with no address option set, where the phone
    // report would hide it.
    const std::pair<QString, bool> objects[] = {
        {u"fTitleAndName"_s, false},      {u"fPersonPhone"_s, true},   {u"fPersonCell"_s, false},
        {u"fPersonOffice"_s, true},       {u"fImportantDate"_s, true}, {u"fBirthdate"_s, false},
        {u"fPersonEmail"_s, true},        {u"fPersonEmail2"_s, true},  {u"fEmail2"_s, false},
        {u"fldAddressTypeTitle"_s, true}, {u"subAddressTypes"_s, true}, {u"fldPersonWork"_s, false},
        {u"fldPersonWorkPhone"_s, false}, {u"fldCompanyJobTitleAddressCountry"_s, true},
    };
    for (const auto& [name, isShown] : objects)
        EXPECT_EQ(shown(name), isShown) << name.toStdString();
}

TEST_F(HomePlanner, HomeEditionHidesOfficeObjectsInEveryKind)
{
    // These options are on so that a hidden field is hidden by the edition and not for want of its
    // option.
    for (int option : {83, 84, 85, 86, 87, 23, 37})
        SetNOption(option, 1);
    for (const QString& kind : {u"A"_s, u"P"_s, u"C"_s, u"D"_s}) {
        SCOPED_TRACE(kind.toStdString());
        planner(kind);
        for (int i = 1; i <= 5; ++i)
            EXPECT_FALSE(shown(u"fCustom%1"_s.arg(i)));
        EXPECT_FALSE(shown(u"fPersonOffice"_s));
        EXPECT_EQ(parameter(u"OE"_s), QVariant(false));
        // The two work fields take the place of fPersonOffice here; the Office edition hides them
        // in these kinds.
        if (kind == u"C" || kind == u"D") {
            EXPECT_TRUE(shown(u"fldPersonWorkPhone"_s));
            EXPECT_TRUE(shown(u"fldPersonWork"_s));
        }
        // Only the household's custom fields are held back in this edition; the individual's still
        // show on the detail report.
        if (kind == u"D") {
            EXPECT_TRUE(shown(u"fPersonCustom1"_s));
        }
    }
}

TEST_F(OfficePlanner, KindsShowTheirObjectsFootersAndIndexes)
{
    struct Row
    {
        QString kind;
        std::vector<std::pair<int, double>> options;
        std::vector<std::pair<QString, bool>> objects;
    };
    // With option 10 missing the address report hides its phone fields, although the phone
    // parameters count the missing option as on. The date footers need option 100 to be 1: the
    // last row's 2 leaves them hidden.
    const Row rows[] = {
        {u"A"_s, {}, {{u"fTitleAndName"_s, true}, {u"fFirstPhoneNumber"_s, false},
                      {u"fNotes"_s, false}, {u"fPersonTitleAndName"_s, false},
                      {u"fDateFooter1"_s, false}, {u"fAlphaIndex2"_s, false}}},
        {u"A"_s, {{10, 1}, {100, 1}, {103, 1}},
         {{u"fFirstPhoneNumber"_s, true}, {u"fRemainingPhoneNumbers"_s, true},
          {u"fDateFooter1"_s, true}, {u"fDateFooter2"_s, true}, {u"fAlphaIndex1"_s, true},
          {u"fAlphaIndex2"_s, true}}},
        {u"P"_s, {}, {{u"fldCompanyJobTitleAddressCountry"_s, false}, {u"fFirstPhoneNumber"_s, true},
                      {u"fPersonTitleAndName"_s, false}, {u"subAddressTypes"_s, false}}},
        {u"P"_s, {{9, 1}}, {{u"fldCompanyJobTitleAddressCountry"_s, true}}},
        {u"D"_s, {}, {{u"fNotes"_s, false}, {u"fPersonNotes"_s, false}, {u"fEmail2"_s, true},
                      {u"fPersonCustom5"_s, true}, {u"fldPersonWork"_s, false},
                      {u"subAddressTypes"_s, true}}},
        {u"D"_s, {{11, 1}, {100, 2}, {103, 0}},
         {{u"fNotes"_s, true}, {u"fPersonNotes"_s, true}, {u"fDateFooter2"_s, false},
          {u"fAlphaIndex1"_s, false}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind.toStdString());
        OptionsDatabase.execute(u"delete from NumberOptions"_s);
        for (const auto& [option, value] : row.options)
            SetNOption(option, value);
        planner(row.kind);
        for (const auto& [name, isShown] : row.objects)
            EXPECT_EQ(shown(name), isShown) << name.toStdString();
        // The page break by letter and the index letter must go together, which is checked in
        // every row, also where the row does not list the index.
        EXPECT_EQ(parameter(u"AlphaBreak"_s), QVariant(shown(u"fAlphaIndex1"_s)));
    }
}

TEST_F(OfficePlanner, ParameterLoopLeavesOtherNamesAlone)
{
    planner(u"D"_s);
    // Both parameters are added between two builds, so the second one finds names it does not
    // know. ShowPhones begins with ShowPhone and would be overwritten if names were matched by
    // their beginning.
    Report->addParameter(u"Extra"_s).AddCurrentValue(u"kept"_s);
    Report->addParameter(u"ShowPhones"_s).AddCurrentValue(u"kept too"_s);
    // Quotes and a line break must reach the parameter unchanged, with only a colon added. A label
    // with no text becomes the colon alone.
    SetSOption(500, u"He said \"hi\"\nthen left"_s);
    planner(u"D"_s);
    EXPECT_EQ(parameter(u"Extra"_s).toString(), u"kept"_s);
    EXPECT_EQ(parameter(u"ShowPhones"_s).toString(), u"kept too"_s) << "names match whole";
    EXPECT_EQ(parameter(u"ShowPhone"_s), QVariant(true));
    EXPECT_EQ(parameter(u"lblCustom1"_s).toString(), u"He said \"hi\"\nthen left:"_s);
    EXPECT_EQ(parameter(u"lblIndCustom1"_s).toString(), u":"_s);
}

TEST_F(OfficePlanner, FailingStatementIsReportedUnderThePlannerProcedure)
{
    planner(u"A"_s);
    // Cleared after the good build, so that the count below covers the failing one only. The
    // answer is queued before the prompt that will need it.
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(u"Copy"_s);
    // Only the path is changed; MainDatabase stays open and still gives the right path to restore.
    MainDatabasePath = mFolder.filePath(u"missing.mdb"_s);
    planner(u"A"_s);
    // Restored before the assertions, because a fatal one leaves the test at once and would skip
    // this line.
    MainDatabasePath = MainDatabase.path();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.front().text.contains(u"DoDayTimerReportOE"_s));
    // A failed build must release the toolbar and the busy states just as a good one does.
    EXPECT_TRUE(mainWindow.toolbarEnabled);
    EXPECT_FALSE(mainWindow.busy);
    EXPECT_FALSE(view.busy);
}

} // namespace
} // namespace pendrel::test

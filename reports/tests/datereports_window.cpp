// The date report window driven headless: caption, help and font per code
// and edition, the marking at load, first-use defaults, the column layout,
// footer, parameters and tables, the Select and Preferences buttons, the
// printer set-up, Close and reopen, unloading, and the weekday and age
// beside each date.

#include "foundation/fonts/fonts.h"
#include "platform/forms/forms.h"
#include "platform/report/crviewer.h"
#include "platform/report/designregistry.h"
#include "platform/report/reportrenderer.h"
#include "reports/reportperiod.h"
#include "reports/tests/datereportfixture.h"

#include <QMap>
#include <QMultiMap>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

using DateReportWindow = DateReportFixture<OfficeDatabase>;
using HomeDateReportWindow = DateReportFixture<HomeDatabase>;

// The texts drawn on each of the report's pages, by their place on the page
// (top, then left).
QList<QMap<qreal, QMultiMap<qreal, QString>>> pageTexts(frmBDayRpt* window)
{
    QList<QMap<qreal, QMultiMap<qreal, QString>>> pages;
    report::ReportRenderer* renderer = window->CRViewer1->renderer();
    // With no renderer the list stays empty, so a caller sees no texts at all instead of following
    // a null pointer.
    if (!renderer)
        return pages;
    // Pages are laid out before they are counted, since the loop below relies on pageCount
    // covering the whole report.
    renderer->layoutAll();
    for (int page = 0; page < renderer->pageCount(); ++page) {
        // The reference stays good for this pass because the list grows again only at the start of
        // the next one. Texts share a line when their tops are exactly equal, and the multimap
        // keeps two texts that start at the same left edge.
        QMap<qreal, QMultiMap<qreal, QString>>& byLine = pages.emplace_back();
        for (const report::PageOp& op : renderer->pageOps(page))
            if (op.kind == report::PageOp::Text)
                byLine[op.rect.top()].insert(op.rect.left(), op.text);
    }
    return pages;
}

// Every text drawn on the report's pages.
QStringList shownTexts(frmBDayRpt* window)
{
    // Each drawn text stays an element of its own, so contains() on the result matches a whole
    // text: "Important Date" is not found inside a longer title.
    QStringList texts;
    for (const auto& page : pageTexts(window))
        for (const auto& line : page)
            texts.append(line.values());
    return texts;
}

// The texts of each printed line, left to right and joined by "|".
QStringList shownLines(frmBDayRpt* window)
{
    QStringList lines;
    // The map's values come out in order of their left edge, whatever order the renderer drew them
    // in, so a line reads like "10|Thursday|Birthday|Hal Hale|1990|36".
    for (const auto& page : pageTexts(window))
        for (const auto& line : page)
            lines.append(QStringList(line.values()).join(u'|'));
    return lines;
}

// Tells whether the record's mark is set. The marked column is named after its table: Roof,
// RoofNumber and 1 give "select RoofSelected as s from Roof where RoofNumber = 1". The record has
// to exist, as the field is read without a check for an empty result.
bool selected(const QString& table, const QString& key, int number)
{
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select %1Selected as s from %1 where %2 = %3"_s.arg(table, key).arg(number),
        dao::RecordsetType::Snapshot);
    return rs.field(u"s"_s).toBool();
}

TEST_F(DateReportWindow, CaptionHelpTopicAndFontFollowCodeAndEdition)
{
    // Fonts 7 and 9 get different families before any window opens, so the cases can tell which of
    // the two was used: code B takes 7 and code R takes 9.
    FontRecord dateFont;
    dateFont.setName(u"Liberation Serif"_s);
    SaveFont(7, dateFont);
    FontRecord reminderFont;
    reminderFont.setName(u"Liberation Mono"_s);
    SaveFont(9, reminderFont);
    struct Case
    {
        bool office;
        const char16_t* code;
        const char16_t* caption;
        int help;
        const char16_t* font;
    };
    // The edition changes only the caption of code B; the reminder report keeps its caption, help
    // topic and font in both.
    const Case cases[] = {
        {true, u"B", u"Anniversary and Birthday Report", 2200, u"Liberation Serif"},
        {false, u"B", u"Birthday and Important Date Report", 2200, u"Liberation Serif"},
        {true, u"R", u"Reminder Report", 2198, u"Liberation Mono"},
        {false, u"R", u"Reminder Report", 2198, u"Liberation Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.caption).toStdString());
        // The edition has to be set before open(), because the caption is settled while the window
        // loads.
        CachedOfficeEdition = c.office;
        frmBDayRpt* window = open(QString::fromUtf16(c.code));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf16(c.caption));
        EXPECT_EQ(window->HelpContextID, c.help);
        EXPECT_EQ(window->Report()->object(u"fName"_s).Font().Name(), QString::fromUtf16(c.font));
        // Opening the window also sets the global PictureFont, which has to agree with the font of
        // the report's fields.
        EXPECT_EQ(PictureFont.name(), QString::fromUtf16(c.font));
        EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuReportHelp 1"_s));
        // Unloading makes the next case load a new window; one that is merely closed would be
        // shown again without a second load.
        Forms::unload(window);
    }
    // The edition is a global that outlives this test, so it goes back to the office edition for
    // whatever runs next.
    CachedOfficeEdition = true;
}

TEST_F(DateReportWindow, LoadMarksTheDatedRecordsOfTheKind)
{
    // All marks are cleared first, so any mark found afterwards was set by the load.
    MainDatabase.execute(u"update Roof set RoofListed = 0, RoofSelected = 0"_s);
    MainDatabase.execute(u"update Person set PersonListed = 0, PersonSelected = 0"_s);
    // Never stored: birthdays.
    frmBDayRpt* window = open();
    EXPECT_TRUE(selected(u"Roof"_s, u"RoofNumber"_s, 1));
    EXPECT_TRUE(selected(u"Roof"_s, u"RoofNumber"_s, 2));
    EXPECT_FALSE(selected(u"Roof"_s, u"RoofNumber"_s, 3));
    EXPECT_TRUE(selected(u"Person"_s, u"PersonNumber"_s, 10));
    Forms::unload(window);

    // Option 145 picks the kind of dates: 0 is birthdays, 1 anniversaries, 2 both. With 1 the load
    // marks roof 1, and roof 2, marked for its birthday above, now stays unmarked.
    MainDatabase.execute(u"update Roof set RoofListed = 0, RoofSelected = 0"_s);
    SetNOption(145, 1);
    window = open();
    EXPECT_TRUE(selected(u"Roof"_s, u"RoofNumber"_s, 1));
    EXPECT_FALSE(selected(u"Roof"_s, u"RoofNumber"_s, 2));  // no anniversary, and nothing cleared
    EXPECT_FALSE(selected(u"Roof"_s, u"RoofNumber"_s, 3));
}

TEST_F(DateReportWindow, FirstUseShowsTheColumnsAndKeepsTheKindOfDates)
{
    // The second argument is what GetNOption returns for an option that was not stored, so -1 here
    // confirms that this is a first use.
    ASSERT_EQ(GetNOption(142, -1), -1);
    frmBDayRpt* window = open();
    for (int option : {142, 143, 144})
        EXPECT_EQ(GetNOption(option, -1), 1) << option;
    // The three column options are written on first use, but the kind of dates stays unset. The
    // report then shows both kinds, which gives six labels.
    EXPECT_EQ(GetNOption(145, -1), -1);
    // Both kinds, before and after the first rebuild.
    EXPECT_EQ(dateReportLabelIds().size(), 6);
    window->RefreshReport();
    EXPECT_EQ(dateReportLabelIds().size(), 6);
    EXPECT_FALSE(window->Report()->object(u"fYear"_s).Suppress());
    EXPECT_FALSE(window->Report()->object(u"fAge"_s).Suppress());

    // A kind chosen before keeps its choice.
    Forms::unload(window);
    // A stored -1 reads the same as an option that was not stored, so the next opening takes the
    // first-use path again, this time with birthdays already chosen: four labels instead of six.
    SetNOption(142, -1);
    SetNOption(145, 0);
    window = open();
    EXPECT_EQ(GetNOption(145, -1), 0);
    EXPECT_EQ(dateReportLabelIds().size(), 4);
}

TEST_F(DateReportWindow, OptionalColumnsFollowEachOtherFromTheDay)
{
    struct Case
    {
        int dayOfWeek, year, age, kind;
        QStringList shown;  // in order after the day
    };
    // A column shows only when its option is exactly 1: the third case stores 2 for the day of the
    // week and expects it hidden. The type column appears only for kind 2, where the two kinds
    // need telling apart.
    const Case cases[] = {
        {0, 0, 0, 1, {u"fName"_s}},
        {1, 1, 1, 2, {u"fDayofWeek"_s, u"fType"_s, u"fName"_s, u"fYear"_s, u"fAge"_s}},
        {2, 1, 0, 0, {u"fName"_s, u"fYear"_s}},
        {1, 0, 1, 0, {u"fDayofWeek"_s, u"fName"_s, u"fAge"_s}},
    };
    const QHash<QString, QString> headingOf{
        {u"fDayofWeek"_s, u"tDayofWeek"_s}, {u"fType"_s, u"tType"_s}, {u"fName"_s, u"tName"_s},
        {u"fYear"_s, u"tYear"_s}, {u"fAge"_s, u"fAgeTitle"_s}};
    frmBDayRpt* window = open();
    report::ReportDesign& design = *window->Report();
    // The rule is held by reference and its font by value, so the check after the loop compares
    // the font after four rebuilds with the one from before them.
    const report::ReportObject& rule = design.object(u"lHeading"_s);
    const report::ReportFont ruleFont = rule.Font();
    for (const Case& c : cases) {
        // The four options are packed into one number for the failure message: 1, 0, 1, 0 reads
        // 1010.
        SCOPED_TRACE(c.dayOfWeek * 1000 + c.year * 100 + c.age * 10 + c.kind);
        SetNOption(142, c.dayOfWeek);
        SetNOption(143, c.year);
        SetNOption(144, c.age);
        SetNOption(145, c.kind);
        window->RefreshReport();
        // A column takes the width of its field or of its heading, which
        // grows to print whole in its bold face.
        const report::ReportObject& day = design.object(u"fDay"_s);
        // The first optional column starts 150 past the wider of the day field and its heading.
        // With the day at 1000, a field 300 wide and a heading 400 wide, x is 1000 + 400 + 150 =
        // 1550.
        int x = day.Left() + std::max(day.Width(), design.object(u"tDay"_s).Width()) + 150;
        for (const QString& field : c.shown) {
            EXPECT_EQ(design.object(field).Left(), x) << field.toStdString();
            EXPECT_EQ(design.object(headingOf[field]).Left(), x) << field.toStdString();
            EXPECT_FALSE(design.object(field).Suppress());
            EXPECT_FALSE(design.object(headingOf[field]).Suppress());
            // The age column advances by its heading alone: both sides of the max below then name
            // fAgeTitle, so the width of fAge plays no part.
            const QString advance = field == u"fAge"_s ? u"fAgeTitle"_s : field;
            x += std::max(design.object(advance).Width(), design.object(headingOf[field]).Width())
                 + 150;
        }
        // Columns left out must be hidden together with their headings. The first case shows the
        // name alone, so the other four pairs are checked here.
        for (auto it = headingOf.cbegin(); it != headingOf.cend(); ++it)
            if (!c.shown.contains(it.key())) {
                EXPECT_TRUE(design.object(it.key()).Suppress()) << it.key().toStdString();
                EXPECT_TRUE(design.object(it.value()).Suppress()) << it.value().toStdString();
            }
    }
    // Moving the columns must leave the rest of the design alone: the rule keeps its font and
    // gains no formula, and the month is still left out when it repeats.
    EXPECT_EQ(rule.Font(), ruleFont);
    EXPECT_TRUE(rule.ConditionFormula(report::AfterFormat).isEmpty());
    EXPECT_EQ(design.object(u"fMonth"_s).ConditionFormula(report::SuppressIfDuplicated), u"True"_s);
}

// The day of the week and the age beside a date are those of the date
// printed: next year's for a reminder after the year's end, the report
// year's in the date report.
TEST_F(DateReportWindow, AgesAndWeekdaysAreThoseOfTheDatePrinted)
{
    // The clock is set before any window opens. With 7 days back and 80 ahead, the reminders run
    // from 7 December 2026 to 4 March 2027, across the end of the year.
    setFixedNow(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    addRoof(4, {{u"RoofName"_s, text("Frost")}, {u"FirstName"_s, text("Fay")},
                {u"LastName"_s, text("Frost")}, {u"Birthdate"_s, date(1984, 1, 7)},
                {u"Anniversary"_s, date(2001, 1, 2)}});
    addRoof(5, {{u"RoofName"_s, text("Gale")}, {u"FirstName"_s, text("Gil")},
                {u"LastName"_s, text("Gale")}, {u"Birthdate"_s, date(1988, 2, 29)}});
    // For the anniversary in 3964 the expected line ends at the name, with neither year nor age.
    addRoof(6, {{u"RoofName"_s, text("Hale")}, {u"FirstName"_s, text("Hal")},
                {u"LastName"_s, text("Hale")}, {u"Birthdate"_s, date(1990, 12, 10)},
                {u"Anniversary"_s, date(3964, 1, 3)}});
    // The new roofs must be among the selections to be printed; a later test shows Eve Dale
    // leaving the report once PersonSelections is emptied.
    OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (4), (5), (6)"_s);
    for (int option : {142, 143, 144})
        SetNOption(option, 1);
    SetNOption(145, 2);
    SetNOption(160, 1);
    SetNOption(161, 1);
    SetNOption(162, 80);  // days ahead: into March
    SetNOption(163, 7);   // days back

    struct Case
    {
        const char16_t* code;
        int year;  // ReportYear after opening; 0 leaves the current year
        // Each from the day on (a month repeated from the line above is
        // left out). A 29 February date is kept on 28 February in a year
        // without one: that day prints, with its weekday, and the age is the
        // one reached by then, since such a date's next year begins on
        // 1 March.
        QStringList lines;
    };
    // The same birthday gives different ages by report. Fay, born in 1984, is 43 in the reminders,
    // where 7 January falls in 2027, and 42 in the date report for 2026. Gil, born on 29 February
    // 1988, is 2027 - 1988 = 39 less one on 28 February 2027, so 38.
    const Case cases[] = {
        {u"R", 0,
         {u"10|Thursday|Birthday|Hal Hale|1990|36"_s,
          u"28|Monday|Anniversary|Eve Dale|2010|16"_s,
          u"30|Wednesday|Birthday|Bob Baker"_s,
          u"2|Saturday|Anniversary|Fay Frost|2001|26"_s,
          u"3|Sunday|Anniversary|Hal Hale"_s,
          u"7|Thursday|Birthday|Fay Frost|1984|43"_s,
          u"28|Sunday|Birthday|Gil Gale|1988|38"_s}},
        {u"B", 0,
         {u"2|Friday|Anniversary|Fay Frost|2001|25"_s,
          u"7|Wednesday|Birthday|Fay Frost|1984|42"_s,
          u"28|Saturday|Birthday|Gil Gale|1988|37"_s,
          u"28|Monday|Anniversary|Eve Dale|2010|16"_s}},
        {u"B", 2027,
         {u"7|Thursday|Birthday|Fay Frost|1984|43"_s,
          u"28|Sunday|Birthday|Gil Gale|1988|38"_s,
          u"10|Friday|Birthday|Hal Hale|1990|37"_s}},
        // A leap year keeps the day itself, and the year is reached on it.
        {u"B", 2028,
         {u"7|Friday|Birthday|Fay Frost|1984|44"_s,
          u"29|Tuesday|Birthday|Gil Gale|1988|40"_s}},
        // Before the date's own year there is no age yet.
        {u"B", 1985, {u"2|Wednesday|Anniversary|Fay Frost|2001"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.code).toStdString() + std::to_string(c.year));
        frmBDayRpt* window = open(QString::fromUtf16(c.code));
        // The year is changed on the open window and takes effect with the rebuild. Cases that
        // keep the current year stand first, ahead of those that change this global.
        if (c.year != 0) {
            ReportYear = int16_t(c.year);
            window->RefreshReport();
        }
        const QStringList lines = shownLines(window);
        for (const QString& expected : c.lines) {
            // The match allows a month in front but nothing behind, so an expected line that stops
            // at the name or the year also proves that no age was printed: "December|10|Thursday"
            // and so on passes, an extra "|25" at the end does not.
            const bool shown = std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
                return line == expected || line.endsWith(u'|' + expected);
            });
            EXPECT_TRUE(shown) << expected.toStdString() << " in\n"
                               << lines.join(u'\n').toStdString();
        }
        Forms::unload(window);
    }
}

TEST_F(DateReportWindow, FooterTitleParametersMarginsAndTables)
{
    // Options 100 and 102 turn the footer's print date and page number on or off. Options 200 and
    // 202 are the top and left margins in thousandths of an inch, while the design counts 1440 to
    // the inch: 500 gives 720 and 1250 gives 1800. The right margin is not set here and comes out
    // at one inch.
    SetNOption(100, 0);
    SetNOption(102, 1);
    SetNOption(200, 500);
    SetNOption(202, 1250);
    frmBDayRpt* window = open();
    report::ReportDesign& design = *window->Report();
    EXPECT_TRUE(design.object(u"fFooterDate"_s).Suppress());
    const report::ReportObject& page = design.object(u"fFooterPage"_s);
    EXPECT_FALSE(page.Suppress());
    // The page number ends 150 short of the footer's right edge, so its place follows the page
    // width that the margins leave.
    EXPECT_EQ(page.Left() + page.Width(), design.section(u"sPageFooter"_s).Width() - 150);
    const report::ReportObject& title = design.object(u"fReportTitle"_s);
    EXPECT_EQ(title.Left(), 0);
    EXPECT_EQ(title.Width(), design.section(u"sPageHeader"_s).Width());

    const auto value = [&](const QString& name) {
        return design.ParameterFields().GetItemByName(name).CurrentValue();
    };
    EXPECT_EQ(value(u"ReportTitle"_s).toString(), u"Anniversary and Birthday Report"_s);
    EXPECT_EQ(value(u"ReportYear"_s).toInt(), 2026);
    // Month 0 stands for the whole year; the preferences test sets 3 and is left with March.
    EXPECT_EQ(value(u"ReportMonth"_s).toInt(), 0);
    EXPECT_EQ(value(u"AgeYearHeading"_s).toString(), u"Age/ Years"_s);
    EXPECT_EQ(value(u"OfficeEdition"_s).toBool(), true);
    EXPECT_EQ(design.TopMargin(), 720);
    EXPECT_EQ(design.LeftMargin(), 1800);
    EXPECT_EQ(design.RightMargin(), 1440);
    // The count is asserted first, so the loop cannot pass on an empty list. The tables point at
    // the options database, not at the main one that holds Roof and Person.
    ASSERT_EQ(design.Database().Tables().Count(), 3);
    for (const auto& table : design.Database().Tables())
        EXPECT_EQ(table->Location(), OptionsDatabase.path());

    // The footer's print date comes back with its option; the toolbar is on.
    SetNOption(100, 1);
    // Options are read during a rebuild, so the date stays hidden until this call.
    window->RefreshReport();
    EXPECT_FALSE(design.object(u"fFooterDate"_s).Suppress());
    EXPECT_TRUE(mainWindow.toolbarEnabled);
}

TEST_F(HomeDateReportWindow, HomeEditionShowsImportantDates)
{
    SetNOption(145, 2);
    frmBDayRpt* window = open();
    const QStringList texts = shownTexts(window);
    EXPECT_TRUE(texts.contains(u"Important Date"_s));
    EXPECT_FALSE(texts.contains(u"Anniversary"_s));
    EXPECT_TRUE(texts.contains(u"Able"_s));
    EXPECT_TRUE(texts.contains(u"Important Date and Birthday Report"_s));
}

TEST_F(DateReportWindow, SelectAndPreferencesRebuildOnlyWhenConfirmed)
{
    frmBDayRpt* window = open();
    // Opening the window has already built the report, so the checks below count from here.
    const int before = rebuilds();
    QString titleShown;
    // The command stands in for the dialog and returns the text of the button pressed; anything it
    // changes happens before the window decides whether to rebuild.
    setReportSelectCommand([&](const QString& title) {
        titleShown = title;
        return u"Cancel"_s;
    });
    window->cmdSelect_Click();
    EXPECT_EQ(titleShown, u"Anniversary and Birthday Report"_s);
    EXPECT_TRUE(DialogCancelled);
    EXPECT_EQ(rebuilds(), before);
    EXPECT_TRUE(window->cursor().shape() != Qt::WaitCursor);

    setReportSelectCommand([&](const QString&) {
        // The selection changes while the dialog is open, so Eve Dale disappears only if the
        // rebuild after OK reads the selections afresh.
        OptionsDatabase.execute(u"delete from PersonSelections"_s);
        return u"OK"_s;
    });
    window->cmdSelect_Click();
    EXPECT_FALSE(DialogCancelled);
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_FALSE(shownTexts(window).contains(u"Eve Dale"_s));
    EXPECT_FALSE(mainWindow.busy);

    setReportPreferencesCommand([] { return u"Cancel"_s; });
    window->CommandPreferences_Click();
    EXPECT_EQ(rebuilds(), before + 1);

    // This brings back the selections deleted above; otherwise Eve Dale would be missing whatever
    // the preferences say.
    selectEverybody();
    setReportPreferencesCommand([] {
        // With March chosen, Eve Dale stays and Bob Baker, whose birthday is 30 December, drops
        // out, although both are selected.
        ReportMonth = 3;
        SetNOption(145, 2);
        return u"OK"_s;
    });
    window->CommandPreferences_Click();
    EXPECT_EQ(rebuilds(), before + 2);
    const QStringList texts = shownTexts(window);
    EXPECT_TRUE(texts.contains(u"Eve Dale"_s));
    EXPECT_TRUE(texts.contains(u"March"_s));
    EXPECT_FALSE(texts.contains(u"July"_s));
    EXPECT_FALSE(texts.contains(u"Bob Baker"_s));
}

TEST_F(DateReportWindow, PrinterSetupRebuildsForTheChosenPaper)
{
    frmBDayRpt* window = open();
    // The width is copied before the set-up, as the rebuild resizes the section.
    const int portrait = window->Report()->section(u"sPageHeader"_s).Width();
    const int before = rebuilds();
    PrinterSetupChoice choice;
    choice.printerName = recorder->deviceName();
    choice.paperSize = 1;
    choice.orientation = 2;
    // The answer is queued before PrinterSetup asks for it. Paper 1 is Letter and orientation 2 is
    // landscape.
    scriptedPrompts().answerSetup(choice);
    window->PrinterSetup();
    EXPECT_EQ(rebuilds(), before + 1);
    EXPECT_EQ(window->Report()->PaperOrientation(), 2);
    // Letter across, less the two one-inch margins.
    EXPECT_EQ(window->Report()->section(u"sPageHeader"_s).Width(), 11 * 1440 - 2 * 1440);
    EXPECT_GT(window->Report()->section(u"sPageHeader"_s).Width(), portrait);
    // The renderer must take up the new orientation too, not just the design, or the pages drawn
    // would not match the layout.
    EXPECT_EQ(window->CRViewer1->renderer()->orientation(), QPageLayout::Landscape);
}

TEST_F(DateReportWindow, CloseKeepsTheWindowAndItsChoicesForTheNextOpening)
{
    frmBDayRpt* window = open();
    ReportMonth = 5;
    ReportYear = 2030;
    // Clearing the marks is a probe: a load would set roof 1 again, so a mark still clear after
    // reopening shows that the load did not run twice.
    MainDatabase.execute(u"update Roof set RoofSelected = 0"_s);
    window->cmdClose_Click();
    EXPECT_EQ(CurrentActivity, u" "_s);
    EXPECT_TRUE(ReturnToAddressBook);
    EXPECT_TRUE(mainWindow.calls.contains(u"HideForms"_s));
    EXPECT_EQ(mainWindow.calls.last(), u"SetMenuOptions Select"_s);
    // Close only hides the window, so loaded() still returns it; the assertion stops the test
    // before a pointer to an unloaded window could be used.
    ASSERT_EQ(frmBDayRpt::loaded(), window);
    EXPECT_FALSE(window->isVisible());

    EXPECT_EQ(open(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ReportMonth, 5);
    // The year was changed after the report was first built, and nothing here calls RefreshReport,
    // so 2030 reaches the parameter through closing and reopening.
    EXPECT_EQ(window->Report()->ParameterFields().GetItemByName(u"ReportYear"_s).CurrentValue().toInt(),
              2030);
    EXPECT_FALSE(selected(u"Roof"_s, u"RoofNumber"_s, 1));  // no second load
}

TEST_F(DateReportWindow, UnloadReturnsToTheAddressBookOnlyWhenAsked)
{
    auto* book = new Form(u"AddressBookOE"_s);
    Forms::load(book);
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        frmBDayRpt* window = open();
        // Calls made while opening are dropped, so the checks below see those of the unload alone.
        mainWindow.calls.clear();
        // The flag is set after opening and read by the unload. When it is false the activity
        // stays "B" and the address book is not shown; the help menu item is hidden either way.
        ReturnToAddressBook = back;
        Forms::unload(window);
        EXPECT_EQ(CurrentActivity, back ? u" "_s : u"B"_s);
        EXPECT_EQ(mainWindow.calls.contains(u"setChildVisible AddressBookOE 1"_s), back);
        EXPECT_TRUE(mainWindow.calls.contains(u"setMenuItemVisible mnuReportHelp 0"_s));
        EXPECT_EQ(frmBDayRpt::loaded(), nullptr);
    }
}

TEST_F(DateReportWindow, RebuildLeftThroughTheErrorHandlerRestoresToolbarAndPointer)
{
    // A design that lacks the day column: the layout cannot start from it.
    report::DesignRegistry::instance().add(u"BDayRpt"_s, [] {
        auto design = std::make_unique<report::ReportDesign>(u"BDayRpt"_s);
        for (const QString& name : {u"ReportTitle"_s, u"ReportYear"_s, u"ReportMonth"_s,
                                    u"AgeYearHeading"_s, u"OfficeEdition"_s})
            design->addParameter(name);
        design->addSection(u"sPageHeader"_s, report::PageHeader, 300)
            .add(u"fReportTitle"_s, report::FieldObject);
        return design;
    });
    // Opening the window runs the rebuild, so the answer to its error prompt has to be waiting
    // beforehand.
    scriptedPrompts().answer(u"Copy"_s);  // leaves the rebuild
    frmBDayRpt* window = open();
    // The registry is shared by all tests, so the real design goes back before the first assertion
    // that could end this one early.
    registerDateReportDesign();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.contains(u"RefreshReport"_s));
    // The rebuild did not reach its normal end, so an enabled toolbar and an ordinary pointer show
    // that the error path undoes both as well.
    EXPECT_TRUE(mainWindow.toolbarEnabled);
    EXPECT_NE(window->cursor().shape(), Qt::WaitCursor);
}

} // namespace
} // namespace pendrel::test

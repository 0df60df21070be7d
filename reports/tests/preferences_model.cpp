// The report preferences without a window: loading the controls from the
// option store, the rules of the size lists, footer boxes, "Select All" and
// the report type, and what OK writes, in which order.

#include "reports/preferences/preferencesmodel.h"
#include "reports/tests/preferencesstore.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// A test fills a RecordingOptionStore, loads a PreferencesModel from it through Loaded, changes
// controls by name and then checks control values and states or what save wrote. The store holds
// the current numbers and texts and also logs the writes, so both the final values and their order
// can be compared. Loading again from the same store shows what an earlier save left there. This
// fixed date stands for today, so results do not depend on the day of the run; the reminder form
// takes its year, 2026, from it.
const QDate kToday(2026, 7, 4);

// Both ends are included, so range(12, 27) gives 16 numbers; a start above the end gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> numbers;
    for (int n = from; n <= to; ++n)
        numbers.append(n);
    return numbers;
}

// Builds the model for one edition and loads it in a single step. The store is used only during
// construction, so a test that saves passes a store again, and the public model can be edited
// further.
struct Loaded
{
    // Month 0 stands for all months, and 1 to 12 are the calendar months.
    explicit Loaded(bool office, const QString& code, RecordingOptionStore& options,
                    int16_t year = 2024, int16_t month = 0)
        : model(office)
    {
        model.load(code, options, year, month, kToday);
    }
    PreferencesModel model;
};

// ---------------------------------------------------------------------------
// Loading

TEST(PreferencesLoad, FreshStoreInBothLayouts)
{
    // One store serves all three loads of an edition. That works because loading writes nothing,
    // so the store is still fresh for the second and third.
    for (bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office" : "Home");
        RecordingOptionStore options;
        Loaded a(office, u"A"_s, options);
        const PreferencesModel& m = a.model;
        for (const QString& box : {u"CheckShowPhone"_s, u"CheckShowCountry"_s, u"CheckDate(2)"_s,
                                   u"CheckNameIndex(2)"_s, u"CheckPageNumber(2)"_s,
                                   u"CheckAlphaBreak(4)"_s, u"CheckDate(1)"_s})
            EXPECT_EQ(m.value(box), 0) << box.toStdString();
        // listText gives the wording of the chosen item, while value gives its index, here 0.
        EXPECT_EQ(m.listText(u"cboASize"_s), u"Standard (8.5 x 11)"_s);
        // Home opens on one column; Office on no column at all.
        EXPECT_EQ(m.value(u"OptAColumns(1)"_s), office ? 0 : 1);
        // Buttons are 0 or 1, so a sum of 0 means that neither is chosen.
        EXPECT_EQ(m.value(u"OptAColumns(2)"_s) + m.value(u"OptAColumns(3)"_s), 0);
        if (office) {
            EXPECT_EQ(m.listText(u"cboADisplayName"_s), u"Last, First"_s);
        } else {
            // In the Home layout the control does not exist at all, which is different from being
            // hidden.
            EXPECT_FALSE(m.has(u"cboADisplayName"_s));
        }
        EXPECT_TRUE(options.written.isEmpty());

        Loaded b(office, u"B"_s, options);
        EXPECT_EQ(b.model.listText(u"cmbReportType"_s), u"Birthdays"_s);
        // The fourth Office entry is "Reminders", at index 3.
        EXPECT_EQ(b.model.control(u"cmbReportType"_s).items.size(), office ? 4 : 3);
        EXPECT_EQ(b.model.value(u"chkDisplayYear"_s), 0);

        Loaded c(office, u"C"_s, options);
        for (int item : customItemNumbers(office))
            EXPECT_EQ(c.model.value(u"Checkitem(%1)"_s.arg(item)), 0) << item;
    }
}

TEST(PreferencesLoad, StoredValuesOfAnyKindGiveValidControls)
{
    struct Row
    {
        bool office;
        int option;
        double stored;
        QString control;
        int expected;
    };
    // Rounding takes halves to the even number, so 2.5 selects item 2 or two columns. An index
    // past the end of a list, such as 7 for the sizes or 5 for the name order, falls back to item
    // 0, and so does -1. For the kind's own boxes only a result of 1 ticks: 1.4 does, 2 and -1 do
    // not.
    const Row rows[] = {
        // Flags of the kind's own boxes count the nearest whole number...
        {false, 10, 1, u"CheckShowPhone"_s, 1},
        {false, 10, 1.4, u"CheckShowPhone"_s, 1},
        {false, 10, -1, u"CheckShowPhone"_s, 0},
        {true, 74, 2, u"CheckShowTitle"_s, 0},
        // ...footer boxes only an exact 1.
        {false, 100, 1, u"CheckDate(2)"_s, 1},
        {false, 100, 1.4, u"CheckDate(2)"_s, 0},
        {true, 101, 0, u"CheckNameIndex(2)"_s, 0},
        // Sizes and name orders: out of range chooses the first item.
        {false, 52, 2, u"cboASize"_s, 2},
        {false, 52, 2.5, u"cboASize"_s, 2},
        {false, 52, -1, u"cboASize"_s, 0},
        {true, 52, 7, u"cboASize"_s, 0},
        {true, 70, 1, u"cboADisplayName"_s, 1},
        {true, 70, 5, u"cboADisplayName"_s, 0},
        // Columns: only 1, 2 or 3 choose a button.
        {false, 60, 2, u"OptAColumns(2)"_s, 1},
        {false, 60, 2.5, u"OptAColumns(2)"_s, 1},
        {false, 60, 3, u"OptAColumns(3)"_s, 1},
        {true, 60, 1, u"OptAColumns(1)"_s, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(u"%1 option %2 = %3"_s.arg(row.office).arg(row.option).arg(row.stored)
                         .toStdString());
        RecordingOptionStore options;
        options.numbers.insert(row.option, row.stored);
        Loaded a(row.office, u"A"_s, options);
        EXPECT_EQ(a.model.value(row.control), row.expected);
    }
    // A column count of -1 (upgraded files), 0 or 4 chooses no button in
    // either layout.
    for (bool office : {false, true})
        for (double stored : {-1.0, 0.0, 4.0, 1e12}) {
            // The value 1e12 does not fit a 32-bit integer, so it also covers numbers too large to
            // convert: they choose no button instead of failing the load.
            RecordingOptionStore options;
            options.numbers.insert(61, stored);
            Loaded p(office, u"P"_s, options);
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(p.model.value(u"OptPColumns(%1)"_s.arg(i)), 0) << stored;
        }
}

TEST(PreferencesLoad, FramesCaptionsHelpAndWindowSize)
{
    struct Row
    {
        bool office;
        QString code;
        // Selects one of the five frames FramePreferences(1) to (5). B and R share the fifth and
        // differ in caption, and their help topic is not that of the other kinds.
        int frame;
        QString caption;
        int help;
        int width;
        int height;
    };
    const Row rows[] = {
        {false, u"A"_s, 1, u"Address Report Preferences"_s, 2211, 4815, 3255},
        {true, u"A"_s, 1, u"Address Report Preferences"_s, 2211, 4815, 3495},
        {false, u"P"_s, 2, u"Phone Report Preferences"_s, 2211, 4815, 3015},
        {true, u"P"_s, 2, u"Phone Report Preferences"_s, 2211, 4815, 3615},
        {false, u"D"_s, 3, u"Detail Report Preferences"_s, 2211, 4815, 3015},
        {true, u"D"_s, 3, u"Detail Report Preferences"_s, 2211, 4815, 2895},
        {false, u"C"_s, 4, u"Custom Report Preferences"_s, 2211, 5775, 5655},
        {true, u"C"_s, 4, u"Custom Report Preferences"_s, 2211, 5295, 6495},
        {false, u"B"_s, 5, u"Birthday/Important Date Report Preferences"_s, 2221, 4815, 3975},
        {true, u"B"_s, 5, u"Birthday/Anniversary Report Preferences"_s, 2221, 4815, 3495},
        {true, u"R"_s, 5, u"Reminder Report Preferences"_s, 2221, 4815, 3495},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.code + (row.office ? u" Office"_s : u" Home"_s)).toStdString());
        RecordingOptionStore options;
        Loaded loaded(row.office, row.code, options);
        const PreferencesModel& m = loaded.model;
        EXPECT_EQ(m.frameIndex(), row.frame);
        EXPECT_EQ(m.caption(), row.caption);
        EXPECT_EQ(m.helpTopic(), row.help);
        // Exactly one frame may be visible, since all of them belong to the same window.
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(m.isVisible(u"FramePreferences(%1)"_s.arg(i)), i == row.frame) << i;
        const auto& frame = m.control(u"FramePreferences(%1)"_s.arg(row.frame));
        EXPECT_EQ(frame.place, QRect(0, 0, row.width, row.height));
        EXPECT_FALSE(frame.bordered);
        // The button row right-aligned directly below the frame.
        EXPECT_EQ(m.control(u"Framebuttons"_s).place,
                  QRect(row.width - 3375, row.height, 3375, 735));
        EXPECT_EQ(m.clientPlace(), QRect(0, 0, row.width, row.height + 735));
        // Every control of the frame lies inside it.
        for (const auto& c : m.controls())
            if (c.container == frame.name && c.visible) {
                EXPECT_TRUE(QRect(0, 0, row.width, row.height).contains(c.place)) << c.name.toStdString();
        }
    }
}

TEST(PreferencesLoad, DateFrameYearMonthAndReminderForm)
{
    RecordingOptionStore options;
    Loaded b(false, u"B"_s, options, 2024, 0);
    EXPECT_EQ(b.model.text(u"cmbYear"_s), u"2024"_s);
    QStringList years;
    // The list reaches ten years to either side of the report's year, 21 entries for 2024.
    for (int y = 2014; y <= 2034; ++y)
        years.append(QString::number(y));
    EXPECT_EQ(b.model.control(u"cmbYear"_s).items, years);
    EXPECT_EQ(b.model.listText(u"cmbMonth"_s), u"All Months"_s);
    // Item 0 is "All Months", so the index in the list equals the month number and 12 shows
    // December.
    Loaded december(false, u"B"_s, options, 2024, 12);
    EXPECT_EQ(december.model.listText(u"cmbMonth"_s), u"December"_s);

    // The reminder form: the current year and all months whatever the
    // report holds, the lists hidden and the boxes moved up in a column.
    Loaded r(true, u"R"_s, options, 1999, 5);
    const PreferencesModel& m = r.model;
    EXPECT_EQ(m.text(u"cmbYear"_s), u"2026"_s);
    // The year is only the text of the box, as its list is left unfilled.
    EXPECT_TRUE(m.control(u"cmbYear"_s).items.isEmpty());
    EXPECT_EQ(m.value(u"cmbMonth"_s), 0);
    for (const QString& name : {u"cmbYear"_s, u"cmbMonth"_s, u"cmbReportType"_s,
                                u"lblShowReport"_s, u"lblMonth"_s, u"lblYear"_s})
        EXPECT_FALSE(m.isVisible(name)) << name.toStdString();
    // A copy that moves down with the loop: each control must start 150 below the bottom of the
    // one before, so the names have to be listed from top to bottom. The first box takes the
    // height of the hidden type list.
    QRect above = m.control(u"chkDisplayYear"_s).place;
    EXPECT_EQ(above.top(), m.control(u"cmbReportType"_s).place.top());
    for (const QString& name : {u"chkDisplayAge"_s, u"chkDisplayDayOfWeek"_s, u"fraFooter5"_s}) {
        const QRect place = m.control(name).place;
        EXPECT_EQ(place.top(), above.top() + above.height() + 150) << name.toStdString();
        above = place;
    }
}

TEST(PreferencesLoad, StoredReportTypes)
{
    struct Row
    {
        bool office;
        std::optional<double> stored;
        QString shown;
        bool monthEnabled;
    };
    // The month and year controls follow the kind shown, not the number stored: 3 disables them in
    // Office, where it means reminders, but leaves them enabled in Home, where it shows as "Both".
    const Row rows[] = {
        {false, std::nullopt, u"Birthdays"_s, true},
        {false, 1, u"Important Dates"_s, true},
        {true, 1, u"Anniversaries"_s, true},
        {true, 3, u"Reminders"_s, false},
        // A kind the Home list lacks shows as both, as the report reads it.
        {false, 3, u"Both"_s, true},
        {false, -1, u"Both"_s, true},
    };
    for (const Row& row : rows) {
        RecordingOptionStore options;
        // An absent option is tested by not inserting it, since a stored 0 would be a value of its
        // own.
        if (row.stored)
            options.numbers.insert(145, *row.stored);
        Loaded b(row.office, u"B"_s, options);
        EXPECT_EQ(b.model.listText(u"cmbReportType"_s), row.shown);
        for (const QString& name : {u"lblMonth"_s, u"lblYear"_s, u"cmbMonth"_s, u"cmbYear"_s})
            EXPECT_EQ(b.model.isEnabled(name), row.monthEnabled) << name.toStdString();
    }
}

TEST(PreferencesLoad, OfficeCustomCaptionsAndTabs)
{
    RecordingOptionStore options;
    // Option 500 captions item 83, 511 item 89 and 504 item 87. Items 84 and 88 have no text
    // stored and keep their defaults, which are numbered separately: "Custom Field 2" for 84 and
    // "Custom Field 1" for 88.
    options.texts.insert(500, u"Spouse"_s);
    options.texts.insert(511, u"Pet"_s);
    options.texts.insert(504, u"Club"_s);
    Loaded c(true, u"C"_s, options);
    const PreferencesModel& m = c.model;
    EXPECT_EQ(m.control(u"Checkitem(83)"_s).caption, u"Spouse"_s);
    EXPECT_EQ(m.control(u"Checkitem(84)"_s).caption, u"Custom Field 2"_s);
    EXPECT_EQ(m.control(u"Checkitem(87)"_s).caption, u"Club"_s);
    EXPECT_EQ(m.control(u"Checkitem(88)"_s).caption, u"Custom Field 1"_s);
    EXPECT_EQ(m.control(u"Checkitem(89)"_s).caption, u"Pet"_s);

    EXPECT_EQ(m.listText(u"TabStrip1"_s), u"Main Options"_s);
    EXPECT_TRUE(m.isVisible(u"fraMain"_s));
    EXPECT_FALSE(m.isVisible(u"fraIndividual"_s));
    const QRect strip = m.control(u"TabStrip1"_s).place;
    const QRect main = m.control(u"fraMain"_s).place;
    // Both tab frames sit inside the strip's area; the main one begins 320 below its top and is
    // centred across its width.
    EXPECT_EQ(main.top(), strip.top() + 320);
    EXPECT_EQ(main.left(), strip.left() + (strip.width() - main.width()) / 2);

    // A second name for the same model: changes made through edit are visible through the constant
    // reference m.
    PreferencesModel& edit = c.model;
    edit.setValue(u"TabStrip1"_s, 1);
    EXPECT_FALSE(m.isVisible(u"fraMain"_s));
    EXPECT_TRUE(m.isVisible(u"fraIndividual"_s));
    edit.setValue(u"TabStrip1"_s, 0);
    EXPECT_TRUE(m.isVisible(u"fraMain"_s));
}

// The size rule has to run during the load as well, not only when the user changes the list.
// Disabling keeps the stored choices: two columns and the name index stay set.
TEST(PreferencesLoad, StoredPlannerSizeDisablesFromTheStart)
{
    RecordingOptionStore options;
    options.numbers.insert(52, 1);
    options.numbers.insert(60, 2);
    options.numbers.insert(101, 1);
    Loaded a(false, u"A"_s, options);
    EXPECT_EQ(a.model.listText(u"cboASize"_s), u"Planner (5.5 x 8.5)"_s);
    for (const QString& name : {u"FrameAColumns"_s, u"OptAColumns(1)"_s, u"OptAColumns(2)"_s,
                                u"OptAColumns(3)"_s, u"CheckNameIndex(2)"_s,
                                u"CheckPageNumber(2)"_s})
        EXPECT_FALSE(a.model.isEnabled(name)) << name.toStdString();
    EXPECT_EQ(a.model.value(u"OptAColumns(2)"_s), 1);
    EXPECT_EQ(a.model.value(u"CheckNameIndex(2)"_s), 1);
}

// ---------------------------------------------------------------------------
// Control rules

TEST(PreferencesControls, SizeListsEnableColumnsAndFooterBoxes)
{
    struct Frame
    {
        QString code;
        QString letter;
        // The footer copies are numbered per frame: 2 for A, 3 for P, 4 for D and 1 for C. The
        // custom frame also governs Checkitem(12).
        QStringList governed;
    };
    const Frame frames[] = {
        {u"A"_s, u"A"_s, {u"CheckNameIndex(2)"_s, u"CheckPageNumber(2)"_s}},
        {u"P"_s, u"P"_s, {u"CheckNameIndex(3)"_s, u"CheckPageNumber(3)"_s}},
        {u"D"_s, u"D"_s, {u"CheckNameIndex(4)"_s, u"CheckPageNumber(4)"_s}},
        {u"C"_s, u"C"_s,
         {u"Checkitem(12)"_s, u"CheckNameIndex(1)"_s, u"CheckPageNumber(1)"_s}},
    };
    for (bool office : {false, true})
        for (const Frame& frame : frames) {
            SCOPED_TRACE((frame.code + (office ? u" Office"_s : u" Home"_s)).toStdString());
            RecordingOptionStore options;
            Loaded loaded(office, frame.code, options);
            PreferencesModel& m = loaded.model;
            QStringList governed = frame.governed;
            // The column controls are appended, so the first entry is still the frame's own box,
            // which is ticked below to show that its value survives.
            governed += {u"Frame%1Columns"_s.arg(frame.letter),
                         u"Opt%1Columns(1)"_s.arg(frame.letter),
                         u"Opt%1Columns(2)"_s.arg(frame.letter),
                         u"Opt%1Columns(3)"_s.arg(frame.letter)};
            const QString list = u"cbo%1Size"_s.arg(frame.letter);
            m.setValue(u"Opt%1Columns(3)"_s.arg(frame.letter), 1);
            m.setValue(governed.first(), 1);
            // The sequence switches back and forth between disabled and enabled. An index of -1,
            // nothing selected, counts as the standard size and enables the controls.
            for (int size : {1, 0, 2, -1, 0}) {
                m.setValue(list, size);
                const bool standard = size <= 0;
                for (const QString& name : governed)
                    EXPECT_EQ(m.isEnabled(name), standard) << name.toStdString() << " size " << size;
                // Values stay as they were; date and page break stay enabled.
                EXPECT_EQ(m.value(u"Opt%1Columns(3)"_s.arg(frame.letter)), 1);
                EXPECT_EQ(m.value(governed.first()), 1);
                // Date and page-break boxes are found by the start of their names, because their
                // numbers differ between frames; hidden copies are left out.
                for (const auto& c : m.controls())
                    if ((c.name.startsWith(u"CheckDate(") || c.name.startsWith(u"CheckAlphaBreak("))
                        && c.visible) {
                        EXPECT_TRUE(c.enabled) << c.name.toStdString();
                    }
            }
        }
}

TEST(PreferencesControls, FooterCopiesFollowIntoBoxOne)
{
    RecordingOptionStore options;
    Loaded loaded(true, u"P"_s, options);
    PreferencesModel& m = loaded.model;
    // A change travels from the frame's copy to box 1, and from there to no other copy, so boxes
    // 2, 4 and 5 stay clear.
    m.setValue(u"CheckPageNumber(3)"_s, 1);
    EXPECT_EQ(m.value(u"CheckPageNumber(1)"_s), 1);
    for (int i : {2, 4, 5})
        EXPECT_EQ(m.value(u"CheckPageNumber(%1)"_s.arg(i)), 0) << i;

    // The page-break family numbers the Address box 4.
    m.setValue(u"CheckAlphaBreak(1)"_s, 1);
    // Box 4 is already 0 at this point, yet setting it must still clear box 1. Skipping an
    // assignment because the value is unchanged would break this.
    m.setValue(u"CheckAlphaBreak(4)"_s, 0);
    EXPECT_EQ(m.value(u"CheckAlphaBreak(1)"_s), 0);

    // Box 1 itself changes no copy; the date frame's box 5 feeds box 1.
    m.setValue(u"CheckDate(1)"_s, 1);
    for (int i = 2; i <= 5; ++i)
        EXPECT_EQ(m.value(u"CheckDate(%1)"_s.arg(i)), 0) << i;
    m.setValue(u"CheckDate(5)"_s, 1);
    m.setValue(u"CheckDate(1)"_s, 0);
    // Box 5 still holds 1, so this is again an assignment of the same value, and it has to bring
    // box 1 back to 1.
    m.setValue(u"CheckDate(5)"_s, 1);
    EXPECT_EQ(m.value(u"CheckDate(1)"_s), 1);

    // The load copies box 1 into every box of its family.
    options.numbers.insert(102, 1);
    options.numbers.insert(101, 0);
    Loaded again(true, u"D"_s, options);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(again.model.value(u"CheckPageNumber(%1)"_s.arg(i)), 1) << i;
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(again.model.value(u"CheckNameIndex(%1)"_s.arg(i)), 0) << i;
}

TEST(PreferencesControls, OfficeSelectAllWorksOnTheTabShown)
{
    RecordingOptionStore options;
    // Ticks Checkitem(12), which is in neither tab's list: the count for the main tab is still 0
    // below, and "Select All" must leave this box alone.
    options.numbers.insert(12, 1);
    Loaded loaded(true, u"C"_s, options);
    PreferencesModel& m = loaded.model;
    const QStringList main = m.frameControls(u"fraMain"_s);
    const QStringList individual = m.frameControls(u"fraIndividual"_s);
    EXPECT_EQ(main.size(), 23);
    EXPECT_EQ(individual.size(), 19);
    auto ticked = [&](const QStringList& boxes) {
        int count = 0;
        for (const QString& box : boxes)
            count += m.value(box);
        return count;
    };

    m.setValue(u"TabStrip1"_s, 1);
    // One box is ticked beforehand, so "Select All" is seen to set all 19 and not to reverse each
    // box.
    m.setValue(individual[3], 1);
    m.setValue(u"chkIncludeAll"_s, 1);
    EXPECT_EQ(ticked(individual), 19);
    EXPECT_EQ(ticked(main), 0);
    m.setValue(u"chkIncludeAll"_s, 0);
    EXPECT_EQ(ticked(individual), 0);
    EXPECT_EQ(m.value(u"Checkitem(12)"_s), 1);

    // Ticked on the main tab, then clicked again on the individual one: it
    // clears, and clears the individual boxes only.
    m.setValue(u"TabStrip1"_s, 0);
    m.setValue(u"chkIncludeAll"_s, 1);
    EXPECT_EQ(ticked(main), 23);
    // The "Select All" box is shared by the two tabs and keeps its tick on a change of tab, so the
    // next click unticks it. It then acts on the tab shown now, not on the one where it was
    // ticked.
    m.setValue(u"TabStrip1"_s, 1);
    m.setValue(individual[0], 1);
    m.setValue(u"chkIncludeAll"_s, 0);
    EXPECT_EQ(ticked(individual), 0);
    EXPECT_EQ(ticked(main), 23);
}

TEST(PreferencesControls, RemindersDisableMonthAndYear)
{
    RecordingOptionStore options;
    Loaded b(true, u"B"_s, options, 2024, 3);
    PreferencesModel& m = b.model;
    const QStringList governed = {u"lblMonth"_s, u"lblYear"_s, u"cmbMonth"_s, u"cmbYear"_s};
    // Index 3 is "Reminders". The month and year are only disabled: March and 2024 stay in place
    // for when another kind is chosen.
    m.setValue(u"cmbReportType"_s, 3);
    for (const QString& name : governed)
        EXPECT_FALSE(m.isEnabled(name)) << name.toStdString();
    EXPECT_EQ(m.value(u"cmbMonth"_s), 3);
    EXPECT_EQ(m.text(u"cmbYear"_s), u"2024"_s);
    m.setValue(u"cmbReportType"_s, 2);
    for (const QString& name : governed)
        EXPECT_TRUE(m.isEnabled(name)) << name.toStdString();
}

// ---------------------------------------------------------------------------
// Saving

TEST(PreferencesSave, OptionsWrittenPerCodeAndEditionInOrder)
{
    // These four options close the list for every code, including one without a frame of its own.
    const QList<int> footer = {100, 101, 102, 103};
    struct Row
    {
        bool office;
        QString code;
        QList<int> written;
    };
    // The order is part of the check: the date report writes 144 before 143. Office adds its name
    // and title options after the size, as in 70, 74 and 75 for A. The custom report ends its
    // items at 27 in Home but goes on to 28 and further ranges in Office. The unknown code X
    // writes the footer options alone.
    const QList<Row> rows = {
        {false, u"A"_s, QList<int>{10, 28, 60, 52} + footer},
        {true, u"A"_s, QList<int>{10, 28, 60, 52, 70, 74, 75} + footer},
        {false, u"P"_s, QList<int>{9, 61, 54} + footer},
        {true, u"P"_s, QList<int>{9, 61, 54, 71, 81, 82, 80} + footer},
        {false, u"D"_s, QList<int>{11, 62, 55} + footer},
        {true, u"D"_s, QList<int>{11, 62, 55, 72} + footer},
        {false, u"C"_s, range(12, 27) + QList<int>{37, 63, 53} + footer},
        {true, u"C"_s,
         range(12, 28) + range(31, 36) + range(38, 46) + range(83, 92)
             + QList<int>{47, 63, 53, 73} + footer},
        {true, u"B"_s, QList<int>{142, 144, 143, 145} + footer},
        {true, u"R"_s, QList<int>{142, 144, 143, 145} + footer},
        {false, u"X"_s, footer},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE((row.code + (row.office ? u" Office"_s : u" Home"_s)).toStdString());
        RecordingOptionStore options;
        Loaded loaded(row.office, row.code, options);
        int16_t year = 2024, month = 0;
        EXPECT_EQ(loaded.model.save(options, year, month), PreferencesModel::SaveResult::Saved);
        // The store starts empty and nothing was edited, so a save writes every option of the
        // kind, not just changed ones.
        EXPECT_EQ(options.writtenNumbers(), row.written);
    }
}

TEST(PreferencesSave, ValuesComeFromTheControlsAsTheyStand)
{
    RecordingOptionStore options;
    options.numbers.insert(28, 1);
    Loaded a(true, u"A"_s, options);
    PreferencesModel& m = a.model;
    // Disabled column buttons are saved like any other; box 1 of the
    // footer holds what the frame's copy shows.
    m.setValue(u"OptAColumns(2)"_s, 1);
    // Size 1 disables the column buttons after two columns were chosen, and the 2 must still reach
    // option 60.
    m.setValue(u"cboASize"_s, 1);
    m.setValue(u"CheckPageNumber(2)"_s, 1);
    m.setValue(u"cboADisplayName"_s, 1);
    // The address frame has no year to check, so a save succeeds with both at 0.
    int16_t year = 0, month = 0;
    ASSERT_EQ(m.save(options, year, month), PreferencesModel::SaveResult::Saved);
    EXPECT_EQ(options.numbers.value(60), 2);
    EXPECT_EQ(options.numbers.value(52), 1);
    EXPECT_EQ(options.numbers.value(102), 1);
    EXPECT_EQ(options.numbers.value(70), 1);
    EXPECT_EQ(options.numbers.value(28), 1);

    // No column chosen (the Office layout's fresh store) is stored as 3.
    RecordingOptionStore fresh;
    Loaded p(true, u"P"_s, fresh);
    ASSERT_EQ(p.model.save(fresh, year, month), PreferencesModel::SaveResult::Saved);
    // The three buttons are read in turn and the last one is the fallback, so a load followed by
    // an unchanged save turns a missing count into 3.
    EXPECT_EQ(fresh.numbers.value(61), 3);

    // Clearing "Job Title" on the custom frame clears the address report's
    // country: both are option 28.
    Loaded c(true, u"C"_s, options);
    EXPECT_EQ(c.model.value(u"Checkitem(28)"_s), 1);
    c.model.setValue(u"Checkitem(28)"_s, 0);
    ASSERT_EQ(c.model.save(options, year, month), PreferencesModel::SaveResult::Saved);
    Loaded again(true, u"A"_s, options);
    EXPECT_EQ(again.model.value(u"CheckShowCountry"_s), 0);

    // The Home layout keeps the hidden work-phone item as it loaded.
    RecordingOptionStore home;
    home.numbers.insert(22, 1);
    Loaded hc(false, u"C"_s, home);
    // Option 22 is written from a control the user cannot see, so the value must survive the round
    // trip. Option 28 lies outside the Home range and is not written at all.
    ASSERT_EQ(hc.model.save(home, year, month), PreferencesModel::SaveResult::Saved);
    EXPECT_EQ(home.numbers.value(22), 1);
    EXPECT_FALSE(home.writtenNumbers().contains(28));
}

TEST(PreferencesSave, YearCheck)
{
    struct Row
    {
        QString typed;
        std::optional<int> year;
    };
    // The text is read as a number first and rounded half to even, and only then checked: 2024.5
    // gives 2024 and 2025.5 gives 2026, while 0.5 becomes 0 and 9999.5 becomes 10000, both out of
    // range. Surrounding blanks and a thousands comma are accepted.
    const Row rows[] = {
        {u"2024"_s, 2024},  {u"1"_s, 1},         {u"9999"_s, 9999},  {u" 2030 "_s, 2030},
        {u"2024.5"_s, 2024}, {u"2025.5"_s, 2026}, {u"2,024"_s, 2024},
        {u"0"_s, {}},       {u"10000"_s, {}},    {u"abc"_s, {}},     {u""_s, {}},
        {u"-5"_s, {}},      {u"0.5"_s, {}},      {u"9999.5"_s, {}},  {u"20x4"_s, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        RecordingOptionStore options;
        Loaded b(true, u"B"_s, options, 2020, 4);
        b.model.setText(u"cmbYear"_s, row.typed);
        // A month other than the report's is chosen, so a rejected year can be seen to leave the
        // month at 4 as well.
        b.model.setValue(u"cmbMonth"_s, 7);
        int16_t year = 2020, month = 4;
        // The answer has to be queued before save, which shows its message while it runs. Accepted
        // years ask nothing, so no answer is queued for them.
        if (!row.year)
            scriptedPrompts().answer(vbOK);
        const auto result = b.model.save(options, year, month);
        if (row.year) {
            EXPECT_EQ(result, PreferencesModel::SaveResult::Saved);
            EXPECT_EQ(year, *row.year);
            EXPECT_EQ(month, 7);
        } else {
            EXPECT_EQ(result, PreferencesModel::SaveResult::YearRejected);
            // Stops the test here if nothing was asked, because last() must not be called on an
            // empty list.
            ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
            EXPECT_EQ(scriptedPrompts().asked.last().text,
                      u"You must enter a numeric year between 1 and 9999"_s);
            EXPECT_EQ(b.model.focusRequest, u"cmbYear"_s);
            // The year is checked before the first write, so a rejected save leaves the options,
            // the year and the month as they were.
            EXPECT_TRUE(options.written.isEmpty());
            EXPECT_EQ(year, 2020);
            EXPECT_EQ(month, 4);
        }
    }
}

} // namespace
} // namespace pendrel::test

// The menu and toolbar state of each screen mode and activity, and the Home
// command.

#include "shell/tests/shellfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "foundation/windows/mainwindowservices.h"
#include "shell/addressbookhost.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QLayout>
#include <QMdiArea>
#include <QListWidget>
#include <QMap>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// One column of the state tables: the mode, the activity, and for each item
// or button whether it is enabled (1), disabled (0) or left alone (-1).
struct Column
{
    // Passed to SetMenuOptions as it stands. Letter case counts: a later test expects "report" and
    // "REPORT" to give the same state as "Select".
    const char* mode;
    // Goes into CurrentActivity, not into the call, before SetMenuOptions runs.
    const char* activity;
};

// The columns, in the order the rows below list their values.
const Column kColumns[] = {{"Report", "A"}, {"Report", "P"}, {"Report", "D"}, {"Report", "C"},
                           {"Report", "B"}, {"Report", "R"}, {"Report", "M"}, {"Report", "L"},
                           {"Select", "L"}, {"Select", " "}};

// One menu item or toolbar button and what is expected of it in each column. A new column needs a
// value in every row, and the loop limit and the report split in the table test must follow, since
// both count on ten columns with the reports first.
struct Row
{
    const char* name;
    // Picks the lookup in action(): a toolbar button when true, a menu item when false. The names
    // are looked up as spelled here.
    bool isButton;
    // Indexed like kColumns: for mnuPageSetup, values[7] is 0, so it is disabled for "Report" with
    // "L". A shorter list compiles too, and the places left out become 0, which reads as disabled
    // or released.
    int values[10];
};

// Enabled state with every planner option unset.
const Row kEnabled[] = {
    {"mnuPageSetup", false, {1, 1, 1, 1, 1, 1, 1, 0, 0, 0}},
    {"mnuPrinterSetup", false, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    {"mnuBackUp", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuRestore", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuExitProgram", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnu_Font", false, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    {"mnuFontColor", false, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    {"mnuSearch", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mnAssignType", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mnRemoveType", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mnCopyClipboard", false, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"mnuAddress", false, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuPhone", false, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuDetails", false, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuCustom", false, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
    {"mnuBirthDates", false, {1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
    {"mnuLabels", false, {1, 1, 1, 1, 1, 1, 1, 1, 0, 1}},
    {"mnu_Reminders", false, {1, 1, 1, 1, 1, 0, 1, 1, 1, 1}},
    {"mnuNameYourOwn", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuImport", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"mnuExport", false, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Address", true, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Phone", true, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
    {"Detail", true, {1, 1, 0, 1, 1, 1, 1, 1, 1, 1}},
    {"Custom", true, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
    {"Birthdays", true, {1, 1, 1, 1, 0, 1, 1, 1, 1, 1}},
    {"Labels", true, {1, 1, 1, 1, 1, 1, 1, 0, 0, 1}},
    {"find", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    {"Bold", true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    {"Italic", true, {1, 1, 1, 1, 1, 1, 1, 1, 0, 0}},
    {"Colors", true, {0, 0, 0, 0, 0, 0, 1, 1, 0, 0}},
    {"Left", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"Grid", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"Center", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"Right", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
};

// Pressed state: 1 pressed, 0 released, 2 as the working font says.
const Row kPressed[] = {
    {"Address", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Labels", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Left", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"Grid", true, {1, 1, 1, 1, 1, 1, 0, 1, 0, 0}},
    {"Center", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Right", true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"Bold", true, {2, 2, 2, 2, 2, 2, 2, 2, 0, 0}},
    {"Italic", true, {2, 2, 2, 2, 2, 2, 2, 2, 0, 0}},
};

// Each test gets a main window started for it alone. The tests set a mode through enter() and read
// the result from the QActions found through action().
class MenuState : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        main = start();
        // A fatal failure here makes GoogleTest skip the test body, so no test uses a main window
        // that did not load; TearDown still runs.
        ASSERT_TRUE(main->isFormLoaded());
    }

    void TearDown() override
    {
        // The table test makes the working font bold Arial; a default record keeps that from
        // reaching a later test.
        PictureFont = FontRecord();
        shutDown();
        ShellTest::TearDown();
    }

    // The same QAction carries the enabled state and, for a button, the pressed state, so one
    // lookup serves both tables.
    QAction* action(const Row& row) const
    {
        return row.isButton ? main->button(QString::fromLatin1(row.name))
                            : main->menuItem(QString::fromLatin1(row.name));
    }

    void enter(const Column& column)
    {
        // The activity must be in place before the call, because the state depends on both:
        // mnuAddress is disabled for "Report" with "A" but enabled for "Report" with "P".
        CurrentActivity = QString::fromLatin1(column.activity);
        main->SetMenuOptions(QString::fromLatin1(column.mode));
    }

    // The toolbar laid out afresh, as showing or resizing the main window
    // does: the alignment and grid buttons stay out of sight, and every
    // button in sight has its caption.
    void expectNoBlankButtons() const
    {
        // Wide enough for every button to have its place on the row.
        main->show();
        // Resizing to the size a widget already has does nothing, so the width alternates between
        // 1600 and 1601 and each call really resizes.
        main->resize(main->width() == 1600 ? 1601 : 1600, main->height());
        main->PNOToolbar->layout()->invalidate();
        main->PNOToolbar->layout()->activate();
        QCoreApplication::processEvents();
        for (const char* name : {"Left", "Center", "Right", "Grid"}) {
            // widgetForAction gives null for an action without a widget on the toolbar; that
            // counts as out of sight just as a hidden widget does.
            const QWidget* widget =
                main->PNOToolbar->widgetForAction(main->button(QString::fromLatin1(name)));
            EXPECT_TRUE(widget == nullptr || widget->isHidden()) << name;
        }
        for (const QToolButton* shown : main->PNOToolbar->findChildren<QToolButton*>()) {
            // Qt names its own internal widgets with "qt_", such as the toolbar's extension
            // button, and these carry no caption.
            if (!shown->isHidden() && !shown->objectName().startsWith(u"qt_"_s)) {
                EXPECT_FALSE(shown->text().isEmpty()) << shown->toolTip().toStdString();
            }
        }
    }

    frmMDI* main = nullptr;
};

TEST_F(MenuState, EveryModeAndActivityGivesTheTableState)
{
    // A bold working font: Bold pressed, Italic released in report mode.
    PictureFont.setName(u"Arial"_s);
    PictureFont.setBold(true);
    PictureFont.setItalic(false);
    for (int c = 0; c < 10; ++c) {
        const Column& column = kColumns[c];
        SCOPED_TRACE(std::string(column.mode) + " " + column.activity);
        // Start from the opposite mode so every state is really set.
        enter(QLatin1String(column.mode) == QLatin1String("Report") ? Column{"Select", " "}
                                                                    : Column{"Report", "M"});
        // This is the state under test. For the last column mnuSearch has to go from disabled
        // under "Report" with "M" to enabled, so a call that changed nothing would fail.
        enter(column);
        for (const Row& row : kEnabled) {
            ASSERT_NE(action(row), nullptr) << row.name;
            EXPECT_EQ(action(row)->isEnabled(), row.values[c] == 1) << row.name;
        }
        for (const Row& row : kPressed) {
            int expected = row.values[c];
            // A 2 follows the font set above: Bold is expected pressed and Italic released. The
            // two "Select" columns hold 0 instead, so Bold must be released there although the
            // font is still bold.
            if (expected == 2)
                expected = QLatin1String(row.name) == QLatin1String("Bold") ? 1 : 0;
            EXPECT_EQ(action(row)->isChecked(), expected == 1) << row.name;
        }
        expectNoBlankButtons();
        // Columns 0 to 7 are the "Report" ones, 8 and 9 the "Select" ones.
        const bool report = c < 8;
        EXPECT_EQ(main->cmbFontSize->isEnabled(), report);
        EXPECT_EQ(main->cmbFonts->isEnabled(), report);
        EXPECT_EQ(main->cmbFontSize->count() == 25, report);
        // Outside report mode the font list must be empty, while the size list above only must not
        // hold its 25 entries.
        EXPECT_EQ(main->cmbFonts->count() > 0, report);
        if (!report) {
            EXPECT_FALSE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
        }
    }
}

TEST_F(MenuState, PlannerOptionsDisablePageSetupOnlyForTheirReport)
{
    // Each activity is paired with the option that governs mnuPageSetup for it.
    const struct { const char* activity; int option; } planners[] = {
        {"A", 52}, {"P", 54}, {"D", 55}, {"C", 53}};
    for (const auto& planner : planners) {
        SCOPED_TRACE(planner.activity);
        // The first element names std::pair, which gives the bare braces after it their type. 0
        // leaves the item enabled and 1 disables it.
        for (const auto& [value, enabled] : {std::pair{0, true}, {1, false}}) {
            // Set before enter(), since the menu state is worked out when the mode is entered.
            SetNOption(planner.option, value);
            enter({"Report", planner.activity});
            EXPECT_EQ(main->menuItem(u"mnuPageSetup"_s)->isEnabled(), enabled) << value;
            // Another report's planner option plays no part.
            enter({"Report", "B"});
            EXPECT_TRUE(main->menuItem(u"mnuPageSetup"_s)->isEnabled());
        }
        // The loop ends with the option at 1; clearing it lets the next planner be tested with the
        // others unset.
        SetNOption(planner.option, 0);
    }
}

TEST_F(MenuState, BegSelectAndOtherTextsGiveOneState)
{
    // Takes the enabled state of every row by name, so that two states compare as a whole. Pressed
    // states are not part of it.
    auto snapshot = [&] {
        QMap<QString, bool> state;
        for (const Row& row : kEnabled)
            state.insert(QString::fromLatin1(row.name), action(row)->isEnabled());
        return state;
    };
    CurrentActivity = u" "_s;
    main->SetMenuOptions(u"Beg"_s);
    const auto beg = snapshot();
    for (const QString& mode : {u"Select"_s, u"report"_s, u"REPORT"_s, u""_s}) {
        // Moves away from the expected state first. A mode text that was ignored would leave
        // mnuSearch disabled, as under "Report", and the comparison would fail.
        enter({"Report", "A"});
        // enter() left "A" here; with the blank back, only the mode text differs from the "Beg"
        // call.
        CurrentActivity = u" "_s;
        main->SetMenuOptions(mode);
        EXPECT_EQ(snapshot(), beg) << mode.toStdString();
    }
}

TEST_F(MenuState, FontBoxesHoldSizesWithoutThirteenAndNoDuplicates)
{
    enter({"Report", "A"});
    const int fonts = main->cmbFonts->count();
    // Entering report mode again must not append the fonts a second time.
    enter({"Report", "A"});
    EXPECT_EQ(main->cmbFonts->count(), fonts);
    QStringList sizes;
    for (int i = 0; i < main->cmbFontSize->count(); ++i)
        sizes << main->cmbFontSize->itemText(i);
    EXPECT_EQ(sizes.size(), 25);
    EXPECT_FALSE(sizes.contains(u"13"_s));
    EXPECT_EQ(sizes.first(), u"6"_s);
    EXPECT_EQ(sizes.last(), u"72"_s);
    QStringList names;
    for (int i = 0; i < fonts; ++i)
        names << main->cmbFonts->itemText(i);
    QStringList unique = names;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), names.size());
}

TEST_F(MenuState, PrintKeepsItsStateInAddressBookMode)
{
    // mnuPrint is missing from the tables because "Select" leaves it as it was. Disabling it by
    // hand shows that, and shows below that "Report" enables it.
    main->menuItem(u"mnuPrint"_s)->setEnabled(false);
    enter({"Select", " "});
    EXPECT_FALSE(main->menuItem(u"mnuPrint"_s)->isEnabled());
    enter({"Report", "B"});
    EXPECT_TRUE(main->menuItem(u"mnuPrint"_s)->isEnabled());
}

TEST_F(MenuState, HomeUnloadsOtherWindowsAndShowsTheAddressBook)
{
    // Registers a FakeBook as the address book, so that Home creates this one. The last function
    // hands out its list widget.
    registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
    auto* report = Forms::create<Form>(u"frmAddressRpt"_s);
    // A visible report and its activity give Home something to unload and to replace.
    main->setChildVisible(report, true);
    CurrentActivity = u"A"_s;
    main->PNOToolbar_ButtonClick(u"Home"_s);
    EXPECT_FALSE(IsLoaded(u"frmAddressRpt"_s));
    EXPECT_EQ(CurrentActivity, u"S"_s);
    Form* book = Forms::find(u"AddressBook"_s);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_TRUE(main->menuItem(u"mnuSearch"_s)->isEnabled());
    // Deferred deletes are not carried out by processEvents, so they are sent explicitly. The
    // second pass takes those that the first one's destructors posted.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Only the book's subwindow is left; the report's frame must be gone too, not just its form.
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    // Takes the FakeBook factory out again, so that later tests do not get it.
    registerAddressBook(false, {});
}

// What the label and report rooms reach of the main window goes to it.
TEST_F(MenuState, TheMainWindowServesTheRoomsAboveTheAddressBook)
{
    ASSERT_NE(mainWindowServices(), nullptr);
    mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, true);
    EXPECT_TRUE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
    // Each service is tried in both directions, so a call that did nothing could not pass on the
    // starting state.
    mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, false);
    EXPECT_FALSE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
    mainwindow::setToolbarEnabled(false);
    EXPECT_FALSE(main->PNOToolbar->isEnabled());
    mainwindow::setToolbarEnabled(true);
    EXPECT_TRUE(main->PNOToolbar->isEnabled());
    mainwindow::setBusyPointer(true);
    EXPECT_EQ(main->cursor().shape(), Qt::WaitCursor);
    mainwindow::setBusyPointer(false);
    EXPECT_NE(main->cursor().shape(), Qt::WaitCursor);

    auto* child = Forms::create<Form>(u"frmServed"_s);
    mainwindow::setChildVisible(child, true);
    EXPECT_TRUE(child->isVisible());
    ASSERT_NE(child->parentWidget(), nullptr);
    // A shown child sits in a frame named after it: "frmServed" gives "frmServedFrame".
    EXPECT_EQ(child->parentWidget()->objectName(), u"frmServedFrame"_s);

    // Given a value first, so that the check for an empty text proves UnloadForms cleared it.
    ReturnActivity = u"B"_s;
    mainwindow::UnloadForms(nullptr);
    EXPECT_FALSE(IsLoaded(u"frmServed"_s));
    EXPECT_TRUE(ReturnActivity.isEmpty());
}

// Ctrl+A selects the text of a text box; outside one it opens the address
// report.
TEST_F(MenuState, CtrlAInATextBoxSelectsItsText)
{
    auto* window = Forms::create<Form>(u"frmTextHolder"_s);
    auto* box = new QLineEdit(u"some text"_s, window);
    window->setCentralWidget(box);
    main->setChildVisible(window, true);
    main->activateWindow();
    box->setFocus();
    QCoreApplication::processEvents();
    // Starts with nothing selected, so the selection checked below can only come from the key.
    box->deselect();
    const QString before = CurrentActivity;
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(box->selectedText(), u"some text"_s);
    EXPECT_EQ(CurrentActivity, before) << "no address report opened";
    scriptedPrompts().answer(u"OK"_s);   // the address report's hint
    // Triggering the menu item itself does open the report, which shows that the unchanged
    // activity above was due to the text box taking the key. The answer is queued beforehand
    // because the hint is asked during the trigger.
    main->menuItem(u"mnuAddress"_s)->trigger();
    EXPECT_EQ(CurrentActivity, u"A"_s);
}

} // namespace
} // namespace pendrel::test

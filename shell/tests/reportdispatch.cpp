// Report dispatch on the started main window: LoadReport with its fresh
// address report window and the reused date report window, the one-time
// hints, Labels and Envelopes, and the reminder alert.

#include "shell/tests/shellfixture.h"

#include "data/upgrade/tempdatereporttable.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/options.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/previewwindows.h"
#include "labels/tests/previewfake.h"
#include "platform/forms/formcatalog.h"
#include "platform/printer/printer.h"
#include "platform/runtime/clock.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/datereports/buildrptbirthday.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/datereports/frmpagesetup.h"
#include "reports/designs/designinstances.h"
#include "reports/reportwindows.h"
#include "shell/addressbookhost.h"
#include "shell/reminderalert.h"
#include "tests/support/letterprinter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class ReportDispatch : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installLetterPrinter();
        setDateReportOpener([this](const QString& code) {
            opened.append(code + u" after "_s + CurrentActivity);
        });
        main = start();
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        shutDown();
        setDateReportOpener({});
        setDateReportBuilder({});
        installPrinters({});
        forgetDesignInstances();
        ShellTest::TearDown();
    }

    frmAddressRpt* reportWindow() const
    {
        return qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
    }

    // The work table holds these reminders (display name, kind "B" or "A",
    // month and day), refilled by the date report's builder.
    void remindOf(const QList<std::tuple<QString, QString, int, int>>& rows)
    {
        setDateReportBuilder([this, rows] {
            ++builds;
            if (!TempTableExists(QString::fromUtf16(kTempDateReportTable)))
                CreateTempBirthdayReportTable();
            OptionsDatabase.execute(u"delete from tempDateRptTable"_s);
            for (const auto& [name, kind, month, day] : rows)
                OptionsDatabase.execute(
                    u"insert into tempDateRptTable (DisplayName, DateType, ReportDate, ReminderDate)"
                    " values (?, ?, ?, ?)"_s,
                    {name, kind, QDate(1980, month, day).startOfDay(),
                     QDate(2026, month, day).startOfDay()});
        });
    }

    frmMDI* main = nullptr;
    QStringList opened;
    int builds = 0;
};

TEST_F(ReportDispatch, EveryAddressReportGetsAFreshWindow)
{
    main->LoadReport(u"A"_s, 3);
    QPointer<frmAddressRpt> first = reportWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(CurrentActivity, u"A"_s);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(ReturnToAddressBook);
    EXPECT_TRUE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
    EXPECT_TRUE(main->PNOToolbar->isEnabled());
    ASSERT_NE(first->Report, nullptr);

    main->LoadReport(u"Phone"_s, 4);   // only the first letter counts
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CurrentActivity, u"P"_s);
    frmAddressRpt* second = reportWindow();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(first.isNull()) << "the earlier window was unloaded";
    EXPECT_EQ(second->windowTitle(), u"Phone Report"_s);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReportDispatch, DateReportsGoToTheirOwnWindowAndHideTheAddressReport)
{
    main->LoadReport(u"A"_s, 3);
    frmAddressRpt* address = reportWindow();
    main->LoadReport(u"B"_s, 7);
    main->LoadReport(u"R"_s, 9);
    EXPECT_EQ(opened, (QStringList{u"B after B"_s, u"R after R"_s}));
    EXPECT_EQ(reportWindow(), address) << "hidden, still loaded";
    EXPECT_FALSE(address->isVisible());
}

// File > Page Setup on an address, phone, detail or custom report: OK (with
// the margins changed or not) shows the report again in a window of its own,
// laid out on the margins stored, with the main window as the report left it;
// Cancel leaves the report as it was.
TEST_F(ReportDispatch, PageSetupShowsTheReportAgainOnTheNewMargins)
{
    struct Case
    {
        const char* code;
        const char16_t* title;   // the report's, in the main window's title
        const char* reportItem;  // the menu entry and button the report greys
        const char* button;
        QStringList margins;     // top, bottom, left, right as typed
        QList<int> twips;        // the design's top and left margin afterwards
    };
    const Case cases[] = {
        {"A", u"Address Report", "mnuAddress", "Address",
         {u"0.5"_s, u"1"_s, u"1.25"_s, u"0.75"_s}, {720, 1800}},
        {"P", u"Phone Report", "mnuPhone", "Phone", {u"1"_s, u"1"_s, u"1"_s, u"1"_s}, {1440, 1440}},
        {"D", u"Detail Report", "mnuDetails", "Detail",
         {u"0.25"_s, u"0.5"_s, u"0.5"_s, u"0.5"_s}, {360, 720}},
        {"C", u"Custom Report", "mnuCustom", "Custom",
         {u"2"_s, u"0.75"_s, u"0.3"_s, u"1.7"_s}, {2880, 432}},
    };
    // Answers the dialog once it is shown: the margins typed, then OK, or
    // Cancel when there are none.
    const auto answerPageSetup = [](const QStringList& margins) {
        QTimer::singleShot(0, [margins] {
            auto* dialog = qobject_cast<frmPageSetup*>(Forms::find(u"frmPageSetup"_s));
            ASSERT_NE(dialog, nullptr);
            if (margins.isEmpty()) {
                dialog->CommandCancel->click();
                return;
            }
            dialog->TextTopMargin->setText(margins[0]);
            dialog->TextBottomMargin->setText(margins[1]);
            dialog->TextLeftMargin->setText(margins[2]);
            dialog->TextRightMargin->setText(margins[3]);
            dialog->CommandOk->click();
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        main->LoadReport(code, 3);
        QPointer<frmAddressRpt> before = reportWindow();
        ASSERT_TRUE(before);

        answerPageSetup(c.margins);
        main->menuItem(u"mnuPageSetup"_s)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmAddressRpt* after = reportWindow();
        ASSERT_NE(after, nullptr) << "the report is shown again";
        EXPECT_TRUE(before.isNull()) << "in a window loaded anew";
        EXPECT_TRUE(after->isVisible());
        ASSERT_NE(after->Report, nullptr);
        EXPECT_EQ((QList<int>{after->Report->TopMargin(), after->Report->LeftMargin()}), c.twips);
        EXPECT_EQ(after->windowTitle(), QString::fromUtf16(c.title));
        EXPECT_TRUE(main->windowTitle().endsWith(u" - ["_s + QString::fromUtf16(c.title) + u"]"_s))
            << main->windowTitle().toStdString();
        EXPECT_EQ(CurrentActivity, code);
        EXPECT_FALSE(main->menuItem(QString::fromLatin1(c.reportItem))->isEnabled());
        EXPECT_FALSE(main->button(QString::fromLatin1(c.button))->isEnabled());
        EXPECT_TRUE(main->menuItem(u"mnuPageSetup"_s)->isEnabled());
        EXPECT_TRUE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
        EXPECT_TRUE(ReturnToAddressBook);

        // Cancel: the same window, on the margins it had.
        answerPageSetup({});
        main->menuItem(u"mnuPageSetup"_s)->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(reportWindow(), after);
        EXPECT_TRUE(after->isVisible());
        EXPECT_EQ((QList<int>{after->Report->TopMargin(), after->Report->LeftMargin()}), c.twips);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(ReportDispatch, HintsUntilDontShowAgainAndNeverForPhoneOrBirthday)
{
    struct Row
    {
        void (frmMDI::*command)();
        int option;  // 0: no hint
        int topic;
    };
    const Row rows[] = {{&frmMDI::mnuAddress_Click, 903, 2190},
                        {&frmMDI::mnuDetails_Click, 904, 2197},
                        {&frmMDI::mnuCustom_Click, 905, 2199},
                        {&frmMDI::mnuPhone_Click, 0, 0},
                        {&frmMDI::mnuBirthDates_Click, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        scriptedPrompts().asked.clear();
        if (row.option == 0) {
            (main->*row.command)();
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            continue;
        }
        // Left clear: shown again next time; ticked: never again.
        scriptedPrompts().answer(u"OK"_s, false);
        scriptedPrompts().answer(u"OK"_s, true);
        for (int i = 0; i < 3; ++i)
            (main->*row.command)();
        ASSERT_EQ(scriptedPrompts().asked.size(), 2);
        const auto& hint = scriptedPrompts().asked.front();
        EXPECT_EQ(hint.title, u"Report Hint"_s);
        EXPECT_EQ(hint.buttons, u"OK,Help"_s);
        EXPECT_EQ(hint.helpContextId, row.topic);
        EXPECT_TRUE(hint.showAgainIn);
        EXPECT_EQ(hint.text,
                  u"Click the Preferences button to change the appearance of this report.\r\n\r\n"
                  "Click the Select button to change which names are displayed on this report.\r\n\r\n"
                  "Both of these buttons are located just below the Printer icon on the tool bar."_s);
        EXPECT_EQ(GetNOption(row.option, -1), 0);
    }
}

TEST_F(ReportDispatch, ToolbarButtonsAndLabelsOpenTheirWindows)
{
    scriptedPrompts().answer(u"OK"_s, true);  // the detail hint
    main->PNOToolbar_ButtonClick(u"Detail"_s);
    EXPECT_EQ(CurrentActivity, u"D"_s);

    main->LoadReport(u"C"_s, 6);
    scriptedPrompts().answer(u"OK"_s, false);   // the labels hint
    main->mnuLabels_Click();
    QApplication::processEvents();
    EXPECT_EQ(CurrentActivity, u"L"_s);
    EXPECT_EQ(reportWindow(), nullptr) << "the report windows are unloaded";
    auto* labels = qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
    ASSERT_NE(labels, nullptr);
    EXPECT_TRUE(labels->isVisible());
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.back().title, u"Labels and Envelopes Hint"_s);
    EXPECT_EQ(scriptedPrompts().asked.back().helpContextId, 2420);
    EXPECT_EQ(GetNOption(908, 0), -1);
}

TEST_F(ReportDispatch, ReminderAlertOffShowsNothingAndLeavesTheWorkTable)
{
    remindOf({{u"Ann Baker"_s, u"B"_s, 3, 12}});
    SetNOption(160, 0);
    SetNOption(161, 0);
    scriptedPrompts().asked.clear();
    EXPECT_FALSE(main->ReminderAlert());
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    remindOf({});
    SetNOption(160, 1);
    EXPECT_FALSE(main->ReminderAlert()) << "nothing due";
    EXPECT_EQ(builds, 1);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(ReportDispatch, ReminderAlertListsTheDatesInOrder)
{
    SetNOption(160, 1);
    SetNOption(162, 30);
    SetNOption(163, 7);
    remindOf({{u"The Coles"_s, u"A"_s, 3, 14}, {u"Ann Baker"_s, u"B"_s, 3, 2}});
    scriptedPrompts().answer(u"Close"_s);
    EXPECT_FALSE(main->ReminderAlert());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.front();
    EXPECT_EQ(box.text, u"Reminders for the next 30 days and prior 7 days:\r\n\r\n"
                        " Mar 2\tAnn Baker - Birthday\r\n"
                        " Mar 14\tThe Coles - Important Date\r\n"_s);
    EXPECT_EQ(box.buttons, u"Report,Close"_s);
    EXPECT_EQ(box.title, u"Reminder Alert"_s);
    EXPECT_FALSE(box.showAgainIn);
    EXPECT_TRUE(opened.isEmpty());

    SetNOption(163, 0);
    EXPECT_EQ(reminderAlertText().section(u"\r\n"_s, 0, 0), u"Reminders for the next 30 days:"_s);
}

// The alert names the day the reminder report prints each date on: 29
// February on the 28th, in a common year as in a leap one, and a date early
// in January on next year's day.
TEST_F(ReportDispatch, ReminderAlertSaysTheDayTheReportPrints)
{
    setDateReportBuilder([] { BuildRptBirthday(); });
    SetNOption(160, 1);
    const struct
    {
        const char* name;
        QDateTime now;
        QDate birthday;
        const char16_t* line;
    } cases[] = {
        {"29 February, common year", QDateTime(QDate(2026, 2, 20), QTime(9, 0)), QDate(1980, 2, 29),
         u" Feb 28\tAnn Leap - Birthday"},
        {"29 February, leap year", QDateTime(QDate(2028, 2, 20), QTime(9, 0)), QDate(1980, 2, 29),
         u" Feb 28\tAnn Leap - Birthday"},
        {"29 February without a year", QDateTime(QDate(2026, 2, 20), QTime(9, 0)),
         QDate(3964, 2, 29), u" Feb 28\tAnn Leap - Birthday"},
        {"1 March", QDateTime(QDate(2026, 2, 20), QTime(9, 0)), QDate(1980, 3, 1),
         u" Mar 1\tAnn Leap - Birthday"},
        {"next January", QDateTime(QDate(2025, 12, 26), QTime(9, 0)), QDate(1971, 1, 3),
         u" Jan 3\tAnn Leap - Birthday"},
    };
    MainDatabase.execute(
        u"insert into Roof (RoofNumber, RoofName, sortName) values (1, 'Ann Leap', 'Leap')"_s);
    main->LoadSelections();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setFixedNow(c.now);
        MainDatabase.execute(u"update Roof set Birthdate = ? where RoofNumber = 1"_s,
                             {c.birthday.startOfDay()});
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u"Close"_s);
        main->ReminderAlert();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].text.section(u"\r\n"_s, 2, 2),
                  QString::fromUtf16(c.line));
    }
    setFixedNow(std::nullopt);
}

TEST_F(ReportDispatch, ReminderAlertShowsTwentyLinesAndThenTheNote)
{
    SetNOption(161, 1);
    for (const int count : {20, 21}) {
        SCOPED_TRACE(count);
        QList<std::tuple<QString, QString, int, int>> rows;
        for (int i = count; i >= 1; --i)
            rows.append({u"Person %1"_s.arg(i, 2, 10, QChar(u'0')), u"A"_s, 1 + i / 28, 1 + i % 28});
        remindOf(rows);
        scriptedPrompts().answer(u"Close"_s);
        main->ReminderAlert();
        const QString text = scriptedPrompts().asked.back().text;
        const QStringList lines = text.split(u"\r\n"_s);
        EXPECT_EQ(text.count(u"\t"_s), 20);
        EXPECT_TRUE(lines.at(2).endsWith(u"Person 01 - Important Date"_s));
        EXPECT_TRUE(text.contains(u"Person 20"_s));
        EXPECT_EQ(text.contains(u"Person 21"_s), false);
        EXPECT_EQ(text.endsWith(u"\r\n\r\n\r\nOnly the 1st 20 are displayed.  See the report for additional reminders."_s),
                  count == 21);
    }
}

TEST_F(ReportDispatch, ReminderReportOpensOnReport)
{
    SetNOption(160, 1);
    remindOf({{u"Ann Baker"_s, u"B"_s, 3, 12}});
    scriptedPrompts().answer(u"Report"_s);
    EXPECT_TRUE(main->ReminderAlert());
    EXPECT_EQ(opened, QStringList{u"R after R"_s});
    EXPECT_TRUE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
}

TEST_F(ReportDispatch, ReportChosenDuringAMinimisedStartOpensAfterTheAddressBook)
{
    SetNOption(160, 1);
    remindOf({{u"Ann Baker"_s, u"B"_s, 3, 12}});
    scriptedPrompts().answer(u"Report"_s);
    EXPECT_TRUE(main->ReminderAlertBeforeAddressBook());
    EXPECT_TRUE(opened.isEmpty()) << "not before the address book is shown";
    main->SetMenuOptions(u"Select"_s);   // the address book comes up
    main->openPendingReminderReport();
    EXPECT_EQ(opened, QStringList{u"R after R"_s});
    EXPECT_EQ(CurrentActivity, u"R"_s);
    main->openPendingReminderReport();
    EXPECT_EQ(opened.size(), 1) << "once";
}

// The label preview as the program has it (over a recording label control),
// with the windows it goes back to, behind the started main window.
class PreviewOverTheMainWindow : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installLetterPrinter();
        registerDateReports();
        registerPreviewWindows();
        frmEnvix::setControlFactory([](QWidget* parent) { return new FakeLabel(parent); });
        registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                    [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
        main = start();
        ASSERT_NE(main, nullptr);
    }
    void TearDown() override
    {
        shutDown();
        registerAddressBook(false, {});
        frmEnvix::setControlFactory({});
        FormCatalog::clear();
        setLabelPreviewLink(nullptr);
        setDateReportEnvixCommand({});
        setDateReportOpener({});
        setDateReportBuilder({});
        installPrinters({});
        forgetDesignInstances();
        ShellTest::TearDown();
    }

    // What the main window's menus, toolbar and font boxes show: each item
    // and button enabled or not, pressed or not, in sight or not; and the
    // windows in sight inside it, from the back to the front.
    QStringList shown() const
    {
        QStringList state;
        for (const QAction* action : main->findChildren<QAction*>()) {
            if (!action->objectName().isEmpty())
                state << u"%1 %2%3%4"_s.arg(action->objectName())
                             .arg(action->isEnabled() ? u"enabled"_s : u"disabled"_s)
                             .arg(action->isChecked() ? u" pressed"_s : QString())
                             .arg(action->isVisible() ? QString() : u" hidden"_s);
        }
        state.sort();
        for (const QComboBox* box : {main->cmbFonts, main->cmbFontSize})
            state << u"%1 %2 %3 entries, %4"_s.arg(box->objectName())
                         .arg(box->isEnabled() ? u"enabled"_s : u"disabled"_s)
                         .arg(box->count())
                         .arg(box->currentText());
        QStringList windows;
        for (const QMdiSubWindow* sub : main->mdiArea()->subWindowList(QMdiArea::StackingOrder))
            if (sub->isVisible() && sub->widget())
                windows << sub->widget()->objectName();
        state << u"windows "_s + windows.join(u", "_s);
        return state;
    }

    // Closes the preview by its Close button, as far as the window goes.
    static void closePreview(frmEnvix* preview)
    {
        preview->CommandSelect->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmEnvix::loadedInstance(), nullptr);
    }

    frmMDI* main = nullptr;
};

class DateReportAndPreview : public PreviewOverTheMainWindow
{
};

// Back from its envelope preview the birthday report has the main window as
// it had it when it opened: its own toolbar button and Font Color off, and
// its own font in the font boxes, not the envelopes'.
TEST_F(DateReportAndPreview, TheReportComesBackFromItsEnvelopesWithItsOwnToolbar)
{
    FontRecord reportFont;
    reportFont.setSize(11);
    SaveFont(7, reportFont);
    FontRecord envelopeFont;
    envelopeFont.setSize(16);
    envelopeFont.setBold(true);
    SaveFont(2, envelopeFont);

    main->PNOToolbar_ButtonClick(u"Birthdays"_s);
    frmBDayRpt* report = frmBDayRpt::loaded();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isVisible());
    const QStringList opened = shown();
    EXPECT_FALSE(main->button(u"Birthdays"_s)->isEnabled());
    EXPECT_FALSE(main->button(u"Colors"_s)->isEnabled());
    EXPECT_EQ(main->cmbFontSize->currentText(), u"11"_s);

    report->cmdEnvelopes->click();
    frmEnvix* preview = frmEnvix::loadedInstance();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(main->button(u"Colors"_s)->isEnabled()) << "the envelopes have a font colour";
    EXPECT_EQ(main->cmbFontSize->currentText(), u"16"_s);

    closePreview(preview);
    EXPECT_EQ(CurrentActivity, u"B"_s);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(shown(), opened);
    EXPECT_FALSE(main->button(u"Birthdays"_s)->isEnabled());
    EXPECT_FALSE(main->button(u"Colors"_s)->isEnabled());
    EXPECT_EQ(main->cmbFontSize->currentText(), u"11"_s);
    EXPECT_FALSE(UpdatingControls) << "the font boxes act on the report again";
}

class LabelSelectionAndPreview : public PreviewOverTheMainWindow
{
};

// Back from its preview, opened by either print button, the label selection
// has the main window as it had it when the selection opened: the address
// book's menus without Labels and Search, the font boxes empty and off, not
// the preview's font and colour commands, and no address book brought up
// behind it; and the flag that the preview's unload raised is down again, so
// the font boxes act once they are filled.
TEST_F(LabelSelectionAndPreview, TheSelectionComesBackFromItsPreviewWithItsOwnToolbar)
{
    FontRecord deliveryFont;
    deliveryFont.setSize(16);
    deliveryFont.setBold(true);
    SaveFont(2, deliveryFont);
    for (const int option : {906, 907, 908})
        SetNOption(option, 0);   // no hints

    main->PNOToolbar_ButtonClick(u"Labels"_s);
    QApplication::processEvents();
    auto* labels = qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
    ASSERT_NE(labels, nullptr);
    ASSERT_TRUE(labels->isVisible());
    const QStringList opened = shown();
    EXPECT_EQ(opened.back(), u"windows frmLabels"_s) << "the address book is unloaded";
    EXPECT_FALSE(main->button(u"Labels"_s)->isEnabled());
    EXPECT_FALSE(main->button(u"Colors"_s)->isEnabled());
    EXPECT_FALSE(main->cmbFontSize->isEnabled());
    EXPECT_FALSE(UpdatingControls);
    labels->cmdLabelsSelect->click();   // the starting database's household
    ASSERT_GT(labels->labelRows->count(), 0);

    for (QPushButton* print : {labels->cmdPrintLabels, labels->cmdPrintEnvelopes}) {
        SCOPED_TRACE(print->objectName().toStdString());
        print->click();
        frmEnvix* preview = frmEnvix::loadedInstance();
        ASSERT_NE(preview, nullptr);
        EXPECT_FALSE(labels->isVisible());
        EXPECT_TRUE(main->button(u"Colors"_s)->isEnabled()) << "the preview has a font colour";
        EXPECT_EQ(main->cmbFontSize->currentText(), u"16"_s);

        closePreview(preview);
        EXPECT_EQ(CurrentActivity, u"L"_s);
        EXPECT_TRUE(labels->isVisible());
        ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), labels);
        EXPECT_EQ(shown(), opened);
        EXPECT_FALSE(UpdatingControls) << "the font boxes act again";
    }
}

} // namespace
} // namespace pendrel::test

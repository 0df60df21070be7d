// The page set-up dialog: the margins it shows and stores, its two messages,
// Cancel, and OK rebuilding the open report without the address book
// showing in between.

#include "data/datastate.h"
#include "platform/forms/forms.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/datereports/frmpagesetup.h"
#include "reports/designs/designinstances.h"
#include "reports/margins.h"
#include "reports/tests/datereportfixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// A main window whose UnloadForms unloads the working windows, as the shell's
// does, but leaves the address book loaded so that a test sees whether it is
// shown.
class UnloadingMainWindow : public RecordingMainWindow
{
public:
    // The base call runs first so the request is recorded in calls with the name of the form to
    // keep. Unloading goes through Forms::unload, so a kept dialog can still be running its own
    // click handler when this returns.
    void UnloadForms(Form* keep) override
    {
        RecordingMainWindow::UnloadForms(keep);
        for (Form* form : Forms::loaded())
            if (form != keep && form->name() != u"AddressBookOE"_s)
                Forms::unload(form);
        // The two globals change as part of the unload, so a caller that needs the earlier
        // ReturnActivity has to save it first.
        ReturnToAddressBook = true;
        ReturnActivity.clear();
    }
};

// Drives the dialog through its boxes and click handlers without showing it, so no modal loop
// starts. Margins are typed in inches and stored in options 200 to 203 as thousandths of an inch,
// in the order top, bottom, left, right.
class PageSetup : public DateReportFixture<OfficeDatabase>
{
protected:
    static frmPageSetup* openDialog() { return Forms::create<frmPageSetup>(); }

    static void enter(frmPageSetup* dialog, const QString& top, const QString& bottom,
                      const QString& left, const QString& right)
    {
        dialog->TextTopMargin->setText(top);
        dialog->TextBottomMargin->setText(bottom);
        dialog->TextLeftMargin->setText(left);
        dialog->TextRightMargin->setText(right);
    }

    // The default of -1 marks an option that was never written. It can't be mistaken for a typed
    // margin of -1 inch, which is stored as -1000.
    static QList<double> stored()
    {
        return {GetNOption(200, -1), GetNOption(201, -1), GetNOption(202, -1), GetNOption(203, -1)};
    }
};

TEST(PageSetupText, MarginsShowWithoutTrailingZeros)
{
    const std::pair<double, const char16_t*> cases[] = {
        {1, u"1"}, {0.5, u"0.5"}, {2.125, u"2.125"}, {0, u"0"}, {3, u"3"}, {0.75, u"0.75"}};
    for (const auto& [inches, text] : cases)
        EXPECT_EQ(marginText(inches), QString::fromUtf16(text)) << inches;
}

TEST_F(PageSetup, ShowsTheStoredMarginsOrOneInch)
{
    frmPageSetup* dialog = openDialog();
    EXPECT_EQ(dialog->windowTitle(), u"Page Setup"_s);
    for (QLineEdit* box : {dialog->TextTopMargin, dialog->TextBottomMargin, dialog->TextLeftMargin,
                           dialog->TextRightMargin})
        EXPECT_EQ(box->text(), u"1"_s);
    Forms::unload(dialog);

    // 500 thousandths shows as 0.5 and 2125 as 2.125. The options are set before the second dialog
    // is created because the boxes are already filled when create returns.
    SetNOption(200, 500);
    SetNOption(203, 2125);
    dialog = openDialog();
    EXPECT_EQ(dialog->TextTopMargin->text(), u"0.5"_s);
    EXPECT_EQ(dialog->TextRightMargin->text(), u"2.125"_s);
}

TEST_F(PageSetup, BadMarginsAreRefusedWithTheirMessage)
{
    struct Case
    {
        QStringList boxes;  // top, bottom, left, right
        const char16_t* message;
        const char16_t* title;
    };
    // The first case has two bad boxes, one empty and one with letters, yet only one message is
    // expected. In the second, a number followed by a letter is refused too. In the third, 1.5 +
    // 0.6 = 2.1 goes over the 2 inch limit.
    const Case cases[] = {
        {{u""_s, u"1"_s, u"1"_s, u"abc"_s}, u"The margins must be numeric values", u"Error"},
        {{u"1"_s, u"1x"_s, u"1"_s, u"1"_s}, u"The margins must be numeric values", u"Error"},
        {{u"1"_s, u"1"_s, u"1.5"_s, u"0.6"_s}, u"Left + Right Margin must be no more than 2 inches",
         u"Margin Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.join(u'|').toStdString());
        // The list of prompts grows across cases, so it is emptied for the count of one below to
        // hold for each case.
        scriptedPrompts().asked.clear();
        frmPageSetup* dialog = openDialog();
        enter(dialog, c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        // The answer is queued before the click, because the message is asked and answered inside
        // the handler.
        scriptedPrompts().answer(vbOK);
        dialog->CommandOk_Click();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(scriptedPrompts().asked[0].title, QString::fromUtf16(c.title));
        // All four options stay unwritten, including those whose boxes held good numbers: the
        // check comes before any store.
        EXPECT_EQ(stored(), (QList<double>{-1, -1, -1, -1}));
        EXPECT_TRUE(dialog->isFormLoaded());
        EXPECT_EQ(dialog->TextTopMargin->text(), c.boxes[0]);
        Forms::unload(dialog);
    }
}

TEST_F(PageSetup, AcceptedMarginsAreStoredAndReadBack)
{
    struct Case
    {
        QStringList boxes;
        QList<double> stored;
        QList<double> inches;
    };
    // Storing and reading follow different rules. 1.5 + 0.5 is exactly 2 and passes. 5 is stored
    // as 5000 but GetMargin returns 3. Left -1 with right 2.5 adds up to 1.5, so it passes; the
    // -1000 reads back as 1 inch while 2.5 is kept. Spaces around a number are ignored.
    const Case cases[] = {
        {{u"0.5"_s, u"0.5"_s, u"1.5"_s, u"0.5"_s}, {500, 500, 1500, 500}, {0.5, 0.5, 1.5, 0.5}},
        {{u"5"_s, u"1"_s, u"1"_s, u"1"_s}, {5000, 1000, 1000, 1000}, {3, 1, 1, 1}},
        {{u"1"_s, u"1"_s, u"-1"_s, u"2.5"_s}, {1000, 1000, -1000, 2500}, {1, 1, 1, 2.5}},
        {{u" 0.25 "_s, u"1"_s, u"1"_s, u"1"_s}, {250, 1000, 1000, 1000}, {0.25, 1, 1, 1}},
    };
    // A blank activity means no report is current, so OK has only the margins to store.
    CurrentActivity = u" "_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes.join(u'|').toStdString());
        frmPageSetup* dialog = openDialog();
        enter(dialog, c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        dialog->CommandOk_Click();
        EXPECT_EQ(stored(), c.stored);
        EXPECT_EQ((QList<double>{GetMargin(200), GetMargin(201), GetMargin(202), GetMargin(203)}),
                  c.inches);
        EXPECT_FALSE(dialog->isFormLoaded());
    }
    // The last case left 250 in option 200, so a new dialog starts from the stored margin and not
    // from the 1 inch default.
    frmPageSetup* dialog = openDialog();
    EXPECT_EQ(dialog->TextTopMargin->text(), u"0.25"_s);
}

TEST_F(PageSetup, CancelStoresNothingAndRebuildsNothing)
{
    frmBDayRpt* window = open();
    // Opening the report may itself count as a build, so the count is taken after it.
    const int before = rebuilds();
    frmPageSetup* dialog = openDialog();
    // These margins would pass the check, 0.5 + 0.5 being under 2, so it is Cancel alone that
    // keeps them from being stored.
    enter(dialog, u"2"_s, u"2"_s, u"0.5"_s, u"0.5"_s);
    dialog->CommandCancel_Click();
    EXPECT_EQ(stored(), (QList<double>{-1, -1, -1, -1}));
    EXPECT_EQ(rebuilds(), before);
    EXPECT_FALSE(dialog->isFormLoaded());
    EXPECT_EQ(frmBDayRpt::loaded(), window);
}

TEST(PageSetupMenu, OnlyAReportOpensTheDialog)
{
    // Outside a report the menu does nothing (a modal show would wait here).
    for (const char16_t* activity : {u" ", u"M", u"L"}) {
        CurrentActivity = QString::fromUtf16(activity);
        showPageSetup();
        EXPECT_EQ(Forms::find(u"frmPageSetup"_s), nullptr);
    }
    // This test has no fixture, so it puts the global activity back to blank itself.
    CurrentActivity = u" "_s;
}

// Calls made during OK are recorded in unloading.calls here, not in the fixture's
// mainWindow.calls.
class PageSetupRebuild : public PageSetup
{
protected:
    UnloadingMainWindow unloading;  // installed after the fixture's recorder
};

TEST_F(PageSetupRebuild, OkRebuildsTheDateReportWithoutTheAddressBook)
{
    // A bare form under the address book's name is enough, since the main window's records refer
    // to forms by name.
    auto* book = new Form(u"AddressBookOE"_s);
    Forms::load(book);
    frmBDayRpt* first = open();
    ReturnToAddressBook = true;
    frmPageSetup* dialog = openDialog();
    enter(dialog, u"0.5"_s, u"1"_s, u"1.25"_s, u"0.75"_s);
    dialog->CommandOk_Click();
    frmBDayRpt* second = frmBDayRpt::loaded();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Report margins are in twips, 1440 to the inch: 0.5 inch is 720 and 1.25 inches is 1800.
    EXPECT_EQ(second->Report()->TopMargin(), 720);
    EXPECT_EQ(second->Report()->LeftMargin(), 1800);
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(CurrentActivity, u"B"_s);
    EXPECT_FALSE(unloading.calls.contains(u"setChildVisible AddressBookOE 1"_s));
    // The dialog passes itself as the form to keep, so it outlives the unloading and closes only
    // once OK is done.
    EXPECT_TRUE(unloading.calls.contains(u"UnloadForms frmPageSetup"_s));
    EXPECT_TRUE(ReturnToAddressBook);
    EXPECT_FALSE(dialog->isFormLoaded());
}

// The address report window goes with the others; OK loads it again and
// shows the report on the margins just stored.
TEST_F(PageSetupRebuild, OkShowsTheAddressReportsAgainOnTheNewMargins)
{
    MainDatabasePath = MainDatabase.path();
    for (const char16_t* code : {u"A", u"P", u"D", u"C"}) {
        SCOPED_TRACE(QString::fromUtf16(code).toStdString());
        // The activity code tells OK which report to bring back, so it is set before the dialog
        // opens and must be unchanged afterwards.
        CurrentActivity = QString::fromUtf16(code);
        Forms::create<frmAddressRpt>()->RefreshOEReport();
        frmPageSetup* dialog = openDialog();
        enter(dialog, u"0.5"_s, u"1"_s, u"1.25"_s, u"0.75"_s);
        dialog->CommandOk_Click();
        // The window is looked up by name because the one created above was unloaded during OK.
        auto* window = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s));
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->Report, nullptr);
        EXPECT_EQ(window->Report->TopMargin(), 720);
        EXPECT_EQ(window->Report->LeftMargin(), 1800);
        EXPECT_TRUE(unloading.calls.contains(u"setChildVisible frmAddressRpt 1"_s));
        EXPECT_EQ(CurrentActivity, QString::fromUtf16(code));
        EXPECT_EQ(frmBDayRpt::loaded(), nullptr);
        // Without this, the record of the window being shown for one code would satisfy the check
        // for the next.
        unloading.calls.clear();
    }
    forgetDesignInstances();
    MainDatabasePath.clear();
}

} // namespace
} // namespace pendrel::test

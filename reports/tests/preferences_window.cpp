// The report preferences window over the program's option store: its size
// and caption, the user's changes reaching the model, OK and Cancel with
// PrefsResult, the refused year, the entry point, and offscreen pictures of
// both layouts.

#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/runtime/twips.h"
#include "reports/preferences/frmpreferences.h"
#include "reports/reportperiod.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingmainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QTabBar>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Opens the preferences window over a Home or an Office database and drives it through its widgets
// and its OK and Cancel handlers. The window answers through globals, so SetUp gives these known
// values and the tests read them back, along with the option store and the calls kept by the
// recording main window. A test opens the window with a report code, shows it where visibility
// matters, changes widgets, then closes it and checks what was stored.
template <class Base>
class PreferencesWindow : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        // Starts as OK so that the Cancel a test reads after opening must have been set by the
        // window.
        PrefsResult = u"OK"_s;
        ReportYear = 2026;
        ReportMonth = 0;
    }
    void TearDown() override
    {
        // The activity is a global, so it is blanked here to keep one test's report code from
        // reaching the next.
        CurrentActivity = u" "_s;
        Base::TearDown();
    }

public:
    // Sets the global activity and passes the same code to the form, so the two agree. The window
    // comes back created but not shown. Public because picture() calls it from outside the class.
    frmPreferences* open(const QString& code)
    {
        CurrentActivity = code;
        return Forms::create<frmPreferences>(IsThisOfficeEdition(), code);
    }

protected:
    // Counts the rows in the store of the running edition: the options database for Office, the
    // main one for Home.
    static int storedRows()
    {
        dao::Database& store = IsThisOfficeEdition() ? OptionsDatabase : MainDatabase;
        auto rows = store.openRecordset(u"select count(*) as n from NumberOptions"_s,
                                        dao::RecordsetType::Snapshot);
        return int(rows.field(u"n"_s).toLongLong());
    }

    RecordingMainWindow mainWindow;
};

using HomePreferences = PreferencesWindow<HomeDatabase>;
using OfficePreferences = PreferencesWindow<OfficeDatabase>;

// A missing widget and one of another type both give null here. The failure recorded is not fatal,
// so the null still reaches the caller.
template <class T>
T* widgetOf(frmPreferences* window, const QString& name)
{
    auto* w = qobject_cast<T*>(window->widget(name));
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

TEST_F(HomePreferences, SizedToItsFrameWithTheKindsCaption)
{
    frmPreferences* window = open(u"A"_s);
    EXPECT_EQ(window->objectName(), u"frmPreferences"_s);
    EXPECT_EQ(window->windowTitle(), u"Address Report Preferences"_s);
    // The height is summed in twips, 3255 + 735 = 3990, before one conversion, so rounding happens
    // once. At 96 dots per inch this makes 321 by 266 pixels.
    EXPECT_EQ(window->size(), QSize(twipsToPixels(4815), twipsToPixels(3255 + 735)));
    EXPECT_EQ(PrefsResult, u"Cancel"_s);
    // Children of a window not yet shown report themselves invisible, so the checks below need
    // this.
    window->show();
    EXPECT_TRUE(window->widget(u"FramePreferences(1)"_s)->isVisible());
    EXPECT_FALSE(window->widget(u"FramePreferences(4)"_s)->isVisible());
    EXPECT_FALSE(window->widget(u"Checkitem(22)"_s)->isVisible());
}

TEST_F(HomePreferences, CancelWritesNothing)
{
    // Stored before the window opens, so the click clears a ticked box, and before the rows are
    // counted, so the count shows only what the window adds.
    SetNOption(10, 1);
    const int before = storedRows();
    QPointer<frmPreferences> window = open(u"A"_s);
    widgetOf<QCheckBox>(window, u"CheckShowPhone"_s)->click();
    EXPECT_EQ(window->model().value(u"CheckShowPhone"_s), 0);
    window->CommandCancel_Click();
    EXPECT_EQ(PrefsResult, u"Cancel"_s);
    EXPECT_EQ(GetNOption(10, -1), 1);
    EXPECT_EQ(storedRows(), before);
    DoEvents();
    // Once events have run the window may already be deleted, which the QPointer shows as null;
    // either outcome counts as closed.
    EXPECT_TRUE(window.isNull() || !window->isFormLoaded());
}

TEST_F(OfficePreferences, UserChangesReachTheSave)
{
    QPointer<frmPreferences> window = open(u"P"_s);
    EXPECT_EQ(window->objectName(), u"frmPreferencesOE"_s);
    window->show();
    widgetOf<QCheckBox>(window, u"CheckPageNumber(3)"_s)->click();
    auto* size = widgetOf<QComboBox>(window, u"cboPSize"_s);
    size->setCurrentIndex(2);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex, so the test
    // emits it itself.
    emit size->activated(2);
    EXPECT_FALSE(window->widget(u"FramePColumns"_s)->isEnabled());
    EXPECT_FALSE(window->widget(u"CheckPageNumber(3)"_s)->isEnabled());
    // Disabling the box must not clear the tick made before the size was chosen.
    EXPECT_TRUE(widgetOf<QCheckBox>(window, u"CheckPageNumber(3)"_s)->isChecked());
    window->CommandOk_Click();
    EXPECT_EQ(PrefsResult, u"OK"_s);
    EXPECT_EQ(GetNOption(102, -1), 1);
    EXPECT_EQ(GetNOption(54, -1), 2);
    EXPECT_EQ(GetNOption(61, -1), 3);
    EXPECT_TRUE(mainWindow.calls.contains(u"SetMenuOptions Report"_s));
    EXPECT_FALSE(window->isFormLoaded());
}

TEST_F(OfficePreferences, RefusedYearKeepsTheDialogOpen)
{
    frmPreferences* window = open(u"B"_s);
    window->show();
    auto* year = widgetOf<QComboBox>(window, u"cmbYear"_s);
    EXPECT_EQ(year->currentText(), u"2026"_s);
    year->setEditText(u"abc"_s);
    // Queued before OK is pressed, because the message box is asked from inside that call.
    scriptedPrompts().answer(vbOK);
    window->CommandOk_Click();
    EXPECT_TRUE(window->isFormLoaded());
    EXPECT_EQ(PrefsResult, u"Cancel"_s);
    EXPECT_EQ(ReportYear, 2026);
    // Here the fallback of -1 is the expected answer: the refused OK stored nothing under 145.
    EXPECT_EQ(GetNOption(145, -1), -1);
    // The year is typed while its box is still enabled. Report type 3 then disables the box, yet
    // OK must still carry 2030 into ReportYear.
    year->setEditText(u"2030"_s);
    widgetOf<QComboBox>(window, u"cmbReportType"_s)->setCurrentIndex(3);
    emit widgetOf<QComboBox>(window, u"cmbReportType"_s)->activated(3);
    EXPECT_FALSE(year->isEnabled());
    window->CommandOk_Click();
    EXPECT_EQ(PrefsResult, u"OK"_s);
    EXPECT_EQ(ReportYear, 2030);
    EXPECT_EQ(GetNOption(145, -1), 3);
}

// The year box's list stands on the year it shows: the list opens there,
// and the entry after it is the next year.
TEST_F(HomePreferences, TheYearListStandsOnTheYearShown)
{
    frmPreferences* window = open(u"B"_s);
    window->show();
    auto* year = widgetOf<QComboBox>(window, u"cmbYear"_s);
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->currentText(), u"2026"_s);
    EXPECT_EQ(year->itemText(year->currentIndex()), u"2026"_s);
    EXPECT_EQ(year->itemText(year->currentIndex() + 1), u"2027"_s);
}

TEST_F(OfficePreferences, EntryPointAnswersOkAndCancel)
{
    CurrentActivity = u"C"_s;
    // Queued first because the entry point returns only after the window closes; the timer fires
    // while it waits and presses OK.
    QTimer::singleShot(0, [] {
        auto* window = static_cast<frmPreferences*>(Forms::find(u"frmPreferencesOE"_s));
        window->CommandOk_Click();
    });
    EXPECT_EQ(showReportPreferences(u"C"_s), u"OK"_s);
    EXPECT_EQ(GetNOption(63, -1), 3);
    QTimer::singleShot(0, [] {
        auto* window = static_cast<frmPreferences*>(Forms::find(u"frmPreferencesOE"_s));
        window->CommandCancel_Click();
    });
    // A second run on the same code must answer Cancel, not the OK left by the first.
    EXPECT_EQ(showReportPreferences(u"C"_s), u"Cancel"_s);
}

TEST_F(OfficePreferences, TabsShowOneInnerFrame)
{
    frmPreferences* window = open(u"C"_s);
    window->show();
    auto* tabs = widgetOf<QTabBar>(window, u"TabStrip1"_s);
    EXPECT_TRUE(window->widget(u"fraMain"_s)->isVisible());
    // Unlike a combo box's activated, a tab bar's currentChanged is also sent for changes made in
    // code, so no signal is emitted by hand.
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(window->widget(u"fraMain"_s)->isVisible());
    EXPECT_TRUE(window->widget(u"Checkitem(88)"_s)->isVisible());
}

// Pictures of both layouts for the address and the date report; every
// control sits inside its frame with room for its caption.
template <class Fixture>
void picture(Fixture& fixture, const QString& code, const QString& file)
{
    frmPreferences* window = fixture.open(code);
    window->show();
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The grab is in device pixels, so the sizes agree at a device pixel ratio of 1.
    EXPECT_EQ(shot.size(), window->size());
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    // Files are written only when the variable names a folder; the layout checks run either way.
    if (!path.isEmpty())
        shot.save(path + u'/' + file);
    // Compared with an empty list so that a failure prints the faults themselves.
    EXPECT_EQ(layoutFaults(window), QStringList{});
    Forms::unload(window);
    DoEvents();
}

TEST_F(HomePreferences, Pictures)
{
    picture(*this, u"A"_s, u"frmpreferences-a.png"_s);
    picture(*this, u"B"_s, u"frmpreferences-b.png"_s);
    picture(*this, u"C"_s, u"frmpreferences-c.png"_s);
}

// The file names differ from the Home ones, so both sets can share one folder.
TEST_F(OfficePreferences, Pictures)
{
    picture(*this, u"A"_s, u"frmpreferencesoe-a.png"_s);
    picture(*this, u"B"_s, u"frmpreferencesoe-b.png"_s);
    picture(*this, u"C"_s, u"frmpreferencesoe-c.png"_s);
    picture(*this, u"R"_s, u"frmpreferencesoe-r.png"_s);
}

} // namespace
} // namespace pendrel::test

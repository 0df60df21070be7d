// The report dispatch of the main window: LoadReport, the report and label
// menu commands with their one-time hints, and the reminder alert.

#include "foundation/errors/steps.h"
#include "foundation/fonts/fonts.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "foundation/windows/mainwindowservices.h"
#include "labels/labeltexts/frmlabels.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/forms/windowload.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/reportwindows.h"
#include "shell/frmmdi.h"
#include "shell/reminderalert.h"
#include "shell/shellhooks.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Shows a report's one-time hint unless it was turned off for good.
void reportHint(int option, int helpTopic)
{
    runProcedure(u"ReportHint", u"frmMDI", [&](Steps& step) {
        bool show = false;
        step(10, [&] { show = GetNOption(option, -1) == -1; });
        if (!show)
            return;
        bool showAgain = true;
        step(30, [&] {
            MsgBox2(u"Click the Preferences button to change the appearance of this report.\r\n\r\n"
                    "Click the Select button to change which names are displayed on this report.\r\n\r\n"
                    "Both of these buttons are located just below the Printer icon on the tool bar."_s,
                    u"OK,Help"_s, u"Report Hint"_s, helpTopic, showAgain);
        });
        step(40, [&] { SetNOption(option, showAgain ? -1 : 0); });
    });
}

} // namespace

void frmMDI::installReportDispatch()
{
    setLoadReportHook([this](const QString& code, int fontSlot) { LoadReport(code, fontSlot); });
    setReminderAlertHook([this] { return ReminderAlert(); });
    setCommand(u"RefreshOEReport"_s, [] {
        if (auto* window = qobject_cast<frmAddressRpt*>(Forms::find(u"frmAddressRpt"_s)))
            window->RefreshOEReport();
    });
}

void frmMDI::removeReportDispatch()
{
    setLoadReportHook({});
    setReminderAlertHook({});
    setCommand(u"RefreshOEReport"_s, {});
}

bool frmMDI::LoadReport(const QString& code, int fontSlot)
{
    // The main window changes screens: what the user does meanwhile waits.
    const WindowLoad loading(this);
    // The selections and the report of a large book keep the windows painted
    // as they are made.
    const PaintingWhileQuerying paintingMain(MainDatabase);
    const PaintingWhileQuerying paintingOptions(OptionsDatabase);
    bool prepared = false;
    runProcedure(u"LoadReport", u"frmMDI", [&](Steps& step) {
        step(10, [&] {
            if (Form* select = Forms::find(u"frmSelect"_s))
                Forms::unload(select);
        });
        step(20, [&] {
            mainwindow::setBusyPointer(true);
            DoEvents();
        });
        // What the report is built from is stored before the screen changes:
        // a disk without room for it leaves the screen as it was, rather
        // than a report on the selections of an earlier one.
        step(30, [&] { LoadSelections(); });
        step(40, [&] { LoadFont(fontSlot, PictureFont); });
        if (fullDiskToldInThisCommand())
            step.leave();
        prepared = true;
        step(50, [&] { ReturnToAddressBook = false; });
        step(60, [&] { CurrentActivity = code.left(1); });
        step(80, [&] { SetMenuOptions(u"Report"_s); });
        step(90, [&] { mainwindow::setMenuItemVisible(u"mnuReportHelp"_s, true); });
        step(100, [&] { ReturnToAddressBook = false; });
        step(110, [&] { mainwindow::HideForms(); });
        if (CurrentActivity == u"B" || CurrentActivity == u"R") {
            step(120, [&] { runDateReportOpener(CurrentActivity); });
        } else {
            frmAddressRpt* window = nullptr;
            step(130, [&] {
                // Every report gets a freshly loaded window.
                if (Form* old = Forms::find(u"frmAddressRpt"_s))
                    Forms::unload(old);
                DoEvents();
                window = Forms::create<frmAddressRpt>();
                setChildVisible(window, true);
            });
            step(140, [&] {
                if (window)
                    window->RefreshOEReport();
            });
        }
        step(150, [&] { ReturnToAddressBook = true; });
        step(160, [&] { mainwindow::setBusyPointer(false); });
    });
    if (!prepared)
        mainwindow::setBusyPointer(false);
    return prepared;
}

void frmMDI::mnuAddress_Click()
{
    if (LoadReport(u"A"_s, 3))
        reportHint(903, 2190);
}

void frmMDI::mnuPhone_Click()
{
    LoadReport(u"P"_s, 4);
}

void frmMDI::mnuDetails_Click()
{
    if (LoadReport(u"D"_s, 5))
        reportHint(904, 2197);
}

void frmMDI::mnuCustom_Click()
{
    if (LoadReport(u"C"_s, 6))
        reportHint(905, 2199);
}

void frmMDI::mnuBirthDates_Click()
{
    LoadReport(u"B"_s, 7);
}

void frmMDI::mnuLabels_Click()
{
    const WindowLoad loading(this);
    // The label selection's fill from a large book keeps the windows painted.
    std::optional<PaintingWhileQuerying> painting(std::in_place, MainDatabase);
    runProcedure(u"mnuLabels_Click", u"frmMDI", [&](Steps& step) {
        step(10, [&] { ReturnToAddressBook = false; });
        step(20, [&] { CurrentActivity = u"L"_s; });
        step(30, [&] { SetMenuOptions(u"Select"_s); });
        step(40, [&] { mainwindow::UnloadForms(this); });
        step(50, [&] {
            frmLabels* labels = frmLabels::instance();
            DoEvents();
            setChildVisible(labels, true);
            labels->raise();
        });
        painting.reset();
        bool show = false;
        step(60, [&] { show = GetNOption(908, -1) == -1; });
        if (!show)
            return;
        bool showAgain = true;
        step(70, [&] {
            MsgBox2(u"Select the addresses you want to print by clicking the check-box next to the "
                    "name in the middle section or click the Select All button."_s,
                    u"OK,Read FAQ"_s, u"Labels and Envelopes Hint"_s, 2420, showAgain);
        });
        step(80, [&] { SetNOption(908, showAgain ? -1 : 0); });
    });
}

bool frmMDI::ReminderAlert()
{
    return pendrel::ReminderAlert([this] { LoadReport(u"R"_s, 9); });
}

bool frmMDI::ReminderAlertBeforeAddressBook()
{
    return pendrel::ReminderAlert([this] { mReminderReportPending = true; });
}

void frmMDI::openPendingReminderReport()
{
    if (!mReminderReportPending)
        return;
    mReminderReportPending = false;
    LoadReport(u"R"_s, 9);
}

} // namespace pendrel

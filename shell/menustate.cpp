// The main window's menu and toolbar state per screen mode.

#include "shell/frmmdi.h"

#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/fonts/fonttools.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "shell/addressbookhost.h"
#include "shell/formunloading.h"
#include "shell/shellglobals.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>

namespace pendrel {

namespace {

// The report-kind item of an activity and the planner option it tests (0 for
// none); an empty name for an activity that has none.
struct ReportKind
{
    // Compared with the whole of CurrentActivity, so the code must match exactly, upper case
    // included.
    const char* activity;
    int plannerOption;
    const char* item;
};

// Activities "L" and "M" have no row here, so a label list or preview leaves the report-kind items
// enabled. "B" and "R" carry 0, so no planner option is read for them.
constexpr ReportKind kReportKinds[] = {
    {"A", 52, "mnuAddress"},    {"P", 54, "mnuPhone"},      {"D", 55, "mnuDetails"},
    {"C", 53, "mnuCustom"},     {"B", 0, "mnuBirthDates"},  {"R", 0, "mnu_Reminders"},
};

// The report button each activity disables in report mode.
QString buttonOfActivity(const QString& activity)
{
    if (activity == u"A") return QStringLiteral("Address");
    if (activity == u"P") return QStringLiteral("Phone");
    if (activity == u"D") return QStringLiteral("Detail");
    if (activity == u"C") return QStringLiteral("Custom");
    if (activity == u"B") return QStringLiteral("Birthdays");
    if (activity == u"L") return QStringLiteral("Labels");
    // Codes without a button, such as "R" and "M", end here; the result then matches no entry of
    // kReportButtons, and all six buttons stay enabled.
    return QString();
}

// These keys are compared as text with the result of buttonOfActivity, so a name changed in one
// place must be changed in the other.
const char* const kReportButtons[] = {"Address", "Phone", "Detail", "Custom", "Birthdays", "Labels"};

} // namespace

// Lets code without a window pointer set the menus; it does nothing while there is no main window.
void SetMenuOptions(const QString& mode)
{
    if (frmMDI* main = frmMDI::instance())
        main->SetMenuOptions(mode);
}

// The full switch of screen mode: besides the menus it hides the open forms and brings up the
// address book when the mode is not "Report".
void frmMDI::SetMenuOptions(const QString& mode)
{
    applyMenuOptions(mode, true);
}

// Sets the same menu and toolbar state but leaves the windows alone: HideForms and showAddressBook
// are both skipped.
void frmMDI::setMenuState(const QString& mode)
{
    applyMenuOptions(mode, false);
}

// Sets a state shared by both modes first and then corrects it per mode, so later steps
// deliberately override earlier ones. Any mode other than exactly "Report" takes the address book
// branch.
void frmMDI::applyMenuOptions(const QString& mode, bool placeWindows)
{
    const bool report = mode == u"Report";
    // A copy taken before the first step, so the tests below agree with each other even if a step
    // moves CurrentActivity on.
    const QString activity = CurrentActivity;
    auto item = [this](const char* name) { return menuItem(QString::fromLatin1(name)); };
    auto key = [this](const char* k) { return button(QString::fromLatin1(k)); };
    auto enable = [](QAction* action, bool on) { action->setEnabled(on); };

    runProcedure(u"SetMenuOptions", u"MISC", [&](Steps& step) {
        if (!report && placeWindows)
            step(0, [&] { HideForms(); });

        // The shared menu block.
        for (const char* name : {"mnuAddress", "mnuPhone", "mnuDetails", "mnuCustom",
                                 "mnuBirthDates", "mnu_Reminders", "mnuPrinterSetup"})
            step(0, [&] { enable(item(name), true); });
        if (report) {
            // Page setup starts enabled for everything but a label list; the loop below may still
            // switch it off, so this step has to come first.
            step(0, [&] { enable(item("mnuPageSetup"), activity != u"L"); });
            for (const ReportKind& kind : kReportKinds) {
                if (activity != QLatin1String(kind.activity))
                    continue;
                // The kind of report already on screen cannot be chosen again from the menu.
                step(0, [&] { enable(item(kind.item), false); });
                // A planner option above 0 takes page setup away. With activity "A" and option 52
                // stored as 1, both mnuAddress and mnuPageSetup end up off; when option 52 is not
                // stored, the default of -1 leaves page setup on.
                if (kind.plannerOption != 0
                    && step.test(0, [&] { return GetNOption(kind.plannerOption, -1) > 0; }))
                    step(0, [&] { enable(item("mnuPageSetup"), false); });
            }
            step(0, [&] { enable(item("mnuLabels"), true); });
            step(0, [&] { enable(item("mnuPrint"), true); });
            for (const char* name : {"mnuSearch", "mnAssignType", "mnRemoveType", "mnCopyClipboard"})
                step(0, [&] { enable(item(name), false); });
            step(0, [&] { enable(key("find"), false); });
        } else {
            // In a label list, searching, type assignment, copying and the Labels item are all
            // off; in the rest of the address book they are on.
            const bool labels = activity == u"L";
            for (const char* name : {"mnAssignType", "mnRemoveType", "mnCopyClipboard"})
                step(0, [&] { enable(item(name), !labels); });
            step(0, [&] { enable(item("mnuPageSetup"), false); });
            // Undoes the shared block above, which has just enabled this item; moved before that
            // block, it would have no effect.
            step(0, [&] { enable(item("mnuPrinterSetup"), false); });
            step(0, [&] { enable(item("mnuSearch"), !labels); });
            step(0, [&] { enable(key("find"), !labels); });
            step(0, [&] { enable(item("mnuLabels"), !labels); });
        }
        for (const char* name : {"mnuBackUp", "mnuRestore", "mnuExport", "mnuImport",
                                 "mnuExitProgram", "mnuNameYourOwn"})
            step(0, [&] { enable(item(name), true); });

        if (report) {
            const QString disabled = buttonOfActivity(activity);
            for (const char* name : kReportButtons) {
                step(0, [&] {
                    key(name)->setChecked(false);
                    // Only the button of the current activity is disabled. For "P", "Phone" goes
                    // off and the other five come on.
                    key(name)->setEnabled(QLatin1String(name) != disabled);
                });
            }
            step(0, [&] {
                key("Bold")->setChecked(false);
                key("Italic")->setChecked(false);
            });
            step(0, [&] { enable(item("mnu_Font"), true); });
            step(0, [&] { enable(key("Bold"), true); });
            // Colours can be chosen only for labels, in the list ("L") or in the preview ("M").
            const bool colours = activity == u"L" || activity == u"M";
            step(0, [&] { enable(key("Colors"), colours); });
            step(0, [&] { enable(item("mnuFontColor"), colours); });
            step(0, [&] { enable(key("Italic"), true); });
            step(0, [&] {
                key("Center")->setChecked(false);
                key("Right")->setChecked(false);
            });
            // The preview has no use for alignment or grid, so those four buttons are unchecked
            // and disabled. The other report activities start with Left and Grid checked.
            const bool preview = activity == u"M";
            step(0, [&] {
                key("Left")->setChecked(!preview);
                key("Grid")->setChecked(!preview);
                for (const char* name : {"Left", "Center", "Right", "Grid"})
                    key(name)->setEnabled(!preview);
            });
            step(0, [&] {
                cmbFontSize->setEnabled(true);
                // Emptied before it is filled, as entering report mode repeatedly would otherwise
                // append the sizes again each time.
                cmbFontSize->clear();
                cmbFontSize->addItems(fontSizeEntries());
            });
            step(0, [&] {
                cmbFonts->setEnabled(true);
                cmbFonts->clear();
                QStringList names = QFontDatabase::families();
                names.removeDuplicates();
                // Sorted without regard to case, so names starting with a small letter stand among
                // the others and not after them.
                names.sort(Qt::CaseInsensitive);
                cmbFonts->addItems(names);
            });
            step(0, [&] {
                // UpdatingControls is shared state that marks the changes SetCmbFonts makes as the
                // program's own. It runs after both boxes are refilled, because clearing them
                // dropped their earlier selection.
                UpdatingControls = true;
                SetCmbFonts();
                UpdatingControls = false;
            });
        } else {
            step(0, [&] { item("mnuReportHelp")->setVisible(false); });
            const bool labels = activity == u"L";
            for (const char* name : kReportButtons) {
                step(0, [&] {
                    key(name)->setChecked(false);
                    key(name)->setEnabled(!(labels && QLatin1String(name) == QLatin1String("Labels")));
                });
            }
            step(0, [&] {
                // Unchecked as well as disabled, since a disabled button keeps its check mark and
                // would still look pressed.
                key("Bold")->setChecked(false);
                key("Italic")->setChecked(false);
                key("Bold")->setEnabled(false);
                key("Colors")->setEnabled(false);
                item("mnuFontColor")->setEnabled(false);
                key("Italic")->setEnabled(false);
                item("mnu_Font")->setEnabled(false);
            });
            step(0, [&] {
                for (const char* name : {"Left", "Center", "Right", "Grid"}) {
                    key(name)->setChecked(false);
                    key(name)->setEnabled(false);
                }
            });
            step(0, [&] {
                cmbFontSize->clear();
                cmbFontSize->setEnabled(false);
                cmbFonts->clear();
                cmbFonts->setEnabled(false);
            });
            // The last step, so the address book appears when the menus already fit it.
            if (placeWindows)
                step(0, [&] { showAddressBook(); });
        }
    });
}

} // namespace pendrel

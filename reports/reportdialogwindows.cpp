/*
 * Connects the report dialogs to the forms catalog and to the report windows that open them. The
 * catalog entries create their forms with the fixed code "A", while the installed commands read
 * CurrentActivity each time they run, so they follow the activity current at that moment and not
 * the one at registration.
 */
#include "reports/reportdialogwindows.h"

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "foundation/shellstate.h"
#include "reports/preferences/frmpreferences.h"
#include "reports/reportdialogs.h"
#include "reports/reportwindows.h"
#include "reports/selection/frmselect.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerReportDialogWindows()
{
    FormCatalog::add({u"frmSelect"_s, FormEditions::Both,
                      [] { return Forms::create<frmSelect>(u"A"_s); }, {}});
    FormCatalog::add({u"frmPreferences"_s, FormEditions::Home,
                      [] { return Forms::create<frmPreferences>(false, u"A"_s); }, {}});
    // Both editions share one form class; the first argument is true for this one.
    FormCatalog::add({u"frmPreferencesOE"_s, FormEditions::Office,
                      [] { return Forms::create<frmPreferences>(true, u"A"_s); }, {}});
    // The address report window's Select and Preferences buttons.
    setReportSelectionDialog(
        [] { return showReportSelect(CurrentActivity, false) ? u"OK"_s : u"Cancel"_s; });
    setReportPreferencesDialog([] { return showReportPreferences(CurrentActivity); });
    // The date report window's, which puts the report's stored title into
    // the selection's title box.
    setReportSelectCommand([](const QString&) {
        // The caller's title is ignored; passing true, where the address report passes false,
        // marks this call as the date report's.
        return showReportSelect(CurrentActivity, true) ? u"OK"_s : u"Cancel"_s;
    });
    setReportPreferencesCommand([] { return showReportPreferences(CurrentActivity); });
}

} // namespace pendrel

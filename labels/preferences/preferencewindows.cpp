/*
 * Makes the preference dialogs known to the rest of the program by name and by command. Each
 * catalog entry pairs a form name and its editions with a function that creates the window later,
 * and the preference dialogs also carry a list of tab views. Both editions are served by the same
 * class, told apart by the flag given at creation.
 */
#include "labels/preferences/preferencewindows.h"

#include "labels/labeltexts/labelwindowlinks.h"
#include "labels/preferences/frmpreflabelenv.h"
#include "labels/preferences/frmretaddr.h"
#include "labels/preferences/frmselectcustomposition.h"
#include "labels/preferences/labelprefstables.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

#include <QTabWidget>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The preference dialog's tabs, one view each.
QList<FormView> preferenceTabs()
{
    QList<FormView> views;
    const QString names[] = {u"Individual"_s, u"Images"_s, u"Postal"_s, u"Envelope"_s,
                             u"Selections"_s};
    // Tab index 0 gets no view of its own. The cast to frmPrefLabelEnv holds because these views
    // are only attached to entries that create that class.
    for (int tab = 1; tab <= 5; ++tab)
        views.append({names[tab - 1], [tab](Form* window) {
                          static_cast<frmPrefLabelEnv*>(window)->TabStrip1->setCurrentIndex(tab);
                      }});
    return views;
}

} // namespace

void registerLabelPreferenceWindows()
{
    // The flag is captured by value, since the creating function runs long after this loop has
    // ended.
    for (bool office : {false, true}) {
        FormCatalog::add({preferenceFormName(office),
                          office ? FormEditions::Office : FormEditions::Home,
                          [office] { return Forms::create<frmPrefLabelEnv>(office); },
                          preferenceTabs()});
    }
    FormCatalog::add({u"frmRetAddr"_s, FormEditions::Both,
                      [] { return Forms::create<frmRetAddr>(); }, {}});
    FormCatalog::add({u"frmSelectCustomPosition"_s, FormEditions::Both,
                      [] { return Forms::create<frmSelectCustomPosition>(); }, {}});
    setLabelPreferencesCommand([] { showLabelPreferences(); });
    setReturnAddressCommand([] { showReturnAddress(); });
}

} // namespace pendrel

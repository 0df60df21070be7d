/*
 * Hands the address-book windows to the forms catalog, each with its name, the editions it belongs
 * to, a function that returns the window and the named views it can take. A view is a function
 * that gets the window as a plain Form and casts it to its own class unchecked, so a view belongs
 * only in the entry whose opener returns that class. Registration builds these functions without
 * opening a window here; the windows are touched when the functions run.
 */
#include "addressbook/addressbookwindows.h"

#include "addressbook/fields/frmdial.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/frmcustomfields.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypemaintenance.h"
#include "addressbook/types/frmtypesselection.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

#include <QSignalBlocker>
#include <QTabBar>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// A Home address-book mode: its controls shown, and the frame being edited
// unlocked.
FormView homeMode(const QString& name, const QString& mode, const QString& editedFrame)
{
    // The strings are captured by value because the function is kept after this call has returned.
    return {name, [mode, editedFrame](Form* window) {
                auto* book = static_cast<AddressBook*>(window);
                book->Configure(mode);
                // The second argument is true for a frame that stays locked. For Household the
                // edited frame is AddressDetailsFrame, so this call passes false and the next one
                // true; for Individual it is the other way round.
                book->ModifyControls(AddressDetailsFrame, editedFrame != AddressDetailsFrame,
                                     false);
                book->ModifyControls(IndividualsFrame, editedFrame != IndividualsFrame, false);
            }};
}

// An Office address-book page in a mode.
FormView officePage(const QString& name, int tab, const QString& mode)
{
    return {name, [tab, mode](Form* window) {
                auto* book = static_cast<AddressBookOE*>(window);
                // Each view starts from Normal with all three pages locked, so that a page
                // unlocked by an earlier view does not stay open when another is applied.
                book->Configure(u"Normal"_s);
                book->ModifyControls(GeneralPage, true, false);
                book->ModifyControls(DetailsPage, true, false);
                book->ModifyControls(IndividualsPage, true, false);
                book->tabMain->setCurrentIndex(tab);
                book->Configure(mode);
                // Only an editing mode unlocks, and only the page on show: DetailsEdited passes
                // tab 1 with AddRoof, so DetailsPage opens while the other two stay locked.
                if (mode != u"Normal"_s) {
                    const QString page = tab == 2 ? IndividualsPage : tab == 1 ? DetailsPage
                                                                               : GeneralPage;
                    book->ModifyControls(page, false, false);
                }
            }};
}

} // namespace

void registerAddressBookWindows()
{
    FormCatalog::add({u"AddressBook"_s, FormEditions::Home,
                      [] { return Forms::findOrCreate<AddressBook>(u"AddressBook"_s); },
                      {homeMode(u"Household"_s, u"Detail"_s, AddressDetailsFrame),
                       homeMode(u"Individual"_s, u"Individual"_s, IndividualsFrame),
                       homeMode(u"Listing"_s, u"Normal"_s, QString())}});
    // The numbers are tab positions in tabMain, and officePage picks the page to unlock from the
    // same number, so both must change together if the tabs are reordered.
    FormCatalog::add({u"AddressBookOE"_s, FormEditions::Office,
                      [] { return Forms::findOrCreate<AddressBookOE>(u"AddressBookOE"_s); },
                      {officePage(u"Details"_s, 1, u"Normal"_s),
                       officePage(u"Individuals"_s, 2, u"Normal"_s),
                       officePage(u"MainEdited"_s, 0, u"AddRoof"_s),
                       officePage(u"DetailsEdited"_s, 1, u"AddRoof"_s),
                       officePage(u"IndividualEdited"_s, 2, u"Individual"_s),
                       officePage(u"Main"_s, 0, u"Normal"_s)}});
    FormCatalog::add({u"frmSearch"_s, FormEditions::Home,
                      [] { return Forms::findOrCreate<frmSearch>(u"frmSearch"_s); }, {}});
    FormCatalog::add({u"frmSearchOE"_s, FormEditions::Office,
                      [] { return Forms::findOrCreate<frmSearchOE>(u"frmSearchOE"_s); }, {}});
    FormCatalog::add({u"frmCustomFields"_s, FormEditions::Office,
                      [] { return Forms::findOrCreate<frmCustomFields>(u"frmCustomFields"_s); }, {}});
    FormCatalog::add({u"frmDial"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmDial>(u"frmDial"_s); }, {}});
    FormCatalog::add({u"frmTypesSelection"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(typesSelection()); }, {}});
    auto maintenanceMode = [](const QString& mode) {
        return [mode](Form* window) {
            auto* dialog = static_cast<frmTypeMaintenance*>(window);
            // Tag is set before FormSetup runs, so the setup finds the new mode in place.
            dialog->Tag = mode;
            dialog->FormSetup();
        };
    };
    FormCatalog::add({u"frmTypeMaintenance"_s, FormEditions::Both,
                      [maintenanceMode] {
                          // The opener sets up add mode each time it runs, so a window found still
                          // in remove mode goes back to add; the Remove view then sets it up once
                          // more.
                          Form* dialog = Forms::findOrCreate<frmTypeMaintenance>(u"frmTypeMaintenance"_s);
                          maintenanceMode(u"add"_s)(dialog);
                          return dialog;
                      },
                      {{u"Remove"_s, maintenanceMode(u"remove"_s)}}});
    FormCatalog::add({u"frmNameYourOwn"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmNameYourOwn>(u"frmNameYourOwn"_s); },
                      {{u"Editing"_s,
                        [](Form* window) { static_cast<frmNameYourOwn*>(window)->DisableText(); }},
                       {u"Browsing"_s,
                        [](Form* window) { static_cast<frmNameYourOwn*>(window)->EnableText(); }}}});
}

} // namespace pendrel

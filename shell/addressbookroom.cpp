/*
 * Joins the address-book windows, the Find windows and the type windows to the shell by handing it
 * callbacks. Windows are made when a callback runs, not while registering, and both editions are
 * registered whichever one is running. The Find targets fetch their window through addressBook(),
 * which in turn uses the create functions registered here. The lambdas capture nothing, so they
 * stay valid after the function returns and read the program's state at the time of the call.
 */
#include "shell/addressbookroom.h"

#include "addressbook/fields/fieldbehaviour.h"
#include "addressbook/fields/frmdial.h"
#include "addressbook/find/findtarget.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/frmcustomfields.h"
#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypemaintenance.h"
#include "foundation/edition/edition.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "shell/addressbookhost.h"
#include "shell/formunloading.h"
#include "shell/frmmdi.h"
#include "shell/frmnolistby.h"
#include "shell/shellglobals.h"

#include <QListView>

namespace pendrel {

void registerAddressBookRoom()
{
    // The entries fill AddressBookWindowType by position. InitializePage and LoadListings have the
    // same signature, so swapping them would still compile and run the wrong one.
    registerAddressBook(true, {
        [] {
            AddressBookOE* book = createOfficeAddressBook();
            // Done before the window is returned, because addressBook loads it straight
            // afterwards.
            installOfficeFieldBehaviour(*book);
            return static_cast<Form*>(book);
        },
        [](Form* window) { static_cast<AddressBookOE*>(window)->InitializePage(); },
        [](Form* window) { static_cast<AddressBookOE*>(window)->LoadListings(); },
        [](Form* window) -> QWidget* {
            // static_cast checks nothing: typeOf picks this record by the window's name, so a form
            // named AddressBookOE has to be of that class.
            return static_cast<AddressBookOE*>(window)->lstAddressBook;
        },
    });
    registerAddressBook(false, {
        [] { return static_cast<Form*>(createHomeAddressBook()); },
        [](Form* window) { static_cast<AddressBook*>(window)->InitializePage(); },
        [](Form* window) { static_cast<AddressBook*>(window)->LoadListings(); },
        [](Form* window) -> QWidget* { return static_cast<AddressBook*>(window)->lstAddressBook; },
    });
    // The Home book's type windows and its List By question; its Find target
    // is the shell's window.
    registerHomeAddressBook();
    AddressBook::setListByWarning([] { return askListByWarning(); });
    setFindTarget(FindEdition::Office, []() -> FindTarget* {
        // addressBook() goes by the running edition, not by the one asked for. The dynamic_cast
        // turns a window of the other edition's class, or no window, into nullptr.
        return dynamic_cast<AddressBookOE*>(addressBook());
    });
    setFindTarget(FindEdition::Home, []() -> FindTarget* {
        return dynamic_cast<AddressBook*>(addressBook());
    });
    setFindMenuHook([](const QString& mode) { SetMenuOptions(mode); });
    frmMDI::setCommand(QStringLiteral("mnuSearch"), [] {
        // The edition is read at each click. Both sides are cast to Form* because the conditional
        // operator needs one common type.
        Form* find = IsThisOfficeEdition() ? static_cast<Form*>(Forms::create<frmSearchOE>())
                                           : static_cast<Form*>(Forms::create<frmSearch>());
        find->show();
        find->raise();
    });
    frmMDI::setCommand(QStringLiteral("mnuAutoDial"), [] { showAutoDial(); });
    frmMDI::setCommand(QStringLiteral("mnuEditCustom"), [] { pendrel::mnuEditCustom_Click(); });
    frmMDI::setCommand(QStringLiteral("mnAssignType"), [] { showTypeMaintenance(QStringLiteral("add")); });
    frmMDI::setCommand(QStringLiteral("mnRemoveType"),
                       [] { showTypeMaintenance(QStringLiteral("remove")); });
    // Address Types: the editor alone on the screen, then the address book back.
    frmMDI::setCommand(QStringLiteral("mnuNameYourOwn"), [] {
        UnloadForms(nullptr);
        showTypesEditor();
        CurrentActivity = QStringLiteral(" ");
        SetMenuOptions(QStringLiteral("Select"));
        // Here the flag is only set, whereas mnuExport_Click also calls showAddressBook itself.
        ReturnToAddressBook = true;
    });
}

} // namespace pendrel

/*
 * Forwards free function calls to one installed services object, held in a pointer that all of
 * them share. Each forwarder tests that pointer first and drops the call silently when it is null,
 * so callers need no check of their own and get no sign that nothing happened.
 */
#include "foundation/windows/mainwindowservices.h"

namespace pendrel {

namespace {
// The null test cannot detect a destroyed object, so the installer must reset this before its
// services object goes away.
MainWindowServices* gServices = nullptr;
} // namespace

void setMainWindowServices(MainWindowServices* services)
{
    gServices = services;
}

MainWindowServices* mainWindowServices()
{
    // Null while nothing is installed; unlike the forwarders, direct users must test it.
    return gServices;
}

namespace mainwindow {

void SetMenuOptions(const QString& mode)
{
    if (gServices)
        gServices->SetMenuOptions(mode);
}

void setMenuState(const QString& mode)
{
    if (gServices)
        gServices->setMenuState(mode);
}

void UnloadForms(Form* keep)
{
    if (gServices)
        gServices->UnloadForms(keep);
}

void HideForms()
{
    if (gServices)
        gServices->HideForms();
}

void setChildVisible(Form* child, bool visible)
{
    if (gServices)
        gServices->setChildVisible(child, visible);
}

void setMenuItemVisible(const QString& name, bool visible)
{
    if (gServices)
        gServices->setMenuItemVisible(name, visible);
}

void setToolbarEnabled(bool enabled)
{
    if (gServices)
        gServices->setToolbarEnabled(enabled);
}

void setBusyPointer(bool busy)
{
    if (gServices)
        gServices->setBusyPointer(busy);
}

// This and the other address book calls have empty default bodies in the interface, so they can do
// nothing even with services installed.
void showAddressBook()
{
    if (gServices)
        gServices->showAddressBook();
}

void closeAddressBook()
{
    if (gServices)
        gServices->closeAddressBook();
}

void addressBookLoadListings()
{
    if (gServices)
        gServices->addressBookLoadListings();
}

void addressBookInitializePage()
{
    if (gServices)
        gServices->addressBookInitializePage();
}

} // namespace mainwindow

} // namespace pendrel

#pragma once

#include <QString>

namespace pendrel {

class Form;

// What the label and report windows reach of the main window, which lives in
// a room they may not include. The main window installs it at load; while
// none is installed every call does nothing.
class MainWindowServices
{
public:
    virtual ~MainWindowServices() = default;

    // The menu and toolbar state of a screen mode ("Report" for the report
    // and label windows, anything else for the address book).
    virtual void SetMenuOptions(const QString& mode) = 0;
    // The same menus and buttons, leaving the windows as they are (the
    // address book neither shown nor loaded).
    virtual void setMenuState(const QString& mode) = 0;
    // Unloads every working window but `keep`; clears ReturnActivity.
    virtual void UnloadForms(Form* keep) = 0;
    // Hides the loaded working windows.
    virtual void HideForms() = 0;
    // Puts a working window into the main window's client area and shows or
    // hides it there.
    virtual void setChildVisible(Form* child, bool visible) = 0;
    // Shows or hides a menu item by name ("mnuReportHelp", "mnuResetLayout").
    virtual void setMenuItemVisible(const QString& name, bool visible) = 0;
    // Enables or disables the main toolbar as a whole.
    virtual void setToolbarEnabled(bool enabled) = 0;
    // The hourglass (true) or the normal pointer (false) over the main window.
    virtual void setBusyPointer(bool busy) = 0;

    // The address-book window of the running edition. Each call but
    // closeAddressBook loads the window first when it is not loaded.
    // Shows it in the main window.
    virtual void showAddressBook() {}
    // Unloads it when it is loaded.
    virtual void closeAddressBook() {}
    // Rebuilds its listing from the main database (LoadListings).
    virtual void addressBookLoadListings() {}
    // Refreshes it from the selected listing (InitializePage).
    virtual void addressBookInitializePage() {}
};

// Installs the main window's services (not owned; nullptr removes them).
void setMainWindowServices(MainWindowServices* services);
MainWindowServices* mainWindowServices();

// The services' calls, each doing nothing while none is installed.
namespace mainwindow {
void SetMenuOptions(const QString& mode);
void setMenuState(const QString& mode);
void UnloadForms(Form* keep);
void HideForms();
void setChildVisible(Form* child, bool visible);
void setMenuItemVisible(const QString& name, bool visible);
void setToolbarEnabled(bool enabled);
void setBusyPointer(bool busy);
void showAddressBook();
void closeAddressBook();
void addressBookLoadListings();
void addressBookInitializePage();
} // namespace mainwindow

} // namespace pendrel

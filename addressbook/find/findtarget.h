#pragma once

#include "addressbook/find/findterms.h"

#include <QString>

#include <functional>

namespace pendrel {

// The hand-over of a Find hit, program-wide: the chosen household's
// RoofNumber (0 = none) and, in the Home edition, the chosen individual's
// name as the individuals list shows it (empty for a household). Both Find
// windows reset them when they load.
inline qint32 FoundRoofNumber = 0;
inline QString FoundPersonName;

// The edition's address-book window as a Find window reaches it. The
// address-book windows implement it.
class FindTarget
{
public:
    virtual ~FindTarget() = default;

    // Selects the household FoundRoofNumber in the listing (Home: and the
    // individual FoundPersonName); does nothing for 0 or less.
    virtual void SearchFound() = 0;

    // Makes the window visible.
    virtual void showAddressBook() = 0;
};

// Hands out the edition's address-book window, loading it first when it is
// not loaded (the Find command unloads it before a Find window opens).
using FindTargetProvider = std::function<FindTarget*()>;

// Installs the provider of an edition's address-book window: the Home
// edition's AddressBook (FindEdition::Home) or AddressBookOE (Office). An
// empty function removes it.
void setFindTarget(FindEdition edition, FindTargetProvider provider);

// The edition's address-book window through its provider; nullptr when none
// is installed.
FindTarget* findTarget(FindEdition edition);

// Installs the main window's SetMenuOptions, which the Find windows call with
// "Select" when they close: the address-book menus and toolbar, and the
// edition's address-book window shown with the focus in its listing.
void setFindMenuHook(std::function<void(const QString& mode)> hook);

// Runs the installed SetMenuOptions; nothing when none is installed.
void findSetMenuOptions(const QString& mode);

} // namespace pendrel

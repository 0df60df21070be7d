#pragma once

#include <QString>

namespace pendrel {

class AddressBookOE;

// The address types of the Office address-book window: its type filter
// (cmbShowTypes), the household's type combo (cmbTypes) with the "..."
// button, and the reading and writing of the household's types. Each
// routine is the body of the window's procedure of the same name.
class OfficeTypes
{
public:
    // The filter's choice: rebuilds the listing and the page for the chosen
    // type and stores it as number option 517; "* Edit Address Types" opens
    // the editor and then shows the stored type again.
    static void cmbShowTypes_Click(AddressBookOE& window);
    // The household's type choice: a single type (or none) becomes the
    // picker's only tick; "Multiple Types" opens the picker; "* Edit Address
    // Types" opens the editor and then returns to the pending types.
    static void cmbTypes_Click(AddressBookOE& window);
    // The "..." button: the picker shown modally, then the combo set from
    // its ticks.
    static void CommandMultiTypes_Click(AddressBookOE& window);
    // Loads the picker and adds the household's stored types to its ticks.
    static void InitializeTypes(AddressBookOE& window);
    // The household's stored type numbers separated by commas.
    static QString CurrentTypes(AddressBookOE& window);
    // Writes the picker's ticks as the household's types (nothing while the
    // Main page is locked); pending events are handled first, unless a
    // transaction is open on the main database.
    static void UpdateTypes(AddressBookOE& window);
    // Reads the types again in mid-edit, after another user deleted some:
    // the filter and the combo, and the picker keeping its ticks of the
    // types still stored.
    static void ReloadTypes(AddressBookOE& window);
};

// Installs the Office window as the picker's and the maintenance dialog's
// host (loading it when they need it and it is not loaded) and the picker's
// ticks as the pending type set that the window's change test reads.
void registerOfficeTypes();

} // namespace pendrel

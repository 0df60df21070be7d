#pragma once

#include <functional>

class QWidget;

namespace pendrel {

class Form;

// How the main window reaches the address-book window of an edition
// ("AddressBookOE" in the Office edition, "AddressBook" in the Home edition):
// the address-book room registers one per edition at program start.
struct AddressBookWindowType
{
    // Makes a new window, not yet loaded.
    std::function<Form*()> create;
    // Refreshes the window from the listing's current entry.
    std::function<void(Form*)> InitializePage;
    // Empties and refills the listing from the open main database.
    std::function<void(Form*)> LoadListings;
    // The listing of households, lstAddressBook.
    std::function<QWidget*(Form*)> lstAddressBook;
};

// Registers the window of an edition; an empty create removes it.
void registerAddressBook(bool officeEdition, AddressBookWindowType type);

// The window name of the edition's address book.
const char* addressBookName(bool officeEdition);

// The address-book window of the running edition when it is loaded, else
// nullptr.
Form* loadedAddressBook();

// The address-book window of the running edition, loaded first when it is
// not; nullptr (and a note in the debug log) when no window is registered
// for the edition.
Form* addressBook();

// The page procedures of an edition's window; nothing happens (nullptr) for
// no window or one whose edition has none registered.
void InitializePage(Form* window);
void LoadListings(Form* window);
QWidget* lstAddressBook(Form* window);

// True while the address book of the running edition is loaded with a
// household or an individual open for a change or an addition: its name
// box, or an individual's first-name box, takes typing.
bool addressBookEditing();

} // namespace pendrel

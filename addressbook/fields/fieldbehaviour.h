#pragma once

#include "addressbook/fields/fieldactions.h"
#include "addressbook/fields/fieldtable.h"

#include <memory>

namespace pendrel {

class AddressBook;
class AddressBookOE;

// Attaches a field table to a window: finds each box by its object name and
// runs the box's rules on its events. The window adapter lives as long as
// the window. Boxes the window does not hold are passed over. A window gets
// its field behaviour once; later calls change nothing.
void installFieldBehaviour(std::unique_ptr<FieldWindow> window, const FieldTable& table);

// Takes a window's field behaviour away. A window's destructor calls it
// first: the focus leaving a box as the boxes are destroyed would otherwise
// run the box's rules on a window half gone.
void removeFieldBehaviour(QWidget& window);

// The field behaviour of the Home address book (both frames).
void installHomeFieldBehaviour(AddressBook& book);

// The field behaviour of the Office address book (all three pages).
void installOfficeFieldBehaviour(AddressBookOE& book);

} // namespace pendrel

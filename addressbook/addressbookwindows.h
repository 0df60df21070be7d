#pragma once

namespace pendrel {

// Adds the windows of the address-book room to the forms catalog: both
// address books with their modes and pages, the type windows, Find, custom
// fields and the dialler.
void registerAddressBookWindows();

} // namespace pendrel

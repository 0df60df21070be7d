#pragma once

namespace pendrel {

// Registers the address-book windows of both editions and the commands the
// address-book room provides with the shell; the program does it once before
// the main window loads.
void registerAddressBookRoom();

} // namespace pendrel

#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace pendrel {

// The program's connection to the X server; nullptr on any other window
// system (offscreen, Wayland).
xcb_connection_t* x11Connection();

// The X atom of a name on the program's connection, made when `make` and it
// is not there yet; 0 (none) without it or off X.
uint32_t x11Atom(const char* name, bool make = true);

// The root window of the display's default screen; 0 (none) off X.
uint32_t x11Root();

} // namespace pendrel

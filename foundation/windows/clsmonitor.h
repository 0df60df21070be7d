#pragma once

#include <cstdint>

namespace pendrel {

// One monitor, in pixels of the virtual desktop: its handle (0 for the one
// screen of a system that lists no monitors), its rectangle and its work
// area (the monitor less the panels docked at its edges).
class clsMonitor
{
public:
    int32_t Handle = 0;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t Left = 0;
    int32_t Right = 0;
    int32_t Top = 0;
    int32_t Bottom = 0;
    int32_t WorkLeft = 0;
    int32_t WorkRight = 0;
    int32_t WorkTop = 0;
    int32_t WorkBottom = 0;
};

} // namespace pendrel

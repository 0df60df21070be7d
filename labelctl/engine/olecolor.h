#pragma once

#include <QColor>

#include <cstdint>

namespace vulbl {

// A colour as the library's records and controls hold it: &H00BBGGRR, or a
// system colour &H800000nn by its index.
using OleColor = uint32_t;

// The colour to paint with; system colours come from the application's
// palette.
QColor oleToColor(OleColor color);

} // namespace vulbl

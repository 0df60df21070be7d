#pragma once

#include <QColor>

#include <cstdint>

namespace pendrel {

// Colours are stored as the runtime's colour number: red + 256 × green +
// 65536 × blue. Numbers outside 0 to 0xFFFFFF (the runtime's system
// colours among them) give an invalid colour; callers pick their default.
QColor colorFromNumber(int32_t number);

// The colour number of a colour; an invalid colour gives 0 (black).
int32_t colorNumber(const QColor& color);

} // namespace pendrel

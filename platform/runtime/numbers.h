#pragma once

#include <QString>

#include <cstdint>

namespace pendrel {

// Rounds to the nearest whole number, a half to the even one (2.5 -> 2,
// 3.5 -> 4), as the original runtime's conversions did.
double roundHalfEven(double value);

// Rounding conversions to 32-bit and 16-bit integers; out of range raises
// error 6 (Overflow).
int32_t CLng(double value);
int16_t CInt(double value);

// The leading number of a text, as the runtime's Val reads it: blanks, tabs
// and line feeds are skipped anywhere, then an optional sign, digits, a
// decimal point and an exponent (E or D); "&H" and "&O" read hexadecimal and
// octal. Stops at the first other character; 0 when there is no number.
double Val(const QString& text);

// True when the whole text, blanks around it aside, reads as a number: an
// optional sign (before or after), digits with optional thousands commas, a
// decimal point, an exponent, a leading "$", or "&H"/"&O" forms.
bool IsNumeric(const QString& text);

} // namespace pendrel

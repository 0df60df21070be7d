#pragma once

#include <cstdint>

namespace pendrel {

// The message-box styles the program's questions share, set by Setup:
// StyleYesNo 292 (Yes and No, question icon, No the default), StyleWarning 48
// (exclamation icon, OK), StyleOkCancel 305 (OK and Cancel, exclamation icon,
// Cancel the default). 0 until Setup has run.
inline int16_t StyleYesNo = 0;
inline int16_t StyleWarning = 0;
inline int16_t StyleOkCancel = 0;

} // namespace pendrel

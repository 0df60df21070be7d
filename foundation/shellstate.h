#pragma once

#include <QString>

namespace pendrel {

// What the main window shows, as one character: "A", "P", "D", "C" the
// address, phone, detail and custom report, "B" the birthday, anniversary or
// important-date report, "R" the reminder report, "L" the label selection
// window, "M" the label and envelope preview, " " and "S" the address book.
// The main window sets it; the font tools read it to choose the font slot
// and the window to refresh.
inline QString CurrentActivity = QStringLiteral(" ");

// While set, closing the date report returns the main window to the address
// book.
inline bool ReturnToAddressBook = false;

} // namespace pendrel

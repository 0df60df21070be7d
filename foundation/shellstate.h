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

// The activity to return to after the label and envelope preview (the date
// report's labels and envelopes); cleared by UnloadForms.
inline QString ReturnActivity;

// True while code itself fills or selects entries of the toolbar's font boxes
// or of a selection list, so that their click handlers hold back.
inline bool UpdatingControls = false;

// How a modal dialog hands back a cancel: the caller clears it before it
// shows the dialog, the dialog's Cancel sets it, the caller reads it after.
inline bool DialogCancelled = false;

// How a preference dialog ended: "Cancel" from its opening until its OK has
// saved, then "OK". The caller rebuilds what the dialog shapes only on "OK".
inline QString PrefsResult = QStringLiteral("Cancel");

} // namespace pendrel

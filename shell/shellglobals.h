#pragma once

#include <QString>

namespace pendrel {

// Program-wide values of the main window's run.

// True while code itself fills or selects entries of the toolbar's font boxes
// or of a selection list, so that their click handlers hold back.
inline bool UpdatingControls = false;

// The edition code used in file names: "pno" in the Office edition, "pnd" in
// the Home edition; set by the start-up before Setup runs.
inline QString EditionCode;

// The activity to return to after the label and envelope preview; cleared by
// UnloadForms.
inline QString ReturnActivity;

// The program's command-line text (a database file to view), kept for the
// data viewer.
inline QString CommandLineText;

} // namespace pendrel

#pragma once

#include "foundation/shellstate.h"

#include <QString>

namespace pendrel {

// Program-wide values of the main window's run.

// The edition code used in file names: "pno" in the Office edition, "pnd" in
// the Home edition; set by the start-up before Setup runs.
inline QString EditionCode;

// The program's command-line text (a database file to view), kept for the
// data viewer.
inline QString CommandLineText;

} // namespace pendrel

#pragma once

#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"

#include <QString>

namespace pendrel {

// Where the run's databases lie, as start-up decides it. Folder paths end
// with "/".

// The per-user data folder (the application folder followed by "Data/"); in
// the Office edition, from the choice of the main database on, the folder of
// the main database.
inline QString DataFolder;

// The full path of the main database file; "" once it has been reported
// invalid.
inline QString MainDatabasePath;

// The label or envelope stock in use: text option 1, or "".
inline QString CurrentStock;

// The schema version read from the main database at its last opening, in
// single precision; 0 until the first read.
inline float DatabaseVersion = 0.0f;

} // namespace pendrel

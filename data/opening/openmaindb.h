#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// Opens the main database at MainDatabasePath into MainDatabase for the rest
// of the run, up to ten attempts one second apart: detects the file's format,
// repairs a damaged file (the "Database was successfully repaired" notice),
// converts a legacy Jet file into the current format, opens it, reads the
// stored schema version into DatabaseVersion and runs the upgrade steps that
// version still needs. A MainDatabase still open is replaced. A file that
// cannot be repaired ends with the "Invalid Database" message and an empty
// MainDatabasePath; a file held by another user asks to retry or to end the
// program. While start-up runs, the splash window shows its progress.
void OpenMainDB();

// Closes MainDatabase. Closing when it is not open is reported through
// ErrorProc.
void CloseMainDB();

// The major version of the file's database format: 4 for the program's own
// files, 3 for a legacy Jet file (which the opening converts); the error
// number with its sign changed when the file cannot be opened or fails its
// integrity check (-3024 missing, -3343 damaged or no database, -3356 held
// exclusively by another user).
int32_t GetDatabaseVersion(const QString& path);

// The wait between two attempts of OpenMainDB, in milliseconds; the program
// sleeps, tests install their own. An empty function restores the sleep.
using OpenMainDBSleeper = std::function<void(int milliseconds)>;
void setOpenMainDBSleeper(OpenMainDBSleeper sleeper);

// What shows a progress text in the splash window's label (frmInit.lblInit);
// the main window installs it at start-up. Without one the text is dropped.
using SplashCaptionHook = std::function<void(const QString& caption)>;
void setSplashCaptionHook(SplashCaptionHook hook);

} // namespace pendrel

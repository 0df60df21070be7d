#pragma once

#include "data/opening/fileexamination.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// Opens the main database at MainDatabasePath into MainDatabase for the rest
// of the run, up to ten attempts one second apart: examines the file,
// repairs a damaged file (every row on a readable page kept, the damaged
// file kept beside it as "qlnpnd damaged DATE.mdb", and a notice of what
// came back shown once the rebuilt file has replaced it and checks clean),
// converts a
// legacy Jet file into the current format, opens it, reads the stored schema
// version into DatabaseVersion and runs the upgrade steps that version still
// needs. A MainDatabase still open is replaced.
//
// On return MainDatabase is open, or closed after one message that says
// why: a file or folder the user may not read or change, a file another
// user kept locked through every attempt (a lock is waited for, never taken
// for damage), a file that is no database of the program or cannot be
// repaired ("Invalid Database", MainDatabasePath emptied), a file whose
// version cannot be told; a damaged file that another user holds asks to
// retry or to end the program. A disk without room for what opening or
// repairing the file needs is never taken for damage: while the program
// starts it is told at once ("Not Enough Room", reportFullDiskEndsStartUp)
// and the file is left as it was. Only a damaged file is ever written before
// it is recognised. While start-up runs, the splash window shows its progress.
// Once the file is open, what the program keeps in its folder gets the rights
// that folder gives the accounts that share it (shareMainDatabaseFolder).
void OpenMainDB();

// Why OpenMainDB left the main database closed, where it leaves telling the
// user to its caller.
struct MainDatabaseRefusal
{
    enum class Reason {
        None,           // opened, or refused for another reason (already told)
        NoPermission,   // the user may not read or change the file or its folder
        Invalid,        // missing, no database of the program, or beyond repair
        UnknownVersion, // a database of the program whose version cannot be told
    };
    Reason reason = Reason::None;
    FileState state = FileState::Usable;   // what the file was found to be
    QString path;                          // the file refused
    int error = 0;                         // the engine error behind it, 0 for none
};

// As OpenMainDB(), except that a main database refused for a reason that will
// not pass by itself (one of the reasons above) is not reported: `refusal`
// says why and MainDatabasePath stays as it was, for a caller that offers the
// user a way on. reportMainDatabaseRefusal shows what OpenMainDB() would have
// (and empties MainDatabasePath for an invalid file, as that does).
void OpenMainDB(MainDatabaseRefusal& refusal);
void reportMainDatabaseRefusal(const MainDatabaseRefusal& refusal);

// What the file at the path is as a main database of the program (the tables
// it must hold, a check whose cost does not grow with the address book).
FileExamination examineMainDatabase(const QString& path);

// Has the next examination of the main database look at every page (a
// reading met damage there that the quick look does not reach), so that
// OpenMainDB takes a damaged file to its repair.
void examineEveryPageAtNextOpening();

// Closes MainDatabase. Closing when it is not open is reported through
// ErrorProc.
void CloseMainDB();

// The major version of the file's database format: 4 for the program's own
// files, 3 for a legacy Jet file (which the opening converts); the error
// number with its sign changed when the file cannot be opened or fails its
// integrity check (-3024 missing, -3343 damaged or no database of the
// program, -3356 held exclusively by another user, -3218 locked by another
// user's write, -70 not to be read or changed by the user).
int32_t GetDatabaseVersion(const QString& path);

// The wait between two attempts is the one for a held file
// (foundation/errors/heldfiles.h), which tests replace with
// setHeldFileSleeper; the options database's opening waits the same way.

// What shows a progress text in the splash window's label (frmInit.lblInit);
// the main window installs it at start-up. Without one the text is dropped.
using SplashCaptionHook = std::function<void(const QString& caption)>;
void setSplashCaptionHook(SplashCaptionHook hook);

} // namespace pendrel

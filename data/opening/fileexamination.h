#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringList>

namespace pendrel {

// What a database file turns out to be before the program opens it for its
// own use. The file is only read: a file the program does not recognise, or
// one that proves damaged, stays byte for byte as it was.
enum class FileState {
    Usable,            // a database of the program's own format, readable
    Legacy,            // a legacy Jet file, converted when it is opened
    Missing,           // no file at the path
    BrokenLink,        // a symbolic link that leads to nothing, or round in a loop
    NotReadable,       // the user may not read the file
    NotWritable,       // the user may read the file but not change it
    FolderNotWritable, // the folder takes no journal file of the user's
    Busy,              // another user holds it locked; worth waiting for
    Damaged,           // cannot be read as a database (the repair's case)
    NoRoom,            // the disk has no room for what reading it needs (the
                       // log's index, say): nothing is known to be wrong with it
    Foreign,           // a sound database, but not one of the program's; or no
                       // file at all (a pipe, a socket, a device), never waited on
};

struct FileExamination
{
    FileState state = FileState::Missing;
    int error = 0;   // the engine or runtime error behind the state, 0 for none
};

// Examines the file at `path`, which must hold every table of `expectedTables`
// (compared without regard to case) to count as the program's own.
// `wholeFile` checks every page (a repair's copy before it takes the file's
// place); otherwise a check whose cost does not grow with the file. A journal
// or log that a run ending without closing the file left beside it is played
// back first, as SQLite does on reading. What the look made beside the file
// (a log and its index that a full disk left half made, say) goes again
// once nobody else uses the file.
FileExamination examineDatabaseFile(const QString& path, const QStringList& expectedTables,
                                    bool wholeFile);

// How a file is opened to be looked at before the program uses it: for
// writing (to play back what a run that ended without closing it left), in
// the journal mode it has, and waiting only a moment for another user's lock,
// however busy the other keeps the file. The callers try again a second
// later, so their tries, not one long wait, bound how long they wait.
dao::OpenOptions examinationOptions();

// Whether an engine error means another user holds the file locked.
bool isLockError(int error);

} // namespace pendrel

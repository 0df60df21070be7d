#pragma once

#include "data/opening/openmaindb.h"
#include "data/repair/keptcopy.h"

#include <QString>

namespace pendrel {

// What the start-up offers when the main database it should open is refused
// for a reason that will not pass by itself, and what it asks before it makes
// a database in a folder the user chose that holds none.

// The ways on from a refused main database.
enum class WayOn {
    Exit,            // the program ends
    UseBackup,       // the newest sound automatic backup takes the file's place
    AnotherFolder,   // the database of a folder the user chooses
    OwnFolder,       // the database in the user's own data folder
};

// The ways that exist for one refusal.
struct WaysOn
{
    QString backup;             // the automatic backup to start from, "" for none
    QString keptAs;             // where the refused file is kept meanwhile
    QString keptMark;           // what its kept name calls it ("damaged")
    bool anotherFolder = false;
    bool ownFolder = false;

    bool any() const { return !backup.isEmpty() || anotherFolder || ownFolder; }
};

// The ways on from the refusal: in the Office edition another folder, and the
// user's own data folder unless the database lies there already; in both
// editions, for a file that is invalid or of an unknown version in a folder
// that takes new files, the newest sound automatic backup. A file the user
// may not change is never replaced: others may be using it.
WaysOn waysOnFrom(const MainDatabaseRefusal& refusal, bool office, bool atOwnFolder);

// Asks the user which way to take, in the refusal's own words, and for
// AnotherFolder which folder (`folder`, with a trailing "/"); a chooser
// cancelled asks again. With no way on, shows the refusal's own message and
// answers Exit.
WayOn chooseWayOn(const MainDatabaseRefusal& refusal, const WaysOn& ways, QString& folder);

// Keeps the refused file (with its journal and log) beside it under
// `ways.keptAs`, or the next free name, and puts a copy of `ways.backup` in
// its place; the refused file itself is never overwritten or changed.
// Failures raise the runtime's error numbers.
void startFromBackup(const QString& databasePath, const WaysOn& ways);

// The newest of the automatic backup's copies of the main database that is a
// sound database of the program, "" when there is none.
QString newestSoundAutomaticBackup();


// Asks whether to make a database in the chosen folder that holds none (a
// network drive not connected looks like that); true when the user wants it.
bool askNewDatabaseInFolder(const QString& folder);

} // namespace pendrel

#pragma once

#include <QString>

namespace pendrel {

// The automatic backup at the end of every run: copies the main database to
// "Backup1" and the image database to "images.mdb" in the per-user
// "Backups" folder, and keeps up to five generations "Backup1" to "Backup5"
// (extension the edition code) there, moving them on when "Backup2" is
// missing or older than a week while "Backup1" is newer. Each copy holds its
// database as committed at one moment, though another user or program may
// be writing it meanwhile (see committedcopy.h), and every page of it is
// read before it takes the older one's place. Only a sound copy of the main
// database moves the generations on: a copy that cannot be made, or that
// shows the database damaged, leaves every generation as it was and is noted
// in the debug log. Damage is told at once, and the next start repairs the
// database; a copy that failed is told at the next start (at once where a
// full disk takes not even that note). A file the system refuses (error 70)
// ends the backup quietly, so the program still ends.
void AutoBackup();

// The folder of the automatic backup, with a trailing "/".
QString autoBackupFolder();

} // namespace pendrel

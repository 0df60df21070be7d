#pragma once

#include <QString>

namespace pendrel {

// What the automatic backup at the end of a run could not do, kept in the
// per-user Backups folder for the next start to act on and tell.
struct BackupNotice
{
    enum class Kind {
        None,
        Damaged,   // the main database was found damaged: the next start repairs it
        Failed,    // no copy could be made: the next start says why
    };
    Kind kind = Kind::None;
    QString reason;   // why the copy failed, in the user's words
};

// Keeps the notice for the next start; false when it could not be written.
bool keepBackupNotice(const BackupNotice& notice);

// The notice an earlier run kept, taken away as it is read; Kind::None when
// there is none.
BackupNotice takeBackupNotice();

// Tells the user that the automatic backup could not be made, why, and that
// the earlier copies are kept.
void reportBackupNotMade(const QString& reason);

} // namespace pendrel

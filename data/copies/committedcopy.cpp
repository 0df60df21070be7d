#include "data/copies/committedcopy.h"

#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/shellfolders/pathnames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

// When the database was last saved: its file's last write, or its log's
// while saves still lie there.
QDateTime lastSave(const QString& path)
{
    QDateTime last = QFileInfo(path).lastModified();
    const QFileInfo log(path + u"-wal"_s);
    if (log.exists() && log.lastModified() > last)
        last = log.lastModified();
    return last;
}

// A committed copy of the file at `path`, read as `options` say.
dao::PageCopy copyAsRead(const QString& path, const QString& target, const QDateTime& saved,
                         const dao::OpenOptions& options)
{
    // Declared first, so that it looks beside the file once the reading
    // connection is closed.
    const dao::SideFilesGuard sideFiles(path);
    dao::Database reading(path, options);
    return dao::PageCopy(reading, target, saved);
}

// Whether a reading failed for want of the right to write the file, its
// journal or its folder.
bool cannotRollBack(int error)
{
    return error == dao::ReadOnly || error == dao::CannotOpen;
}

// Whether a rollback journal lies beside the file: a save that a program
// killed half way left, which the first reader that may write the file
// rolls back.
bool journalBeside(const QString& path)
{
    const QFileInfo journal(path + u"-journal"_s);
    return journal.isFile() && journal.size() > 0;
}

// Rolls back the save a killed program left unfinished in the journal beside
// the file, as the engine does for any reader that may write: the file is
// opened for writing and read once, and nothing else is changed. False when
// the file or its folder may not be written here.
bool rollBackUnfinishedSave(const QString& path)
{
    dao::OpenOptions options;
    options.keepJournalMode = true;
    try {
        dao::Database rolledBack(path, options);
    } catch (const AppError& error) {
        if (cannotRollBack(error.number()))
            return false;
        throw;
    }
    return true;
}

} // namespace

dao::PageCopy committedCopyBeside(const QString& source, const QString& target)
{
    const QString path = resolvePathCase(source);
    // Before the reading makes a log of its own beside the file.
    const QDateTime saved = lastSave(path);
    dao::OpenOptions options;
    options.readOnly = true;
    options.keepJournalMode = true;
    try {
        return copyAsRead(path, target, saved, options);
    } catch (const AppError& error) {
        // A reader that may not write cannot roll back a save another
        // program left unfinished (where the folder may only be read, the
        // engine cannot even open the journal); every other failure is the
        // caller's.
        if (!cannotRollBack(error.number()) || !journalBeside(path)
            || !QFileInfo(path).isReadable())
            throw;
    }
    if (rollBackUnfinishedSave(path))
        return copyAsRead(path, target, saved, options);
    // Where the file or its folder may not be written, the save cannot be
    // rolled back here: no copy is made, and the user is told why in words.
    throw ExplainedError(
        dao::ReadOnly, u"Unfinished Save"_s,
        u"%1\r\n\r\nA program that was saving to this database stopped before it finished, "
        "and its unfinished save can only be undone by a program that may change files in "
        "this folder.\r\n\r\nStart Korvex Pendrel once as a user who may change files "
        "there, then try again."_s.arg(QDir::toNativeSeparators(path)),
        path);
}

void writeCommittedCopy(const QString& source, const QString& target)
{
    const QString resolvedTarget = resolvePathCase(target);
    dao::PageCopy copy = committedCopyBeside(source, resolvedTarget);
    renameFileOver(copy.path(), resolvedTarget);
    copy.keep();
}

bool unreadableDatabase(int error)
{
    return error == dao::UnrecognizedFormat || error == dao::UnknownTextOrder
           || error == dao::CannotOpen;
}

void copyDatabaseFile(const QString& source, const QString& target)
{
    try {
        writeCommittedCopy(source, target);
    } catch (const AppError& error) {
        if (!unreadableDatabase(error.number()))
            throw;
        copyFileChecked(source, target);
    }
}

} // namespace pendrel

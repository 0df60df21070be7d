#include "data/opening/fileexamination.h"

#include "data/legacy/jetconversion.h"
#include "foundation/errors/fulldisk.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/jet/jetfilecopy.h"
#include "platform/shellfolders/regularfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The runtime's "Permission denied".
constexpr int kPermissionDenied = 70;

// How long a look at a file waits for another user's lock: a save takes a
// moment, a file held for longer is left to the caller's next try.
constexpr int kExaminationWaitMs = 100;

bool mayAccess(const QString& path, int mode)
{
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

FileExamination examineOpened(const QString& path, const QStringList& expectedTables,
                              bool wholeFile)
{
    // Only reading follows, so the file stays as it was.
    dao::Database db(path, examinationOptions());
    if (!(wholeFile ? db.integrityCheck() : db.rootPagesReadable()))
        return {FileState::Damaged, dao::UnrecognizedFormat};
    const dao::SchemaEditor editor(db);
    for (const QString& table : expectedTables)
        if (!editor.tableExists(table))
            return {FileState::Foreign, dao::UnrecognizedFormat};
    return {FileState::Usable, 0};
}

} // namespace

dao::OpenOptions examinationOptions()
{
    // Opened for writing, as a reader of a file its own program left open
    // must be (to play back the journal of a write cut short, and to remove
    // the log once it is done with it).
    dao::OpenOptions options;
    options.keepJournalMode = true;
    options.busyTimeoutMs = kExaminationWaitMs;
    options.busyLimitMs = kExaminationWaitMs;
    return options;
}

bool isLockError(int error)
{
    return dao::isLockError(error);
}

FileExamination examineDatabaseFile(const QString& path, const QStringList& expectedTables,
                                    bool wholeFile)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return {FileState::Missing, dao::PathNotFound};
    // A link to nothing is no missing file: making one would replace it.
    if (isBrokenLink(path))
        return {FileState::BrokenLink, dao::FileNotFound};
    if (!info.exists() || info.isDir())
        return {FileState::Missing, dao::FileNotFound};
    if (!isRegularFile(path))
        return {FileState::Foreign, dao::UnrecognizedFormat};
    // Rights first: a file the user may not change is never taken for a
    // damaged one and handed to the repair, which would replace it.
    if (!mayAccess(path, R_OK))
        return {FileState::NotReadable, kPermissionDenied};
    if (!mayAccess(path, W_OK))
        return {FileState::NotWritable, kPermissionDenied};
    if (!mayAccess(info.absolutePath(), W_OK | X_OK))
        return {FileState::FolderNotWritable, kPermissionDenied};

    if (isJetDatabaseFile(path)) {
        // All of it is read (by a process of its own), so that a damaged
        // file is told apart here and never half converted.
        try {
            checkJetFile(path);
            return {FileState::Legacy, 0};
        } catch (const AppError& error) {
            if (isFullDiskError(error.number()))
                return {FileState::NoRoom, error.number()};
            return {FileState::Damaged, error.number()};
        }
    }

    const dao::SideFilesGuard sideFiles(path);
    try {
        return examineOpened(path, expectedTables, wholeFile);
    } catch (const AppError& error) {
        if (isLockError(error.number()))
            return {FileState::Busy, error.number()};
        // The engine said the disk had no room for a file it needed: the
        // file itself was never found wanting.
        if (error.number() == dao::NotEnoughSpace)
            return {FileState::NoRoom, error.number()};
        // A later version's file is sound: nothing for the repair.
        if (error.number() == dao::UnknownTextOrder)
            return {FileState::Foreign, error.number()};
        return {FileState::Damaged, error.number()};
    }
}

} // namespace pendrel

#include "data/compaction/compaction.h"

#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/legacy/jetconversion.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/forms/keeppainting.h"
#include "platform/jet/jetfilecopy.h"
#include "platform/locks/owntemporary.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/textdriver/staging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Deletes a file; one that stays raises the runtime's error of the cause.
void deleteFile(const QString& path)
{
    const QString actual = resolvePathCase(path);
    if (QFileInfo::exists(actual) && ::unlink(QFile::encodeName(actual).constData()) != 0
        && errno != ENOENT)
        raiseError(fileErrorNumber(errno));
}

// Makes a complete new copy (`pending`, beside the backup copy) the backup
// copy. The backup copy it replaces becomes the previous backup copy first;
// the backup copy's name is replaced in one step, so that a backup copy
// stands at every moment.
void keepAsBackupCopy(const QString& pending, const BackupCopyNames& names)
{
    if (FileExists(names.backup))
        copyFileChecked(names.backup, names.previous);
    renameFileOver(pending, names.backup);
}

// The compaction's hold on the database: exclusive, so that the compacted
// copy can replace the file while no one else has it open, and with a
// rollback journal, so that closing it touches no side file.
dao::OpenOptions holdOptions()
{
    dao::OpenOptions options;
    options.exclusive = true;
    options.sharedFolder = true;
    return options;
}

} // namespace

void removeJournalFiles(const QString& databasePath)
{
    const QString actual = resolvePathCase(databasePath);
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = actual + QString::fromLatin1(suffix);
        deleteFile(side);
    }
}

BackupCopyNames backupCopyNames(const QString& databasePath)
{
    const QFileInfo info(databasePath);
    if (info.suffix().compare(u"mdb"_s, Qt::CaseInsensitive) == 0) {
        const QString stem = databasePath.left(databasePath.size() - 3);
        return {stem + u"bak"_s, stem + u"bak2"_s};
    }
    return {databasePath + u".bak"_s, databasePath + u".bak2"_s};
}

namespace {

// True when a lock is held on the file, as SQLite holds one on a database it
// is writing: the file is then work in progress (another user's, in a
// shared folder), not a leftover.
bool isLocked(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;   // l_start 0, l_len 0: the whole file and beyond
    const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return locked;
}

// The database file a side file ("-journal", "-wal", "-shm") belongs to; the
// name itself for any other file.
QString owningDatabase(const QString& path)
{
    static const QRegularExpression sideFile(u"(?:-journal|-wal|-shm)$"_s,
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch side = sideFile.match(path);
    return side.hasMatch() ? path.left(side.capturedStart()) : path;
}

} // namespace

void removeInterruptedLeftovers(const QString& databasePath)
{
    const QString database = resolvePathCase(databasePath);
    const QFileInfo info(database);
    const QDir folder = info.absoluteDir();
    if (info.fileName().isEmpty() || !folder.exists())
        return;
    // Copies, compactions, conversions and lock files on their way to a
    // name: only the program's own temporary names, and only once no
    // running program holds them.
    for (const QString& path : removeOwnTemporaries(folder.absolutePath()))
        message(u"Removed %1, left by an interrupted run"_s.arg(path));

    // The repair's and the conversion's partial databases go by names of
    // the program's own. "RepairBackup.mdb" itself may be a user's file of
    // that name: only the next repair, which needs the name, removes it.
    const QRegularExpression partial(
        u"^(?:repairbackup\\.mdb\\.repairing|convertedfile\\.mdb\\.converting)"
        "(?:-journal|-wal|-shm)?$"_s,
        QRegularExpression::CaseInsensitiveOption);

    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = entry.fileName();
        if (!partial.match(name).hasMatch())
            continue;
        const QString path = entry.filePath();
        if (isLocked(owningDatabase(path)))
            continue;
        if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) {
            message(u"Removed %1, left by an interrupted run"_s.arg(path));
        } else {
            // What cannot be removed now is tried again at the next start.
            message(u"Could not remove %1: error %2"_s.arg(
                path, QString::number(fileErrorNumber(errno))));
        }
    }
    // A comma-delimited import's staged copy and its marked Schema.ini.
    for (const QString& path : removeAbandonedStaging(folder.absolutePath()))
        message(u"Removed %1, left by an interrupted run"_s.arg(path));
}

namespace {

// Whether a conversion's failure lies in the legacy file itself (damaged,
// no Jet file, a field the program's files never held), which no second try
// mends.
bool isFaultOfTheFile(int error)
{
    return error == kDamagedJetFile || error == dao::UnrecognizedFormat
           || error == dao::InvalidFieldType;
}

// A name beside `target` that no file has, of the program's own temporary
// form, as the start's clean-up knows the copies of an interrupted run.
QString freeNameBeside(const QString& target)
{
    OwnTemporaryFile reserved(target);
    if (!reserved.open())
        raiseError(fileErrorNumber(errno));
    return reserved.fileName();   // removed with `reserved`, so free again
}

// Removes a file the conversion made under a name of its own, with the side
// files SQLite may have kept beside it.
void removeOwnCopy(const QString& path)
{
    if (path.isEmpty())
        return;
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

} // namespace

ConversionOutcome ConvertTo2K(const QString& path, dao::Database& database,
                              const ConversionTest& acceptable)
{
    ConversionOutcome outcome = ConversionOutcome::Failed;
    // The copies made under names of their own until they are put in place.
    OwnTemporaryFile pendingBackup;
    QString pendingResult;
    runProcedure(u"ConvertTo2K", u"MISC", [&](Steps& step) {
        QString source;
        QString backup;
        QString result;
        step(10, [&] { source = resolvePathCase(path); });
        step(20, [&] {
            const QString folder = ParseDir(source, u"dir"_s);
            backup = resolvePathCase(folder + u"conversionbackup.mdb"_s);
            result = resolvePathCase(folder + u"convertedfile.mdb"_s);
        });
        step(30, [&] { database.close(); });
        step(40, [&] { pendingBackup = copyBesideChecked(source, backup); });
        if (!pendingBackup.isOpen())
            step.leave();
        // The file itself is read, never changed, so a conversion that fails
        // half way leaves it whole.
        bool converted = false;
        step(60, [&] {
            pendingResult = freeNameBeside(result);
            try {
                convertJetDatabase(source, pendingResult);
                converted = true;
            } catch (const AppError& error) {
                if (!isFaultOfTheFile(error.number()))
                    throw;
                outcome = ConversionOutcome::NotConvertible;
            }
        });
        if (!converted)
            step.leave();
        bool accepted = false;
        step(70, [&] {
            dao::Database convertedFile(pendingResult, mainDatabaseOpenOptions());
            schema::createHelperIndexes(convertedFile);
            accepted = !acceptable || acceptable(convertedFile);
        });
        if (!accepted) {
            if (step.errorNumber() == 0)
                outcome = ConversionOutcome::NotAccepted;
            step.leave();
        }
        // The earlier copies give way only now.
        step(75, [&] {
            renameFileOver(pendingBackup.fileName(), backup);
            pendingBackup.keep();
            removeJournalFiles(result);
            renameFileOver(pendingResult, result);
            pendingResult.clear();
        });
        if (!pendingResult.isEmpty())
            step.leave();
        step(80, [&] { database = dao::Database(result, mainDatabaseOpenOptions()); });
        if (step.test(90, [&] { return database.version().left(1).toInt() >= 4; })) {
            step(100, [&] { database.close(); });
            step(110, [&] {
                removeJournalFiles(source);
                copyFileChecked(result, source);
            });
            step(120, [&] {
                database = dao::Database(source, mainDatabaseOpenOptions());
                outcome = ConversionOutcome::Converted;
            });
            return;
        }
        step(130, [&] { MsgBox(u"Unable to convert the database."_s, vbOKOnly); });
        step(140, [&] { database.close(); });
        step(150, [&] {
            if (!isJetDatabaseFile(source))
                database = dao::Database(source, mainDatabaseOpenOptions());
        });
    });
    pendingBackup.remove();
    removeOwnCopy(pendingResult);
    return outcome;
}

ConversionOutcome ConvertTo2K(dao::Database& database)
{
    const QString path = database.path();
    return ConvertTo2K(path, database);
}

void CompactDatabase()
{
    runProcedure(u"CompactDatabase", u"MISC", [&](Steps& step) {
        // The number of the last failure the procedure went on after. A file
        // held by another user (or, for the exclusive hold, open elsewhere)
        // is passed over without a message.
        int recorded = 0;
        auto guarded = [&](int line, const std::function<void()>& statement) {
            step.clearError();
            step(line, [&] {
                try {
                    statement();
                } catch (const AppError& error) {
                    if (error.number() != dao::FileInUse && error.number() != dao::ExclusivelyOpened)
                        throw;
                    recorded = dao::ExclusivelyOpened;
                }
            });
            if (step.errorNumber() != 0)
                recorded = step.errorNumber();
        };

        const bool office = IsThisOfficeEdition();
        QString databasePath;
        BackupCopyNames names;
        guarded(10, [&] {
            if (office) {
                databasePath = resolvePathCase(MainDatabasePath);
                names = backupCopyNames(databasePath);
            } else {
                databasePath = resolvePathCase(DataFolder + u"qlnpnd.mdb"_s);
                names = {DataFolder + u"qlnpnd.bak"_s, DataFolder + u"qlnpnd.bak2"_s};
            }
            names.backup = resolvePathCase(names.backup);
            names.previous = resolvePathCase(names.previous);
        });

        dao::Database hold;
        guarded(20, [&] { hold = dao::Database(databasePath, holdOptions()); });

        // The compacted copy is written under a name of its own; only once it
        // is complete does it become the backup copy, the backup copy before
        // it the previous one.
        OwnTemporaryFile pending;
        bool kept = false;
        auto dropPending = [&] {
            if (!kept)
                pending.remove();
        };

        if (!office || recorded == 0) {
            guarded(30, [&] {
                if (!hold.isOpen())
                    raiseError(dao::ExclusivelyOpened,
                               dao::daoErrorText(dao::ExclusivelyOpened));
                pending = hold.compactBeside(names.backup);
            });
            if (pending.isOpen()) {
                guarded(40, [&] {
                    keepAsBackupCopy(pending.fileName(), names);
                    kept = true;
                    pending.keep();
                });
                // The compacted copy replaces the file while it is still held.
                if (kept)
                    guarded(50, [&] { copyFileChecked(names.backup, databasePath); });
            }
            // Its close lets go of the file it replaced, whose blocks are
            // then freed: a long wait for the disk, spent beside the event
            // thread.
            guarded(60, [&] { paintingWhile([&hold] { hold.close(); }); });
            guarded(70, dropPending);
            return;
        }

        // Office edition, the file in use by others: a copy of it as
        // committed at one moment, which their saves wait for only while its
        // pages are copied (nothing is rebuilt meanwhile). A file the engine
        // does not read is copied as it stands; one that others keep locked
        // longer than a reading waits keeps the backup copy it had, as a copy
        // of its bytes could hold half a save.
        guarded(80, [&] { hold.close(); });
        std::optional<dao::PageCopy> copy;
        guarded(90, [&] {
            try {
                copy.emplace(committedCopyBeside(databasePath, names.backup));
            } catch (const AppError& error) {
                if (dao::isLockError(error.number()))
                    return;
                if (!unreadableDatabase(error.number()))
                    throw;
                pending = copyBesideChecked(databasePath, names.backup);
            }
        });
        if (copy || pending.isOpen())
            guarded(100, [&] {
                keepAsBackupCopy(copy ? copy->path() : pending.fileName(), names);
                kept = true;
                if (copy)
                    copy->keep();
                else
                    pending.keep();
            });
        guarded(110, dropPending);
    });
}

} // namespace pendrel

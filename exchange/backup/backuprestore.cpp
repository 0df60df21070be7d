#include "exchange/backup/backuprestore.h"

#include "data/compaction/compaction.h"
#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/folders/ownfiles.h"
#include "data/legacy/jetconversion.h"
#include "data/legacy/jetreadingcopy.h"
#include "data/opening/openingmessages.h"
#include "data/opening/openmaindb.h"
#include "data/startup/setup.h"
#include "exchange/backup/frmshowdata.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/options/databases.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/dao/statement.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

const QString kModule = u"BackupRestore"_s;
const QString kBreak = u"\r\n\r\n"_s;

// The runtime's error for a full disk, as a copy raises it.
constexpr int kDiskFull = 61;

CdBackupTarget& cdTarget()
{
    static CdBackupTarget target;
    return target;
}

bool isCdTarget(const QString& path)
{
    return cdTarget().isCdTarget && cdTarget().isCdTarget(path);
}

bool verifyTable(const QString& given, const QString& table, int32_t& counter)
{
    const QString path = resolvePathCase(given);
    // A legacy file is checked on a copy in the program's format, made by a
    // process of its own, which reads all of the file: a damaged one fails
    // here and never crashes or hangs the program. The copy is the one the
    // start makes, so that a file the start could not convert never takes
    // the main database's place. The file is never written.
    if (isJetDatabaseFile(path)) {
        const JetReadingCopy copy(path, LegacyFileOf::ThisProgram);
        return verifyTable(copy.path(), table, counter);
    }
    // The file's folder stays as it was, and may be one the user may only
    // read (a CD, another's folder).
    dao::OpenOptions options;
    options.untouched = true;
    dao::Database db(path, options);
    // The check of the whole file is one long call of the engine's, which
    // cannot call back: it runs beside the event thread.
    if (!paintingWhile([&db] { return db.integrityCheck(); }))
        return false;
    // Rows are stepped through one at a time, so a table of any size is
    // checked in constant memory.
    dao::Statement rows(*db.connection(), u"select * from "_s + dao::quoteName(table),
                        dao::SqlContext::Read);
    int32_t read = 0;
    while (rows.step())
        ++read;
    counter += read;
    return true;
}

// Writes the backup as the check read it under a new name beside the
// database file, and returns it, still held: with the changes a log beside it
// holds (a copy of a database taken while its program ran), read as the
// check reads it, and its folder left as it was. A legacy Jet backup is
// copied as it is, for the opening to convert.
OwnTemporaryFile stageBackupBeside(const QString& backup, const QString& databasePath)
{
    const QString source = resolvePathCase(backup);
    if (isJetDatabaseFile(source))
        return copyBesideChecked(source, databasePath);
    dao::OpenOptions options;
    options.untouched = true;
    dao::Database reading(source, options);
    return reading.compactBeside(databasePath);
}

// Puts the backup in place of the database file. In the Office edition the
// file is held exclusively first, so a restore never replaces a file that
// another user's program still writes into (3045 while one has it open).
void replaceDatabaseFile(const QString& backup, const QString& databasePath)
{
    dao::Database hold;
    if (IsThisOfficeEdition()) {
        dao::OpenOptions options;
        options.exclusive = true;
        options.readOnly = true;
        options.keepJournalMode = true;
        hold = dao::Database(databasePath, options);
    }
    OwnTemporaryFile pending = stageBackupBeside(backup, databasePath);
    // The restored file serves whoever could use the one it replaces.
    giveModeAndGroupOf(databasePath, pending.fileName());
    // A journal of the old file would be applied to the new one.
    removeJournalFiles(databasePath);
    renameFileOver(pending.fileName(), databasePath);
    pending.keep();
}

// Whether other users have the database file open now: the exclusive hold
// that the restore takes on it is refused. Their programs keep it open until
// they end, so the restore can only be run once they have.
bool othersHaveOpen(const QString& databasePath)
{
    if (!IsThisOfficeEdition())
        return false;
    try {
        dao::OpenOptions options;
        options.exclusive = true;
        options.readOnly = true;
        options.keepJournalMode = true;
        dao::Database hold(databasePath, options);
    } catch (const AppError& error) {
        return dao::isLockError(error.number()) || error.number() == dao::FileInUse;
    }
    return false;
}

// The room the restore's copy of the backup takes beside the database: the
// backup with what its log beside it adds.
qint64 roomForRestore(const QString& backup)
{
    const QString source = resolvePathCase(backup);
    qint64 bytes = QFileInfo(source).size();
    for (const QString& side : {u"-wal"_s, u"-journal"_s})
        bytes += QFileInfo(source + side).size();
    return bytes;
}

void reportDatabaseOpenElsewhere(const QString& databasePath)
{
    MsgBox(u"Others have the database open:"_s + kBreak + databasePath + kBreak
               + u"The backup can be restored once they have all closed Korvex Pendrel.  Your "
                 "database has not been changed."_s,
           vbExclamation | vbOKOnly, u"Database In Use"_s);
}

void reportNoRoomToRestore(const QString& backup, const QString& databasePath)
{
    MsgBox(u"There is not enough room on the disk to restore the backup:"_s + kBreak + backup
               + kBreak + u"The restore needs about %1 free in the database's folder:"_s.arg(
                   roomText(roomForRestore(backup)))
               + kBreak + QFileInfo(databasePath).absolutePath() + kBreak
               + u"Your database has not been changed.  Make room on that disk, then restore "
                 "again."_s,
           vbExclamation | vbOKOnly, u"Not Enough Room"_s);
}

// Whether a backup file is one the restore takes: every row of `Roof` and
// `Font` can be read. A copy with its log that the temporary folder did
// not take is raised (ReadingCopyRefused): nothing is known then of the file.
// A backup that a later version ordered its texts in is no invalid one: that
// is raised as well, explained in the program's words.
bool isValidBackup(const QString& path)
{
    int32_t counter = 0;
    try {
        return verifyTable(path, u"Roof"_s, counter) && verifyTable(path, u"Font"_s, counter);
    } catch (const dao::ReadingCopyRefused&) {
        throw;
    } catch (const AppError& error) {
        if (error.number() == dao::UnknownTextOrder)
            throw laterVersionFile(resolvePathCase(path),
                                   u"Your database has not been changed."_s);
        return false;
    }
}

// Closes the main database as CloseMainDB does, the closing itself beside
// the event thread: closing the last connection writes its log into the file
// and removes it, which after many saves is a long wait for the disk. Nothing
// else uses the connection meanwhile, as every other window is unloaded.
void closeMainDatabase()
{
    if (!MainDatabase.isOpen()) {
        CloseMainDB();   // tells that none was open
        return;
    }
    dao::Database closing = std::move(MainDatabase);
    paintingWhile([&closing] { closing.close(); });
}

// The end of a backup or restore once the main database was closed: both
// databases opened again and the address book's menus set, the address-book
// window loaded when asked for.
void reopenDatabases(Steps& step, int line, bool showAddressBook)
{
    step(line, [&] { Setup(); });
    step(line + 10, [&] { mainwindow::setBusyPointer(false); });
    if (showAddressBook)
        step(line + 20, [&] { mainwindow::showAddressBook(); });
    step(line + 30, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
}

} // namespace

bool refuseBackupOntoOwnFile(const QString& path)
{
    // Only looked at: nothing is made or told while the files are found.
    const QString which = ownFileReachedBy(path);
    if (which.isEmpty())
        return false;
    runProcedure(u"refuseBackupOntoOwnFile", kModule, [&](Steps& step) {
        step(10, [&] {
            MsgBox(u"The file you are trying to back up to is the same as your %1.  Please "
                   "choose another file for the backup."_s.arg(which),
                   vbOKOnly | vbExclamation, u"Back Up Database"_s);
        });
    });
    return true;
}

void writeBackupCopy(const QString& target)
{
    // Read through the engine whichever the edition: another user, or
    // another program of this user, may have the database open and its last
    // saves still in the log, where the compaction before passed it over.
    writeCommittedCopy(MainDatabasePath, target);
}

void setCdBackupTarget(CdBackupTarget target)
{
    cdTarget() = std::move(target);
}

bool VerifyDatabase(const QString& path, const QString& table, int32_t& counter)
{
    try {
        return verifyTable(path, table, counter);
    } catch (const AppError&) {
        return false;
    }
}

bool VerifyDatabase(const QString& path, const QString& table)
{
    int32_t counter = 0;
    return VerifyDatabase(path, table, counter);
}

QString ParseFileName(const QString& path)
{
    QString result;
    runProcedure(u"ParseFileName", kModule, [&](Steps& step) {
        step(10, [&] {
            const QString text = normalizeSeparators(path);
            const qsizetype last = text.lastIndexOf(u'/');
            result = last < 0 ? QString() : text.mid(last + 1);
        });
    });
    return result;
}

void BackupDatabase(QString& path, const QString& /*title*/)
{
    bool closed = false;
    bool verified = false;
    bool cdFailed = false;
    int32_t counter = 0;
    // The program's own files are never replaced by a copy of the database
    // under the users who have them open.
    if (refuseBackupOntoOwnFile(path))
        return;
    // The compaction, the copy and the check of a large database, and the
    // database opened again with its listing, keep the windows painted as
    // they go.
    const PaintingWhileOpenedQuerying painting;
    runProcedure(u"BackupDatabase", kModule, [&](Steps& step) {
        step(10, [&] { mainwindow::setBusyPointer(true); });
        DoEvents();
        bool cd = false;
        step(20, [&] { cd = isCdTarget(path); });
        QString fileName;
        step(30, [&] { fileName = ParseDir(path, u"FileName"_s); });
        step(40, [&] {
            closed = true;
            closeMainDatabase();
        });
        step(50, [&] { CompactDatabase(); });
        // A data disk without room for the compacting was told: the backup
        // is given up with it, never reported complete after that box.
        if (fullDiskToldInThisCommand())
            step.leave();
        if (cd) {
            // The disc receives a file of the chosen name: a staging copy
            // under that name, read as the backup to a folder is, since the
            // database file itself may lack saves still in the log. A copy
            // that fails is reported here; an older staging copy of that name
            // never goes onto the disc in its place.
            QString source;
            step(60, [&] {
                const QString staging = GetAppFolder(nullptr) + u"data/backup/"_s;
                if (!DirExists(staging))
                    CreateFolder(staging);
                const QString staged = resolvePathCase(staging + fileName);
                writeBackupCopy(staged);
                source = staged;
            });
            if (source.isEmpty())
                step.leave();
            bool written = false;
            step(70, [&] { written = cdTarget().writeToCd(path, source); });
            if (!written) {
                cdFailed = true;
                step.leave();
            }
            step(80, [&] { path = cdTarget().pathOnDisc(path); });
        } else {
            step(90, [&] {
                const QString folder = ParseDir(path, u"Dir"_s);
                if (!folder.isEmpty() && !DirExists(folder))
                    CreateFolder(folder);
                // The folders found in another letter case than typed.
                path = resolvePathCase(path);
            });
            // A copy that fails is reported here; the check then never reads
            // an older file that still stands at the path.
            bool copied = false;
            step(100, [&] {
                writeBackupCopy(path);
                copied = true;
            });
            if (!copied)
                step.leave();
        }
        step(110, [&] { counter = 0; });
        step(120, [&] { verified = VerifyDatabase(path, u"Roof"_s, counter); });
    });

    runProcedure(u"BackupDatabase", kModule, [&](Steps& step) {
        if (!closed)
            step.leave();
        step(130, [&] { mainwindow::setBusyPointer(false); });
        if (verified) {
            int answer = vbNo;
            step(140, [&] {
                answer = MsgBox(u"Database successfully backed up. \r\n"_s + QString::number(counter)
                                    + u" records were backed up and verified!\r\n\r\n"
                                      "Click Yes to view data, or No to continue with Pendrel."_s,
                                vbYesNo, u"Back Up Complete"_s);
            });
            if (answer == vbYes)
                step(150, [&] { CallViewData(path); });
        } else if (!cdFailed && !fullDiskToldInThisCommand()) {
            // A full disk was told in its own box already.
            step(160, [&] {
                MsgBox(u"There was a problem backing up the database, please try again!"_s,
                       vbOKOnly | vbExclamation, u"Back Up Incomplete"_s);
            });
        }
        reopenDatabases(step, 200, true);
    });
}

void RestoreDatabase(const QString& path, const QString& /*title*/)
{
    bool closed = false;
    bool restored = false;
    QString databasePath;
    runProcedure(u"RestoreDatabase", kModule, [&](Steps& step) {
        step(10, [&] { databasePath = MainDatabase.isOpen() ? MainDatabase.path() : MainDatabasePath; });
        if (step.test(20, [&] { return isSameFile(databasePath, path); })) {
            step(30, [&] {
                MsgBox(u"The file you are trying to restore is the same as your database file."_s, vbOKOnly);
            });
            step.leave();
        }
        step(40, [&] {
            closed = true;
            if (MainDatabase.isOpen())
                closeMainDatabase();
        });
        step(50, [&] { mainwindow::setBusyPointer(true); });
        bool valid = false;
        bool told = false;
        step(60, [&] {
            try {
                valid = isValidBackup(path);
            } catch (const dao::ReadingCopyRefused& refusal) {
                told = true;
                reportNoRoomForReadingCopy(refusal);
            }
        });
        if (told)
            step.leave();
        if (!valid) {
            step(70, [&] {
                MsgBox(u"The file you are trying to restore is not a valid Korvex Pendrel backup file."_s,
                       vbOKOnly);
            });
            step.leave();
        }
        // Told before the question: nothing can be restored while others use
        // the file.
        if (step.test(75, [&] { return othersHaveOpen(resolvePathCase(databasePath)); })) {
            step(77, [&] { reportDatabaseOpenElsewhere(resolvePathCase(databasePath)); });
            step.leave();
        }
        int answer = vbNo;
        step(80, [&] {
            answer = MsgBox(u"This will replace your current database. Click Yes to continue and verify "
                            "data, or No to cancel restore."_s,
                            vbYesNo, u"Restoring Database"_s);
        });
        if (answer == vbYes) {
            // What the user can act on is told in one box of its own; the
            // database is then as it was, and no copy is left beside it.
            step(90, [&] {
                const QString database = resolvePathCase(databasePath);
                try {
                    replaceDatabaseFile(path, database);
                    restored = true;
                } catch (const dao::ReadingCopyRefused& refusal) {
                    reportNoRoomForReadingCopy(refusal);
                } catch (const AppError& error) {
                    if (error.number() == dao::FileInUse || dao::isLockError(error.number()))
                        reportDatabaseOpenElsewhere(database);
                    else if (error.number() == dao::NotEnoughSpace || error.number() == kDiskFull)
                        reportNoRoomToRestore(path, database);
                    else
                        throw;
                }
            });
        }
    });

    runProcedure(u"RestoreDatabase", kModule, [&](Steps& step) {
        if (!closed)
            step.leave();
        reopenDatabases(step, 100, false);
        if (restored)
            step(140, [&] { MsgBox(u"Database successfully restored!"_s, vbOKOnly, u"Restore Complete"_s); });
    });
}

void CallViewData(const QString& path)
{
    runProcedure(u"CallViewData", kModule, [&](Steps& step) {
        const QStringList tables = {QString(), u"Roof"_s, u"Person"_s};
        const QStringList captions = {QString(), u"Address Listings"_s, u"Individuals"_s};
        QPointer<frmShowData> viewer;
        step(10, [&] {
            viewer = Forms::create<frmShowData>();
            viewer->ViewData(path, tables, captions);
        });
        step(20, [&] {
            if (viewer && viewer->hasFile())
                viewer->showModal();
            else if (viewer)
                Forms::unload(viewer);
        });
    });
}

} // namespace pendrel

#include "data/opening/openmaindb.h"

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/legacy/jetconversion.h"
#include "data/opening/fileexamination.h"
#include "data/opening/mainopenoptions.h"
#include "data/opening/openingmessages.h"
#include "data/repair/householdsremade.h"
#include "data/repair/keptcopy.h"
#include "data/repair/repair.h"
#include "data/opening/storedversion.h"
#include "data/opening/upgradechain.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/errors/heldfiles.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/busywait.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/forms/keeppainting.h"
#include "platform/forms/windowload.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>



using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr int kAttempts = 10;
constexpr int kFileAccessError = 75;

// The tables that make a database file one of the program's main databases.
const QStringList kMainTables = {u"Roof"_s, u"Person"_s};

SplashCaptionHook& splashHook()
{
    static SplashCaptionHook installed;
    return installed;
}

// Shows a progress text in the splash window and lets it paint.
void showProgress(const QString& caption)
{
    if (splashHook())
        splashHook()(caption);
    DoEvents();
}

// Puts the repaired copy in place of the damaged file. The copy lies in the
// same folder, so renaming it over the file replaces the file whole or not
// at all, and a failure is reported rather than taken for success.
void replaceWithRepairCopy(const QString& repairCopy, const QString& databasePath)
{
    const QString target = resolvePathCase(databasePath);
    removeJournalFiles(target);
    renameFileOver(resolvePathCase(repairCopy), target);
}

// Rebuilds the damaged file into the repair copy and makes sure the copy is
// a sound database of the program before anything replaces the file; a copy
// that is not is removed and the file counts as one that cannot be repaired.
RepairReport repairInto(const QString& databasePath, const QString& repairCopy)
{
    RepairReport report = repairDatabaseInto(databasePath, repairCopy, remakeMissingHouseholds);
    const FileExamination copy = examineDatabaseFile(repairCopy, kMainTables, true);
    if (copy.state != FileState::Usable) {
        QFile::remove(repairCopy);
        // A copy that could not be checked for want of room says nothing of
        // the file: it is repaired once there is room.
        if (copy.state == FileState::NoRoom)
            throw AppError(copy.error, dao::daoErrorText(copy.error), databasePath);
        raiseError(dao::UnrecognizedFormat,
                   dao::daoErrorText(dao::UnrecognizedFormat, databasePath));
    }
    return report;
}

// Tells the user the repair is done: where every row came back, that it
// succeeded; otherwise what could not be read and where the damaged file is
// kept.
void reportRepair(const RepairReport& report, const QString& keptAs)
{
    const int64_t remade = report.tables.value(u"Roof"_s).remade;
    if (!report.lostAny() && remade == 0) {
        MsgBox(u"Database was successfully repaired"_s, vbOKOnly, u"Repair Complete"_s);
        return;
    }
    int64_t others = 0;
    for (auto it = report.tables.cbegin(); it != report.tables.cend(); ++it)
        if (it.key() != u"Roof"_s && it.key() != u"Person"_s)
            others += it->lost;
    QString text = u"The database was repaired, but part of it could not be read.\r\n\r\n"_s;
    const auto line = [&](const QString& what, int64_t count) {
        if (count > 0)
            text += what + u": "_s + QString::number(count) + u"\r\n"_s;
    };
    line(u"Households that could not be read"_s, report.lost(u"Roof"_s));
    line(u"Individuals that could not be read"_s, report.lost(u"Person"_s));
    line(u"Other entries that could not be read"_s, others);
    line(u"Households made again, by name only, to keep their individuals and address types"_s,
         remade);
    text += u"\r\nThe damaged database is kept as:\r\n\r\n"_s + keptAs;
    MsgBox(text, vbExclamation | vbOKOnly, u"Repair Complete"_s);
}

// Brings what an earlier version made for speed to the current form, once
// per file: the check triggers in their cheaper form and the indexes for
// speed. The rules hold either way, so a file that cannot be changed now
// (open read-only, or busy with another user's write, which is not waited
// for) is used as it is. Before that one write every page is read: damage
// the start's quick look did not reach would otherwise be found only after
// the file had been changed, and the copy kept as damaged would not be the
// file the user had. False, with nothing written, when the file is damaged.
bool bringSpeedAidsUpToDate()
{
    // A file open only to be read is used as it is, with no read of every
    // page at each start.
    const bool toWrite = !MainDatabase.connection()->readOnly
                         && (dao::SchemaEditor(MainDatabase).checkTriggersOutdated()
                             || schema::helperIndexesMissing(MainDatabase));
    if (!toWrite)
        return true;
    {
        const PaintingWhileQuerying painting(MainDatabase);
        if (!MainDatabase.integrityCheck()) {
            DebugLog::add(u"Damage found before the indexes for speed were added: "_s
                          + MainDatabasePath);
            return false;
        }
    }
    try {
        dao::SchemaEditor(MainDatabase).updateCheckTriggers();
    } catch (const AppError& error) {
        DebugLog::add(u"Check triggers kept as they are: "_s + error.description());
    }
    dao::Connection& connection = *MainDatabase.connection();
    dao::installBusyWait(connection, 0);
    try {
        schema::createHelperIndexes(MainDatabase);
    } catch (const AppError& error) {
        DebugLog::add(u"Indexes for speed not added now: "_s + error.description());
    }
    dao::installBusyWait(connection, connection.busyTimeoutMs);
    return true;
}

} // namespace

// What the file at the path is, by a check whose cost does not grow with the
// address book. That holds after a run that ended without closing the file
// too: opening it plays back the journal or log that run left, which leaves
// the file as it was at its last save, and a fault the check finds takes the
// file to the repair, which reads all of it.
namespace {

// Set once a reading met damage the start's quick look does not reach: the
// next opening looks at every page, so that the damage takes the file to
// the repair.
bool gLookAtEveryPage = false;

} // namespace

void examineEveryPageAtNextOpening()
{
    gLookAtEveryPage = true;
}

FileExamination examineMainDatabase(const QString& path)
{
    const FileExamination found =
        examineDatabaseFile(resolvePathCase(path), kMainTables, gLookAtEveryPage);
    gLookAtEveryPage = false;
    return found;
}

namespace {

// Whether the stored version of the file can be told, the file only read.
bool versionCanBeToldAt(const QString& path)
{
    dao::Database db(resolvePathCase(path), examinationOptions());
    return versionCanBeTold(db);
}

// Tells the user that the main database is no database the program can use,
// and forgets its path.
void reportInvalidDatabase()
{
    MsgBox(u"The database you are trying to open: \r\n\r\n"_s + MainDatabasePath
               + u"\r\n\r\nis invalid.  Please try a different file"_s,
           vbCritical | vbOKOnly, u"Invalid Database"_s);
    MainDatabasePath.clear();
}

void openMainDatabase(MainDatabaseRefusal* refusal);

// Whether the error is a full disk met while the program starts, which ends
// the start rather than let it go on without the main database.
bool startCannotGoOn(int error)
{
    return isFullDiskError(error) && StartupInProgress && !ShuttingDown;
}

} // namespace

void setSplashCaptionHook(SplashCaptionHook hook)
{
    splashHook() = std::move(hook);
}

int32_t GetDatabaseVersion(const QString& path)
{
    const FileExamination found = examineMainDatabase(path);
    if (found.state == FileState::Usable)
        return 4;
    if (found.state == FileState::Legacy)
        return 3;
    return -int32_t(found.error != 0 ? found.error : dao::UnrecognizedFormat);
}

void OpenMainDB()
{
    openMainDatabase(nullptr);
}

void OpenMainDB(MainDatabaseRefusal& refusal)
{
    refusal = {};
    openMainDatabase(&refusal);
}

void reportMainDatabaseRefusal(const MainDatabaseRefusal& refusal)
{
    if (refusal.reason == MainDatabaseRefusal::Reason::NoPermission)
        reportNoPermission(refusal.state, refusal.path, u"database"_s);
    else if (refusal.reason == MainDatabaseRefusal::Reason::Invalid)
        reportInvalidDatabase();
    else if (refusal.reason == MainDatabaseRefusal::Reason::UnknownVersion)
        reportUnknownVersion(refusal.path, refusal.error);
}

namespace {

// OpenMainDB, telling the user why the file is refused unless `refusal` is
// given.
void openMainDatabase(MainDatabaseRefusal* refusal)
{
    // The windows paint as it goes (its progress, the questions it asks); what
    // the user gives the windows that were there waits for the database to
    // be open, as during a window's load.
    const WindowLoad opening(nullptr);
    runProcedure(u"OpenMainDB", u"MISC", [&](Steps& step) {
        int lastError = 0;
        int attempt = 1;
        // Another user kept the file locked in the last attempt.
        bool lockedAtLast = false;

        auto logFailure = [&](int number, const QString& description, int line) {
            // One pass, so that a description holding "%4" stays as it is.
            message(u"%1:OpenMainDB Error hit: %2 Desc: %3 Line: %4"_s.arg(
                QString::number(attempt), QString::number(number), description,
                QString::number(line)));
        };

        // Attempts 1 to 9 record a failure, log it and go on with the next
        // statement; the last attempt hands it to ErrorProc, except a lock
        // that another user holds, which gets its own message once the
        // attempts are over. Either way the failure is recorded, so that
        // nothing after it goes on as if the statement had worked.
        auto guarded = [&](int line, const std::function<void()>& statement) {
            if (attempt < kAttempts) {
                try {
                    statement();
                } catch (const AppError& error) {
                    lastError = error.number();
                    logFailure(error.number(), error.description(), line);
                }
                return;
            }
            step.clearError();
            step(line, [&] {
                try {
                    statement();
                } catch (const AppError& error) {
                    if (!isLockError(error.number()) && !startCannotGoOn(error.number()))
                        throw;
                    lastError = error.number();
                    lockedAtLast = isLockError(error.number());
                }
            });
            if (step.errorNumber() != 0)
                lastError = step.errorNumber();
        };

        // Ends the call with the main database closed, so that nothing goes
        // on against a file that was not opened.
        auto giveUp = [&] { MainDatabase.close(); };
        // The disk had no room for what the attempt needed (the log's index,
        // a repaired copy, an upgrade): while the program starts, which it
        // cannot without the file, the user is told so and the call ends,
        // the file as it was. Later, the next attempt may find room.
        auto endedForLackOfRoom = [&] {
            if (!startCannotGoOn(lastError))
                return false;
            DebugLog::add(u"No room to open the main database: "_s + MainDatabasePath + u" ("_s
                          + QString::number(lastError) + u")"_s);
            reportFullDiskEndsStartUp(MainDatabasePath);
            giveUp();
            return true;
        };
        // Whether the caller tells the user why the file is refused.
        auto leftToCaller = [&](MainDatabaseRefusal::Reason reason, FileState state,
                                int error = 0) {
            if (refusal)
                *refusal = {reason, state, MainDatabasePath, error};
            return refusal != nullptr;
        };

        // Damage found in an attempt and not yet repaired.
        bool damageKnown = false;
        for (attempt = 1; attempt <= kAttempts; ++attempt) {
            bool attemptEnded = false;
            lockedAtLast = false;
            if (damageKnown)
                examineEveryPageAtNextOpening();
            guarded(20, [&] { showProgress(u"Opening Database"_s); });
            FileExamination found{FileState::Usable, 0};
            guarded(30, [&] {
                found = examineMainDatabase(MainDatabasePath);
                // No room to read the file is no damage: a failure of the
                // attempt, never a reason to repair or refuse the file.
                if (found.state == FileState::NoRoom)
                    throw AppError(found.error, dao::daoErrorText(found.error), MainDatabasePath);
            });

            switch (found.state) {
            case FileState::NotReadable:
            case FileState::NotWritable:
            case FileState::FolderNotWritable:
                // Waiting will not give the user the right; repairing would
                // replace a sound file.
                if (!leftToCaller(MainDatabaseRefusal::Reason::NoPermission, found.state))
                    reportNoPermission(found.state, MainDatabasePath, u"database"_s);
                giveUp();
                return;
            case FileState::Busy:
                // Another user's write or exclusive hold: waited for, never
                // taken for damage. The attempt still counts as one opening
                // in the log, as one that failed at the open itself does.
                message(u"Opening ADODB Connection"_s);
                lastError = found.error;
                if (attempt < kAttempts)
                    logFailure(found.error, dao::daoErrorText(found.error, MainDatabasePath), 30);
                else
                    lockedAtLast = true;
                attemptEnded = true;
                break;
            case FileState::Missing:
            case FileState::Foreign:
                // A database of a later version: left as it is, for that
                // version.
                if (found.error == dao::UnknownTextOrder) {
                    if (!leftToCaller(MainDatabaseRefusal::Reason::UnknownVersion, found.state,
                                      found.error))
                        reportUnknownVersion(MainDatabasePath, found.error);
                    giveUp();
                    return;
                }
                // Nothing the repair could rebuild: a sound database of
                // another program is left as it is.
                if (!leftToCaller(MainDatabaseRefusal::Reason::Invalid, found.state))
                    reportInvalidDatabase();
                giveUp();
                return;
            case FileState::BrokenLink:
                reportBrokenLink(MainDatabasePath, u"database"_s);
                giveUp();
                return;
            case FileState::NoRoom:
                attemptEnded = true;
                break;
            case FileState::Legacy: {
                // A legacy file: converted in place, then opened as any other.
                // One that cannot be converted, or whose version could not be
                // told, is left exactly as it was and nothing is put beside it.
                ConversionOutcome converted = ConversionOutcome::Failed;
                guarded(40, [&] {
                    converted = ConvertTo2K(MainDatabasePath, MainDatabase, versionCanBeTold);
                });
                if (converted == ConversionOutcome::NotConvertible) {
                    if (!leftToCaller(MainDatabaseRefusal::Reason::Invalid, found.state))
                        reportInvalidDatabase();
                    giveUp();
                    return;
                }
                if (converted == ConversionOutcome::NotAccepted
                    && !leftToCaller(MainDatabaseRefusal::Reason::UnknownVersion, found.state))
                    reportUnknownVersion(MainDatabasePath);
                // A failure of the conversion's own has been reported; the
                // file is no better at the next attempt.
                if (converted != ConversionOutcome::Converted) {
                    giveUp();
                    return;
                }
                guarded(50, [&] { MainDatabase.close(); });
                break;
            }
            case FileState::Damaged: {
                // The file cannot be read as a database: rebuild it from
                // what can be read. Until it is, every later attempt of
                // this call looks at every page, so that the damaged file
                // is never opened as if it were sound.
                damageKnown = true;
                guarded(60, [&] { showProgress(u"Compacting Database"_s); });
                QString repairCopy;
                guarded(70, [&] {
                    repairCopy = ParseDir(MainDatabasePath, u"dir"_s) + u"RepairBackup.mdb"_s;
                    if (FileExists(repairCopy) && FileExists(MainDatabasePath)
                        && !QFile::remove(resolvePathCase(repairCopy)))
                        raiseError(kFileAccessError);
                });
                // No room on the disk for what the repair writes: the room it
                // needs, 0 while it has had room.
                qint64 roomNeeded = 0;
                const qint64 fileSize = QFileInfo(resolvePathCase(MainDatabasePath)).size();
                RepairReport repaired;
                guarded(80, [&] {
                    try {
                        repaired = repairInto(resolvePathCase(MainDatabasePath),
                                              resolvePathCase(repairCopy));
                    } catch (const AppError& error) {
                        if (!isFullDiskError(error.number()))
                            throw;
                        roomNeeded = fileSize;
                    }
                });
                if (lastError == 0 && roomNeeded == 0) {
                    // The damaged file is kept as it was before the repaired
                    // copy takes its place: what the repair could not read is
                    // never gone for good.
                    QString keptAs;
                    guarded(85, [&] {
                        try {
                            keptAs = keepBeside(resolvePathCase(MainDatabasePath), u"damaged"_s);
                        } catch (const AppError& error) {
                            if (!isFullDiskError(error.number()))
                                throw;
                            // A copy, for want of a second name: room for it
                            // beside the repaired one.
                            roomNeeded = 2 * fileSize;
                        }
                    });
                    // Without the kept file the repaired copy never takes the
                    // file's place: it goes, made by this attempt.
                    if (lastError != 0 || roomNeeded != 0)
                        QFile::remove(resolvePathCase(repairCopy));
                    if (lastError == 0 && roomNeeded == 0)
                        guarded(90, [&] { replaceWithRepairCopy(repairCopy, MainDatabasePath); });
                    if (lastError == 0 && roomNeeded == 0) {
                        damageKnown = false;
                        guarded(100, [&] { reportRepair(repaired, keptAs); });
                    }
                }
                if (roomNeeded != 0) {
                    // Told at once, at the start as later: a repair that
                    // cannot be made now is no reason to open the damaged
                    // file as if it were sound.
                    DebugLog::add(u"No room to repair the main database: "_s + MainDatabasePath);
                    reportRepairNeedsRoom(resolvePathCase(MainDatabasePath), roomNeeded);
                    giveUp();
                    return;
                }
                if (lastError == 0) {
                    attemptEnded = true;
                } else if (lastError == dao::ExclusivelyOpened) {
                    lockedAtLast = false;
                    if (attempt == kAttempts) {
                        // Another user kept it through every attempt.
                        reportRepairWaitsForOthers(resolvePathCase(MainDatabasePath));
                        giveUp();
                        return;
                    }
                    int answer = vbOK;
                    guarded(110, [&] {
                        answer = MsgBox(u"The database must be repaired.  In order to do this all "
                                        "users must exit Korvex Pendrel. \r\nAfter the users exit "
                                        "the software press OK to try again."_s,
                                        vbOKCancel, u"Database Repair"_s);
                    });
                    if (answer == vbCancel) {
                        giveUp();
                        ShutDown();
                        return;
                    }
                    attemptEnded = true;
                } else if (isLockError(lastError)) {
                    attemptEnded = true;   // busy while it was read: tried again
                } else if (isFullDiskError(lastError)) {
                    // No room to replace the file with its repaired copy:
                    // the file stays as it is, to be repaired once there is
                    // room.
                    attemptEnded = true;
                } else {
                    if (!leftToCaller(MainDatabaseRefusal::Reason::Invalid, found.state)) {
                        guarded(120, [&] { reportInvalidDatabase(); });
                        MainDatabasePath.clear();
                    }
                    giveUp();
                    return;
                }
                break;
            }
            case FileState::Usable: {
                // A file whose version cannot be told is refused before the
                // open for the program's use could change anything in it.
                bool told = true;
                guarded(35, [&] { told = versionCanBeToldAt(MainDatabasePath); });
                if (lastError == 0 && !told) {
                    if (!leftToCaller(MainDatabaseRefusal::Reason::UnknownVersion, found.state))
                        reportUnknownVersion(MainDatabasePath);
                    giveUp();
                    return;
                }
                break;
            }
            }

            if (!attemptEnded) {
                // Row locks come from the lock file beside the database, so
                // the open itself needs no locking mode; the log still says
                // where each attempt's open begins.
                message(u"Opening ADODB Connection"_s);
                guarded(130, [&] {
                    MainDatabase = dao::Database(resolvePathCase(MainDatabasePath),
                                                 mainDatabaseOpenOptions());
                });
                if (lastError == 0) {
                    StoredVersion stored = StoredVersion::Read;
                    guarded(140, [&] { stored = readStoredVersion(MainDatabase, DatabaseVersion); });
                    if (lastError == 0 && stored == StoredVersion::Unknown) {
                        if (!leftToCaller(MainDatabaseRefusal::Reason::UnknownVersion, found.state))
                            reportUnknownVersion(MainDatabasePath);
                        giveUp();
                        return;
                    }
                    // Without the stored version no step may run: another
                    // attempt reads it again.
                    if (lastError == 0) {
                        guarded(150, [&] { UpgradeChain(DatabaseVersion); });
                        if (lastError == 0 && MainDatabase.isOpen()
                            && !bringSpeedAidsUpToDate()) {
                            // The next attempt reads every page, finds the
                            // damage and offers the repair.
                            giveUp();
                            damageKnown = true;
                            continue;
                        }
                        // What a repair, a conversion or a restore put in
                        // place, and what earlier runs made, serves every
                        // account that shares the folder.
                        if (MainDatabase.isOpen())
                            shareMainDatabaseFolder();
                        return;
                    }
                    giveUp();
                }
                DoEvents();
            }

            if (endedForLackOfRoom())
                return;
            lastError = 0;
            if (attempt < kAttempts) {
                waitForHeldFile();
                DoEvents();
            }
        }
        giveUp();
        if (lockedAtLast)
            reportDatabaseInUse(MainDatabasePath);
    });
}

} // namespace

void CloseMainDB()
{
    runProcedure(u"CloseMainDB", u"MISC", [&](Steps& step) {
        step(10, [&] {
            if (!MainDatabase.isOpen())
                dao::raiseDao(dao::ObjectInvalid);
            MainDatabase.close();
        });
    });
}

} // namespace pendrel

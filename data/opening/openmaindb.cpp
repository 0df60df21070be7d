#include "data/opening/openmaindb.h"

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "data/legacy/jetconversion.h"
#include "data/opening/mainopenoptions.h"
#include "data/opening/repair.h"
#include "data/opening/upgradechain.h"
#include "data/schema/schema.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/jet/jetreader.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr int kAttempts = 10;
constexpr int kWaitMs = 1000;
constexpr int kFileAccessError = 75;

OpenMainDBSleeper& sleeper()
{
    static OpenMainDBSleeper installed;
    return installed;
}

SplashCaptionHook& splashHook()
{
    static SplashCaptionHook installed;
    return installed;
}

void waitBetweenAttempts()
{
    if (sleeper())
        sleeper()(kWaitMs);
    else
        QThread::msleep(kWaitMs);
}

// Shows a progress text in the splash window and lets it paint.
void showProgress(const QString& caption)
{
    if (splashHook())
        splashHook()(caption);
    DoEvents();
}

// Puts the repaired copy in place of the damaged file and deletes the copy.
void replaceWithRepairCopy(const QString& repairCopy, const QString& databasePath)
{
    const QString target = resolvePathCase(databasePath);
    const QString copy = resolvePathCase(repairCopy);
    removeJournalFiles(target);
    CopyFile(copy, target);
    if (QFileInfo(target).size() != QFileInfo(copy).size())
        raiseError(kFileAccessError);
    if (!QFile::remove(copy))
        raiseError(kFileAccessError);
}

// Whether a run that ended without closing the file left its write-ahead log
// or rollback journal beside it. The log of the main database this program
// holds open itself does not count.
bool leftOpenByEarlierRun(const QString& path)
{
    if (!QFileInfo::exists(path + u"-wal"_s) && !QFileInfo::exists(path + u"-journal"_s))
        return false;
    return !(MainDatabase.isOpen()
             && QFileInfo(MainDatabase.path()).canonicalFilePath()
                    == QFileInfo(path).canonicalFilePath());
}

// Brings what an earlier version made for speed to the current form, once
// per file: the check triggers in their cheaper form and the indexes for
// speed. The rules hold either way, so a file that cannot be changed now
// (open read-only, or busy with another user's write, which is not waited
// for) is used as it is.
void bringSpeedAidsUpToDate()
{
    try {
        dao::SchemaEditor(MainDatabase).updateCheckTriggers();
    } catch (const AppError& error) {
        DebugLog::add(u"Check triggers kept as they are: "_s + error.description());
    }
    sqlite3* db = MainDatabase.connection()->handle();
    sqlite3_busy_timeout(db, 0);
    try {
        schema::createHelperIndexes(MainDatabase);
    } catch (const AppError& error) {
        DebugLog::add(u"Indexes for speed not added now: "_s + error.description());
    }
    sqlite3_busy_timeout(db, MainDatabase.connection()->busyTimeoutMs);
}

// Reads the stored schema version; a table without rows leaves it as it was.
void readStoredVersion()
{
    dao::Recordset rs = MainDatabase.openRecordset(u"ProgramVersion"_s, dao::RecordsetType::Dynaset);
    if (!rs.eof())
        rs.moveFirst();
    if (!rs.eof())
        DatabaseVersion = float(rs.field(u"ProgramVersion"_s).toDouble());
    rs.close();
}

} // namespace

void setOpenMainDBSleeper(OpenMainDBSleeper installed)
{
    sleeper() = std::move(installed);
}

void setSplashCaptionHook(SplashCaptionHook hook)
{
    splashHook() = std::move(hook);
}

int32_t GetDatabaseVersion(const QString& path)
{
    try {
        const QString actual = resolvePathCase(path);
        if (isJetDatabaseFile(actual)) {
            // A legacy file of either Jet version: older than the program's
            // own format, and converted when it can be read.
            const JetReader reader(actual);
            return 3;
        }
        const bool leftOpen = leftOpenByEarlierRun(actual);
        dao::Database db(actual, mainDatabaseOpenOptions());
        // A whole pass over the file only after a run that ended without
        // closing it; otherwise a check whose cost does not grow with the
        // address book.
        if (!(leftOpen ? db.integrityCheck() : db.rootPagesReadable()))
            return -int32_t(dao::UnrecognizedFormat);
        const int32_t version = db.version().left(1).toInt();
        db.close();
        return version;
    } catch (const AppError& error) {
        return -error.number();
    }
}

void OpenMainDB()
{
    runProcedure(u"OpenMainDB", u"MISC", [&](Steps& step) {
        int lastError = 0;
        int32_t detected = 0;
        int attempt = 1;

        // Attempts 1 to 9 record a failure, log it and go on with the next
        // statement; the last attempt hands it to ErrorProc. Either way the
        // failure is recorded, so that nothing after it goes on as if the
        // statement had worked.
        auto guarded = [&](int line, const std::function<void()>& statement) {
            if (attempt < kAttempts) {
                try {
                    statement();
                } catch (const AppError& error) {
                    lastError = error.number();
                    // One pass, so that a description holding "%4" stays as it is.
                    message(u"%1:OpenMainDB Error hit: %2 Desc: %3 Line: %4"_s.arg(
                        QString::number(attempt), QString::number(error.number()),
                        error.description(), QString::number(line)));
                }
                return;
            }
            step.clearError();
            step(line, statement);
            if (step.errorNumber() != 0)
                lastError = step.errorNumber();
        };

        for (attempt = 1; attempt <= kAttempts; ++attempt) {
            bool attemptEnded = false;
            guarded(20, [&] { showProgress(u"Opening Database"_s); });
            guarded(30, [&] { detected = GetDatabaseVersion(MainDatabasePath); });

            if (detected >= 1 && detected <= 3) {
                // A legacy file: converted in place, then opened as any other.
                guarded(40, [&] { ConvertTo2K(MainDatabasePath, MainDatabase); });
                guarded(50, [&] { MainDatabase.close(); });
            } else if (detected <= 0) {
                // The file cannot be opened: rebuild it from what can be read.
                guarded(60, [&] { showProgress(u"Compacting Database"_s); });
                QString repairCopy;
                guarded(70, [&] {
                    repairCopy = ParseDir(MainDatabasePath, u"dir"_s) + u"RepairBackup.mdb"_s;
                    if (FileExists(repairCopy) && FileExists(MainDatabasePath)
                        && !QFile::remove(resolvePathCase(repairCopy)))
                        raiseError(kFileAccessError);
                });
                guarded(80, [&] {
                    repairDatabaseInto(resolvePathCase(MainDatabasePath),
                                       resolvePathCase(repairCopy));
                });
                if (lastError == 0) {
                    guarded(90, [&] { replaceWithRepairCopy(repairCopy, MainDatabasePath); });
                    if (lastError == 0)
                        guarded(100, [&] {
                            MsgBox(u"Database was successfully repaired"_s, vbOKOnly,
                                   u"Repair Complete"_s);
                        });
                    attemptEnded = true;
                } else if (lastError == dao::ExclusivelyOpened) {
                    int answer = vbOK;
                    guarded(110, [&] {
                        answer = MsgBox(u"The database must be repaired.  In order to do this all "
                                        "users must exit Korvex Pendrel. \r\nAfter the users exit "
                                        "the software press OK to try again."_s,
                                        vbOKCancel, u"Database Repair"_s);
                    });
                    if (answer == vbCancel) {
                        ShutDown();
                        return;
                    }
                    attemptEnded = true;
                } else {
                    guarded(120, [&] {
                        MsgBox(u"The database you are trying to open: \r\n\r\n"_s
                                   + MainDatabasePath
                                   + u"\r\n\r\nis invalid.  Please try a different file"_s,
                               vbCritical | vbOKOnly, u"Invalid Database"_s);
                    });
                    MainDatabasePath.clear();
                    return;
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
                    guarded(140, [&] { readStoredVersion(); });
                    guarded(150, [&] { UpgradeChain(DatabaseVersion); });
                    if (lastError == 0 && MainDatabase.isOpen())
                        bringSpeedAidsUpToDate();
                    return;
                }
                DoEvents();
            }

            lastError = 0;
            if (attempt < kAttempts) {
                waitBetweenAttempts();
                DoEvents();
            }
        }
    });
}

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

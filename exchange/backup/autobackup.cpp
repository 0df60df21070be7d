#include "exchange/backup/autobackup.h"

#include "data/copies/backupnotice.h"
#include "data/copies/committedcopy.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "platform/dao/pagecopy.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

constexpr int kPermissionDenied = 70;

// Deletes a file; raises the runtime's error when it stays.
void deleteFile(const QString& path)
{
    const QString resolved = resolvePathCase(path);
    if (::unlink(QFile::encodeName(resolved).constData()) != 0 && errno != ENOENT)
        raiseError(fileErrorNumber(errno));
}

// What became of one copy of the backup.
struct CopyOutcome
{
    enum class Kind { Made, Failed, Damaged };
    Kind kind = Kind::Made;
    QString reason;        // why it failed, in the user's words
    bool noRoom = false;   // the disk had no room for it
};

// Copies a database as committed at one moment, though another program may
// be writing it, every page of the copy read (unless `readEveryPage` says
// they were read already) before it takes the place of the older one. A
// copy that cannot be made (a file the engine cannot read, one held locked
// too long, a full disk), or that shows the database damaged, leaves the
// older copy at `target` and is noted in the debug log.
CopyOutcome backUp(const QString& database, const QString& target, bool readEveryPage = true)
{
    try {
        const QString resolvedTarget = resolvePathCase(target);
        dao::PageCopy copy = committedCopyBeside(database, resolvedTarget);
        if (readEveryPage && !copy.everyPageReadable()) {
            message(u"Copy of %1 to %2 not made: the database is damaged"_s.arg(database, target));
            return {CopyOutcome::Kind::Damaged, {}};
        }
        renameFileOver(copy.path(), resolvedTarget);
        copy.keep();
        return {};
    } catch (const AppError& error) {
        message(u"Copy of %1 to %2 not made: error %3 %4"_s.arg(
            database, target, QString::number(error.number()), error.description()));
        if (isFullDiskError(error.number()))
            return {CopyOutcome::Kind::Failed,
                    u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
                        + QFileInfo(target).absolutePath(),
                    true};
        return {CopyOutcome::Kind::Failed,
                u"%1 (error %2)"_s.arg(error.description(), QString::number(error.number()))};
    }
}

// Tells the user at once that the main database was found damaged as it was
// copied, and has the next start repair it.
void reportDamageFound(const QString& database)
{
    keepBackupNotice({BackupNotice::Kind::Damaged, {}});
    MsgBox(u"Korvex Pendrel found damage in your database while backing it up:\r\n\r\n"_s
               + database
               + u"\r\n\r\nThe damaged database was not backed up, and your earlier backups "
                 "are kept as they were.  Korvex Pendrel will repair the database when it next "
                 "starts."_s,
           vbExclamation | vbOKOnly, u"Damaged Database"_s);
}

} // namespace

QString autoBackupFolder()
{
    return GetSpecialFolder(nullptr, CSIDL_APPDATA) + AppSubFolder + u"/Backups/"_s;
}

void AutoBackup()
{
    runProcedure(u"AutoBackup", u"MISC", [&](Steps& step) {
        // A file the system refuses ends the backup quietly; what was copied
        // until then stays.
        auto guarded = [&](int line, const std::function<void()>& statement) {
            bool refused = false;
            step(line, [&] {
                try {
                    statement();
                } catch (const AppError& error) {
                    if (error.number() != kPermissionDenied)
                        throw;
                    refused = true;
                }
            });
            if (refused)
                step.leave();
        };

        guarded(10, [&] { message(u"In autobackup"_s); });
        bool nothingToCopy = false;
        guarded(20, [&] { nothingToCopy = MainDatabasePath.isEmpty() || !FileExists(MainDatabasePath); });
        if (nothingToCopy)
            step.leave();
        QDateTime now;
        guarded(30, [&] { now = GetSystemNow(); });
        QString images;
        // An images database that cannot be put back now is put back, and
        // told, when the program next needs it; the end of the run goes on.
        guarded(40, [&] {
            try {
                images = GetImagesDatabase();
            } catch (const AppError& error) {
                message(u"Images database not put back: error %1 %2"_s.arg(
                    QString::number(error.number()), error.description()));
            }
        });
        QString folder;
        QString generation[6];
        guarded(50, [&] {
            folder = autoBackupFolder();
            for (int n = 1; n <= 5; ++n)
                generation[n] = automaticBackupPath(n);
        });
        // Every missing level is made: a new account may lack the data
        // folder itself.
        guarded(60, [&] {
            if (!PathExists(folder))
                CreateFolder(folder);
        });
        // What a backup cut short left (a program killed at its end) goes;
        // the copies of a backup still running stay.
        guarded(65, [&] {
            for (int n = 1; n <= 5; ++n)
                dao::removeAbandonedCopies(resolvePathCase(generation[n]));
            dao::removeAbandonedCopies(resolvePathCase(folder + u"images.mdb"_s));
        });
        // A file of its own, as the user's backup is: read without a log
        // beside it, so that opening it (to restore it, to look at it, to
        // start from it) leaves its folder as it was, even on a CD.
        CopyOutcome newest;
        guarded(70, [&] { newest = backUp(MainDatabasePath, generation[1]); });
        guarded(80, [&] {
            if (FileExists(images))
                backUp(images, folder + u"images.mdb"_s);
        });
        // A generation moves out only for a sound copy of today's database.
        if (newest.kind == CopyOutcome::Kind::Damaged) {
            guarded(85, [&] { reportDamageFound(resolvePathCase(MainDatabasePath)); });
            step.leave();
        }
        if (newest.kind == CopyOutcome::Kind::Failed) {
            // Told at the next start. A note the folder does not take is
            // told at once for a full disk, which the user can mend; a
            // folder that refuses files ends the backup quietly.
            guarded(87, [&] {
                if (!keepBackupNotice({BackupNotice::Kind::Failed, newest.reason})
                    && newest.noRoom)
                    reportBackupNotMade(newest.reason);
            });
            step.leave();
        }

        bool move = false;
        guarded(90, [&] {
            if (!FileExists(generation[2])) {
                move = true;
                return;
            }
            const QDateTime second = SystemCreateDate(generation[2]);
            message(resolvePathCase(generation[2]) + u' ' + second.toString(u"yyyy-MM-dd HH:mm:ss"_s));
            const QDateTime weekAgo = now.addDays(-7);
            move = SystemCreateDate(generation[1]) > weekAgo && second < weekAgo;
        });
        if (!move)
            step.leave();

        guarded(100, [&] {
            if (FileExists(generation[5]))
                deleteFile(generation[5]);
        });
        for (int n = 4; n >= 2; --n) {
            guarded(110 + (4 - n) * 10, [&] {
                if (FileExists(generation[n]))
                    renameFileOver(resolvePathCase(generation[n]), generation[n + 1]);
            });
        }
        // Copied as Backup1 was, so that every generation is a file of the
        // same kind, with the database's permissions.
        guarded(140, [&] {
            // Backup1's pages were read as it was made.
            if (FileExists(generation[1]))
                backUp(generation[1], generation[2], false);
        });
    });
}

} // namespace pendrel

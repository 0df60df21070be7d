#include "data/compaction/compaction.h"

#include "data/datastate.h"
#include "data/legacy/jetconversion.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

constexpr int kFileAccessError = 75;

// Deletes a file; one that stays raises 75.
void deleteFile(const QString& path)
{
    const QString actual = resolvePathCase(path);
    if (QFileInfo::exists(actual) && !QFile::remove(actual))
        raiseError(kFileAccessError);
}

// Copies a file over another; a copy that was not made raises 75, so that
// nothing goes on as if it had been.
void copyOrFail(const QString& source, const QString& destination)
{
    CopyFile(source, destination);
    const QFileInfo from(resolvePathCase(source));
    const QFileInfo to(resolvePathCase(destination));
    if (!to.isFile() || to.size() != from.size())
        raiseError(kFileAccessError);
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
        if (QFileInfo::exists(side) && !QFile::remove(side))
            raiseError(kFileAccessError);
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

void ConvertTo2K(const QString& path, dao::Database& database)
{
    runProcedure(u"ConvertTo2K", u"MISC", [&](Steps& step) {
        QString source;
        QString backup;
        QString result;
        step(10, [&] { source = resolvePathCase(path); });
        step(20, [&] {
            const QString folder = ParseDir(source, u"dir"_s);
            backup = folder + u"conversionbackup.mdb"_s;
            result = folder + u"convertedfile.mdb"_s;
        });
        step(30, [&] { database.close(); });
        step(40, [&] { copyOrFail(source, backup); });
        step(50, [&] { deleteFile(result); });
        // The file itself is read, never changed, so a conversion that fails
        // half way leaves it whole.
        step(60, [&] { convertJetDatabase(source, resolvePathCase(result)); });
        step(70, [&] {
            dao::Database converted(resolvePathCase(result), mainDatabaseOpenOptions());
            schema::createHelperIndexes(converted);
        });
        step(80, [&] { database = dao::Database(resolvePathCase(result), mainDatabaseOpenOptions()); });
        if (step.test(90, [&] { return database.version().left(1).toInt() >= 4; })) {
            step(100, [&] { database.close(); });
            step(110, [&] {
                removeJournalFiles(source);
                copyOrFail(result, source);
            });
            step(120, [&] { database = dao::Database(source, mainDatabaseOpenOptions()); });
            return;
        }
        step(130, [&] { MsgBox(u"Unable to convert the database."_s, vbOKOnly); });
        step(140, [&] { database.close(); });
        step(150, [&] {
            if (!isJetDatabaseFile(source))
                database = dao::Database(source, mainDatabaseOpenOptions());
        });
    });
}

void ConvertTo2K(dao::Database& database)
{
    const QString path = database.path();
    ConvertTo2K(path, database);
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
        // The previous compaction's copy becomes the previous backup copy.
        if (step.test(30, [&] { return FileExists(names.backup); })) {
            guarded(40, [&] { copyOrFail(names.backup, names.previous); });
            guarded(50, [&] { deleteFile(names.backup); });
        }

        if (!office || recorded == 0) {
            // The compacted copy replaces the file while it is still held.
            bool compacted = false;
            guarded(60, [&] {
                if (!hold.isOpen())
                    raiseError(dao::ExclusivelyOpened,
                               dao::daoErrorText(dao::ExclusivelyOpened));
                hold.compactInto(names.backup);
                compacted = true;
            });
            if (compacted)
                guarded(70, [&] { copyOrFail(names.backup, databasePath); });
            guarded(80, [&] { hold.close(); });
            return;
        }

        // Office edition, the file in use by others: a copy of it as it
        // stands, consistent where the database lets itself be read.
        guarded(90, [&] { hold.close(); });
        guarded(100, [&] {
            try {
                dao::OpenOptions shared;
                shared.readOnly = true;
                shared.sharedFolder = true;
                dao::Database reading(databasePath, shared);
                deleteFile(names.backup);
                reading.compactInto(names.backup);
            } catch (const AppError&) {
                CopyFile(databasePath, names.backup);
            }
        });
    });
}

} // namespace pendrel

/*
 * Works out where the main database, the image database and the automatic backups lie, and gives
 * the files in the main database's folder that folder's sharing rights. Most paths are built from
 * the shared MainDatabasePath, DataFolder and AppSubFolder, so start-up must have set these before
 * the functions here are called.
 */
#include "data/folders/databasefolders.h"

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/locks/rowlocks.h"
#include "platform/locks/sharedfolder.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>

namespace pendrel {

namespace {

// The text without leading and trailing blanks (spaces only, as a stored
// option is trimmed).
QString trimBlanks(const QString& text)
{
    // Two indexes close in on the text and one substring is cut at the end: "  D:/x " gives start
    // 2 and end 6, so mid(2, 4) is "D:/x". Blanks alone bring start up to end and give an empty
    // text.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u' ')
        ++start;
    while (end > start && text.at(end - 1) == u' ')
        --end;
    return text.mid(start, end - start);
}

} // namespace

QString GetOfficeEditionDatabaseLocation()
{
    QString result;
    runProcedure(u"GetOfficeEditionDatabaseLocation", u"MISC", [&](Steps& step) {
        QString location;
        // Trimmed before the test for empty, so an option holding only spaces also falls back to
        // DataFolder.
        step(10, [&] { location = trimBlanks(GetSOption(kDatabaseLocationOption)); });
        step(20, [&] {
            if (location.isEmpty())
                location = DataFolder;
        });
        step(30, [&] {
            location.replace(kAllUserAppDataPlaceholder, AllUserAppData, Qt::CaseSensitive);
        });
        // Comes last, so that separators brought in by the fallback or by AllUserAppData are
        // normalized too.
        step(40, [&] { result = normalizeSeparators(location); });
    });
    return result;
}

QString GetImagesDatabase()
{
    const QString path = ParseDir(MainDatabasePath, QStringLiteral("dir")) + kImagesDatabaseName;
    if (FileExists(path))
        return resolvePathCase(path);

    QWidget* owner = Forms::find(QStringLiteral("frmMDI"));
    // The backup's copy is tried before the program's own, since it can hold the user's images
    // where the other is only a starting copy.
    QString source = GetSpecialFolder(owner, CSIDL_APPDATA) + AppSubFolder
                     + QStringLiteral("/Backups/images.mdb");
    if (!FileExists(source)) {
        source = programFolder() + QStringLiteral("/data/images.mdb");
        if (!FileExists(source)) {
            // At the end of the run (the automatic backup) there is nothing
            // left to end: the caller is told, and the ending goes on once.
            if (ShuttingDown)
                raiseError(53);
            MsgBox(QStringLiteral("The Images.mdb file could not be located.  Please re-install "
                                  "Korvex Pendrel."),
                   vbOKOnly | vbCritical, QStringLiteral("Image Database not found"));
            ShutDown();
            // Reached only where the ending is taken over (tests): no path.
            return QString();
        }
    }
    copyFileChecked(source, path);
    // The path is resolved again because the file did not exist when it was first looked for.
    shareLikeItsFolder(resolvePathCase(path));
    return resolvePathCase(path);
}

QString automaticBackupPath(int generation)
{
    // Generation 2 in the Office edition ends in "/Backups/Backup2.pno". Both the edition and the
    // number are part of the name, so the two editions' backups never overwrite each other.
    return GetSpecialFolder(nullptr, CSIDL_APPDATA) + AppSubFolder + QStringLiteral("/Backups/Backup")
           + QString::number(generation) + u'.'
           + (IsThisOfficeEdition() ? QStringLiteral("pno") : QStringLiteral("pnd"));
}

void shareMainDatabaseFolder()
{
    // An empty path means no valid main database, and so no folder to work from.
    if (MainDatabasePath.isEmpty())
        return;
    const QString database = resolvePathCase(MainDatabasePath);
    const QString folder = ParseDir(database, QStringLiteral("dir"));
    shareLikeItsFolder(database);
    const BackupCopyNames copies = backupCopyNames(database);
    shareLikeItsFolder(resolvePathCase(copies.backup));
    shareLikeItsFolder(resolvePathCase(copies.previous));
    shareLikeItsFolder(RowLocks::lockFilePath(database));
    shareLikeItsFolder(resolvePathCase(folder + kImagesDatabaseName));
    shareLikeItsFolder(resolvePathCase(folder + kUploadReportName));
    // The "Backup" folder itself is shared before the entries in it, which take their rights from
    // the folder they lie in.
    const QString backups = resolvePathCase(folder + kBackupFolderName);
    shareLikeItsFolder(backups);
    const QDir inside(backups);
    // Lists hidden entries and subfolders too, but only one level deep: what lies inside a
    // subfolder is not visited.
    for (const QString& name : inside.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        shareLikeItsFolder(inside.filePath(name));
}

} // namespace pendrel

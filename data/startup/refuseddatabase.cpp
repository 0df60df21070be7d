/*
 * Turns the refusal of a main database into a question for the user, and carries out the one
 * answer that moves files. waysOnFrom works out which ways exist, chooseWayOn builds the question
 * from them, and startFromBackup sets the refused file aside and copies the backup in. One WaysOn
 * travels through all three, so the kept name the user reads is the first one tried. Setup stores
 * the folder for the other answers and then tries the opening again. askNewDatabaseInFolder stands
 * apart, as a question asked before anything is opened.
 */
#include "data/startup/refuseddatabase.h"

#include "data/folders/databasefolders.h"
#include "data/opening/openingmessages.h"
#include "foundation/dates/dates.h"
#include "foundation/files/files.h"
#include "foundation/files/folders.h"
#include "foundation/msgbox/msgbox2.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "platform/runtime/clock.h"
#include "platform/shellfolders/pathnames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kBreak = u"\r\n\r\n"_s;
const QString kLine = u"\r\n"_s;

// The button captions of the ways on.
const QString kUseBackup = u"Use Backup"_s;
const QString kAnotherFolder = u"Another Folder"_s;
const QString kOwnFolder = u"My Data Folder"_s;
const QString kExit = u"Exit"_s;
const QString kNewDatabase = u"New Database"_s;

// The files SQLite keeps beside a database while it is written.
const QStringList kSideFileSuffixes = {u"-journal"_s, u"-wal"_s, u"-shm"_s};

// How many generations the automatic backup keeps.

bool folderTakesFiles(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Making or renaming an entry needs both write and search rights on the folder itself,
    // whatever the rights of the file. A folder that is not there answers false too.
    return ::access(folder.constData(), W_OK | X_OK) == 0;
}

// What is wrong with the refused file, in the words of its own message.
QString refusalProblem(const MainDatabaseRefusal& refusal)
{
    // Each text ends by leading into the list of ways that chooseWayOn puts below it. The two
    // reasons with wording of their own return first, so the file's state picks the words only for
    // the rest.
    if (refusal.reason == MainDatabaseRefusal::Reason::NoPermission)
        return permissionProblem(refusal.state, refusal.path, u"database"_s) + kBreak
               + permissionAdvice() + u"  Or go on now:"_s;
    if (refusal.reason == MainDatabaseRefusal::Reason::UnknownVersion)
        return unknownVersionProblem(refusal.path, refusal.error) + u"  You can go on:"_s;
    QString what;
    if (refusal.state == FileState::Missing)
        what = u"it cannot be found"_s;
    else if (refusal.state == FileState::Foreign)
        what = u"it is not a Korvex Pendrel database"_s;
    else
        what = u"it is damaged and cannot be repaired"_s;
    return u"The database you are trying to open: "_s + kBreak + refusal.path + kBreak
           + u"is invalid: "_s + what + u".  You can go on:"_s;
}

// The title of the refusal's own message.
QString refusalTitle(const MainDatabaseRefusal& refusal)
{
    if (refusal.reason == MainDatabaseRefusal::Reason::NoPermission)
        return u"Permission Needed"_s;
    if (refusal.reason == MainDatabaseRefusal::Reason::UnknownVersion)
        return u"Unknown Database Version"_s;
    return u"Invalid Database"_s;
}

// Renames without replacing a file of the new name; false (errno EEXIST)
// when one is there.
bool renameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks the name and renames in one step, so a file that appears in between is not
    // lost. A plain rename would silently replace it.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors mean that the file system or the kernel lacks the flag. Any other, EEXIST
    // included, stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system that cannot promise it: the name was found free a moment ago.
    if (QFileInfo::exists(to)) {
        // Set by hand to match what renameat2 reports, because startFromBackup tells a taken name
        // from a real failure by errno alone.
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

} // namespace

// For example, a NoPermission refusal in the user's own folder leaves only Another Folder in the
// Office edition. In the Home edition it leaves nothing, so any() is false and chooseWayOn goes
// straight to Exit.
WaysOn waysOnFrom(const MainDatabaseRefusal& refusal, bool office, bool atOwnFolder)
{
    WaysOn ways;
    if (refusal.reason == MainDatabaseRefusal::Reason::None)
        return ways;
    ways.anotherFolder = office;
    ways.ownFolder = office && !atOwnFolder;
    // A file of a version the program does not know is no damaged one: it is
    // kept under a name that says what it is.
    const bool unknownVersion = refusal.reason == MainDatabaseRefusal::Reason::UnknownVersion;
    if ((refusal.reason == MainDatabaseRefusal::Reason::Invalid || unknownVersion)
        && folderTakesFiles(refusal.path)) {
        ways.keptMark = unknownVersion ? u"unknown version"_s : u"damaged"_s;
        ways.backup = newestSoundAutomaticBackup();
        // A missing file leaves nothing to keep, so the question then names no kept file. keptMark
        // is set all the same, since startFromBackup needs it if a file has turned up by then.
        if (!ways.backup.isEmpty() && refusal.state != FileState::Missing)
            ways.keptAs = keptNameFor(refusal.path, ways.keptMark);
    }
    return ways;
}

WayOn chooseWayOn(const MainDatabaseRefusal& refusal, const WaysOn& ways, QString& folder)
{
    if (!ways.any()) {
        reportMainDatabaseRefusal(refusal);
        return WayOn::Exit;
    }
    QStringList buttons;
    QStringList told;
    if (!ways.backup.isEmpty()) {
        buttons << kUseBackup;
        QString line = u"Use Backup starts again from your newest automatic backup, of %1."_s.arg(
            FormatDate(QFileInfo(ways.backup).lastModified()));
        if (!ways.keptAs.isEmpty())
            line += (refusal.reason == MainDatabaseRefusal::Reason::UnknownVersion
                         ? u"  The file is kept beside it as \"%1\"."_s
                         : u"  The invalid file is kept beside it as \"%1\"."_s)
                        .arg(QFileInfo(ways.keptAs).fileName());
        told << line;
    }
    if (ways.anotherFolder) {
        buttons << kAnotherFolder;
        told << u"Another Folder opens the database in a folder you choose."_s;
    }
    if (ways.ownFolder) {
        buttons << kOwnFolder;
        told << u"My Data Folder goes back to the database in your own data folder."_s;
    }
    buttons << kExit;
    told << u"Exit ends Korvex Pendrel."_s;
    const QString text = refusalProblem(refusal) + kBreak + told.join(kLine);

    // Only a cancelled folder chooser brings the question round again; every other path returns.
    for (;;) {
        bool showAgain = false;
        // The answer comes back as a caption, so the constants that label the buttons are also
        // what it is compared with.
        const QString answer = MsgBox2(text, buttons.join(u','), refusalTitle(refusal), 0, showAgain);
        if (answer == kUseBackup)
            return WayOn::UseBackup;
        if (answer == kOwnFolder)
            return WayOn::OwnFolder;
        // Exit and any answer that matches no caption both end here, so an unexpected answer
        // changes no file.
        if (answer != kAnotherFolder)
            return WayOn::Exit;
        folder = BrowseForFolder(Forms::find(u"frmMDI"_s));
        if (!folder.isEmpty()) {
            folder = normalizeSeparators(folder);
            if (!folder.endsWith(u'/'))
                folder += u'/';
            return WayOn::AnotherFolder;
        }
    }
}

void startFromBackup(const QString& databasePath, const WaysOn& ways)
{
    const QString database = resolvePathCase(databasePath);
    if (QFileInfo::exists(database)) {
        // The refused file stays as it was, under a name of its own that no
        // earlier kept file has.
        QString kept = ways.keptAs.isEmpty() ? keptNameFor(database, ways.keptMark) : ways.keptAs;
        // The name offered in the question may have been taken since, so each EEXIST fetches a
        // fresh one. Any other error raises before the backup is copied, with the refused file
        // still in its place.
        while (!renameWithoutReplacing(database, kept)) {
            if (errno != EEXIST)
                raiseError(fileErrorNumber(errno));
            kept = keptNameFor(database, ways.keptMark);
        }
        // Its journal and log go with it: left here, they would be played
        // into the copy that takes its place.
        for (const QString& suffix : kSideFileSuffixes)
            if (QFileInfo::exists(database + suffix))
                ::rename(QFile::encodeName(database + suffix).constData(),
                         QFile::encodeName(kept + suffix).constData());
    }
    // The name is free by now, so the copy does not land on the refused file. If the copy fails,
    // that file remains under its kept name.
    copyFileChecked(ways.backup, database);
}

QString newestSoundAutomaticBackup()
{
    // The search counts up from generation 1 and stops at the first sound copy: with 1 missing and
    // 2 damaged, a usable 3 is returned. Newest therefore rests on lower numbers being later
    // backups.
    for (int generation = 1; generation <= kBackupGenerations; ++generation) {
        const QString path = resolvePathCase(automaticBackupPath(generation));
        if (!QFileInfo(path).isFile())
            continue;
        const FileState state = examineMainDatabase(path).state;
        // A copy in the legacy format counts as sound too. One in any other state, even merely
        // busy, is passed over for an older one.
        if (state == FileState::Usable || state == FileState::Legacy)
            return path;
    }
    return QString();
}

bool askNewDatabaseInFolder(const QString& folder)
{
    bool showAgain = false;
    const QString answer = MsgBox2(
        u"There is no Korvex Pendrel database in the folder chosen for it:"_s + kBreak + folder
            + kBreak
            + u"If your database is kept on a network drive, the drive may not be connected: "
              "choose Exit, reconnect to the network drive and start Korvex Pendrel again."_s
            + kBreak + u"New Database makes a new database in this folder."_s,
        kNewDatabase + u',' + kExit, u"No Database Found"_s, 0, showAgain);
    // Any answer but New Database counts as no, and Setup then ends the start without making a
    // file.
    return answer == kNewDatabase;
}

} // namespace pendrel

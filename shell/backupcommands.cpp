// File > Back Up Database and File > Restore Database: the file questions
// before the main window hands over to the backup routines.

#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/cd/cdbackup.h"
#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "foundation/shellstate.h"
#include "platform/prompts/prompts.h"
#include "platform/shellfolders/pathnames.h"
#include "shell/addressbookhost.h"
#include "shell/formunloading.h"
#include "shell/frmmdi.h"

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

// The open or save question for a backup file, on the default file.
FileChoice backupFileChoice(const QString& title, int helpContextId)
{
    FileChoice choice;
    choice.title = title;
    choice.filter = u"Pendrel backup file (*.pnd) | *.pnd|Microsoft Access Database (*.mdb) | *.mdb"_s;
    choice.filterIndex = 1;
    // The data folder's "Backup" folder that set-up makes, in whatever
    // letter case it has on disk.
    const QString folder = resolvePathCase(DataFolder + kBackupFolderName) + u'/';
    choice.initialFolder = folder;
    choice.fileName = folder + u"Backup.pnd"_s;
    choice.defaultExt = u"pnd"_s;
    choice.helpContextId = helpContextId;
    return choice;
}

// A name typed without an extension is saved as a backup file.
QString withBackupExtension(const QString& path)
{
    if (path.isEmpty() || !ParseDir(path, u"ext"_s).isEmpty() || path.endsWith(u'.'))
        return path;
    const QString name = ParseDir(path, u"filename"_s);
    return name.isEmpty() ? path : path + u".pnd"_s;
}

} // namespace

void frmMDI::mnuBackUp_Click()
{
    runProcedure(u"mnuBackUp_Click", u"frmMDI", [&](Steps& step) {
        FileChoice choice = backupFileChoice(u"Back Up Database"_s, 2170);
        // Beside the folders: the CD writers, the backup going onto a blank
        // disc in one.
        QList<cdburn::Writer> writers;
        step(5, [&] {
            writers = CdWriters();
            for (const cdburn::Writer& writer : std::as_const(writers))
                choice.places.append(writer.description());
        });
        bool chosen = false;
        step(10, [&] { chosen = prompts().saveFile(choice); });
        // A cancel ends the command without a message.
        if (!chosen)
            step.leave();
        QString path;
        step(20, [&] {
            path = withBackupExtension(choice.fileName);
            const qsizetype writer = choice.places.indexOf(choice.place);
            if (writer >= 0 && !path.isEmpty())
                path = cdTargetPath(writers.at(writer).address, ParseDir(path, u"filename"_s));
        });
        if (path.isEmpty())
            step.leave();
        // Told before the question to replace it: the answer could not be Yes.
        if (step.test(25, [&] { return refuseBackupOntoOwnFile(path); }))
            step.leave();
        if (step.test(30, [&] { return FileExists(path); })) {
            int answer = vbNo;
            step(40, [&] {
                answer = MsgBox(path + u"\r\nThis file already exists.\r\n\r\nReplace existing file?"_s, vbYesNo,
                                u"Back Up Database"_s);
            });
            if (answer != vbYes)
                step.leave();
        }
        QString title;
        step(50, [&] { title = ParseFileName(path); });
        step(60, [&] { UnloadForms(this); });
        step(70, [&] { CurrentActivity = u" "_s; });
        step(80, [&] { BackupDatabase(path, title); });
    });
}

void frmMDI::mnuRestore_Click()
{
    runProcedure(u"mnuRestore_Click", u"frmMDI", [&](Steps& step) {
        // The restore closes the address book and replaces what it shows:
        // a change the user is typing is finished or dropped by the user first.
        if (step.test(5, [] { return addressBookEditing(); })) {
            step(6, [] {
                MsgBox(u"You are changing a listing.  Click OK to save your changes or Cancel to "
                       "discard them, then restore the database."_s,
                       vbOKOnly | vbExclamation, u"Restore Database"_s);
            });
            step.leave();
        }
        FileChoice choice = backupFileChoice(u"Restore Database"_s, 2180);
        bool chosen = false;
        step(10, [&] { chosen = prompts().openFile(choice); });
        if (!chosen)
            step.leave();
        const QString path = choice.fileName;
        if (path.isEmpty())
            step.leave();
        if (step.test(20, [&] { return !FileExists(path); })) {
            step(30, [&] { MsgBox(u"The file does not exist"_s, vbOKOnly | vbCritical, u"File not found"_s); });
            step.leave();
        }
        QString title;
        step(40, [&] { title = ParseFileName(path); });
        step(50, [&] { UnloadForms(this); });
        step(60, [&] { CurrentActivity = u" "_s; });
        step(70, [&] { RestoreDatabase(path, title); });
    });
}

} // namespace pendrel

/*
 * Puts together the sentences that say why a database cannot be used and shows them in a message
 * box. Some texts are built apart from their box, so that the same wording can serve twice: the
 * unknown-version text goes into a box here and also into an error that is returned without being
 * shown. No state is kept and no file is examined or changed; the callers pass in the state, error
 * or byte count they found. Several texts state that the file was left as it was, so a caller must
 * report before changing anything.
 */
#include "data/opening/openingmessages.h"

#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/prompts/prompts.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kBreak = u"\r\n\r\n"_s;

QString folderOf(const QString& path)
{
    QString folder = ParseDir(path, u"dir"_s);
    // "/data/" becomes "/data", while the size check keeps the root "/" from becoming an empty
    // text.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

} // namespace

// The last return takes every state but the two tested, so a caller must pass one of the three
// permission states: Busy, for instance, would be told as a folder without rights.
QString permissionProblem(FileState state, const QString& path, const QString& what)
{
    // The placeholder is filled before the path is joined on, so a path that itself holds "%1" is
    // shown unchanged.
    if (state == FileState::NotReadable)
        return u"Korvex Pendrel cannot read the %1:"_s.arg(what) + kBreak + path + kBreak
               + u"Your account does not have permission to read this file."_s;
    if (state == FileState::NotWritable)
        return u"Korvex Pendrel cannot save changes to the %1:"_s.arg(what) + kBreak + path
               + kBreak + u"Your account does not have permission to change this file."_s;
    return u"Korvex Pendrel cannot save changes to the %1:"_s.arg(what) + kBreak + path + kBreak
           + u"Your account does not have permission to create files in its folder:"_s + kBreak
           + folderOf(path);
}

QString permissionAdvice()
{
    // Names both the file and its folder, so that one advice fits all three permission states.
    return u"Ask the person who manages this computer to give you permission to read and "
           "change the file and its folder, then start Korvex Pendrel again."_s;
}

void reportNoPermission(FileState state, const QString& path, const QString& what)
{
    MsgBox(permissionProblem(state, path, what) + kBreak + permissionAdvice(),
           vbCritical | vbOKOnly, u"Permission Needed"_s);
}

void reportBrokenLink(const QString& path, const QString& what)
{
    MsgBox(u"Korvex Pendrel cannot read the %1:"_s.arg(what) + kBreak + path + kBreak
               + u"It is a link that leads to no file, or back to itself.  It has been left as "
                 "it was."_s
               + kBreak
               + u"Make the link lead to the %1, or remove it, then start Korvex Pendrel "
                 "again."_s.arg(what),
           vbCritical | vbOKOnly, u"Cannot Read Database"_s);
}

QString unknownVersionProblem(const QString& path, int error)
{
    // Any other error, the default 0 included, gets the second text, which speaks of an unreadable
    // version and unfamiliar tables.
    if (error == dao::UnknownTextOrder)
        return u"The database:"_s + kBreak + path + kBreak
               + u"was made or changed by a later version of Korvex Pendrel: it orders its "
                 "texts in a way that this version does not know, so this version cannot use "
                 "it.  It has been left as it was."_s;
    return u"The database:"_s + kBreak + path + kBreak
           + u"does not say which version of Korvex Pendrel it belongs to, and its tables "
             "are not those of this version, so it cannot be brought up to date safely.  "
             "It has been left as it was."_s;
}

void reportUnknownVersion(const QString& path, int error)
{
    MsgBox(unknownVersionProblem(path, error)
               + u"  Please restore it from a backup or try a different file."_s,
           vbCritical | vbOKOnly, u"Unknown Database Version"_s);
}

ExplainedError laterVersionFile(const QString& path, const QString& consequence)
{
    // The error number is fixed, so the text is the later-version one whatever failure the caller
    // met.
    return ExplainedError(dao::UnknownTextOrder, u"Unknown Database Version"_s,
                          unknownVersionProblem(path, dao::UnknownTextOrder) + u"  "_s
                              + consequence,
                          path);
}

QString roomText(qint64 bytes)
{
    constexpr qint64 kMegabyte = 1024 * 1024;
    // Adding one byte less than a megabyte before the division rounds up: 1048577 bytes give "2
    // MB", and 1048576 give "1 MB". Zero bytes divide to 0, which qMax lifts to 1.
    return u"%1 MB"_s.arg(qMax<qint64>(1, (bytes + kMegabyte - 1) / kMegabyte));
}

// The opening of the main database passes the file's size when the repaired copy found no room,
// and twice that when keeping the damaged file did not: for 3000000 bytes, "3 MB" or "6 MB".
void reportRepairNeedsRoom(const QString& path, qint64 bytesNeeded)
{
    MsgBox(u"Korvex Pendrel found damage in your database:"_s + kBreak + path + kBreak
               + u"It could not be repaired: there is not enough room on the disk that holds "
                 "the folder:"_s
               + kBreak + QFileInfo(path).absolutePath() + kBreak
               + u"The repair needs about %1 free there.  Your database has not been changed.  "
                 "Make room on that disk, then start Korvex Pendrel again."_s.arg(
                     roomText(bytesNeeded)),
           vbExclamation | vbOKOnly, u"Repair Not Made"_s);
}

void reportRepairWaitsForOthers(const QString& path)
{
    MsgBox(u"Korvex Pendrel found damage in your database:"_s + kBreak + path + kBreak
               + u"It could not be repaired: another user still has it open.  Your database has "
                 "not been changed.  Once every other user has left Korvex Pendrel, start Korvex "
                 "Pendrel again."_s,
           vbExclamation | vbOKOnly, u"Repair Not Made"_s);
}

void reportNoRoomForReadingCopy(const dao::ReadingCopyRefused& refusal)
{
    // The byte count is used only when the folder is full; otherwise the refusal is told as a lack
    // of rights, where freeing room would not help.
    const QString why =
        refusal.full()
            ? u"There is not enough room in that folder: the copy needs about %1.  Make room "
              "there, then try again."_s.arg(roomText(refusal.bytesNeeded()))
            : u"Korvex Pendrel cannot create files in that folder.  Ask the person who manages "
              "this computer to let your account create files there, then try again."_s;
    MsgBox(u"Korvex Pendrel cannot read the file:"_s + kBreak + refusal.databasePath() + kBreak
               + u"It holds changes in a log beside it, which Korvex Pendrel reads from a copy of "
                 "the file and its log in the temporary folder:"_s
               + kBreak + refusal.folder() + kBreak + why + kBreak
               + u"The file has been left as it was."_s,
           vbExclamation | vbOKOnly, u"Cannot Read Database"_s);
}

void reportInvalidOptionsDatabase(const QString& path)
{
    // Damage and a file of another kind share one text, since only the path is passed in and the
    // two cannot be told apart here.
    MsgBox(u"The options database:"_s + kBreak + path + kBreak
               + u"cannot be read: it is damaged or is not an options database of Korvex "
                 "Pendrel.  It has been left as it was.  Restore it from a backup, or move it "
                 "away so that Korvex Pendrel starts with its original options."_s,
           vbCritical | vbOKOnly, u"Invalid Options Database"_s);
}

} // namespace pendrel

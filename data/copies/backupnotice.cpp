/*
 * Carries word of a failed automatic backup from the end of one run to the start of the next,
 * through a small text file in the per-user Backups folder. The kind stands on the first line and
 * the reason after it; writer and reader must agree on that layout.
 */
#include "data/copies/backupnotice.h"

#include "data/folders/databasefolders.h"
#include "platform/prompts/prompts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Beside the generations it speaks of.
QString noticePath()
{
    return QFileInfo(automaticBackupPath(1)).absolutePath() + u"/Backup not made.txt"_s;
}

} // namespace

bool keepBackupNotice(const BackupNotice& notice)
{
    QSaveFile file(noticePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray kind = notice.kind == BackupNotice::Kind::Damaged ? "damaged" : "failed";
    // The write's result needs no check here: QSaveFile remembers a write error and commit() then
    // returns false, leaving an earlier notice as it was.
    file.write(kind + '\n' + notice.reason.toUtf8());
    return file.commit();
}

BackupNotice takeBackupNotice()
{
    QFile file(noticePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(64 * 1024);
    file.close();
    // Removed before it is parsed, so a notice is told once whatever it holds.
    file.remove();
    // Without a line break this is -1: left(-1) then takes the whole text as the kind, and the
    // reason stays empty.
    const qsizetype lineEnd = text.indexOf('\n');
    const QByteArray kind = text.left(lineEnd);
    BackupNotice notice;
    notice.kind = kind == "damaged" ? BackupNotice::Kind::Damaged : BackupNotice::Kind::Failed;
    notice.reason = lineEnd < 0 ? QString() : QString::fromUtf8(text.mid(lineEnd + 1));
    return notice;
}

void reportBackupNotMade(const QString& reason)
{
    MsgBox(u"The backup that Korvex Pendrel makes of your database as it ends could not be "
           "made:\r\n\r\n"_s
               + reason
               + u"\r\n\r\nYour earlier backups are kept as they were, in the folder:\r\n\r\n"_s
               + QFileInfo(automaticBackupPath(1)).absolutePath(),
           vbExclamation | vbOKOnly, u"Backup Not Made"_s);
}

} // namespace pendrel

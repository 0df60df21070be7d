#include "exchange/backup/committedcopy.h"

#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/shellfolders/pathnames.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

constexpr int kFileAccessError = 75;

// When the database was last saved: its file's last write, or its log's
// while saves still lie there.
QDateTime lastSave(const QString& path)
{
    QDateTime last = QFileInfo(path).lastModified();
    const QFileInfo log(path + u"-wal"_s);
    if (log.exists() && log.lastModified() > last)
        last = log.lastModified();
    return last;
}

} // namespace

QString committedCopyBeside(const QString& source, const QString& target)
{
    const QString path = resolvePathCase(source);
    // Declared first, so that it looks beside the file once the reading
    // connection is closed.
    const dao::SideFilesGuard sideFiles(path);
    dao::OpenOptions options;
    options.readOnly = true;
    options.keepJournalMode = true;
    dao::Database reading(path, options);
    return reading.compactBeside(target);
}

void putCopyInPlace(const QString& pending, const QString& target)
{
    try {
        renameFileOver(pending, target);
    } catch (...) {
        QFile::remove(pending);
        throw;
    }
}

void writeCommittedCopy(const QString& source, const QString& target)
{
    const QDateTime saved = lastSave(resolvePathCase(source));
    const QString pending = committedCopyBeside(source, target);
    if (!dao::markAsRollbackJournal(pending)) {
        QFile::remove(pending);
        raiseError(kFileAccessError);
    }
    // The copy tells how old it is by the time of the save it holds.
    QFile copy(pending);
    if (saved.isValid() && copy.open(QIODevice::ReadWrite))
        copy.setFileTime(saved, QFileDevice::FileModificationTime);
    copy.close();
    putCopyInPlace(pending, target);
}

} // namespace pendrel

#include "data/copies/committedcopy.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/shellfolders/pathnames.h"

#include <QDateTime>
#include <QFileInfo>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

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

dao::PageCopy committedCopyBeside(const QString& source, const QString& target)
{
    const QString path = resolvePathCase(source);
    // Before the reading makes a log of its own beside the file.
    const QDateTime saved = lastSave(path);
    // Declared first, so that it looks beside the file once the reading
    // connection is closed.
    const dao::SideFilesGuard sideFiles(path);
    dao::OpenOptions options;
    options.readOnly = true;
    options.keepJournalMode = true;
    dao::Database reading(path, options);
    return dao::PageCopy(reading, target, saved);
}

void writeCommittedCopy(const QString& source, const QString& target)
{
    const QString resolvedTarget = resolvePathCase(target);
    dao::PageCopy copy = committedCopyBeside(source, resolvedTarget);
    renameFileOver(copy.path(), resolvedTarget);
    copy.keep();
}

bool unreadableDatabase(int error)
{
    return error == dao::UnrecognizedFormat || error == dao::UnknownTextOrder
           || error == dao::CannotOpen;
}

void copyDatabaseFile(const QString& source, const QString& target)
{
    try {
        writeCommittedCopy(source, target);
    } catch (const AppError& error) {
        if (!unreadableDatabase(error.number()))
            throw;
        copyFileChecked(source, target);
    }
}

void copyDatabaseFileOrNote(const QString& source, const QString& target)
{
    try {
        copyDatabaseFile(source, target);
    } catch (const AppError& error) {
        message(u"Copy of %1 to %2 not made: error %3 %4"_s.arg(
            source, target, QString::number(error.number()), error.description()));
    }
}

} // namespace pendrel

#include "data/repair/repairinplace.h"

#include "data/compaction/compaction.h"
#include "data/opening/fileexamination.h"
#include "data/repair/keptcopy.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/locks/owntemporary.h"

#include <QFile>

#include <cerrno>

namespace pendrel {

namespace {

// A name beside `target` that no file has, of the program's own temporary
// form, so that a copy a killed run left there is known and removed.
QString freeNameBeside(const QString& target)
{
    OwnTemporaryFile reserved(target);
    if (!reserved.open())
        raiseError(fileErrorNumber(errno));
    return reserved.fileName();   // removed with `reserved`, so free again
}

} // namespace

InPlaceRepair repairInPlace(const QString& path, const QStringList& expectedTables,
                            const QString& mark, const AfterRowsHook& afterRows)
{
    const QString copy = freeNameBeside(path);
    InPlaceRepair done;
    done.report = repairDatabaseInto(path, copy, afterRows);
    try {
        const FileExamination examined = examineDatabaseFile(copy, expectedTables, true);
        if (examined.state == FileState::NoRoom)
            raiseError(examined.error, dao::daoErrorText(examined.error));
        if (examined.state != FileState::Usable)
            raiseError(dao::UnrecognizedFormat, dao::daoErrorText(dao::UnrecognizedFormat, path));
        done.keptAs = keepBeside(path, mark);
        removeJournalFiles(path);
        renameFileOver(copy, path);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    return done;
}

} // namespace pendrel

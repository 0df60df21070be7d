#include "shell/locationcopies.h"

#include "data/folders/databasefolders.h"
#include "platform/dao/openmodelock.h"
#include "platform/errors/apperror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pendrel {

namespace {

// A folder as one place, whatever way it was written.
QString placeOf(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// Removes a copied database and the files made beside it, unless anyone has
// it open: held exclusively meanwhile, no one can open it while it goes.
void removeUnlessOpen(const QString& database, const QStringList& besides)
{
    int fd = -1;
    if (QFileInfo::exists(database)) {
        try {
            fd = dao::acquireOpenModeLock(database, true);
        } catch (const AppError&) {
            return;   // open elsewhere: another user's database now
        }
        if (dao::engineLockHeld(fd)) {
            dao::releaseOpenModeLock(fd);
            return;
        }
    }
    for (const QString& path : besides)
        QFile::remove(path);
    QFile::remove(database);
    if (fd >= 0)
        dao::releaseOpenModeLock(fd);
}

} // namespace

void LocationCopies::aboutToCopyInto(const QString& folder)
{
    const QString place = placeOf(folder);
    for (const QString& name : {kMainDatabaseName, kImagesDatabaseName}) {
        const QString database = QDir(place).filePath(name);
        if (QFileInfo::exists(database))
            continue;
        Made made{place, database, {}};
        for (const char* suffix : {"-journal", "-wal", "-shm", ".locks"}) {
            const QString path = database + QLatin1StringView(suffix);
            if (!QFileInfo::exists(path))
                made.besides.append(path);
        }
        mMade.append(made);
    }
}

void LocationCopies::removeAllBut(const QString& kept)
{
    const QString keptPlace = kept.isEmpty() ? QString() : placeOf(kept);
    QList<Made> stay;
    for (const Made& made : std::as_const(mMade)) {
        if (made.folder == keptPlace)
            stay.append(made);
        else
            removeUnlessOpen(made.database, made.besides);
    }
    mMade = stay;
}

} // namespace pendrel

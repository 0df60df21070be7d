#include "shell/locationcopies.h"

#include "data/folders/databasefolders.h"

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

} // namespace

void LocationCopies::aboutToCopyInto(const QString& folder)
{
    const QString place = placeOf(folder);
    for (const QString& name : {kMainDatabaseName, kImagesDatabaseName}) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm", ".locks"}) {
            const QString path = QDir(place).filePath(name + QLatin1StringView(suffix));
            if (!QFileInfo::exists(path))
                mMade.append({place, path});
        }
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
            QFile::remove(made.path);
    }
    mMade = stay;
}

} // namespace pendrel

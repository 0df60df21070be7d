#include "data/folders/ownfiles.h"

#include "data/compaction/compaction.h"
#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "foundation/files/files.h"
#include "foundation/options/databases.h"
#include "platform/locks/rowlocks.h"
#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

struct OwnFile
{
    QString path;
    QString meaning;
};

// A database with what the engine and the row locks keep beside it.
void addDatabase(QList<OwnFile>& files, const QString& path, const QString& name)
{
    if (path.isEmpty())
        return;
    files.append({path, name + u" file"_s});
    for (const QString& suffix : {u"-journal"_s, u"-wal"_s, u"-shm"_s})
        files.append({path + suffix, name + u"'s journal"_s});
    files.append({RowLocks::lockFilePath(path), name + u"'s lock file"_s});
}

QList<OwnFile> ownFiles()
{
    QList<OwnFile> files;
    const QString database =
        resolvePathCase(MainDatabase.isOpen() ? MainDatabase.path() : MainDatabasePath);
    if (!MainDatabasePath.isEmpty() || MainDatabase.isOpen()) {
        addDatabase(files, database, u"database"_s);
        addDatabase(files, resolvePathCase(ParseDir(database, u"dir"_s) + kImagesDatabaseName),
                    u"images database"_s);
        const BackupCopyNames copies = backupCopyNames(database);
        files.append({resolvePathCase(copies.backup), u"database's backup copy"_s});
        files.append({resolvePathCase(copies.previous), u"database's backup copy"_s});
    }
    if (OptionsDatabase.isOpen())
        addDatabase(files, resolvePathCase(OptionsDatabase.path()), u"options database"_s);
    for (int generation = 1; generation <= kBackupGenerations; ++generation)
        files.append({resolvePathCase(automaticBackupPath(generation)), u"automatic backup"_s});
    // The images database's copy lies beside them.
    files.append({resolvePathCase(ParseDir(automaticBackupPath(1), u"dir"_s) + u"images.mdb"_s),
                  u"automatic backup"_s});
    return files;
}

// Where a path leads: the canonical path of the file, or for a name no file
// bears, of its folder with the name; symbolic links are followed, one that
// leads nowhere to the name it leads to.
QString placeOf(const QString& path)
{
    QString current = resolvePathCase(path);
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo entry(current);
        const QString canonical = entry.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
        if (entry.isSymLink()) {
            current = resolvePathCase(entry.symLinkTarget());
            continue;
        }
        const QString folder = QFileInfo(entry.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? QDir::cleanPath(entry.absolutePath()) : folder) + u'/'
               + entry.fileName();
    }
    return QString();
}

// Whether two places are one: the same folder, and names that differ at
// most in letter case, as the program finds its files.
bool samePlace(const QString& first, const QString& second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    const QFileInfo a(first);
    const QFileInfo b(second);
    return a.path() == b.path() && a.fileName().compare(b.fileName(), Qt::CaseInsensitive) == 0;
}

bool statOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

QString ownFileReachedBy(const QString& path)
{
    if (path.trimmed().isEmpty())
        return QString();
    const QString target = resolvePathCase(path);
    struct stat targetInfo = {};
    const bool targetExists = statOf(target, targetInfo);
    const QString targetPlace = placeOf(target);
    for (const OwnFile& own : ownFiles()) {
        struct stat ownInfo = {};
        // One file under two names (a hard link) is found by what it is.
        if (targetExists && statOf(own.path, ownInfo) && ownInfo.st_dev == targetInfo.st_dev
            && ownInfo.st_ino == targetInfo.st_ino)
            return own.meaning;
        if (samePlace(targetPlace, placeOf(own.path)))
            return own.meaning;
    }
    return QString();
}

} // namespace pendrel

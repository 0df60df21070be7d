/*
 * Works out which file or folder to propose for each import source, and the filter text for its
 * files. importStartLocation() takes the relative paths in importDefaults() and has installed()
 * try them under each root, where findWithoutCase() follows the spelling found on disk. Only the
 * table is kept between calls; the disk and the environment are read anew each time.
 */
#include "exchange/import/importsources.h"

#include "foundation/files/folders.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace pendrel {

const QList<ImportDefault>& importDefaults()
{
    static const QList<ImportDefault> defaults{
        {ImportSource::Fixturon, u"Program Files/Quillon Software/Fixturon"_s},
        {ImportSource::Korvex, u"Program Files/Quillon Software/Korvex Baseball/data/baseball.mdb"_s},
        {ImportSource::Korvex,
         u"Program Files/Quillon Software/Korvex Basketball/data/basketball.mdb"_s},
        {ImportSource::Korvex, u"Program Files/Quillon Software/Korvex Football/data/football.mdb"_s},
        {ImportSource::Korvex, u"Program Files/Quillon Software/Korvex Soccer/data/soccer.mdb"_s},
    };
    return defaults;
}

QStringList importDefaultRoots()
{
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    // An unset WINEPREFIX and an empty one are treated alike. Neither root is checked for
    // existence here; findWithoutCase() does that.
    if (prefix.isEmpty())
        prefix = QDir::homePath() + u"/.wine"_s;
    return {QDir(prefix).filePath(u"drive_c"_s), QDir::homePath()};
}

// Walks down one level at a time, so "Data/X.mdb" finds "data/x.mdb" and returns the disk's
// spelling. A file in the place of a folder ends the walk at the next level. An empty relativePath
// returns root unchecked.
QString findWithoutCase(const QString& root, const QString& relativePath)
{
    QString path = root;
    for (const QString& level : relativePath.split(u'/', Qt::SkipEmptyParts)) {
        const QDir folder(path);
        if (!folder.exists())
            return QString();
        QString found;
        // The exact spelling wins when names differ only in case. The choice is final: if the next
        // level is missing below it, a sibling folder is not tried.
        if (QFileInfo::exists(folder.filePath(level))) {
            found = level;
        } else {
            const QStringList entries =
                folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries)
                if (entry.compare(level, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
        }
        if (found.isEmpty())
            return QString();
        path = folder.filePath(found);
    }
    return path;
}

namespace {

// The first root under which the default exists, with `wantFile` telling a
// file from a folder; empty when none has it.
QString installed(const QString& relativePath, bool wantFile)
{
    for (const QString& root : importDefaultRoots()) {
        const QString path = findWithoutCase(root, relativePath);
        // The empty test must stay: an empty path is not a file either, so when a folder is wanted
        // a miss under the first root would end the search.
        if (!path.isEmpty() && QFileInfo(path).isFile() == wantFile)
            return path;
    }
    return QString();
}

QString homeFolder()
{
    return QDir::homePath() + u'/';
}

} // namespace

QString importStartLocation(ImportSource source, const QString& current)
{
    switch (source) {
    case ImportSource::Pendrel:
        return GetSpecialFolder(nullptr, 5);
    case ImportSource::CommaDelimited:
        return homeFolder();
    case ImportSource::Fixturon:
        for (const ImportDefault& entry : importDefaults())
            if (entry.source == ImportSource::Fixturon) {
                // The first Fixturon entry decides, found or not; a second one in the table would
                // not be reached.
                const QString folder = installed(entry.relativePath, false);
                return folder.isEmpty() ? homeFolder() : folder;
            }
        return homeFolder();
    case ImportSource::Korvex: {
        QString proposed = current;
        for (const ImportDefault& entry : importDefaults())
            if (entry.source == ImportSource::Korvex) {
                // There is no early exit, so later entries override: with the baseball and
                // football databases both present, football is proposed.
                const QString file = installed(entry.relativePath, true);
                if (!file.isEmpty())
                    proposed = file;
            }
        return proposed;
    }
    }
    // Each enumerator returns above, so only a value outside the enumeration gets here.
    return current;
}

QString importSourceFilter(ImportSource source)
{
    switch (source) {
    case ImportSource::CommaDelimited:
        return u"Comma Delimited Files (*.txt;*.csv)|*.txt; *.csv"_s;
    case ImportSource::Fixturon:
        return u"Fixturon Files (*.fxt)|*.fxt"_s;
    case ImportSource::Korvex:
        return u"Korvex Files (*.mdb)|*.mdb"_s;
    case ImportSource::Pendrel:
        return u"Pendrel Files (*.mdb)|*.mdb"_s;
    }
    return QString();
}

} // namespace pendrel

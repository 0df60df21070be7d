#pragma once

#include <QString>
#include <QStringList>

namespace pendrel {

// Where the import window's listings come from.
enum class ImportSource { Pendrel, CommaDelimited, Fixturon, Korvex };

// A file or folder that the import window proposes, as a path relative to
// the Windows drive ("Program Files/Quillon Software/Fixturon").
struct ImportDefault
{
    ImportSource source;
    QString relativePath;
};

// The default places of the sources that have one: the tournament program's
// folder, then the four sports products' databases in the order they are
// tried (the last existing one is proposed).
const QList<ImportDefault>& importDefaults();

// The roots under which the defaults are looked for, in order: the drive of
// the user's Wine prefix ($WINEPREFIX, else ~/.wine, then drive_c), then the
// home folder.
QStringList importDefaultRoots();

// The path under `root` that `relativePath` names, matching each level
// without regard to case; empty when there is none.
QString findWithoutCase(const QString& root, const QString& relativePath);

// What the location box starts with for a source. The comma-delimited source
// starts in the home folder, another database of the program in the
// documents folder, a tournament file in the tournament program's folder
// (the home folder when it is not installed). A sports-product database is
// the last of the candidates that exists, or `current` when none does.
QString importStartLocation(ImportSource source, const QString& current);

// The runtime's filter text of a source's files ("Fixturon Files
// (*.fxt)|*.fxt").
QString importSourceFilter(ImportSource source);

} // namespace pendrel

#include "labelctl/support/misc.h"

#include "platform/profile/profilepath.h"
#include "platform/shellfolders/shellfolders.h"
#include "platform/stock/stockcatalog.h"

#include <QFileInfo>
#include <QLocale>

#include <dlfcn.h>

namespace vulbl {

namespace {

// The folder of the file this code was loaded from (the library, or the
// program it is linked into).
QString ownFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ownFolder), &info) == 0 || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

QString GetDecimalSeparator()
{
    // The locale's own decimal point: what it writes between 0 and 5 in 0.5.
    return QLocale().decimalPoint().left(1);
}

void DebugTrace(const QString& /*text*/)
{
}

QString GetPieceCatalogField(const QString& pieceName)
{
    return pendrel::stockCategory(pieceName);
}

QString GetSpecialFolder(int folder)
{
    const QString path = pendrel::shellFolderPath(folder);
    if (path.isEmpty() || path.endsWith(u'/'))
        return path;
    return path + u'/';
}

QString ReadFromINI(const QString& section, const QString& key, const QString& fileName,
                    int length, const QString& folder)
{
    QString place = folder.isEmpty() ? ownFolder() : folder;
    return pendrel::readProfileValue(section, key, fileName, length, TrimSlashFromPath(place));
}

QString TrimSlashFromPath(QString& path)
{
    path = pendrel::trimTrailingSeparator(path);
    return path;
}

} // namespace vulbl

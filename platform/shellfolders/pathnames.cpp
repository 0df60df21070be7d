#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace pendrel {

QString normalizeSeparators(const QString& path)
{
    QString result = path;
    result.replace(u'\\', u'/');
    return result;
}

namespace {

// The name of the entry in the folder that matches the name without regard
// to case, or "" when there is none.
QString matchInFolder(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    const QStringList entries = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return QString();
}

} // namespace

QString resolvePathCase(const QString& path)
{
    const QString normalized = normalizeSeparators(path);
    if (normalized.isEmpty() || QFileInfo::exists(normalized))
        return normalized;

    const QStringList parts = normalized.split(u'/');
    QString resolved;
    bool matching = true;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // The folder the name lies in: the current folder for the first
        // name of a relative path, the root after the empty first part.
        const QString folder = i == 0 ? QStringLiteral(".")
                                      : (resolved.isEmpty() ? QStringLiteral("/") : resolved);
        QString name = parts.at(i);
        if (matching && !name.isEmpty() && name != u"." && name != u"..") {
            const QString candidate = i == 0 ? name : resolved + u'/' + name;
            if (!QFileInfo::exists(candidate)) {
                const QString match = matchInFolder(folder, name);
                if (match.isEmpty())
                    matching = false;
                else
                    name = match;
            }
        }
        resolved = i == 0 ? name : resolved + u'/' + name;
    }
    return resolved;
}

} // namespace pendrel

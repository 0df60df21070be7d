#include "platform/shellfolders/shellfolders.h"

#include "platform/shellfolders/pathnames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace pendrel {

namespace {

QHash<int, QString>& overrides()
{
    static QHash<int, QString> paths;
    return paths;
}

QString& programFolderOverride()
{
    static QString path;
    return path;
}

// A folder path without trailing separators; the root stays "/".
QString withoutTrailingSeparator(const QString& path)
{
    if (path.isEmpty())
        return QString();
    return QDir::cleanPath(normalizeSeparators(path));
}

// An XDG base folder: the variable's value when it is an absolute path,
// else the fallback under home.
QString xdgFolder(const char* variable, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return value;
    return QDir::homePath() + u'/' + fallbackUnderHome;
}

// The first system-wide data folder of XDG_DATA_DIRS.
QString systemDataRoot()
{
    const QStringList entries = qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (QDir::isAbsolutePath(entry))
            return entry;
    }
    return QStringLiteral("/usr/local/share");
}

// The source tree's resources folder, for a program run from the build tree.
QString sourceResources()
{
    // Given by the build as an absolute path: a compiler cache may hand the
    // compiler relative file names, so the source file's own name is no guide.
    const QFileInfo resources(QString::fromUtf8(PENDREL_SOURCE_RESOURCES));
    if (!resources.isAbsolute())
        return QString();
    return QDir::cleanPath(resources.filePath());
}

QString defaultPath(int folder)
{
    switch (folder) {
    case CSIDL_PERSONAL:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CSIDL_APPDATA:
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case CSIDL_LOCAL_APPDATA:
        return xdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
    case CSIDL_COMMON_APPDATA:
        return sharedDataDefault();
    case CSIDL_COMMON_DOCUMENTS:
        // Follows the shared folder wherever that is put.
        return shellFolderPath(CSIDL_COMMON_APPDATA);
    case CSIDL_PROGRAM_FILES:
        return systemDataRoot();
    case CSIDL_PROFILE:
        return QDir::homePath();
    case CSIDL_SYSTEMX86:
        return programFolder() + QStringLiteral("/stock");
    default:
        return QString();
    }
}

// Whether the folder is one the desktop keeps in place for the user.
bool createdWhenMissing(int folder)
{
    switch (folder) {
    case CSIDL_PERSONAL:
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
    case CSIDL_COMMON_DOCUMENTS:
    case CSIDL_PROFILE:
        return true;
    default:
        return false;
    }
}

} // namespace

QString sharedDataDefault()
{
    const QString fromEnvironment = qEnvironmentVariable("PENDREL_SHARED_DIR");
    if (!fromEnvironment.isEmpty())
        return withoutTrailingSeparator(fromEnvironment);
    const QFileInfo system(QStringLiteral("/var/lib/pendrel"));
    if (system.isDir() && system.isWritable())
        return system.filePath();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/pendrel-shared");
}

QString shellFolderPath(int folder)
{
    QString path = overrides().contains(folder) ? overrides().value(folder) : defaultPath(folder);
    if (path.isEmpty())
        return QString();
    path = withoutTrailingSeparator(path);
    if (createdWhenMissing(folder) && !QFileInfo(path).isDir())
        QDir().mkpath(path);
    return path;
}

void setShellFolderPath(int folder, const QString& path)
{
    if (path.isEmpty())
        overrides().remove(folder);
    else
        overrides().insert(folder, path);
}

QString programFolder()
{
    if (!programFolderOverride().isEmpty())
        return withoutTrailingSeparator(programFolderOverride());
    // Where the program lies does not change while it runs: found once.
    static const QString found = [] {
        const QString executableFolder = QCoreApplication::applicationDirPath();
        const QString installed =
            QDir::cleanPath(executableFolder + QStringLiteral("/../share/pendrel"));
        if (QFileInfo(installed).isDir())
            return installed;
        const QString resources = sourceResources();
        if (!resources.isEmpty() && QFileInfo(resources).isDir())
            return resources;
        return executableFolder;
    }();
    return found;
}

void setProgramFolder(const QString& path)
{
    programFolderOverride() = path;
}

} // namespace pendrel

/*
 * Moves the process's home, XDG and temporary folders into a fresh folder by setting environment
 * variables, and describes folders as text so that tests can compare them before and after. The
 * variables must be set before anything reads and keeps the old paths. Both listings share one
 * walk and differ only in what they add to each path.
 */
#include "tests/support/sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pendrel::test {

namespace {
// Null until enterSandbox runs. As a static it lasts until the program exits, when QTemporaryDir
// removes the folder and what is in it.
std::unique_ptr<QTemporaryDir>& sandbox()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

QString sandboxRoot()
{
    return sandbox() ? sandbox()->path() : QString();
}

void enterSandbox()
{
    sandbox() = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                                 + QStringLiteral("/pendrel-test-XXXXXX"));
    const QString root = sandbox()->path();
    const struct { const char* variable; const char* folder; } places[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_STATE_HOME", "home/.local/state"},
        {"XDG_DATA_DIRS", "shared"},
        {"XDG_CONFIG_DIRS", "etc-xdg"},
        {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"},
        {"PENDREL_SHARED_DIR", "all-users"},
    };
    for (const auto& place : places) {
        // Each folder is made before its variable names it, so HOME, for example, points at an
        // existing <root>/home.
        const QString path = root + u'/' + QString::fromLatin1(place.folder);
        QDir().mkpath(path);
        qputenv(place.variable, path.toLocal8Bit());
    }
    // The XDG rules ask for a runtime folder that only its owner can enter, and Qt complains about
    // wider permissions.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

namespace {

// Every entry below the folder, each as its path relative to the folder
// followed by what `describe` gives for it, in name order.
std::string listFolder(const QString& folder, const std::function<QString(const QString&)>& describe)
{
    QStringList lines;
    // Hidden brings in dot folders such as .config, and System brings in entries such as sockets
    // and broken links.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        lines.append(QDir(folder).relativeFilePath(path) + describe(path));
    }
    // The iterator promises no order, so without sorting two equal folders could give different
    // texts.
    lines.sort();
    return lines.join(u'\n').toStdString();
}

} // namespace

std::string folderListing(const QString& folder)
{
    return listFolder(folder, [](const QString&) { return QString(); });
}

std::string folderSnapshot(const QString& folder)
{
    return listFolder(folder, [](const QString& path) {
        // Folders and other entries that are not files show their bare path; a file's line is its
        // path, a space and the SHA-1 in hex.
        if (!QFileInfo(path).isFile())
            return QString();
        return u' '
               + QString::fromLatin1(
                   QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Sha1).toHex());
    });
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one give the same result, and so the same digest in a
    // snapshot.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace pendrel::test

/*
 * Redirects the shell folders of one table to named subfolders of a root, and back again. Both
 * functions walk that table, so an entry added to it is redirected and restored alike.
 */
#include "tests/support/shellfolders.h"

#include "platform/shellfolders/shellfolders.h"

#include <QDir>

namespace pendrel::test {

namespace {

constexpr struct
{
    int folder;
    const char* name;
} kShellFolders[] = {
    {CSIDL_PERSONAL, "documents"},      {CSIDL_APPDATA, "appdata"},
    {CSIDL_COMMON_APPDATA, "allusers"}, {CSIDL_PROGRAM_FILES, "programfiles"},
    {CSIDL_PROFILE, "home"},            {CSIDL_COMMON_DOCUMENTS, "commondocs"},
};

} // namespace

void pointShellFoldersAt(const QString& root)
{
    for (const auto& shell : kShellFolders) {
        const QString path = root + u'/' + QString::fromLatin1(shell.name);
        // Also makes `root` itself when missing, and accepts a folder that exists already.
        QDir().mkpath(path);
        setShellFolderPath(shell.folder, path);
    }
}

void restoreShellFolders()
{
    for (const auto& shell : kShellFolders)
        setShellFolderPath(shell.folder, QString());
}

} // namespace pendrel::test

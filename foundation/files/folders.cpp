/*
 * Finds the folders the program works in through the platform layer and hands them back as text,
 * some with a trailing "/" and some without. Each lookup runs as numbered steps inside
 * runProcedure and fills a result declared outside it, so a procedure that ends early still
 * returns what was set by then, at first "". GetAppFolder builds on GetSpecialFolder and is the
 * one lookup that may also create its folder. The folder chooser is a single shared function,
 * replaced by setFolderChooser and read afresh at each BrowseForFolder call.
 */
#include "foundation/files/folders.h"

#include "foundation/errors/steps.h"
#include "foundation/files/appfolders.h"
#include "foundation/files/files.h"
#include "platform/forms/forms.h"
#include "platform/prompts/asking.h"
#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"

#include <QDir>
#include <QFileDialog>

namespace pendrel {

namespace {

const QString kModule = QStringLiteral("Common");

// Returned by reference so that setFolderChooser can assign to the one instance. It starts empty,
// which BrowseForFolder takes as the system dialog.
FolderChooser& installedChooser()
{
    static FolderChooser chooser;
    return chooser;
}

// The system's folder dialog: file-system folders only.
QString systemFolderChooser(QWidget* owner)
{
    return QFileDialog::getExistingDirectory(owner, QString(), QString(),
                                             QFileDialog::ShowDirsOnly);
}

// An empty path stays empty, since adding "/" would turn "not found" into the root folder. "/tmp"
// becomes "/tmp/", and "/tmp/" is unchanged.
QString withTrailingSeparator(const QString& path)
{
    return path.isEmpty() || path.endsWith(u'/') ? path : path + u'/';
}

} // namespace

QString GetSpecialFolder(QWidget* /*owner*/, int folder)
{
    QString result;
    runProcedure(u"GetSpecialFolder", kModule, [&](Steps& step) {
        QString path;
        step(10, [&] { path = shellFolderPath(folder); });
        step(20, [&] { result = withTrailingSeparator(path); });
    });
    return result;
}

QString GetAppFolder(QWidget* owner)
{
    QString result;
    runProcedure(u"GetAppFolder", kModule, [&](Steps& step) {
        QString name;
        QString path;
        step(10, [&] { name = ProductName; });
        step(20, [&] {
            if (FileExists(programFolder() + QStringLiteral("/oe.ini")))
                name += OfficeFolderSuffix;
        });
        // GetSpecialFolder's result already ends in "/", so the name is joined directly: "/docs/"
        // gives "/docs/Korvex Pendrel".
        step(30, [&] { path = GetSpecialFolder(owner, CSIDL_PERSONAL) + name; });
        // Makes the last level only; a missing documents folder raises error 76 from MkDir.
        step(40, [&] { makeFolderUnlessThere(path); });
        // The folder as it is written on disk, should it differ in case.
        step(50, [&] { result = resolvePathCase(path) + u'/'; });
    });
    return result;
}

QString GetTempDir()
{
    QString result;
    runProcedure(u"GetTempDir", kModule, [&](Steps& step) {
        step(10, [&] { result = withTrailingSeparator(QDir::tempPath()); });
    });
    return result;
}

QString GetUserLocalSettings()
{
    QString result;
    runProcedure(u"GetUserLocalSettings", u"UserSettings", [&](Steps& step) {
        step(10, [&] { result = shellFolderPath(CSIDL_LOCAL_APPDATA); });
    });
    return result;
}

QString GetAllUserAppData()
{
    QString result;
    runProcedure(u"GetAllUserAppData", u"UserSettings", [&](Steps& step) {
        step(10, [&] { result = shellFolderPath(CSIDL_COMMON_APPDATA); });
    });
    return result;
}

QString BrowseForFolder(QWidget* owner)
{
    QString result;
    runProcedure(u"BrowseForFolder", kModule, [&](Steps& step) {
        step(10, [&] { DoEvents(); });
        step(20, [&] {
            // A window that stays above the others (the start-up's splash)
            // gets out of the chooser's way.
            const Asking asking;
            const FolderChooser& chooser = installedChooser();
            result = chooser ? chooser(owner) : systemFolderChooser(owner);
        });
        step(30, [&] { DoEvents(); });
    });
    return result;
}

void setFolderChooser(FolderChooser chooser)
{
    installedChooser() = std::move(chooser);
}

} // namespace pendrel

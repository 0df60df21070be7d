/*
 * Turns typed text into a URL and passes it to the installed opener, or to the desktop when none
 * is installed.
 */
#include "platform/desktop/desktop.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace pendrel {

namespace {

UrlOpener& installedOpener()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

DesktopOpenResult openAddress(const QString& address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (!url.isValid() || url.scheme().isEmpty())
        return DesktopNotFound;
    // Only local files are checked beforehand; a web address that leads nowhere still counts as
    // opened once a handler takes it.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return DesktopNotFound;
    const UrlOpener& opener = installedOpener();
    const bool opened = opener ? opener(url) : QDesktopServices::openUrl(url);
    return opened ? DesktopOpened : DesktopNoHandler;
}

} // namespace pendrel

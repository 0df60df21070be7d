#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace pendrel {

// Opening web and mail addresses with the desktop's handlers.

// What opening an address came to.
enum DesktopOpenResult : int {
    DesktopOpened = 0,
    DesktopNotFound = 2,    // not an address, or a local file that does not exist
    DesktopNoHandler = 31,  // no handler took the address
};

// Hands a URL to a handler; true when one took it.
using UrlOpener = std::function<bool(const QUrl&)>;

// Installs the opener (tests record the URL instead of launching anything)
// and returns the one it replaces; an empty function restores the desktop's.
UrlOpener setUrlOpener(UrlOpener opener);

// Opens an address as a user would type it ("www.example.com",
// "https://…", "mailto:someone@example.com", a file path) with the desktop's
// handler for it.
DesktopOpenResult openAddress(const QString& address);

} // namespace pendrel

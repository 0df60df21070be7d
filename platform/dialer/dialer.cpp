/*
 * Dials by wrapping a number in a "tel:" link for openAddress(), and shows a message box when that
 * does not open. One dialler is held at a time: dialer() makes the desktop's on demand and
 * installDialer() swaps it. The two button handlers dial nothing; both show the handler's name,
 * which by default comes from xdg-mime and the desktop file it names.
 */
#include "platform/dialer/dialer.h"

#include "platform/desktop/desktop.h"
#include "platform/prompts/prompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace pendrel {

namespace {

std::unique_ptr<Dialer>& installed()
{
    static std::unique_ptr<Dialer> current;
    return current;
}

// The Name entry of a desktop file found among the application folders.
QString desktopFileName(const QString& desktopFile)
{
    const QString path =
        QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopFile);
    QFile file(path);
    // Falls back to the file's own name, so that a registered handler is not reported as none.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return desktopFile;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // The first match wins; a translated entry such as "Name[de]=" does not match.
        if (line.startsWith(QStringLiteral("Name=")))
            return line.mid(5);
    }
    return desktopFile;
}

} // namespace

Dialer& dialer()
{
    if (!installed())
        installed() = std::make_unique<DesktopDialer>();
    return *installed();
}

std::unique_ptr<Dialer> installDialer(std::unique_ptr<Dialer> replacement)
{
    // The caller now owns the old dialler, and a reference taken earlier from dialer() lives only
    // as long as that object.
    std::unique_ptr<Dialer> previous = std::move(installed());
    installed() = std::move(replacement);
    return previous;
}

QString telLink(const QString& number)
{
    // The listed characters stay as they are: "+1 (555) 12#" becomes "tel:+1%20(555)%2012%23".
    return QStringLiteral("tel:")
           + QString::fromLatin1(QUrl::toPercentEncoding(number, QByteArrayLiteral("+-.()*")));
}

QString desktopTelHandler()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"),
                 QStringLiteral("x-scheme-handler/tel")});
    // Blocks the caller for up to three seconds; a query that cannot start, runs longer or fails
    // counts as no handler.
    if (!query.waitForFinished(3000) || query.exitCode() != 0)
        return {};
    const QString desktopFile = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    return desktopFile.isEmpty() ? QString() : desktopFileName(desktopFile);
}

DesktopDialer::DesktopDialer(std::function<QString()> handlerName)
    : mHandlerName(handlerName ? std::move(handlerName) : desktopTelHandler)
{
}

void DesktopDialer::dial(int32_t window, const QString& number, const QString& comment)
{
    (void)window;
    (void)comment;
    if (openAddress(telLink(number)) != DesktopOpened)
        MsgBox(NoDialerMessage, vbOKOnly | vbExclamation, QStringLiteral("AutoDial"));
}

void DesktopDialer::dialUsing(QWidget* parent)
{
    (void)parent;
    showHandler(QStringLiteral("Dial Using"));
}

void DesktopDialer::properties(QWidget* parent)
{
    (void)parent;
    showHandler(QStringLiteral("Dialing Properties"));
}

// Names the program that dials, or says that none does.
void DesktopDialer::showHandler(const QString& title)
{
    const QString name = mHandlerName();
    if (name.isEmpty()) {
        MsgBox(NoDialerMessage, vbOKOnly | vbExclamation, title);
        return;
    }
    MsgBox(QStringLiteral("Telephone numbers are dialled by:\n\n") + name
               + QStringLiteral("\n\nChoose another program in the desktop's settings for "
                                "default applications."),
           vbOKOnly | vbInformation, title);
}

} // namespace pendrel

// The program: a thin start over the rooms.

#include "foundation/msgbox/msgbox2.h"
#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "shell/frmmdi.h"
#include "shell/programversion.h"
#include "shell/programwiring.h"
#include "shell/shellglobals.h"

#include <QSessionManager>
#include <QStringList>

using namespace pendrel;

int main(int argc, char** argv)
{
    pendrel::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvex Pendrel"));
    QCoreApplication::setApplicationVersion(versionText());
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    installWindowPrompts();
    wireProgram();

    // The command line names a database file to view.
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    CommandLineText = arguments.join(u' ');

    // The desktop session ends: the main window closes as from its close box.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        if (auto* main = frmMDI::instance())
            main->sessionEnding();
    });

    try {
        Forms::create<frmMDI>();
    } catch (const ProgramEnd&) {
        return 0;
    }
    if (programEnding() || frmMDI::instance() == nullptr)
        return 0;
    return app.exec();
}

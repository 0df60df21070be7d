// The program: a thin start over the rooms.

#include "foundation/msgbox/msgbox2.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "shell/frmmdi.h"

int main(int argc, char** argv)
{
    pendrel::Application app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvex Pendrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Korvex"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    pendrel::installWindowPrompts();

    auto* main = pendrel::Forms::create<pendrel::frmMDI>();
    main->show();
    return app.exec();
}

// The program: a thin start over the rooms.

#include "addressbook/addressbookwindows.h"
#include "exchange/backup/autobackup.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/exchangewindows.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/shellstate.h"
#include "foundation/windows/foundationwindows.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/images/imagewindows.h"
#include "labels/labeltexts/labeltextwindows.h"
#include "labels/preferences/frmselectcustomposition.h"
#include "labels/preferences/preferencewindows.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/previewwindows.h"
#include "platform/errors/programend.h"
#include "platform/forms/application.h"
#include "platform/forms/forms.h"
#include "reports/designs/addressdesigns.h"
#include "reports/reportdialogwindows.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/datereports/frmbdayrpt.h"
#include "shell/programversion.h"
#include "shell/addressbookroom.h"
#include "shell/frmmdi.h"
#include "shell/shellglobals.h"
#include "shell/shellhooks.h"
#include "shell/shellwindows.h"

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
    registerAddressBookRoom();
    registerFoundationWindows();
    registerAddressBookWindows();
    registerImageWindows();
    registerLabelPreferenceWindows();
    registerExchangeWindows();
    registerLabelTextWindows();
    registerPreviewWindows();
    registerShellWindows();
    registerAddressDesigns();
    registerReportDialogWindows();
    frmMDI::setCommand(QStringLiteral("mnu_ImageLibrary"), [] { showImageLibraryMaintenance(); });
    frmMDI::setCommand(QStringLiteral("mnuEnvelopePosition"), [] { showEnvelopePosition(); });
    frmMDI::setCommand(QStringLiteral("LoadEnvix"), [] { frmEnvix::instance()->LoadEnvix(); });
    frmMDI::setCommand(QStringLiteral("mnuResetLayout"), [] {
        if (frmEnvix* preview = frmEnvix::loadedInstance())
            preview->ResetLayout();
    });
    setAutoBackupHook([] { AutoBackup(); });
    setDataViewerHook([](const QString& path) { CallViewData(path); });
    registerDateReports();
    frmMDI::setCommand(QStringLiteral("RefreshReport"), [] { frmBDayRpt::instance()->RefreshReport(); });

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

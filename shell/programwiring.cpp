/*
 * Connects the separate parts of the program at start-up by registering their windows, menu
 * commands, hooks and rules. main calls it once, before the main window is created, so the
 * commands are in place when that window appears. Most of what it passes on is a callback, run
 * later when the command or hook is used.
 */
#include "shell/programwiring.h"

#include "addressbook/addressbookwindows.h"
#include "exchange/backup/autobackup.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/exchangewindows.h"
#include "data/folders/ownfiles.h"
#include "foundation/errors/steps.h"
#include "foundation/windows/foundationwindows.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/images/imagewindows.h"
#include "labels/labeltexts/labeltextwindows.h"
#include "labels/preferences/frmselectcustomposition.h"
#include "labels/preferences/preferencewindows.h"
#include "labels/preview/frmenvix.h"
#include "labels/preview/previewwindows.h"
#include "platform/errors/fulldiskrule.h"
#include "platform/printer/printfile.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/datereports/frmbdayrpt.h"
#include "reports/designs/addressdesigns.h"
#include "reports/reportdialogwindows.h"
#include "shell/addressbookroom.h"
#include "shell/damagedreading.h"
#include "shell/frmmdi.h"
#include "shell/shellhooks.h"
#include "shell/shellwindows.h"

namespace pendrel {

void wireProgram()
{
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
    // setCommand is static and works by command name, so it needs no main window yet; the name
    // must match the one the command is called by.
    frmMDI::setCommand(QStringLiteral("mnu_ImageLibrary"), [] { showImageLibraryMaintenance(); });
    frmMDI::setCommand(QStringLiteral("mnuEnvelopePosition"), [] { showEnvelopePosition(); });
    // The preview is fetched inside the callback, so wiring the command does not itself create
    // one.
    frmMDI::setCommand(QStringLiteral("LoadEnvix"), [] { frmEnvix::instance()->LoadEnvix(); });
    frmMDI::setCommand(QStringLiteral("mnuResetLayout"), [] {
        // Uses loadedInstance, which may be null: with no preview loaded, resetting the layout
        // does nothing.
        if (frmEnvix* preview = frmEnvix::loadedInstance())
            preview->ResetLayout();
    });
    setAutoBackupHook([] { AutoBackup(); });
    setDataViewerHook([](const QString& path) { CallViewData(path); });
    installDamagedReading();
    registerDateReports();
    // The label control's own runner tells a full disk as the program does.
    setFullDiskRule(settledAsFullDiskOutside);
    // No print to PDF writes over a file the program keeps.
    setOwnFileRule(ownFileReachedBy);
    frmMDI::setCommand(QStringLiteral("RefreshReport"), [] { frmBDayRpt::instance()->RefreshReport(); });
}

} // namespace pendrel

/*
 * Keeps one replaceable callback per subsystem, so the main window can run it without depending on
 * it directly. Setters move a function into a shared Hooks object, replacing the earlier one, and
 * the run functions call what is there.
 */
#include "shell/shellhooks.h"

namespace pendrel {

namespace {

struct Hooks
{
    std::function<void()> autoBackup;
    std::function<bool()> reminderAlert;
    std::function<void(const QString&, int)> loadReport;
    std::function<void(const QString&)> dataViewer;
};

Hooks& hooks()
{
    // Built on the first call, so a hook can be set even during static initialisation.
    static Hooks all;
    return all;
}

} // namespace

void setAutoBackupHook(std::function<void()> hook) { hooks().autoBackup = std::move(hook); }

void runAutoBackup()
{
    // Calling an empty std::function throws, hence the test first.
    if (hooks().autoBackup)
        hooks().autoBackup();
}

void setReminderAlertHook(std::function<bool()> hook) { hooks().reminderAlert = std::move(hook); }

bool runReminderAlert()
{
    return hooks().reminderAlert ? hooks().reminderAlert() : false;
}

void setLoadReportHook(std::function<void(const QString&, int)> hook)
{
    hooks().loadReport = std::move(hook);
}

void runLoadReport(const QString& code, int fontSlot)
{
    if (hooks().loadReport)
        hooks().loadReport(code, fontSlot);
}

void setDataViewerHook(std::function<void(const QString&)> hook)
{
    hooks().dataViewer = std::move(hook);
}

bool runDataViewer(const QString& path)
{
    if (!hooks().dataViewer)
        return false;
    hooks().dataViewer(path);
    return true;
}

} // namespace pendrel

#pragma once

#include <QString>

#include <functional>

namespace pendrel {

// What the main window runs of subsystems that come later. Each stays a
// no-op until its owner installs it; an empty function removes it again.

// The automatic backup at the end of a run (AutoBackup).
void setAutoBackupHook(std::function<void()> hook);
void runAutoBackup();

// The reminder alert at start-up (ReminderAlert): true when the user opened
// the reminder report. Without a hook it shows nothing and answers false.
void setReminderAlertHook(std::function<bool()> hook);
bool runReminderAlert();

// Opens a report by code and font slot (LoadReport); without a hook nothing
// opens.
void setLoadReportHook(std::function<void(const QString& code, int fontSlot)> hook);
void runLoadReport(const QString& code, int fontSlot);

// Shows the data viewer on a database file (CallViewData), modally; false
// while no viewer is installed.
void setDataViewerHook(std::function<void(const QString& path)> hook);
bool runDataViewer(const QString& path);

} // namespace pendrel

#pragma once

#include <QString>

#include <functional>

namespace pendrel {

// The report windows and dialogs of rooms built beside the address reports,
// reached through functions their owners install. Each does nothing (or
// answers "Cancel") until it is installed; an empty function removes it.

// Opens the date report window for "B" (birthdays and anniversaries) or "R"
// (reminders): loads it when needed, rebuilds and shows it.
void setDateReportOpener(std::function<void(const QString& code)> opener);
void runDateReportOpener(const QString& code);

// Refills the date-report work table tempDateRptTable for CurrentActivity.
void setDateReportBuilder(std::function<void()> builder);
void runDateReportBuilder();

// The report preferences dialog of the edition, modal: "OK" once it has
// stored its settings, else "Cancel".
void setReportPreferencesDialog(std::function<QString()> dialog);
QString runReportPreferencesDialog();

// The report selection dialog, modal: "OK" once it has rewritten the report
// selections, else "Cancel" (it then sets DialogCancelled).
void setReportSelectionDialog(std::function<QString()> dialog);
QString runReportSelectionDialog();

} // namespace pendrel

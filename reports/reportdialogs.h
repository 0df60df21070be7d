#pragma once

#include "reports/reportperiod.h"

#include <QString>

#include <functional>

namespace pendrel {

// The report selection dialog (frmSelect), shown modal with the title given:
// "OK" when the user confirmed the selection (stored in RoofSelections and
// PersonSelections), "Cancel" otherwise. The dialog's room installs it;
// while none is installed the answer is "Cancel".
using ReportSelectCommand = std::function<QString(const QString& title)>;
void setReportSelectCommand(ReportSelectCommand command);
QString runReportSelect(const QString& title);

// The report preference dialog of the edition (frmPreferences or
// frmPreferencesOE), shown modal: "OK" when it stored new preferences,
// "Cancel" otherwise. The dialog's room installs it; while none is
// installed the answer is "Cancel".
using ReportPreferencesCommand = std::function<QString()>;
void setReportPreferencesCommand(ReportPreferencesCommand command);
QString runReportPreferences();

} // namespace pendrel

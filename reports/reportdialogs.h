#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace pendrel {

// The date report's year (handed to its design) and month (0 all months,
// 1 to 12 one month). The date report window sets them at load; the report
// preference dialogs change them; the builder and the label run read the
// month.
inline int16_t ReportYear = 0;
inline int16_t ReportMonth = 0;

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

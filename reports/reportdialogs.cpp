/*
 * Keeps one replaceable command for each dialog and runs it on request. An empty command answers
 * "Cancel", so callers need not check whether one is installed.
 */
#include "reports/reportdialogs.h"

namespace pendrel {

namespace {

// Built on first use, so installing a command does not depend on the initialisation order of
// source files.
ReportSelectCommand& selectCommand()
{
    static ReportSelectCommand command;
    return command;
}

ReportPreferencesCommand& preferencesCommand()
{
    static ReportPreferencesCommand command;
    return command;
}

} // namespace

void setReportSelectCommand(ReportSelectCommand command)
{
    selectCommand() = std::move(command);
}

QString runReportSelect(const QString& title)
{
    if (!selectCommand())
        return QStringLiteral("Cancel");
    return selectCommand()(title);
}

void setReportPreferencesCommand(ReportPreferencesCommand command)
{
    preferencesCommand() = std::move(command);
}

QString runReportPreferences()
{
    if (!preferencesCommand())
        return QStringLiteral("Cancel");
    return preferencesCommand()();
}

} // namespace pendrel

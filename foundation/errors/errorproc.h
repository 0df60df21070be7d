#pragma once

#include <QString>

#include <cstdint>

namespace pendrel {

// Answers of ErrorProc and what a procedure does on each.
enum ErrorAnswer : int16_t {
    ErrorLeave = 0,     // leave the procedure
    ErrorEnd = 3,       // end the program through ShutDown
    ErrorRetry = 4,     // run the failing statement again
    ErrorContinue = 5,  // go on with the next statement
};

// The central error handler: logs the report, shows it in the program's own
// box with Copy, Abort, Retry and Ignore, and returns the user's decision.
// Once the program is shutting down it ends the program at once, silently.
int16_t ErrorProc(int32_t errorNumber, const QString& description, const QString& procedureName,
                  const QString& moduleName, int32_t lineNumber);

// The thirteen-line report that ErrorProc logs and shows.
QString errorReport(int32_t errorNumber, const QString& description, const QString& procedureName,
                    const QString& moduleName, int32_t lineNumber);

// The title of the report box.
QString errorReportTitle(int32_t errorNumber, const QString& procedureName);

} // namespace pendrel

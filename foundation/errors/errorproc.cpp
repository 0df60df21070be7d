/*
 * Turns a failure into a report text, logs it, shows it and translates the pressed button into the
 * answer the Steps runner acts on. ErrorProc runs its own work through runProcedure, so a failure
 * while reporting comes back into ErrorProc, and a nesting counter bounds that.
 */
#include "foundation/errors/errorproc.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/programstate.h"
#include "platform/errors/programend.h"

namespace pendrel {

QString errorReport(int32_t errorNumber, const QString& description, const QString& procedureName,
                    const QString& moduleName, int32_t lineNumber)
{
    const QString number = QString::number(errorNumber);
    // The empty strings become blank lines once joined. A failure outside any numbered statement
    // arrives with line number 0.
    const QStringList lines = {
        QStringLiteral("Error ") + number + QStringLiteral(" has been encountered in ") + procedureName,
        QString(),
        QStringLiteral("Details of this error: "),
        QString(),
        QStringLiteral("Error: ") + number,
        QStringLiteral("Desc: ") + description,
        QStringLiteral("Location: ") + procedureName,
        QStringLiteral("Module: ") + moduleName,
        QStringLiteral("Line Number: ") + QString::number(lineNumber),
        QString(),
        QStringLiteral("Abort will end the program"),
        QStringLiteral("Retry will try the function again"),
        QStringLiteral("Ignore will skip the problem and try to continue"),
    };
    return lines.join(QStringLiteral("\r\n"));
}

QString errorReportTitle(int32_t errorNumber, const QString& procedureName)
{
    return QStringLiteral("Error ") + QString::number(errorNumber) + QStringLiteral(" in ")
           + procedureName;
}

int16_t ErrorProc(int32_t errorNumber, const QString& description, const QString& procedureName,
                  const QString& moduleName, int32_t lineNumber)
{
    if (ShuttingDown)
        endProgram();

    // A handler that keeps failing while it reports must not recurse forever.
    static int depth = 0;
    // The outermost call enters with depth 0 and nested ones with 1 and 2; a fourth gets
    // ErrorLeave without a log entry or box.
    if (depth >= 3)
        return ErrorLeave;
    // The destructor lowers the count on an exception too, such as a ProgramEnd passing through;
    // otherwise later errors would meet the limit too early.
    struct DepthGuard {
        DepthGuard() { ++depth; }
        ~DepthGuard() { --depth; }
    } guard;

    // This answer stands when a failing step leaves the body before step 40 has run.
    int16_t answer = ErrorLeave;
    runProcedure(u"ErrorProc", u"Common", [&](Steps& step) {
        QString report;
        step(10, [&] {
            report = errorReport(errorNumber, description, procedureName, moduleName, lineNumber);
        });
        step(20, [&] { message(report); });
        QString pressed;
        step(30, [&] {
            bool showAgain = false;
            pressed = MsgBox2(report, QStringLiteral("Copy,Abort,Retry,Ignore"),
                              errorReportTitle(errorNumber, procedureName), 0, showAgain);
        });
        // Going on after a failure in step 30 leaves the pressed text empty, which falls to the
        // last branch and leaves the failing procedure.
        step(40, [&] {
            if (pressed == u"Abort")
                answer = ErrorEnd;
            else if (pressed == u"Retry")
                answer = ErrorRetry;
            else if (pressed == u"Ignore")
                answer = ErrorContinue;
            else
                answer = ErrorLeave;
        });
    });
    return answer;
}

} // namespace pendrel

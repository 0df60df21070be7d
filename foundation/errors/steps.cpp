#include "foundation/errors/steps.h"

#include "foundation/errors/errorproc.h"
#include "foundation/programstate.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"

namespace pendrel {

namespace {

// Unwinds one procedure's body; carries the runner so that a nested
// procedure never swallows its caller's exit.
struct LeaveProcedure
{
    const Steps* steps;
};

} // namespace

Steps::Steps(QStringView procedure, QStringView module)
    : mProcedure(procedure.toString()), mModule(module.toString())
{
}

Steps::Next Steps::handleFailure(int line, int number, const QString& description)
{
    switch (ErrorProc(number, description, mProcedure, mModule, line)) {
    case ErrorRetry:
        return Next::Retry;
    case ErrorContinue:
        return Next::Continue;
    case ErrorEnd:
        ShutDown();
        leave();
    default:
        leave();
    }
}

void Steps::operator()(int line, const std::function<void()>& statement)
{
    for (;;) {
        Next next;
        try {
            statement();
            return;
        } catch (const LeaveProcedure&) {
            throw;
        } catch (const ProgramEnd&) {
            throw;
        } catch (const AppError& error) {
            next = handleFailure(line, error.number(), error.description());
        } catch (const std::exception& error) {
            next = handleFailure(line, 51, QString::fromLocal8Bit(error.what()));
        }
        if (next == Next::Continue)
            return;
    }
}

bool Steps::test(int line, const std::function<bool()>& condition)
{
    bool result = false;
    bool failedAndIgnored = true;
    (*this)(line, [&] {
        failedAndIgnored = true;
        result = condition();
        failedAndIgnored = false;
    });
    // Going on after a failing test means entering what it governs.
    return failedAndIgnored ? true : result;
}

void Steps::leave()
{
    throw LeaveProcedure{this};
}

void runProcedure(QStringView procedure, QStringView module,
                  const std::function<void(Steps&)>& body)
{
    Steps steps(procedure, module);
    try {
        body(steps);
    } catch (const LeaveProcedure& leave) {
        if (leave.steps != &steps)
            throw;
    } catch (const ProgramEnd&) {
        throw;
    } catch (const AppError& error) {
        if (ErrorProc(error.number(), error.description(), steps.procedure(), steps.module(), 0)
            == ErrorEnd)
            ShutDown();
    } catch (const std::exception& error) {
        if (ErrorProc(51, QString::fromLocal8Bit(error.what()), steps.procedure(), steps.module(), 0)
            == ErrorEnd)
            ShutDown();
    }
}

} // namespace pendrel

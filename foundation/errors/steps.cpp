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

// The number and description of a failure; rethrows what is not one.
std::pair<int, QString> describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return {error.number(), error.description()};
    } catch (const ProgramEnd&) {
        throw;
    } catch (const std::exception& error) {
        return {51, QString::fromLocal8Bit(error.what())};
    }
}

// Asks ErrorProc about a failure and ends the program on Abort.
int16_t ask(const Steps& steps, int line, const std::pair<int, QString>& failure)
{
    const int16_t answer = ErrorProc(failure.first, failure.second, steps.procedure().toString(),
                                     steps.module().toString(), line);
    if (answer == ErrorEnd)
        ShutDown();
    return answer;
}

} // namespace

bool Steps::retryAfter(int line, std::exception_ptr failure)
{
    const auto described = describe(failure);  // rethrows a leave or the program's end
    mErrorNumber = described.first;
    if (mQuietWhileShuttingDown && ShuttingDown)
        leave();
    switch (ask(*this, line, described)) {
    case ErrorRetry:
        return true;
    case ErrorContinue:
        return false;
    default:
        leave();
    }
}

void Steps::leave()
{
    throw LeaveProcedure{this};
}

namespace detail {

void settleProcedure(Steps& steps, void (*run)(void*, Steps&), void* body)
{
    try {
        run(body, steps);
    } catch (const LeaveProcedure& leave) {
        if (leave.steps != &steps)
            throw;
    } catch (const ProgramEnd&) {
        throw;
    } catch (...) {
        ask(steps, 0, describe(std::current_exception()));
    }
}

} // namespace detail

} // namespace pendrel

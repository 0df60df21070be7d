#include "labelctl/support/trappedsteps.h"

#include "labelctl/support/errorhandling.h"
#include "platform/errors/apperror.h"
#include "platform/errors/fulldiskrule.h"
#include "platform/errors/programend.h"

#include <algorithm>

namespace vulbl {

namespace {

// Unwinds one procedure; carries its runner so that a nested procedure never
// swallows its caller's exit.
struct LeaveTrapped
{
    const TrappedSteps* steps;
};

// A failure as the runner settles it.
struct Failure
{
    int number = 0;
    QString description;
    QString source;   // the file written, for a full disk
};

// The number and description of a failure; rethrows what is not one.
Failure describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const pendrel::AppError& error) {
        return {error.number(), error.description(), error.source()};
    } catch (const pendrel::ProgramEnd&) {
        throw;
    } catch (const LeaveTrapped&) {
        throw;
    } catch (const std::exception& error) {
        return {51, QString::fromLocal8Bit(error.what()), {}};
    } catch (...) {
        return {51, pendrel::runtimeErrorText(51), {}};
    }
}

} // namespace

TrappedSteps::TrappedSteps(QStringView location, std::initializer_list<int> passedOver,
                           LineReport lines)
    : mLocation(location), mLines(lines)
{
    for (int number : passedOver) {
        if (mPassedOverCount < int(std::size(mPassedOver)))
            mPassedOver[mPassedOverCount++] = number;
    }
}

void TrappedSteps::settle(int line, std::exception_ptr failure)
{
    const Failure described = describe(failure);
    const int number = described.number;
    mErrorNumber = number;
    if (std::find(mPassedOver, mPassedOver + mPassedOverCount, number)
        != mPassedOver + mPassedOverCount)
        return;
    // A full disk is the program's to tell, in its own words; the procedure
    // is left as after No.
    if (pendrel::settledByFullDiskRule(number, described.source, mLocation))
        leave();
    if (!askErrorHandler(mLocation, number, described.description,
                         mLines == WithLine ? line : 0))
        leave();
}

void TrappedSteps::leave()
{
    throw LeaveTrapped{this};
}

namespace detail {

void runTrapped(TrappedSteps& steps, void (*run)(void*, TrappedSteps&), void* body)
{
    try {
        run(body, steps);
    } catch (const LeaveTrapped& leave) {
        if (leave.steps != &steps)
            throw;
    } catch (const pendrel::ProgramEnd&) {
        throw;
    } catch (...) {
        // A failure outside any statement: nothing is left to go on with.
        try {
            steps.settle(0, std::current_exception());
        } catch (const LeaveTrapped& leave) {
            if (leave.steps != &steps)
                throw;
        }
    }
}

} // namespace detail

} // namespace vulbl

#pragma once

#include <QStringView>

#include <exception>
#include <initializer_list>
#include <utility>

namespace vulbl {

// The statements of one trapped procedure of the library. A failing
// statement (an AppError, or any other exception as error 51) is passed over
// silently when its number is one the procedure ignores (the printer's 482
// always); one that the program's full-disk rule settles (told in the
// program's own words, platform/errors/fulldiskrule.h) leaves the procedure;
// else the "Error Handler" box asks: Yes goes on with the next statement, No
// leaves the procedure, which returns what it holds. The failure never
// reaches the caller; the program's end passes through.
//
// The location is held as a view: pass a literal or a text that outlives the
// runner.
class TrappedSteps
{
public:
    enum LineReport { WithoutLine, WithLine };

    explicit TrappedSteps(QStringView location, std::initializer_list<int> passedOver = {482},
                          LineReport lines = WithoutLine);

    // Runs one statement; line is the number the box names when the
    // procedure reports lines.
    template <class Statement>
    void operator()(int line, Statement&& statement)
    {
        try {
            statement();
        } catch (...) {
            settle(line, std::current_exception());
        }
    }

    template <class Statement>
    void operator()(Statement&& statement)
    {
        (*this)(0, std::forward<Statement>(statement));
    }

    // Leaves the procedure at once, as an exit statement does.
    [[noreturn]] void leave();

    // The number of the last failure met, 0 when none.
    int errorNumber() const { return mErrorNumber; }

    QStringView location() const { return mLocation; }

    // Handles a failure: returns to go on, leaves on No, rethrows the
    // program's end and a nested procedure's exit.
    void settle(int line, std::exception_ptr failure);

private:
    QStringView mLocation;
    int mPassedOver[4] = {};
    int mPassedOverCount = 0;
    LineReport mLines;
    int mErrorNumber = 0;
};

namespace detail {
void runTrapped(TrappedSteps& steps, void (*run)(void*, TrappedSteps&), void* body);
}

// Runs a trapped procedure's body with its statements.
template <class Body>
void runTrapped(TrappedSteps&& steps, Body&& body)
{
    detail::runTrapped(
        steps, [](void* b, TrappedSteps& s) { (*static_cast<std::remove_reference_t<Body>*>(b))(s); },
        &body);
}

template <class Body>
void runTrapped(QStringView location, Body&& body)
{
    runTrapped(TrappedSteps(location), std::forward<Body>(body));
}

} // namespace vulbl

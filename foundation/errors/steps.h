#pragma once

#include "foundation/errors/heldfiles.h"

#include <QString>
#include <QStringView>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace pendrel {

// The numbered statements of one procedure. Each statement runs through the
// runner: a failure (AppError, or any other exception as error 51) goes to
// ErrorProc with the procedure's names and the statement's number, and the
// answer decides: 4 runs the statement again, 5 goes on with the next one,
// 3 ends the program through ShutDown, any other leaves the procedure. A
// failure explained in the program's words (ExplainedError) is shown in its
// own box instead, and the procedure is left.
//
// The names are held as views: pass literals or texts that outlive the runner.
class Steps
{
public:
    Steps(QStringView procedure, QStringView module);
    ~Steps();
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    // Runs one numbered statement.
    //
    // While the program starts, a statement that meets another user's lock
    // on a database is run again after a wait, as the opening of the main
    // database waits, before anything is asked; once the waits are spent the
    // user is told which file is in use and the program ends. A statement
    // that meets a full disk then is told once (reportFullDiskAtStartUp) and
    // its procedure is left: the start goes on. Once the program has started,
    // a full disk is told once in each of the user's commands
    // (reportFullDisk, see usercommand.h) and its procedure is left; what
    // else fails in that command is left without a word.
    template <class Statement>
    void operator()(int line, Statement&& statement)
    {
        HeldFilePatience patience;
        for (;;) {
            try {
                statement();
                return;
            } catch (...) {
                if (!retryAfter(line, std::current_exception(), patience))
                    return;
            }
        }
    }

    // Tests a condition on a numbered line. When the test itself fails and the
    // user answers Ignore, the governed branch is entered (true).
    template <class Condition>
    bool test(int line, Condition&& condition)
    {
        bool result = false;
        bool failed = true;
        (*this)(line, [&] {
            failed = true;
            result = condition();
            failed = false;
        });
        // Going on after a failing test means entering what it governs.
        return failed ? true : result;
    }

    // Leaves the procedure at once, as an exit statement does.
    [[noreturn]] void leave();

    // Checked before a statement runs again after a failure, here and in the
    // procedures this one calls: a procedure that writes inside one
    // transaction leaves here when the engine undid it, as the statement
    // would otherwise write on its own outside any transaction. An empty
    // guard checks nothing.
    void guardRetries(std::function<void()> guard) { mRetryGuard = std::move(guard); }

    // From here on, a failure once the program is shutting down leaves the
    // procedure silently instead of reaching ErrorProc.
    void quietWhileShuttingDown() { mQuietWhileShuttingDown = true; }

    // The number of the last failure handed to ErrorProc, kept after the
    // procedure went on or retried (as the runtime's error object keeps it)
    // until cleared; 0 when none.
    int errorNumber() const { return mErrorNumber; }
    void clearError() { mErrorNumber = 0; }

    QStringView procedure() const { return mProcedure; }
    QStringView module() const { return mModule; }

private:
    // Hands a failure to ErrorProc: true to run the statement again, false to
    // go on with the next one; rethrows what is not a failure (leaving, the
    // program's end) and leaves on the other answers.
    bool retryAfter(int line, std::exception_ptr failure, HeldFilePatience& patience);
    // Runs the retry guards of this procedure and of those that called it.
    void guardRetry();

    QStringView mProcedure;
    QStringView mModule;
    bool mQuietWhileShuttingDown = false;
    int mErrorNumber = 0;
    std::function<void()> mRetryGuard;
    Steps* mCaller = nullptr;   // the procedure running when this one began
};

// Whether a full disk has been told in the user's command now running: the
// command is then giving up, and a procedure that goes on after a callee that
// left for it can leave as well rather than work on what was not written.
bool fullDiskToldInThisCommand();

// The same rule for a failure met in another library's runner (`where` names
// its procedure), installed as that library's full-disk rule
// (platform/errors/fulldiskrule.h): true when told now or earlier in the
// command, the runner then leaving its procedure without a word.
bool settledAsFullDiskOutside(int number, const QString& source, QStringView where);

// What tells the user that a reading met a damaged page of a database file
// (3343 raised with that file as its source) and sets the way on: true when
// it has, and the procedure that met it then ends without the error box.
// Installed by the program; without one, such a failure is reported as any.
using DamageHook = std::function<bool(const QString& file)>;
void setDamageHook(DamageHook hook);

namespace detail {
// Runs a body and settles how it ended: a leave of its own procedure ends it
// quietly, a failure outside any numbered statement is reported with line 0.
void settleProcedure(Steps& steps, void (*run)(void*, Steps&), void* body);
} // namespace detail

// Runs a procedure body whose statements go through a Steps runner.
template <class Body>
void runProcedure(QStringView procedure, QStringView module, Body&& body)
{
    Steps steps(procedure, module);
    detail::settleProcedure(
        steps, [](void* b, Steps& s) { (*static_cast<std::remove_reference_t<Body>*>(b))(s); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

} // namespace pendrel

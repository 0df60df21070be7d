#include "foundation/errors/steps.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/errorproc.h"
#include "foundation/errors/fulldisk.h"
#include "foundation/programstate.h"
#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/forms/usercommand.h"
#include "platform/prompts/prompts.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Unwinds one procedure's body; carries the runner so that a nested
// procedure never swallows its caller's exit.
struct LeaveProcedure
{
    const Steps* steps;
};

// A failure as the runner reports it.
struct Failure
{
    int number = 0;
    QString description;
    QString source;   // for a lock, the database file held
    QString title;    // for a failure explained in the program's words
    bool explained = false;
};

// The number and description of a failure; rethrows what is not one.
Failure describe(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ExplainedError& error) {
        return {error.number(), error.description(), error.source(), error.title(), true};
    } catch (const AppError& error) {
        return {error.number(), error.description(), error.source(), {}, false};
    } catch (const ProgramEnd&) {
        throw;
    } catch (const std::exception& error) {
        return {51, QString::fromLocal8Bit(error.what()), {}, {}, false};
    }
}

// Tells the user about a failure explained in the program's words, in its own
// box; false for any other failure, or once the program is ending (when
// ErrorProc ends it without a word).
bool explain(const Failure& failure)
{
    if (!failure.explained || ShuttingDown)
        return false;
    DebugLog::add(u"Told the user: error "_s + QString::number(failure.number) + u" ("_s
                  + failure.title + u")"_s);
    MsgBox(failure.description, vbExclamation | vbOKOnly, failure.title);
    return true;
}

// Asks ErrorProc about a failure and ends the program on Abort.
int16_t ask(const Steps& steps, int line, const Failure& failure)
{
    const int16_t answer = ErrorProc(failure.number, failure.description,
                                     steps.procedure().toString(), steps.module().toString(), line);
    if (answer == ErrorEnd)
        ShutDown();
    return answer;
}

// The user's commands, still running, in which a full disk was told; 0 for
// a procedure outside any event.
thread_local std::vector<quint64> tFullDiskToldIn;

bool fullDiskToldIn(quint64 command)
{
    return std::find(tFullDiskToldIn.begin(), tFullDiskToldIn.end(), command)
           != tFullDiskToldIn.end();
}

void noteFullDiskToldIn(quint64 command)
{
    // Those that have ended are forgotten: a command's number is never
    // given again.
    std::erase_if(tFullDiskToldIn,
                  [](quint64 told) { return told != 0 && !userCommandRunning(told); });
    tFullDiskToldIn.push_back(command);
}

// After the start, a full disk is told once for each of the user's commands,
// in the program's words, naming the folder that lacks room; true when the
// failure was that or came after it in the same command, where it follows
// from the full disk and is not told again. Either way the procedure is to
// be left: the command gives up what it could not write.
bool settledAsFullDisk(QStringView procedure, int line, int number, const QString& source)
{
    if (StartupInProgress || ShuttingDown)
        return false;
    const quint64 command = currentUserCommand();
    const bool told = fullDiskToldIn(command);
    if (!told && !isFullDiskError(number))
        return false;
    DebugLog::add((told ? u"After no room on the disk: "_s : u"No room on the disk: "_s) + source
                  + u" ("_s + QString::number(number) + u" in "_s + procedure.toString()
                  + u", line "_s + QString::number(line) + u")"_s);
    if (!told) {
        noteFullDiskToldIn(command);
        reportFullDisk(source);
    }
    return true;
}

bool settledAsFullDisk(const Steps& steps, int line, const Failure& failure)
{
    return settledAsFullDisk(steps.procedure(), line, failure.number, failure.source);
}

DamageHook& damageHook()
{
    static DamageHook hook;
    return hook;
}

// A damaged page met while the program runs is told as damage, with the
// way on the program offers for a damaged file; true when it was.
bool settledAsDamage(const Failure& failure)
{
    if (ShuttingDown || failure.number != dao::UnrecognizedFormat
        || failure.source.isEmpty() || !damageHook())
        return false;
    DebugLog::add(u"Damage in "_s + failure.source);
    return damageHook()(failure.source);
}

// The innermost procedure running on this thread.
thread_local Steps* tRunning = nullptr;

} // namespace

Steps::Steps(QStringView procedure, QStringView module)
    : mProcedure(procedure), mModule(module), mCaller(tRunning)
{
    tRunning = this;
}

Steps::~Steps()
{
    tRunning = mCaller;
    // Outside the handling of events (a test's call, say) each outermost
    // procedure stands for a command of its own.
    if (!mCaller && currentUserCommand() == 0)
        std::erase(tFullDiskToldIn, 0u);
}

void Steps::guardRetry()
{
    for (Steps* steps = this; steps; steps = steps->mCaller)
        if (steps->mRetryGuard)
            steps->mRetryGuard();
}

bool Steps::retryAfter(int line, std::exception_ptr failure, HeldFilePatience& patience)
{
    const Failure described = describe(failure);  // rethrows a leave or the program's end
    mErrorNumber = described.number;
    if (mQuietWhileShuttingDown && ShuttingDown)
        leave();
    // Another user's lock met while the program starts is waited for; the
    // error box would offer nothing the user can act on.
    if (StartupInProgress && !ShuttingDown && dao::isLockError(described.number)) {
        if (patience.waitAgain()) {
            guardRetry();
            return true;
        }
        // Into the log without letting waiting events run: what the user
        // clicked while the start waited would run before the message, and
        // a command that meets the lock again would wait all over.
        DebugLog::add(u"Held by another user: "_s + described.source + u" ("_s
                      + QString::number(described.number) + u" in "_s
                      + procedure().toString() + u", line "_s + QString::number(line) + u")"_s);
        endStartUpOnHeldFile(described.source);
        leave();
    }
    // A full disk met while the program starts is told once; the start goes
    // on with what it can read, and what it could not write is left.
    if (StartupInProgress && !ShuttingDown && isFullDiskError(described.number)) {
        DebugLog::add(u"No room on the disk: "_s + described.source + u" ("_s
                      + QString::number(described.number) + u" in "_s
                      + procedure().toString() + u", line "_s + QString::number(line) + u")"_s);
        reportFullDiskAtStartUp(described.source);
        leave();
    }
    if (settledAsFullDisk(*this, line, described))
        leave();
    if (settledAsDamage(described))
        leave();
    if (explain(described))
        leave();
    switch (ask(*this, line, described)) {
    case ErrorRetry:
        guardRetry();
        return true;
    case ErrorContinue:
        return false;
    default:
        leave();
    }
}

bool settledAsFullDiskOutside(int number, const QString& source, QStringView where)
{
    return settledAsFullDisk(where, 0, number, source);
}

void setDamageHook(DamageHook hook)
{
    damageHook() = std::move(hook);
}

bool fullDiskToldInThisCommand()
{
    return fullDiskToldIn(currentUserCommand());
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
        const Failure failure = describe(std::current_exception());
        if (!settledAsFullDisk(steps, 0, failure) && !explain(failure))
            ask(steps, 0, failure);
    }
}

} // namespace detail

} // namespace pendrel

/*
 * Paces the repeated tries of a statement that meets a database lock, and ends the start-up once
 * they are used up. Each HeldFilePatience measures one statement's time from its construction,
 * while the installed sleeper is shared by them all.
 */
#include "foundation/errors/heldfiles.h"

#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/prompts/prompts.h"

#include <QThread>

#include <time.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

HeldFileSleeper& installedSleeper()
{
    static HeldFileSleeper sleeper;
    return sleeper;
}

} // namespace

void setHeldFileSleeper(HeldFileSleeper sleeper)
{
    installedSleeper() = std::move(sleeper);
}

void waitForHeldFile()
{
    if (installedSleeper())
        installedSleeper()(kHeldFileWaitMs);
    else
        QThread::msleep(kHeldFileWaitMs);
}

qint64 HeldFilePatience::monotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool HeldFilePatience::waitAgain()
{
    const qint64 real = monotonicMs() - mFirstTryMs;
    // The coming wait is counted in advance, so the limit is not overrun by it: with 8500 ms gone
    // another wait fits (9500), with 9001 ms it does not (10001).
    if (real + mSleptMs + kHeldFileWaitMs > kHeldFilePatienceMs)
        return false;
    // Read before the wait, since the sleeper is free to install another or remove itself while it
    // runs.
    const bool installed = bool(installedSleeper());
    waitForHeldFile();
    // A real sleep already shows in the clock, so adding it here would count it twice.
    if (installed)
        mSleptMs += kHeldFileWaitMs;
    return true;
}

void reportDatabaseInUse(const QString& path)
{
    const QString breakTwice = u"\r\n\r\n"_s;
    const QString named = path.isEmpty()
        ? u"A database of Korvex Pendrel "_s
        : u"The database:"_s + breakTwice + path + breakTwice;
    MsgBox(named
               + u"is locked by another user of Korvex Pendrel and did not become free while "
                 "Korvex Pendrel waited.  Please start Korvex Pendrel again in a few moments."_s,
           vbExclamation | vbOKOnly, u"Database In Use"_s);
}

void endStartUpOnHeldFile(const QString& path)
{
    reportDatabaseInUse(path);
    MainDatabase.close();
    OptionsDatabase.close();
    ShutDown();
}

} // namespace pendrel

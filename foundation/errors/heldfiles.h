#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace pendrel {

// Waiting for a database that another user of the program holds locked.
//
// The main database's opening tries ten times, one wait apart; while the
// program starts, every other statement that meets another user's lock is
// run again after the same wait until as long has gone by (see Steps). A
// lock that outlasts the waits gets one message naming the file.

// The wait between two tries, in milliseconds.
constexpr int kHeldFileWaitMs = 1000;
// How long the start-up keeps trying a statement that meets a lock: as long
// as the opening's ten tries take.
constexpr int kHeldFilePatienceMs = 10 * kHeldFileWaitMs;

// Waits once before the next try.
void waitForHeldFile();

// What waits; the program sleeps, tests install their own. An installed
// function's waits count as time gone by, though it need not sleep. An empty
// function restores the sleep.
using HeldFileSleeper = std::function<void(int milliseconds)>;
void setHeldFileSleeper(HeldFileSleeper sleeper);

// The time gone by while one statement kept meeting a lock: the real time
// since its first try began (which waited the database's own busy time) and
// the waits of an installed sleeper.
class HeldFilePatience
{
public:
    // Starts counting at the statement's first try.
    HeldFilePatience() : mFirstTryMs(monotonicMs()) {}

    // True, after one wait, while the statement is worth another try; false,
    // without waiting, once the patience is spent.
    bool waitAgain();

private:
    // A monotonic clock in milliseconds, read at every step of every
    // procedure: its coarse form costs a fraction of the precise one, and
    // the patience counts waits of a second.
    static qint64 monotonicMs();

    qint64 mFirstTryMs;
    qint64 mSleptMs = 0;   // by an installed sleeper, which need not sleep
};

// Tells the user that a database stayed locked by another user while the
// program waited. `path` names it; empty when the lock did not say which.
void reportDatabaseInUse(const QString& path);

// Ends a start-up that met a lock the waits did not outlast: the message
// above, then the program ends through ShutDown with both databases closed
// first, as when one of them cannot be opened, so that its closing work
// writes nothing into them.
void endStartUpOnHeldFile(const QString& path);

} // namespace pendrel

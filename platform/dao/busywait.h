#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

struct sqlite3;

namespace pendrel::dao {

struct Connection;

// How a statement waits for a database that another connection holds
// locked. Several users saving at once each hold the file for a moment, so
// a statement keeps waiting as long as the others go on saving, however long
// that takes; it gives up only when nothing has been saved for the
// connection's patience (a user who holds the file and saves nothing, or a
// program that hangs). It tries again every millisecond or so, with a little
// chance in the delay, so that the waiting users take their turns between
// the saves of a busy one.
//
// A limit ends a wait after that long however busy the others are: for a
// caller that waits with tries of its own (the opening of a database tries
// again a second later), and while the program starts (limitBusyWaits), so
// that a user who holds the file for a long save does not keep the start
// waiting for all of it.
struct BusyWait
{
    // What the file and its journals looked like at the last look: it
    // changes with every save.
    struct Activity
    {
        uint32_t changeCounter = 0;   // the database header's, bumped by each commit
        int64_t journalSize = -1;     // -1: no journal
        int64_t journalTime = 0;      // nanoseconds
        int64_t walSize = -1;         // -1: no log
        int64_t walTime = 0;
        bool operator==(const Activity&) const = default;
    };

    int patienceMs = 0;   // 0: do not wait at all
    int limitMs = 0;      // the longest one wait lasts; 0: no limit
    Activity seen;
    std::chrono::steady_clock::time_point began;
    std::chrono::steady_clock::time_point lastChange;
};

// Installs the wait on the connection's handle with the patience given (0
// removes it: a busy file then fails at once). The connection's limit stays.
void installBusyWait(Connection& connection, int patienceMs);

// The longest any wait of this process lasts, over the limits of the
// connections; 0 (as at first) lifts it.
void limitBusyWaits(int milliseconds);

// What the database file at `path` and its journals look like now; `fd` is
// an open descriptor of the file (the header is read through it), or -1.
BusyWait::Activity fileActivity(const QString& path, int fd);

} // namespace pendrel::dao

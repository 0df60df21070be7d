/*
 * Supplies the busy handler that SQLite calls when a lock stands in a statement's way.
 * installBusyWait registers it with the Connection as its argument, and the state of a wait is
 * kept in that connection's BusyWait. At each call the handler compares a new fileActivity
 * snapshot with the last one, so signs of saving renew the patience, while the limits count from
 * the start of the wait.
 */
#include "platform/dao/busywait.h"

#include "platform/dao/connection.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pendrel::dao {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> gProcessLimitMs{0};

// The lower of two limits, 0 standing for none.
int lowerLimit(int a, int b)
{
    // For example, 300 and 500 give 300, while 0 and 500 give 500.
    return a <= 0 ? b : b <= 0 ? a : std::min(a, b);
}

void readSizeAndTime(const QByteArray& name, int64_t& size, int64_t& time)
{
    struct stat info = {};
    if (::stat(name.constData(), &info) != 0) {
        size = -1;
        time = 0;
        return;
    }
    size = info.st_size;
    time = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Delays of 0.5 to 1.5 ms, then of 1 to 4 ms once the wait grows long, each
// drawn anew so that waiting users do not try in step.
std::chrono::microseconds nextDelay(int count)
{
    thread_local std::minstd_rand random{std::random_device{}()};
    // Below a count of 200 this gives 1000 to 2999 microseconds, from then on 2000 to 4999.
    const int lowest = count < 200 ? 1000 : 2000;
    const int spread = count < 200 ? 2000 : 3000;
    return std::chrono::microseconds(lowest + int(random() % unsigned(spread)));
}

// SQLite's busy handler: `count` is how often it was called for the
// statement's current wait.
int waitWhileOthersSave(void* argument, int count)
{
    auto& connection = *static_cast<Connection*>(argument);
    BusyWait& wait = connection.busyWait;
    const Clock::time_point now = Clock::now();
    const BusyWait::Activity activity = fileActivity(connection.path, connection.lockFd);
    // A count of 0 starts a new wait, so what the previous one left behind is overwritten.
    if (count == 0) {
        wait.began = now;
        wait.lastChange = now;
        wait.seen = activity;
    } else if (!(activity == wait.seen)) {
        wait.seen = activity;
        wait.lastChange = now;
    }
    const auto since = [now](Clock::time_point then) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - then).count();
    };
    // With a patience of 5000 ms and the last change seen at 4000 ms, the wait gives up at about
    // 9000 ms. Returning 0 makes SQLite report the file as busy.
    if (since(wait.lastChange) >= wait.patienceMs)
        return 0;
    // Read anew at each call, so limitBusyWaits also affects waits already under way.
    const int limit = lowerLimit(wait.limitMs, gProcessLimitMs.load(std::memory_order_relaxed));
    if (limit > 0 && since(wait.began) >= limit)
        return 0;
    std::this_thread::sleep_for(nextDelay(count));
    return 1;
}

} // namespace

BusyWait::Activity fileActivity(const QString& path, int fd)
{
    BusyWait::Activity activity;
    if (fd >= 0) {
        unsigned char header[4] = {};
        // The change counter is a big-endian number at offset 24 of the database header. In WAL
        // mode it need not change with each commit, so the log's size and time are compared too.
        if (::pread(fd, header, sizeof header, 24) == ssize_t(sizeof header))
            activity.changeCounter = uint32_t(header[0]) << 24 | uint32_t(header[1]) << 16
                                     | uint32_t(header[2]) << 8 | uint32_t(header[3]);
    }
    const QByteArray name = QFile::encodeName(path);
    readSizeAndTime(name + "-journal", activity.journalSize, activity.journalTime);
    readSizeAndTime(name + "-wal", activity.walSize, activity.walTime);
    return activity;
}

void installBusyWait(Connection& connection, int patienceMs)
{
    connection.busyWait.patienceMs = patienceMs;
    if (!connection.db)
        return;
    // SQLite keeps the connection's address, so the Connection must not move or go away while the
    // handler can still be called.
    if (patienceMs <= 0)
        sqlite3_busy_handler(connection.db, nullptr, nullptr);
    else
        sqlite3_busy_handler(connection.db, waitWhileOthersSave, &connection);
}

void limitBusyWaits(int milliseconds)
{
    gProcessLimitMs.store(std::max(milliseconds, 0), std::memory_order_relaxed);
}

} // namespace pendrel::dao

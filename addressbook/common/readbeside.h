#pragma once

#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/forms/keeppainting.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>

namespace pendrel {

// A connection of its own to the file of `db`, only to read it, for a long
// read on a thread beside the event loop; it carries the program's text
// collation and like, as every connection does. None while `db` is inside a
// transaction (what it has not saved is for itself to read) or when the
// file cannot be opened again now: the read then goes through `db`.
std::optional<dao::Database> openReadingConnection(const dao::Database& db);

// True on the thread of the windows' event loop.
bool onEventThread();

// Runs `work` on the one thread that the reads beside the event loop share,
// after those handed to it before; called from the event thread. One thread kept for the program keeps
// its memory at hand from one read to the next, where a new thread would
// have to get it anew for every listing.
void runOnReadingThread(std::function<void()> work);

// Runs `read` on a connection of its own to the file of `db`, on a thread,
// while the event thread keeps the windows painted, and gives its result
// (or throws what it threw). Where no such connection can be had, `read`
// runs here on `db` itself. `read` touches no window and nothing else the
// event thread may use meanwhile.
template <class Read>
auto readBeside(dao::Database& db, Read&& read) -> decltype(read(db))
{
    using Result = decltype(read(db));
    // Off the event thread there are no windows to keep painted.
    if (!onEventThread())
        return read(db);
    std::optional<dao::Database> own = openReadingConnection(db);
    if (!own)
        return read(db);
    // The task is the reading thread's as much as this one's: it lives until
    // both are done with it.
    auto task = std::make_shared<std::packaged_task<Result()>>([&] { return read(*own); });
    std::future<Result> done = task->get_future();
    runOnReadingThread([task] { (*task)(); });
    try {
        // A short read needs no paint, and lets nothing else run meanwhile.
        if (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            do
                KeepPainting();
            while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready);
    } catch (...) {
        // What the read works on lives here: it ends first.
        done.wait();
        throw;
    }
    return done.get();
}

// Room for the rows of a table, for a list of them made at once (growing
// one of that size by copies is slow): its largest rowid, which costs a
// look at one page where counting the rows reads them all.
qsizetype roomForRows(dao::Database& db, const QString& table);

// How long a chunk of visitInChunks goes on reading rows once it has its
// first: 40 ms unless set; a test sets 0 to have a chunk per row.
int chunkMilliseconds();
void setChunkMilliseconds(int milliseconds);

// True when the file of `db` is kept with a rollback journal, where a read
// in progress holds off every other connection's save.
bool readsHoldOffSaves(dao::Database& db);

// Hands every row of a select to `visit`. On a file with a rollback journal
// (a shared one) the rows come in chunks ordered by `key`, each chunk a
// statement of its own that ends chunkMilliseconds() after its first row: a
// long read then holds off another user's save for no longer than one chunk.
// `select` gives the key in its column `keyColumn`, and `filtered` says
// whether it has a where clause already; the key must be one that an index
// or the table itself holds in order (a rowid), so that no chunk sorts.
// Elsewhere the select runs whole as it is, in the order the database
// chooses.
template <class Visit>
void visitInChunks(dao::Database& db, const QString& select, bool filtered, const QString& key,
                   int keyColumn, const QList<dao::Value>& params, Visit visit)
{
    if (!readsHoldOffSaves(db)) {
        dao::Statement rows(*db.connection(), select, dao::SqlContext::Read, params);
        while (rows.step())
            visit(rows);
        return;
    }
    const QString chunk = select + (filtered ? QStringLiteral(" and ") : QStringLiteral(" where "))
                          + key + QStringLiteral(" > ? order by ") + key;
    const int limit = chunkMilliseconds();
    qint64 after = std::numeric_limits<qint64>::min();
    for (bool more = true; more;) {
        QList<dao::Value> bound = params;
        bound.append(dao::Value(after));
        dao::Statement rows(*db.connection(), chunk, dao::SqlContext::Read, bound);
        // Timed from the first row, so that a chunk always gets on, however
        // long its statement takes to begin (a list of keys it makes first).
        QElapsedTimer held;
        more = false;
        while (rows.step()) {
            if (!held.isValid())
                held.start();
            visit(rows);
            after = sqlite3_column_int64(rows.handle(), keyColumn);
            if (held.elapsed() >= limit) {
                more = true;
                break;
            }
        }
    }
}

} // namespace pendrel

#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <utility>

struct sqlite3;

namespace pendrel {

namespace dao {
class Database;
struct Connection;
}

// Called as often as it likes from a long step on the event thread (a loop
// over many rows, a long statement): at most every tenth of a second, it
// lets the windows repaint what the window system asks (exposed, resized,
// changed) and nothing else. The user's keys, clicks and closes stay in the
// window system's queue and reach their windows after the step, in the
// order given, as typed-ahead input does; timers and sockets wait too, and
// a DoEvents reached meanwhile (a resize handler's) lets nothing through,
// so that nothing the program schedules runs inside the step. Off the
// event thread, or while events are held (EventsHeld), it does nothing.
void KeepPainting();
// True while KeepPainting lets paints through.
bool insideKeepPainting();
// The least time between two KeepPainting that let paints through, in
// milliseconds (100 unless set); a test sets 0 to have every call paint.
void setKeepPaintingInterval(int milliseconds);

// Runs `work` on a thread of its own while the event thread keeps the
// windows painted, and gives its result (or throws what it threw): for one
// long call that cannot call back, such as the engine's check of a whole
// file. `work` touches no window and nothing the event thread may use
// meanwhile (a connection of its own).
template <class Work>
auto paintingWhile(Work&& work) -> decltype(work())
{
    auto done = std::async(std::launch::async, std::forward<Work>(work));
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        KeepPainting();
    return done.get();
}

// For as long as it lives, a long statement on the database (a search, a
// sort, a copy) keeps the windows painted: SQLite calls KeepPainting back
// every few thousand steps of its work. What runs meanwhile (paints and the
// window system's own events) neither reads nor writes the database. They
// nest.
class PaintingWhileQuerying
{
public:
    explicit PaintingWhileQuerying(const dao::Database& database);
    ~PaintingWhileQuerying();
    PaintingWhileQuerying(const PaintingWhileQuerying&) = delete;
    PaintingWhileQuerying& operator=(const PaintingWhileQuerying&) = delete;

private:
    std::shared_ptr<dao::Connection> mConnection;
    sqlite3* mHandle = nullptr;
};

// For as long as it lives, the statements on every database opened on the
// event thread meanwhile keep the windows painted as above: a step that
// works on files of its own (a backup's copies and checks). One at a time.
class PaintingWhileOpenedQuerying
{
public:
    PaintingWhileOpenedQuerying();
    ~PaintingWhileOpenedQuerying();
    PaintingWhileOpenedQuerying(const PaintingWhileOpenedQuerying&) = delete;
    PaintingWhileOpenedQuerying& operator=(const PaintingWhileOpenedQuerying&) = delete;
};

} // namespace pendrel

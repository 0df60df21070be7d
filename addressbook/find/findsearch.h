#pragma once

#include "addressbook/find/findscan.h"

#include <QList>
#include <QString>

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

struct sqlite3;

namespace pendrel {

// A search of the Find windows run on a thread of its own, through a
// read-only connection of its own to the database file, while the event
// thread goes on. The lines found are taken a piece at a time as they come;
// once done(), positions() gives each line's place in the sorted list.
// Destroying it stops the thread and waits for it: nothing of it outlives
// the object.
class FindSearch
{
public:
    // Starts the search at once.
    FindSearch(const QString& databasePath, FindEdition edition, const FindRequest& request,
               int chunkRows = kFindChunkRows);
    ~FindSearch();
    FindSearch(const FindSearch&) = delete;
    FindSearch& operator=(const FindSearch&) = delete;

    // Asks the thread to end now (a statement running is interrupted); the
    // lines found so far can still be taken. done() follows soon.
    void stop();

    // Up to `most` of the lines not yet taken, in the order found.
    QList<FindRow> takeLines(qsizetype most);

    // True once the thread has ended and every line has been taken.
    bool done() const;

    // When done() and not stopped: the place in the sorted list of each
    // line, in the order they were taken.
    const QList<qsizetype>& positions() const { return mPositions; }

    // When done(): what ended the search early, if anything did.
    std::exception_ptr failure() const { return mFailure; }

private:
    void run();
    // Called by the thread with each piece found; false once stopped.
    bool deliver(QList<FindRow>&& piece);

    const QString mPath;
    const FindEdition mEdition;
    const FindRequest mRequest;
    const int mChunkRows;

    std::atomic<bool> mStop{false};
    mutable std::mutex mMutex;      // guards the members below it
    sqlite3* mHandle = nullptr;     // the thread's connection while it is open
    std::deque<FindRow> mPending;
    bool mEnded = false;

    // The thread's own until it has ended.
    QList<FindRow> mFound;
    QList<qsizetype> mPositions;
    std::exception_ptr mFailure;

    std::thread mThread;            // last: started once the rest is made
};

} // namespace pendrel

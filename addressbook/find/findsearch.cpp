/*
 * Runs one scan on a worker thread and passes its lines to the event thread through a queue. The
 * worker appends each chunk to mPending under mMutex, and takeLines drains it in the same order.
 * mFound, mPositions and mFailure are written without the lock, so other threads may read the
 * results only after done() has returned true.
 */
#include "addressbook/find/findsearch.h"

#include "platform/dao/database.h"

#include <sqlite3.h>

#include <QScopeGuard>

#include <algorithm>

namespace pendrel {

FindSearch::FindSearch(const QString& databasePath, FindEdition edition,
                       const FindRequest& request, int chunkRows)
    : mPath(databasePath), mEdition(edition), mRequest(request), mChunkRows(chunkRows),
      mThread([this] { run(); })
{
}

FindSearch::~FindSearch()
{
    stop();
    mThread.join();
}

void FindSearch::stop()
{
    // Set before the handle is looked at: a worker that has not yet stored its handle meets the
    // flag in run() before scanning, and one that has is interrupted.
    mStop = true;
    const std::lock_guard lock(mMutex);
    if (mHandle != nullptr)
        sqlite3_interrupt(mHandle);
}

QList<FindRow> FindSearch::takeLines(qsizetype most)
{
    const std::lock_guard lock(mMutex);
    const qsizetype count = std::min<qsizetype>(most, qsizetype(mPending.size()));
    QList<FindRow> lines;
    lines.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        lines.append(std::move(mPending.front()));
        mPending.pop_front();
    }
    return lines;
}

bool FindSearch::done() const
{
    const std::lock_guard lock(mMutex);
    return mEnded && mPending.empty();
}

bool FindSearch::deliver(QList<FindRow>&& piece)
{
    if (mStop)
        return false;
    // Copied for the sort before the loop below moves the lines out of the piece.
    mFound += piece;
    const std::lock_guard lock(mMutex);
    for (FindRow& line : piece)
        mPending.push_back(std::move(line));
    return true;
}

void FindSearch::run()
{
    // An exception leaving a thread's function would terminate the program, so it is kept for
    // failure().
    try {
        dao::OpenOptions options;
        options.readOnly = true;
        dao::Database db(mPath, options);
        {
            const std::lock_guard lock(mMutex);
            mHandle = db.connection()->handle();
        }
        // Gone before the connection closes, so that stop() never
        // interrupts a closed one.
        const auto forget = qScopeGuard([this] {
            const std::lock_guard lock(mMutex);
            mHandle = nullptr;
        });
        if (!mStop)
            scanFindRows(db, mEdition, mRequest,
                         [this](QList<FindRow>&& piece) { return deliver(std::move(piece)); },
                         mChunkRows);
    } catch (...) {
        // Stopping interrupts the statement running: no failure of the search.
        if (!mStop)
            mFailure = std::current_exception();
    }

    // The order of the list, made here so that a long list is sorted off
    // the event thread.
    mPositions = sortedPositions(mFound, &mStop);
    mFound.clear();

    const std::lock_guard lock(mMutex);
    mEnded = true;
}

} // namespace pendrel

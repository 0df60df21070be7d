#include "addressbook/common/readbeside.h"

#include "platform/errors/apperror.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

std::atomic<int> gChunkMilliseconds{40};

} // namespace

int chunkMilliseconds()
{
    return gChunkMilliseconds;
}

void setChunkMilliseconds(int milliseconds)
{
    gChunkMilliseconds = milliseconds;
}

std::optional<dao::Database> openReadingConnection(const dao::Database& db)
{
    const dao::ConnectionPtr& main = db.connection();
    // A file read from a private copy, or only to be read, is read as it
    // was opened.
    if (!db.isOpen() || db.inTransaction() || db.transactionDepth() > 0 || main->readOnly
        || main->privateCopy)
        return std::nullopt;
    dao::OpenOptions options;
    options.readOnly = true;
    options.busyTimeoutMs = main->busyTimeoutMs;
    options.busyLimitMs = main->busyWait.limitMs;
    try {
        dao::Database own(main->path, options);
        // A file kept with a log (a local one) is read through the memory
        // map, which spares the new connection copying every page it reads.
        if (!readsHoldOffSaves(own))
            dao::Statement(*own.connection(), u"PRAGMA mmap_size = 1073741824"_s,
                           dao::SqlContext::Read)
                .step();
        return own;
    } catch (const AppError&) {
        // Held by this program for itself (a compaction), or gone meanwhile.
        return std::nullopt;
    }
}

bool onEventThread()
{
    return QCoreApplication::instance() != nullptr
           && QThread::currentThread() == QCoreApplication::instance()->thread();
}

void runOnReadingThread(std::function<void()> work)
{
    struct ReadingThread
    {
        std::mutex mutex;
        std::condition_variable given;
        std::deque<std::function<void()>> works;
    };
    // Never ended: it waits for work until the program ends. A process
    // forked from this one has none of its threads, and starts its own.
    static ReadingThread* reading = nullptr;
    static pid_t startedIn = 0;
    if (reading == nullptr || startedIn != ::getpid()) {
        startedIn = ::getpid();
        auto* made = new ReadingThread;
        std::thread([made] {
            for (;;) {
                std::function<void()> next;
                {
                    std::unique_lock lock(made->mutex);
                    made->given.wait(lock, [made] { return !made->works.empty(); });
                    next = std::move(made->works.front());
                    made->works.pop_front();
                }
                next();
            }
        }).detach();
        reading = made;
    }
    {
        const std::lock_guard lock(reading->mutex);
        reading->works.push_back(std::move(work));
    }
    reading->given.notify_one();
}

qsizetype roomForRows(dao::Database& db, const QString& table)
{
    dao::Statement largest(*db.connection(), u"select max(rowid) from "_s + table,
                           dao::SqlContext::Read);
    if (!largest.step() || largest.value(0).isNull())
        return 0;
    // A file changed by hand may hold keys far past its rows.
    return qsizetype(std::clamp<qint64>(largest.value(0).toLongLong(), 0, 4'000'000));
}

bool readsHoldOffSaves(dao::Database& db)
{
    dao::Statement mode(*db.connection(), u"PRAGMA journal_mode"_s, dao::SqlContext::Read);
    return !mode.step() || mode.value(0).toString().compare(u"wal"_s, Qt::CaseInsensitive) != 0;
}

} // namespace pendrel

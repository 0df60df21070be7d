#include "platform/forms/keeppainting.h"

#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "platform/dao/registeredhook.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QThread>

#include <sqlite3.h>

#include <utility>

namespace pendrel {

namespace {

// The virtual-machine steps between two calls back: some microseconds of
// work, against which a look at the clock costs nothing to speak of.
constexpr int kStepsBetweenCalls = 4000;

int keepPaintingFromSQLite(void*)
{
    KeepPainting();
    return 0;
}

// How many PaintingWhileQuerying live on each connection.
QHash<sqlite3*, int>& users()
{
    static QHash<sqlite3*, int> count;
    return count;
}

void startCallingBack(sqlite3* handle)
{
    sqlite3_progress_handler(handle, kStepsBetweenCalls, keepPaintingFromSQLite, nullptr);
}

void stopCallingBack(sqlite3* handle)
{
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
}

// The connections opened while a PaintingWhileOpenedQuerying lives.
QList<sqlite3*>& openedMeanwhile()
{
    static QList<sqlite3*> handles;
    return handles;
}

void paintWhileOpenedQueries(sqlite3* handle)
{
    // Connections of other threads are not the event thread's to call back.
    if (QCoreApplication::instance() == nullptr
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    openedMeanwhile().append(handle);
    startCallingBack(handle);
}

} // namespace

PaintingWhileQuerying::PaintingWhileQuerying(const dao::Database& database)
    : mConnection(database.connection())
{
    if (!mConnection || mConnection->db == nullptr)
        return;
    mHandle = mConnection->db;
    if (users()[mHandle]++ == 0)
        startCallingBack(mHandle);
}

PaintingWhileQuerying::~PaintingWhileQuerying()
{
    if (mHandle == nullptr || --users()[mHandle] > 0)
        return;
    users().remove(mHandle);
    // A connection closed during the step took its handler with it.
    if (mConnection->db == mHandle)
        stopCallingBack(mHandle);
}

PaintingWhileOpenedQuerying::PaintingWhileOpenedQuerying()
{
    dao::setOnRegistered(paintWhileOpenedQueries);
}

PaintingWhileOpenedQuerying::~PaintingWhileOpenedQuerying()
{
    dao::setOnRegistered(nullptr);
    // Those still open (the step's own are closed by now) work on as before.
    for (sqlite3* handle : std::exchange(openedMeanwhile(), {}))
        if (dao::Connection::find(handle) != nullptr && !users().contains(handle))
            stopCallingBack(handle);
}

} // namespace pendrel

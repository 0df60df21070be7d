#include "platform/dao/connection.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"

#include <sqlite3.h>


namespace pendrel::dao {

Connection::~Connection()
{
    close();
}

void Connection::close()
{
    if (db) {
        sqlite3_close_v2(db);
        db = nullptr;
    }
    if (lockFd >= 0) {
        releaseOpenModeLock(lockFd);
        lockFd = -1;
    }
    transactionDepth = 0;
}

sqlite3* Connection::handle() const
{
    if (!db)
        raiseDao(ObjectInvalid);
    return db;
}

} // namespace pendrel::dao

#include "platform/dao/connection.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"

#include <sqlite3.h>


namespace pendrel::dao {

Connection::~Connection()
{
    close();
}

namespace {
constexpr int kCachedStatements = 64;
}

sqlite3_stmt* Connection::takeStatement(const QString& sql)
{
    return statementCache.take(sql);
}

void Connection::giveBack(const QString& sql, sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!db || statementCache.contains(sql) || statementCache.size() >= kCachedStatements) {
        sqlite3_finalize(statement);
        return;
    }
    statementCache.insert(sql, statement);
}

void Connection::close()
{
    for (sqlite3_stmt* statement : std::as_const(statementCache))
        sqlite3_finalize(statement);
    statementCache.clear();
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

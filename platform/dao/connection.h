#pragma once

#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace pendrel::dao {

// The open SQLite connection that a Database and its recordsets share. Once it
// is closed, every object still holding it raises 3420.
struct Connection
{
    ~Connection();
    // Closes the connection and releases the open-mode lock.
    void close();
    // The handle; raises 3420 when closed.
    sqlite3* handle() const;

    sqlite3* db = nullptr;
    QString path;
    bool readOnly = false;
    int transactionDepth = 0;
    int lockFd = -1;   // holds the shared or exclusive open-mode lock

    // Prepared statements kept for reuse, by their SQL text: rows written one
    // by one (an import, a long upgrade step) would otherwise spend most of
    // their time compiling the same statement and its check triggers again.
    // takeStatement hands one out (nullptr when none is kept); giveBack
    // resets it and keeps it, or finalizes it when the cache is full.
    sqlite3_stmt* takeStatement(const QString& sql);
    void giveBack(const QString& sql, sqlite3_stmt* statement);
    QHash<QString, sqlite3_stmt*> statementCache;
};

using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace pendrel::dao

#pragma once

#include <QString>

#include <memory>

struct sqlite3;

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
};

using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace pendrel::dao

#pragma once

#include <QtGlobal>

#include <array>
#include <memory>

namespace pendrel {

namespace dao {
class Database;
}

// The state of a database that something read from it reflects, to tell
// later whether the same reading would still give the same: the connection
// it came from, the database's data version (which other connections'
// commits move), this connection's count of changed rows (settings aside)
// and the schema's version. A reading taken inside a transaction is never
// taken as current: the transaction may still be rolled back.
class DatabaseState
{
public:
    // Takes the database's state now.
    void take(dao::Database& db);
    // True when nothing has been written to the database since `take`, by
    // this connection or another; false before any take, after `forget` and
    // once the database was closed.
    bool isCurrent(dao::Database& db) const;
    // True when no other connection has committed since `take`: this
    // connection's own writes may have come in between.
    bool othersQuietSince(dao::Database& db) const;
    void forget() { mTaken = false; }

    // The marks that move with writes: data version, changed rows other
    // than settings, schema version.
    using Marks = std::array<qint64, 3>;
    static Marks marks(dao::Database& db);

private:
    bool sameConnection(const dao::Database& db) const;

    std::weak_ptr<const void> mConnection;
    Marks mMarks{-1, -1, -1};
    bool mTaken = false;
};

} // namespace pendrel

#pragma once

#include "platform/dao/busywait.h"
#include "platform/dao/fielddef.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace pendrel::dao {

struct RecordsetShape;
class PrivateReadingCopy;
class SideFilesGuard;

// The open SQLite connection that a Database and its recordsets share. Once it
// is closed, every object still holding it raises 3420.
struct Connection
{
    ~Connection();
    // Closes the connection and releases the open-mode lock.
    void close();
    // The handle; raises 3420 when closed.
    sqlite3* handle() const;

    // Makes the connection findable by its handle (see find); close() ends it.
    void registerHandle();
    // The open, registered connection whose handle `db` is; nullptr for a
    // handle opened elsewhere. Statements made on a bare handle use its
    // statement cache through it.
    static Connection* find(sqlite3* db);

    // The schema's version number (PRAGMA schema_version), with the
    // connection's copy of the schema brought up to it: after another user
    // changed the schema, SQLite would otherwise prepare statements with the
    // old columns until one of them ran. -1 when the version cannot be read
    // now (another user holds the file locked).
    int currentSchemaVersion();

    sqlite3* db = nullptr;
    QString path;
    bool readOnly = false;
    int transactionDepth = 0;
    int lockFd = -1;   // holds the shared or exclusive open-mode lock
    // Takes away, once the connection is closed, the side files its reading
    // made beside a file that is only to be read.
    std::unique_ptr<SideFilesGuard> sideFiles;
    // The private copy the connection reads in place of a file only to be
    // read whose log or journal holds changes; it goes once it is closed.
    std::unique_ptr<PrivateReadingCopy> privateCopy;
    // How long statements wait for another user's lock while nothing is
    // saved meanwhile (see busywait.h); the wait itself, which installBusyWait
    // sets up and can lift for a while.
    int busyTimeoutMs = 0;
    BusyWait busyWait;

    // Prepared statements kept for reuse, by their SQL text: rows written one
    // by one (an import, a long upgrade step) would otherwise spend most of
    // their time compiling the same statement and its check triggers again.
    // takeStatement hands one out (nullptr when none is kept or it is in use
    // already) with the schema version it was prepared under (-1 unknown);
    // giveBack resets it and keeps it, or finalizes it when one for that
    // text is kept already or the cache is full of statements in use;
    // discard finalizes a taken one and forgets it.
    //
    // A kept statement shows the result columns of the schema it was
    // prepared under until it runs again, so callers that read the columns
    // before running it ("select *") compare the versions.
    sqlite3_stmt* takeStatement(const QString& sql, int* schemaVersion = nullptr);
    void giveBack(const QString& sql, sqlite3_stmt* statement, int schemaVersion = -1);
    void discard(sqlite3_stmt* statement);
    // The version of the connection's copy of the schema as last brought up
    // to date by currentSchemaVersion (-1 before).
    int loadedSchemaVersion() const { return mLoadedSchemaVersion; }

    // What the schema says of tables and of the sources recordsets open on,
    // kept so that opening a recordset need not ask again (that takes
    // several queries). It all belongs to one schema version.
    struct SchemaFacts
    {
        QHash<QString, QList<FieldDef>> fields;   // by case-folded table name
        QHash<QString, std::shared_ptr<RecordsetShape>> shapes;   // by source text
    };
    // The facts kept for `version`, the current one as currentSchemaVersion
    // gives it: none yet when they were kept for another (another user
    // changed the schema). nullptr when the version is unknown (-1).
    SchemaFacts* schemaFacts(int version);
    // Drops the facts, and has kept statements with result columns prepared
    // again before their next use. Every change of the schema made on this
    // connection calls it, and so does every rollback: a change rolled back
    // brings an earlier version number back, which a later change can reach
    // again with other contents.
    void forgetSchemaFacts();

private:
    // Few statements are kept, so a scan comparing lengths first finds one
    // faster than hashing the SQL text would.
    struct CachedStatement
    {
        QString sql;
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
        quint64 lastUse = 0;
        int schemaVersion = -1;
    };
    std::vector<CachedStatement> mStatements;
    // Where in mStatements a text was last found, by the address of its
    // characters: callers that keep their texts (a recordset's shape, a
    // literal) find their statements again without a search. A hint is
    // checked before use, as entries move when others are dropped.
    static constexpr size_t kStatementHints = 64;
    static size_t hintSlot(const QString& sql);
    std::array<size_t, kStatementHints> mHints{};
    sqlite3_stmt* mSchemaVersionQuery = nullptr;
    int mLoadedSchemaVersion = -1;   // of the connection's copy of the schema
    SchemaFacts mSchemaFacts;
    int mSchemaFactsVersion = -1;
    quint64 mUseClock = 0;
    bool mRegistered = false;
};

using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace pendrel::dao

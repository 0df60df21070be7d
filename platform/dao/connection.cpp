#include "platform/dao/connection.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"
#include "platform/dao/registeredhook.h"
#include "platform/dao/sidefiles.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace pendrel::dao {

namespace {

constexpr size_t kCachedStatements = 64;

// The engine's memory statistics cost a global lock around every allocation
// it makes, which large imports make millions of; nothing here reads them.
// Set when the library loads, before the engine starts (afterwards the
// setting is refused and changes nothing).
const bool kStatisticsOff = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();

// The registered connections by handle; a process has a handful open.
std::mutex& registryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<std::pair<sqlite3*, Connection*>>& registry()
{
    static std::vector<std::pair<sqlite3*, Connection*>> connections;
    return connections;
}

std::atomic<void (*)(sqlite3*)> gOnRegistered{nullptr};

} // namespace

Connection::~Connection()
{
    close();
}

void Connection::registerHandle()
{
    if (!db || mRegistered)
        return;
    const std::lock_guard lock(registryMutex());
    registry().emplace_back(db, this);
    mRegistered = true;
    if (auto* hook = gOnRegistered.load())
        hook(db);
}

void setOnRegistered(void (*hook)(sqlite3*))
{
    gOnRegistered = hook;
}

Connection* Connection::find(sqlite3* db)
{
    const std::lock_guard lock(registryMutex());
    for (const auto& [handle, connection] : registry())
        if (handle == db)
            return connection;
    return nullptr;
}

int Connection::currentSchemaVersion()
{
    if (!db)
        return -1;
    if (!mSchemaVersionQuery
        && sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &mSchemaVersionQuery, nullptr)
               != SQLITE_OK)
        return -1;
    const int version = sqlite3_step(mSchemaVersionQuery) == SQLITE_ROW
        ? sqlite3_column_int(mSchemaVersionQuery, 0)
        : -1;
    sqlite3_reset(mSchemaVersionQuery);
    if (version >= 0 && version != mLoadedSchemaVersion) {
        // A statement that reads a table finds the schema changed and
        // reloads it; reading the version alone does not.
        if (sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr)
            != SQLITE_OK)
            return -1;
        mLoadedSchemaVersion = version;
    }
    return version;
}

Connection::SchemaFacts* Connection::schemaFacts(int version)
{
    if (version < 0)
        return nullptr;
    if (version != mSchemaFactsVersion) {
        forgetSchemaFacts();
        mSchemaFactsVersion = version;
    }
    return &mSchemaFacts;
}

void Connection::forgetSchemaFacts()
{
    mSchemaFacts = {};
    mSchemaFactsVersion = -1;
    // Kept statements show the result columns they were prepared with until
    // they run again, and their version number alone no longer tells.
    for (CachedStatement& entry : mStatements)
        entry.schemaVersion = -1;
}

namespace {

// Texts that share their characters (a caller keeps the text it gave before,
// as a recordset's shape does) are equal without comparing them.
bool sameText(const QString& a, const QString& b)
{
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

} // namespace

size_t Connection::hintSlot(const QString& sql)
{
    return size_t(quintptr(sql.constData()) >> 4) % kStatementHints;
}

sqlite3_stmt* Connection::takeStatement(const QString& sql, int* schemaVersion)
{
    const auto take = [&](CachedStatement& entry) {
        entry.inUse = true;
        entry.lastUse = ++mUseClock;
        if (schemaVersion)
            *schemaVersion = entry.schemaVersion;
        return entry.statement;
    };
    // The entry last found for text at these characters' address holds the
    // same text when it shares them.
    const size_t slot = hintSlot(sql);
    const size_t hinted = mHints[slot];
    if (hinted < mStatements.size()) {
        CachedStatement& entry = mStatements[hinted];
        if (!entry.inUse && entry.sql.constData() == sql.constData()
            && entry.sql.size() == sql.size())
            return take(entry);
    }
    for (size_t i = 0; i < mStatements.size(); ++i) {
        CachedStatement& entry = mStatements[i];
        if (entry.inUse || !sameText(entry.sql, sql))
            continue;
        mHints[slot] = i;
        return take(entry);
    }
    return nullptr;
}

void Connection::discard(sqlite3_stmt* statement)
{
    mStatements.erase(std::remove_if(mStatements.begin(), mStatements.end(),
                                     [statement](const CachedStatement& entry) {
                                         return entry.statement == statement;
                                     }),
                      mStatements.end());
    sqlite3_finalize(statement);
}

void Connection::giveBack(const QString& sql, sqlite3_stmt* statement, int schemaVersion)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const size_t hinted = mHints[hintSlot(sql)];
    if (hinted < mStatements.size() && mStatements[hinted].statement == statement) {
        mStatements[hinted].inUse = false;
        return;
    }
    for (CachedStatement& entry : mStatements) {
        if (entry.statement == statement) {
            entry.inUse = false;
            return;
        }
    }
    // A statement prepared afresh: kept unless one for the text is kept
    // already or no room can be made.
    bool known = false;
    auto oldest = mStatements.end();
    for (auto entry = mStatements.begin(); entry != mStatements.end(); ++entry) {
        if (sameText(entry->sql, sql))
            known = true;
        if (!entry->inUse && (oldest == mStatements.end() || entry->lastUse < oldest->lastUse))
            oldest = entry;
    }
    if (!db || known) {
        sqlite3_finalize(statement);
        return;
    }
    if (mStatements.size() >= kCachedStatements) {
        if (oldest == mStatements.end()) {
            sqlite3_finalize(statement);
            return;
        }
        sqlite3_finalize(oldest->statement);
        mStatements.erase(oldest);
    }
    mStatements.push_back({sql, statement, false, ++mUseClock, schemaVersion});
    mHints[hintSlot(sql)] = mStatements.size() - 1;
}

void Connection::close()
{
    // Statements in use are finalized by their holders (giveBack finds no
    // connection then).
    for (const CachedStatement& entry : mStatements)
        if (!entry.inUse)
            sqlite3_finalize(entry.statement);
    mStatements.clear();
    forgetSchemaFacts();
    sqlite3_finalize(mSchemaVersionQuery);
    mSchemaVersionQuery = nullptr;
    if (mRegistered) {
        const std::lock_guard lock(registryMutex());
        auto& connections = registry();
        connections.erase(std::remove_if(connections.begin(), connections.end(),
                                         [this](const auto& item) { return item.second == this; }),
                          connections.end());
        mRegistered = false;
    }
    // Statements still unfinalized keep SQLite's connection, and its locks,
    // beyond this close.
    bool engineStillOpen = false;
    if (db) {
        engineStillOpen = sqlite3_next_stmt(db, nullptr) != nullptr;
        sqlite3_close_v2(db);
        db = nullptr;
    }
    if (lockFd >= 0) {
        releaseOpenModeLock(lockFd, engineStillOpen);
        lockFd = -1;
    }
    sideFiles.reset();
    privateCopy.reset();
    transactionDepth = 0;
}

sqlite3* Connection::handle() const
{
    if (!db)
        raiseDao(ObjectInvalid);
    return db;
}

} // namespace pendrel::dao

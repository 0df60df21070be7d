/*
 * Keeps a running total of settings rows for each open connection. A SettingsWrite notes SQLite's
 * change count when constructed and adds the growth when destroyed; settingsChanges reads the
 * total.
 */
#include "foundation/options/settingswrites.h"

#include "platform/dao/connection.h"
#include "platform/dao/database.h"

#include <sqlite3.h>

#include <memory>
#include <utility>
#include <vector>

namespace pendrel {

namespace {

// The count of each connection written through, while it is open.
std::vector<std::pair<std::weak_ptr<const void>, qint64>>& counts()
{
    // Weak pointers, so that an entry here does not keep its connection open.
    static std::vector<std::pair<std::weak_ptr<const void>, qint64>> kept;
    return kept;
}

qint64 totalChanges(const dao::Database& db)
{
    return db.isOpen() ? sqlite3_total_changes64(db.connection()->handle()) : 0;
}

} // namespace

qint64 settingsChanges(const dao::Database& db)
{
    const std::shared_ptr<const void> connection = db.connection();
    for (const auto& [kept, count] : counts())
        if (kept.lock() == connection)
            return count;
    return 0;
}

SettingsWrite::SettingsWrite(dao::Database& db) : mDb(db), mBefore(totalChanges(db)) {}

SettingsWrite::~SettingsWrite()
{
    // A database closed in the meantime has no count left to compare with.
    if (!mDb.isOpen())
        return;
    const qint64 changed = totalChanges(mDb) - mBefore;
    if (changed <= 0)
        return;
    const std::shared_ptr<const void> connection = mDb.connection();
    auto& kept = counts();
    // Drops the entries of closed connections first, so that the list does not grow with each
    // reopening.
    std::erase_if(kept, [](const auto& entry) { return entry.first.expired(); });
    for (auto& [held, count] : kept)
        if (held.lock() == connection) {
            count += changed;
            return;
        }
    kept.emplace_back(connection, changed);
}

} // namespace pendrel

/*
 * Drops the check triggers of the given tables inside an open transaction, keeps their SQL, and
 * later creates them again. While they are off, SQLite's update hook calls noteChange, which
 * collects the rowids of inserts and updates made outside an OwnWrites scope. restore() first puts
 * the triggers back, then stops the hook, then updates each noted row to its own values so that
 * the triggers judge it. mLifted carries all of this between the steps and shrinks as work
 * succeeds, which is what lets a failed restore() resume.
 */
#include "platform/dao/liftedchecks.h"

#include "platform/dao/catalog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

LiftedChecks::LiftedChecks(Database& db, const QStringList& tables)
    : mConnection(db.connection()), mDb(mConnection ? mConnection->handle() : nullptr)
{
    if (!mDb)
        raiseDao(ObjectInvalid);
    // Autocommit is on exactly when no transaction has been begun.
    if (sqlite3_get_autocommit(mDb))
        raiseDao(InvalidOperation);
    // Runs on every way out, exceptions included, since triggers may have been dropped by then.
    const auto forget = qScopeGuard([&] { mConnection->forgetSchemaFacts(); });
    try {
        for (const QString& name : tables) {
            const QString table = catalog::findTable(mDb, name);
            if (table.isEmpty())
                continue;
            QList<Trigger> found;
            Statement triggers(mDb,
                               u"SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' "
                               "AND name COLLATE NOCASE IN (?, ?) ORDER BY name"_s,
                               SqlContext::Read,
                               {u"pendrel_dao_ins_"_s + table, u"pendrel_dao_upd_"_s + table});
            // Read to the end before the first drop, so that the schema does not change under a
            // running query.
            while (triggers.step())
                found.append({triggers.value(0).toString(), triggers.value(1).toString()});
            if (found.isEmpty())
                continue;
            mLifted.append({table, table.toUtf8(), {}, {}});
            for (const Trigger& trigger : found) {
                Statement(mDb, u"DROP TRIGGER "_s + quoteName(trigger.name), SqlContext::Schema)
                    .run();
                // Noted only after its drop succeeded, so the handler below creates again just
                // those triggers that are gone.
                mLifted.last().triggers.append(trigger);
            }
        }
    } catch (...) {
        // No table is left without its checks and nothing noting its rows.
        for (const Lifted& lifted : mLifted)
            for (const Trigger& trigger : lifted.triggers)
                sqlite3_exec(mDb, trigger.sql.toUtf8().constData(), nullptr, nullptr, nullptr);
        throw;
    }
    if (!mLifted.isEmpty()) {
        // A connection has a single update hook, and setting it replaces the one before. It holds
        // a pointer to this object, so it must be cleared before the object dies.
        sqlite3_update_hook(mDb, &LiftedChecks::noteChange, this);
        mHooked = true;
    }
}

LiftedChecks::~LiftedChecks()
{
    unhook();
}

void LiftedChecks::unhook()
{
    // Goes by the connection's present handle rather than mDb, and does nothing once that is null.
    if (mHooked && mConnection && mConnection->db)
        sqlite3_update_hook(mConnection->db, nullptr, nullptr);
    mHooked = false;
}

void LiftedChecks::noteChange(void* self, int operation, const char* database,
                              const char* table, long long rowId)
{
    auto* checks = static_cast<LiftedChecks*>(self);
    // Deleted rows have nothing left to check, and a temporary or attached table may share a
    // lifted table's name.
    if (checks->mOwn > 0 || operation == SQLITE_DELETE || std::strcmp(database, "main") != 0)
        return;
    for (Lifted& lifted : checks->mLifted)
        if (sqlite3_stricmp(table, lifted.name.constData()) == 0) {
            // A set, so a row inserted and then updated is checked once. SQLite forbids using the
            // connection inside this hook, so the check itself has to wait.
            lifted.otherRows.insert(rowId);
            return;
        }
}

bool LiftedChecks::lifts(const QString& table) const
{
    return std::any_of(mLifted.begin(), mLifted.end(), [&](const Lifted& lifted) {
        return lifted.table.compare(table, Qt::CaseInsensitive) == 0;
    });
}

void LiftedChecks::restore()
{
    // A restore that failed part way can be tried again: what was put back
    // or found sound is not done twice, and rows found breaking a rule are
    // checked again, so that they can never be committed.
    {
        const auto forget = qScopeGuard([&] { mConnection->forgetSchemaFacts(); });
        for (Lifted& lifted : mLifted)
            while (!lifted.triggers.isEmpty()) {
                // A change of the table's fields or indexes meanwhile has
                // built its checks anew, for the table as it is now.
                const Trigger& trigger = lifted.triggers.first();
                if (!Statement(mDb,
                               u"SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND name = ?"_s,
                               SqlContext::Read, {trigger.name})
                         .step())
                    Statement(mDb, trigger.sql, SqlContext::Schema).run();
                // Only now, so that a failed creation leaves the trigger first in the list for the
                // next try.
                lifted.triggers.removeFirst();
            }
    }
    // Before the updates below, which the hook would otherwise note as changes by others.
    unhook();
    // Setting every field to itself runs the restored update checks on the
    // row as it stands.
    for (Lifted& lifted : mLifted) {
        if (lifted.otherRows.isEmpty())
            continue;
        QStringList sets;
        for (const FieldDef& field : catalog::fields(mDb, lifted.table))
            sets.append(quoteName(field.name) + u" = "_s + quoteName(field.name));
        // Both places are filled in one call, so a table name that itself contains %2 is not taken
        // for a placeholder.
        const QString sql = u"UPDATE %1 SET %2 WHERE rowid = ?"_s.arg(quoteName(lifted.table),
                                                                      sets.join(u", "_s));
        // A copy, because the loop removes from the set. Sorting makes the lowest faulty rowid the
        // one reported, whatever the set's order.
        QList<qint64> rows(lifted.otherRows.begin(), lifted.otherRows.end());
        std::sort(rows.begin(), rows.end());
        for (const qint64 row : rows) {
            Statement(*mConnection, sql, SqlContext::Write, {Value(row)}).run();
            // With rows 3, 7 and 9 noted and 7 breaking a rule, 3 is removed, 7 raises, and a
            // second try starts at 7. A row deleted since it was noted matches nothing and just
            // leaves the set.
            lifted.otherRows.remove(row);
        }
    }
}

} // namespace pendrel::dao

#pragma once

#include "platform/dao/connection.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace pendrel::dao {

class Database;

// Takes the check triggers off some tables for the rest of the open
// transaction, for one bulk writer that keeps their rules itself. On a table
// with check triggers and a Yes/No field (NOT NULL) or a unique index, SQLite
// journals every page that each single-row write touches, which costs a
// large import more than the writes themselves.
//
// Nothing else escapes the rules meanwhile: the rows anything else inserts
// or updates in those tables are noted, and restore() puts the triggers back
// as they were and has them check those rows, raising the engine error of
// the first that breaks a rule (3163, 3315, ...). A transaction rolled back
// gets its triggers back with everything else; a failed restore() leaves the
// transaction to be rolled back. One at a time on a connection, and nothing
// else may set the connection's update hook meanwhile: it notes the rows
// through that one hook.
class LiftedChecks
{
public:
    // Lifts the checks of those of `tables` that carry them. Raises 3219
    // when no transaction is open: without one, nothing would put them back
    // if the program stopped half way.
    LiftedChecks(Database& db, const QStringList& tables);
    // Stops noting rows; the triggers stay off until restore() or the
    // transaction's rollback.
    ~LiftedChecks();
    LiftedChecks(const LiftedChecks&) = delete;
    LiftedChecks& operator=(const LiftedChecks&) = delete;

    // Marks the writes made while it lives as the bulk writer's own: their
    // rows are not checked again.
    class OwnWrites
    {
    public:
        explicit OwnWrites(LiftedChecks* checks) : mChecks(checks)
        {
            if (mChecks)
                ++mChecks->mOwn;
        }
        ~OwnWrites()
        {
            if (mChecks)
                --mChecks->mOwn;
        }
        OwnWrites(const OwnWrites&) = delete;
        OwnWrites& operator=(const OwnWrites&) = delete;

    private:
        LiftedChecks* mChecks;
    };

    // Whether a table's checks are off.
    bool lifts(const QString& table) const;
    // Puts the triggers back and checks the noted rows. Raises again, when
    // tried again, as long as a noted row breaks a rule.
    void restore();

private:
    struct Trigger
    {
        QString name;
        QString sql;   // as it stood
    };
    struct Lifted
    {
        QString table;             // as the schema spells it
        QByteArray name;           // the same, as SQLite reports changes
        QList<Trigger> triggers;   // those not back yet
        QSet<qint64> otherRows;    // written by anything else, not found sound yet
    };

    static void noteChange(void* self, int operation, const char* database,
                           const char* table, long long rowId);
    void unhook();

    ConnectionPtr mConnection;
    sqlite3* mDb;
    QList<Lifted> mLifted;
    int mOwn = 0;
    bool mHooked = false;
};

} // namespace pendrel::dao

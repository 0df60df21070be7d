#include "addressbook/common/databasestate.h"

#include "foundation/options/settingswrites.h"
#include "platform/dao/connection.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

qint64 pragmaValue(dao::Database& db, const QString& sql)
{
    dao::Statement statement(*db.connection(), sql, dao::SqlContext::Read);
    return statement.step() ? statement.value(0).toLongLong() : -1;
}

} // namespace

DatabaseState::Marks DatabaseState::marks(dao::Database& db)
{
    // The program's settings share the main database in the Home edition:
    // saving them (a window's place, as it closes) changes no other table.
    return {pragmaValue(db, u"PRAGMA data_version"_s),
            sqlite3_total_changes64(db.connection()->handle()) - settingsChanges(db),
            pragmaValue(db, u"PRAGMA schema_version"_s)};
}

bool DatabaseState::sameConnection(const dao::Database& db) const
{
    const std::shared_ptr<const void> held = mConnection.lock();
    return mTaken && held && held == std::shared_ptr<const void>(db.connection());
}

void DatabaseState::take(dao::Database& db)
{
    mConnection = db.connection();
    mMarks = marks(db);
    // Rows read inside a transaction may yet be rolled back, and a rollback
    // moves none of the marks.
    mTaken = sqlite3_get_autocommit(db.connection()->handle()) != 0;
}

bool DatabaseState::isCurrent(dao::Database& db) const
{
    return sameConnection(db) && mMarks == marks(db);
}

bool DatabaseState::othersQuietSince(dao::Database& db) const
{
    return sameConnection(db) && mMarks[0] == marks(db)[0];
}

} // namespace pendrel

#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/fielddef.h"

#include <QList>
#include <QString>

struct sqlite3;

namespace pendrel::dao {

// The layer's own record of what SQLite does not keep: the Required and
// AllowZeroLength flags of fields and the engine's indexes with their names
// and flags. Both live in tables of the database itself.
namespace catalog {

inline constexpr char16_t kFieldsTable[] = u"pendrel_dao_fields";
inline constexpr char16_t kIndexesTable[] = u"pendrel_dao_indexes";

// An engine index and the generated name of the SQLite index behind it.
struct StoredIndex
{
    IndexDef def;
    QString sqlName;
};

// True for tables that belong to SQLite or to this layer.
bool isInternalTable(const QString& name);

// The table's name as stored, found without regard to case; empty if none.
QString findTable(sqlite3* db, const QString& name);

// Names of the program's tables, sorted by compareText.
QStringList tables(sqlite3* db);

// The fields of an existing table, in column order.
QList<FieldDef> fields(sqlite3* db, const QString& table);
// The same, kept on the connection while its schema stays as it is.
QList<FieldDef> fields(Connection& connection, const QString& table);

// The engine indexes of a table.
QList<StoredIndex> indexes(sqlite3* db, const QString& table);

// Creates the layer's tables when missing.
void ensureTables(sqlite3* db);

} // namespace catalog
} // namespace pendrel::dao

/*
 * Answers what tables, fields and indexes a database has, by joining SQLite's own schema with the
 * records this layer keeps in two tables of its own. The readers take a missing record table as
 * having no records, and ensureTables creates both. The fields overload for a handle queries each
 * time; the one for a Connection puts a cache in front of it that is tied to the schema version.
 */
#include "platform/dao/catalog.h"

#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel::dao::catalog {

namespace {

// Compares the exact spelling, which is enough for the record tables, whose names ensureTables
// spells itself. The readers ask first because SQLite cannot prepare a query on a table that does
// not exist.
bool hasTable(sqlite3* db, const QString& name)
{
    Statement query(db, u"SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?"_s,
                    SqlContext::Read, {name});
    return query.step();
}

} // namespace

bool isInternalTable(const QString& name)
{
    return name.startsWith(u"sqlite_", Qt::CaseInsensitive)
        || name.startsWith(u"pendrel_dao_", Qt::CaseInsensitive);
}

// NOCASE_U2 is not one of SQLite's built-in collations, so it must be registered on the handle
// before this query can be prepared.
QString findTable(sqlite3* db, const QString& name)
{
    Statement query(db,
                    u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name = ? "
                    "COLLATE NOCASE_U2"_s,
                    SqlContext::Read, {name});
    return query.step() ? query.value(0).toString() : QString();
}

QStringList tables(sqlite3* db)
{
    QStringList names;
    Statement query(db, u"SELECT name FROM sqlite_schema WHERE type = 'table'"_s,
                    SqlContext::Read);
    while (query.step()) {
        const QString name = query.value(0).toString();
        if (!isInternalTable(name))
            names.append(name);
    }
    // Sorted here and not in the query, so that the order is that of compareText.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return compareText(a, b) < 0; });
    return names;
}

QList<FieldDef> fields(sqlite3* db, const QString& table)
{
    QList<FieldDef> result;
    // A counter is the table's integer key, and its table counts with
    // AUTOINCREMENT (which only such a key can carry).
    Statement columns(db,
                      u"SELECT name, type, pk = 1 AND upper(type) = 'INTEGER' AND "
                      "(SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 AND "
                      "EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND "
                      "name = ?1 COLLATE NOCASE AND upper(sql) LIKE '%AUTOINCREMENT%') "
                      "FROM pragma_table_info(?1)"_s,
                      SqlContext::Read, {table});
    while (columns.step()) {
        FieldDef field;
        field.name = columns.value(0).toString();
        // The third result column tells a counter. In a key of two columns the first also has pk =
        // 1, but the count of key columns is 2, so it gets its declared type, as does an INTEGER
        // key without AUTOINCREMENT.
        field.type = columns.value(2).toLongLong() != 0
                         ? FieldType::Counter
                         : typeFromDeclared(columns.value(1).toStringOrEmpty(), &field.size);
        field.allowZeroLength = true;   // no rule unless the layer recorded one
        result.append(field);
    }
    if (!hasTable(db, QString::fromUtf16(kFieldsTable)))
        return result;
    Statement flags(db,
                    u"SELECT FieldName, Required, AllowZeroLength FROM pendrel_dao_fields "
                    "WHERE TableName = ? COLLATE NOCASE_U2"_s,
                    SqlContext::Read, {table});
    while (flags.step()) {
        const QString name = flags.value(0).toString();
        // A record whose field is no longer in the table matches nothing and is passed over.
        for (FieldDef& field : result) {
            // Equal texts ignore case unit by unit, so they are as long.
            if (field.name.size() == name.size() && compareText(field.name, name) == 0) {
                field.required = flags.value(1).toLongLong() != 0;
                field.allowZeroLength = flags.value(2).toLongLong() != 0;
            }
        }
    }
    return result;
}

// A list is kept until the schema version changes or forgetSchemaFacts runs. Changing only rows of
// pendrel_dao_fields does not raise SQLite's schema version, so such a change alone does not drop
// the kept flags.
QList<FieldDef> fields(Connection& connection, const QString& table)
{
    // The version first: facts read after it are as new as it or newer, and
    // newer ones are dropped when the version is next read.
    Connection::SchemaFacts* facts = connection.schemaFacts(connection.currentSchemaVersion());
    // Folding the case lets "Orders" and "ORDERS" share one entry.
    const QString key = table.toCaseFolded();
    if (facts) {
        const auto kept = facts->fields.constFind(key);
        if (kept != facts->fields.constEnd())
            return kept.value();
    }
    // Without a readable version facts is null and nothing is kept; on a closed connection
    // handle() raises the error.
    QList<FieldDef> result = fields(connection.handle(), table);
    if (facts)
        facts->fields.insert(key, result);
    return result;
}

QList<StoredIndex> indexes(sqlite3* db, const QString& table)
{
    QList<StoredIndex> result;
    if (!hasTable(db, QString::fromUtf16(kIndexesTable)))
        return result;
    Statement query(db,
                    u"SELECT IndexName, SqlName, Fields, IsPrimary, IsUnique, IsRequired "
                    "FROM pendrel_dao_indexes WHERE TableName = ? COLLATE NOCASE_U2 "
                    "ORDER BY rowid"_s,
                    SqlContext::Read, {table});
    while (query.step()) {
        StoredIndex index;
        index.def.name = query.value(0).toString();
        index.sqlName = query.value(1).toString();
        // The field names are stored as one text with a line break between them, in index order:
        // "Last" and "First" on two lines give a list of two.
        index.def.fields = query.value(2).toString().split(u'\n');
        index.def.primary = query.value(3).toLongLong() != 0;
        index.def.unique = query.value(4).toLongLong() != 0;
        index.def.required = query.value(5).toLongLong() != 0;
        result.append(index);
    }
    return result;
}

// Can be called repeatedly, as existing tables are left alone. For the same reason a column added
// here would not reach databases that already have the table. The names are spelled out in the SQL
// and must stay equal to kFieldsTable and kIndexesTable.
void ensureTables(sqlite3* db)
{
    Statement(db,
              u"CREATE TABLE IF NOT EXISTS pendrel_dao_fields (TableName TEXT NOT NULL, "
              "FieldName TEXT NOT NULL, Required INTEGER NOT NULL, "
              "AllowZeroLength INTEGER NOT NULL)"_s,
              SqlContext::Schema)
        .run();
    Statement(db,
              u"CREATE TABLE IF NOT EXISTS pendrel_dao_indexes (TableName TEXT NOT NULL, "
              "IndexName TEXT NOT NULL, SqlName TEXT NOT NULL, Fields TEXT NOT NULL, "
              "IsPrimary INTEGER NOT NULL, IsUnique INTEGER NOT NULL, "
              "IsRequired INTEGER NOT NULL)"_s,
              SqlContext::Schema)
        .run();
}

} // namespace pendrel::dao::catalog

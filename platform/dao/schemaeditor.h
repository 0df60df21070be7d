#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/fielddef.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel::dao {

class Database;

// Changes and lists the tables, fields and indexes of a database through
// definitions, never through SQL text from callers.
//
// SQLite keeps tables and indexes in one namespace, while the engine names an
// index only within its table (table "RoofType" and index "RoofType" of table
// "Roof" live side by side). So the engine's indexes, with their names and
// flags, are kept in a table of the layer's own, and the SQLite index behind
// each gets a generated unique name. The fields' Required and AllowZeroLength
// flags are kept there too, and two triggers per table check every insert and
// every update of a checked field against them (sizes 3163, empty text 3315,
// Null 3314, Null in a Required index 3058), whatever writes the row.
//
// A table that does not exist raises 3265 here (as a missing item of the
// table collection); a field or index that does not exist 3265 too.
class SchemaEditor
{
public:
    explicit SchemaEditor(Database& db);

    // Creates a table with its fields and indexes; an existing name raises
    // 3010, a table without fields 3264, a field named twice 3191.
    void createTable(const TableDef& table);
    void deleteTable(const QString& name);
    bool tableExists(const QString& name) const;
    // The program's tables, sorted by name.
    QStringList tables() const;

    // Appends a field to a table, keeping its rows (which hold Null, or 0 in a
    // yes/no field); an existing name raises 3191.
    void addField(const QString& table, const FieldDef& field);
    // Deletes a field; one that is part of an index raises 3280.
    void deleteField(const QString& table, const QString& field);
    QList<FieldDef> fields(const QString& table) const;

    // Creates an index; a name the table already has raises 3284, a second
    // primary index 3283, existing duplicate rows 3022, Null in a field of a
    // Required index 3058.
    void createIndex(const QString& table, const IndexDef& index);
    void deleteIndex(const QString& table, const QString& index);
    QList<IndexDef> indexes(const QString& table) const;

    // A plain SQLite index for speed on the fields of a table: not one of the
    // engine's indexes (not listed, no rules); made once, then left as is.
    void createHelperIndex(const QString& table, const QStringList& fields);

    // Rebuilds, in one change, the check triggers that files made by earlier
    // versions of the layer carry (one statement per rule, run on every
    // update) in the current form, which enforces the same rules with the
    // same errors at less cost per row. Returns the number of tables whose
    // triggers were rebuilt; 0 when all are current or the database is open
    // read-only. It does not wait for another user's lock (3211).
    int updateCheckTriggers();
    // Whether updateCheckTriggers has anything to rebuild.
    bool checkTriggersOutdated() const;

    // Whether a table carries the check triggers.
    bool hasChecks(const QString& table) const;
    // Takes the check triggers off a table whose one writer checks what it
    // writes, such as a work table refilled in bulk, where a trigger run per
    // row costs more than the row's own write. A later change of the table's
    // fields or indexes puts them back.
    void removeChecks(const QString& table);

private:
    QString existingTable(const QString& name) const;
    void createIndexIn(const QString& table, IndexDef index);
    void rebuildChecks(const QString& table);
    void dropChecks(const QString& table);
    QStringList tablesWithOldChecks() const;
    QString uniqueSqlName(const QString& base) const;

    ConnectionPtr mConnection;
};

} // namespace pendrel::dao

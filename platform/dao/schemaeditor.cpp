/*
 * Changes the tables, fields and indexes of a SQLite file and keeps the rules that its column
 * definitions do not carry (Required, empty text, text length, Required indexes) in one insert and
 * one update trigger per table. A change looks its names up in the catalog, then works inside a
 * SchemaChange, which rolls back unless done() succeeds. Within it the table is altered, the
 * matching rows of pendrel_dao_fields or pendrel_dao_indexes are written or deleted, and
 * rebuildChecks comes last, because it builds the triggers from what the catalog then reports.
 * Helper indexes stand apart: they are neither recorded nor turned into checks.
 */
#include "platform/dao/schemaeditor.h"

#include "platform/dao/catalog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"

#include <QScopeGuard>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// One schema change: all of it or, when it fails part way, none of it. What
// the connection knows of the schema is forgotten either way.
class SchemaChange
{
public:
    // Autocommit has to be read before the SAVEPOINT runs, since a savepoint outside a transaction
    // begins one and turns autocommit off. The initialiser also uses mDb, so mDb must stay
    // declared before mOutermost.
    explicit SchemaChange(Connection& connection)
        : mConnection(connection), mDb(connection.handle()),
          mOutermost(sqlite3_get_autocommit(mDb) != 0)
    {
        Statement(mDb, u"SAVEPOINT pendrel_schema"_s, SqlContext::Schema).run();
    }
    // Uses sqlite3_exec and ignores its results: this may run while an error is already on its way
    // to the caller, and a destructor must not raise a second one.
    ~SchemaChange()
    {
        if (!mDone) {
            // A change that began the transaction ends it whatever failed:
            // a commit that met another user's lock leaves it open, holding
            // the file against every other user's write.
            if (mOutermost) {
                sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
            } else {
                // ROLLBACK TO undoes the work but leaves the savepoint on the stack, so RELEASE
                // has to follow. The caller's transaction stays open with what it did before this
                // change.
                sqlite3_exec(mDb, "ROLLBACK TO pendrel_schema", nullptr, nullptr, nullptr);
                sqlite3_exec(mDb, "RELEASE pendrel_schema", nullptr, nullptr, nullptr);
            }
        }
        mConnection.forgetSchemaFacts();
    }
    void done()
    {
        // For an outermost savepoint RELEASE is the commit, which can fail. mDone is set after it,
        // so a failed commit still reaches the rollback in the destructor.
        Statement(mDb, u"RELEASE pendrel_schema"_s, SqlContext::Schema).run();
        mDone = true;
    }

private:
    Connection& mConnection;
    sqlite3* mDb;
    bool mOutermost;   // the change's savepoint began the transaction
    bool mDone = false;
};

void run(sqlite3* db, const QString& sql, const QList<Value>& params = {})
{
    Statement(db, sql, SqlContext::Schema, params).run();
}

bool isText(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

// The column as SQLite creates it.
QString columnDefinition(const FieldDef& field)
{
    // An empty declaration means the type has no column form. Callers build the definition before
    // they open a SchemaChange, so a bad type raises with nothing to undo.
    const QString declared = declaredType(field.type, field.size);
    if (declared.isEmpty())
        raiseDao(InvalidFieldType);
    QString definition = quoteName(field.name) + u' ' + declared;
    if (isText(field.type))
        definition += u" COLLATE "_s + QString::fromLatin1(kTextCollation);
    // A Null written to a yes/no field is replaced by the default 0 instead of failing. The
    // default is also what lets addField add the column to a table that has rows, as SQLite
    // refuses a NOT NULL column without one.
    if (field.type == FieldType::YesNo)
        definition += u" NOT NULL ON CONFLICT REPLACE DEFAULT 0"_s;
    return definition;
}

void recordField(sqlite3* db, const QString& table, const FieldDef& field)
{
    // The values are positional and must keep the order of the table's columns. Type and size are
    // not among them; they go into the column's declared type.
    run(db, u"INSERT INTO pendrel_dao_fields VALUES (?, ?, ?, ?)"_s,
        {table, field.name, field.required, field.allowZeroLength});
}

// The field's name as the table holds it; 3265 when it has none such.
QString existingField(const QList<FieldDef>& fields, const QString& name)
{
    // Returns the stored spelling rather than the caller's, so that the SQL, the index records and
    // the helper index names built from it agree whatever case the caller used.
    for (const FieldDef& field : fields)
        if (compareText(field.name, name) == 0)
            return field.name;
    raiseDao(ItemNotFound);
}

QString insertTrigger(const QString& table)
{
    return quoteName(u"pendrel_dao_ins_"_s + table);
}

QString updateTrigger(const QString& table)
{
    return quoteName(u"pendrel_dao_upd_"_s + table);
}

// One branch of the checks' CASE: raises engine error `number` (naming
// `name`) when the condition holds.
QString check(int number, const QString& name, const QString& condition)
{
    // The condition and the quoted message go in through one arg() call, so a percent sign in a
    // field name is not taken for a placeholder. The message has the form dao:number:name, for
    // instance dao:N:Orders.City for error N on field City of Orders; the name is empty for errors
    // that take none.
    return u"WHEN %1 THEN RAISE(ABORT, %2)"_s.arg(
        condition, quoteText(u"dao:%1:%2"_s.arg(number).arg(name)));
}

// Marks the check triggers of the current form; those without it are rebuilt
// by updateCheckTriggers.
constexpr char16_t kCheckForm[] = u"SELECT CASE WHEN";

} // namespace

SchemaEditor::SchemaEditor(Database& db) : mConnection(db.connection())
{
    // The methods use mConnection->handle() without testing it again, so a database with no open
    // connection is turned away here.
    if (!mConnection || !mConnection->db)
        raiseDao(ObjectInvalid);
}

QString SchemaEditor::existingTable(const QString& name) const
{
    // Internal tables are reported as missing, which keeps callers from altering the bookkeeping
    // tables through the editor. The result is the stored name, from which trigger and index names
    // are built.
    const QString table = catalog::findTable(mConnection->handle(), name);
    if (table.isEmpty() || catalog::isInternalTable(table))
        raiseDao(ItemNotFound);
    return table;
}

bool SchemaEditor::tableExists(const QString& name) const
{
    const QString table = catalog::findTable(mConnection->handle(), name);
    return !table.isEmpty() && !catalog::isInternalTable(table);
}

QStringList SchemaEditor::tables() const
{
    return catalog::tables(mConnection->handle());
}

QString SchemaEditor::uniqueSqlName(const QString& base) const
{
    // Tries the base name, then base_2, base_3 and so on. The lookup covers all of sqlite_schema,
    // because tables, indexes, views and triggers are listed there together.
    QString name = base;
    for (int n = 2;; ++n) {
        Statement query(mConnection->handle(),
                        u"SELECT 1 FROM sqlite_schema WHERE name = ? COLLATE NOCASE_U2"_s,
                        SqlContext::Read, {name});
        if (!query.step())
            return name;
        name = base + u'_' + QString::number(n);
    }
}

void SchemaEditor::createTable(const TableDef& table)
{
    sqlite3* db = mConnection->handle();
    if (table.name.isEmpty())
        raiseDao(InvalidOperation);
    // Looks for any schema object of that name, not just a table: an index or view called the same
    // also counts as taken.
    Statement taken(db, u"SELECT 1 FROM sqlite_schema WHERE name = ? COLLATE NOCASE_U2"_s,
                    SqlContext::Read, {table.name});
    if (taken.step() || catalog::isInternalTable(table.name))
        raiseDao(TableExists, table.name);
    if (table.fields.isEmpty())
        raiseDao(NoFieldDefined);
    QStringList columns;
    for (int i = 0; i < table.fields.size(); ++i) {
        // Compares each field with those before it, so a repeated name raises before anything is
        // written.
        for (int j = 0; j < i; ++j)
            if (compareText(table.fields[i].name, table.fields[j].name) == 0)
                raiseDao(FieldDefinedTwice);
        columns.append(columnDefinition(table.fields[i]));
    }
    SchemaChange change(*mConnection);
    // The bookkeeping tables must exist before recordField and createIndexIn insert into them.
    // Being inside the change, their creation is undone too if a later step fails.
    catalog::ensureTables(db);
    run(db, u"CREATE TABLE %1 (%2)"_s.arg(quoteName(table.name), columns.join(u", "_s)));
    for (const FieldDef& field : table.fields)
        recordField(db, table.name, field);
    // Indexes come before rebuildChecks, since a Required index adds Null checks of its own.
    for (const IndexDef& index : table.indexes)
        createIndexIn(table.name, index);
    rebuildChecks(table.name);
    change.done();
}

void SchemaEditor::deleteTable(const QString& name)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(name);
    SchemaChange change(*mConnection);
    catalog::ensureTables(db);
    // SQLite drops the table's indexes and triggers along with it, the check triggers included.
    // The rows that describe the table are ordinary data and have to be deleted separately.
    run(db, u"DROP TABLE "_s + quoteName(table));
    run(db, u"DELETE FROM pendrel_dao_fields WHERE TableName = ? COLLATE NOCASE_U2"_s, {table});
    run(db, u"DELETE FROM pendrel_dao_indexes WHERE TableName = ? COLLATE NOCASE_U2"_s, {table});
    change.done();
}

void SchemaEditor::addField(const QString& tableName, const FieldDef& field)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(tableName);
    for (const FieldDef& existing : catalog::fields(db, table))
        if (compareText(existing.name, field.name) == 0)
            raiseDao(FieldDefinedTwice);
    const QString definition = columnDefinition(field);
    SchemaChange change(*mConnection);
    catalog::ensureTables(db);
    run(db, u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(quoteName(table), definition));
    recordField(db, table, field);
    rebuildChecks(table);
    change.done();
}

void SchemaEditor::deleteField(const QString& tableName, const QString& fieldName)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(tableName);
    const QString field = existingField(catalog::fields(db, table), fieldName);
    // A field used by a recorded index cannot be deleted; the index has to go first. Helper
    // indexes are not recorded, so they do not stand in the way here.
    for (const catalog::StoredIndex& index : catalog::indexes(db, table))
        for (const QString& indexed : index.def.fields)
            if (compareText(indexed, field) == 0)
                raiseDao(FieldInIndex);

    // Helper indexes on the field go with it.
    QStringList helpers;
    Statement list(db,
                   u"SELECT DISTINCT il.name FROM pragma_index_list(?) AS il, "
                   "pragma_index_info(il.name) AS ii WHERE ii.name = ? COLLATE NOCASE_U2"_s,
                   SqlContext::Read, {table, field});
    // The names are gathered in full before any index is dropped, so the schema is not changed
    // under a running read of it.
    while (list.step())
        helpers.append(list.value(0).toString());

    SchemaChange change(*mConnection);
    catalog::ensureTables(db);
    // SQLite refuses to drop a column that an index or a trigger still mentions, so the checks and
    // the helper indexes go first. rebuildChecks puts the checks back for the fields that remain.
    dropChecks(table);
    for (const QString& helper : helpers)
        run(db, u"DROP INDEX "_s + quoteName(helper));
    run(db, u"ALTER TABLE %1 DROP COLUMN %2"_s.arg(quoteName(table), quoteName(field)));
    run(db,
        u"DELETE FROM pendrel_dao_fields WHERE TableName = ? COLLATE NOCASE_U2 "
        "AND FieldName = ? COLLATE NOCASE_U2"_s,
        {table, field});
    rebuildChecks(table);
    change.done();
}

QList<FieldDef> SchemaEditor::fields(const QString& table) const
{
    return catalog::fields(mConnection->handle(), existingTable(table));
}

void SchemaEditor::createIndex(const QString& tableName, const IndexDef& index)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(tableName);
    SchemaChange change(*mConnection);
    catalog::ensureTables(db);
    createIndexIn(table, index);
    rebuildChecks(table);
    change.done();
}

// Opens no SchemaChange itself: createTable and createIndex call it inside theirs and rebuild the
// checks afterwards. The index is taken by value because its flags and field names are adjusted
// before they are recorded.
void SchemaEditor::createIndexIn(const QString& table, IndexDef index)
{
    sqlite3* db = mConnection->handle();
    if (index.name.isEmpty())
        raiseDao(InvalidOperation);
    if (index.fields.isEmpty())
        raiseDao(NoFieldDefined);
    // A primary key implies both flags, so from here on unique and required alone decide the SQL
    // and the checks.
    if (index.primary)
        index.unique = index.required = true;
    for (const catalog::StoredIndex& existing : catalog::indexes(db, table)) {
        if (compareText(existing.def.name, index.name) == 0)
            raiseDao(IndexExists);
        if (index.primary && existing.def.primary)
            raiseDao(PrimaryKeyExists);
    }
    const QList<FieldDef> fields = catalog::fields(db, table);
    QStringList columns, nullTests;
    for (QString& name : index.fields) {
        name = existingField(fields, name);
        columns.append(quoteName(name));
        nullTests.append(quoteName(name) + u" IS NULL"_s);
    }
    // The triggers judge later writes only, so rows already in the table are tested here. For
    // fields A and B the test is A IS NULL OR B IS NULL: one Null in either is enough to refuse
    // the index.
    if (index.required) {
        Statement nulls(db,
                        u"SELECT 1 FROM %1 WHERE %2 LIMIT 1"_s.arg(quoteName(table),
                                                                   nullTests.join(u" OR "_s)),
                        SqlContext::Read);
        if (nulls.step())
            raiseDao(IndexNullValue);
    }
    // Index names are unique per table here but across the whole file in SQLite, hence the table
    // name in the SQL name. Joining can still collide: table a_b with index c and table a with
    // index b_c both give pendrel_ix_a_b_c, and the second becomes pendrel_ix_a_b_c_2. The record
    // keeps both names, so deleteIndex can find the right one.
    const QString sqlName = uniqueSqlName(u"pendrel_ix_"_s + table + u'_' + index.name);
    run(db, u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(index.unique ? u"UNIQUE "_s : QString(),
                                                   quoteName(sqlName), quoteName(table),
                                                   columns.join(u", "_s)));
    run(db, u"INSERT INTO pendrel_dao_indexes VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
        {table, index.name, sqlName, index.fields.join(u'\n'), index.primary, index.unique,
         index.required});
}

void SchemaEditor::deleteIndex(const QString& tableName, const QString& indexName)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(tableName);
    for (const catalog::StoredIndex& index : catalog::indexes(db, table)) {
        if (compareText(index.def.name, indexName) != 0)
            continue;
        SchemaChange change(*mConnection);
        run(db, u"DROP INDEX "_s + quoteName(index.sqlName));
        run(db, u"DELETE FROM pendrel_dao_indexes WHERE SqlName = ?"_s, {index.sqlName});
        // Drops the Null checks that a Required index had brought; a field that is Required in its
        // own right keeps its check.
        rebuildChecks(table);
        change.done();
        return;
    }
    raiseDao(ItemNotFound);
}

QList<IndexDef> SchemaEditor::indexes(const QString& table) const
{
    QList<IndexDef> result;
    for (const catalog::StoredIndex& index :
         catalog::indexes(mConnection->handle(), existingTable(table)))
        result.append(index.def);
    return result;
}

void SchemaEditor::createHelperIndex(const QString& tableName, const QStringList& fieldNames)
{
    sqlite3* db = mConnection->handle();
    const QString table = existingTable(tableName);
    if (fieldNames.isEmpty())
        raiseDao(NoFieldDefined);
    const QList<FieldDef> fields = catalog::fields(db, table);
    QStringList columns, names;
    for (const QString& name : fieldNames) {
        names.append(existingField(fields, name));
        columns.append(quoteName(names.last()));
    }
    // The name follows from the table and the fields in order, so asking again for the same fields
    // does nothing, while A, B and B, A make two indexes. A single statement needs no SchemaChange
    // to be all or nothing.
    run(db, u"CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)"_s.arg(
                quoteName(u"pendrel_help_"_s + table + u'_' + names.join(u'_')),
                quoteName(table), columns.join(u", "_s)));
}

void SchemaEditor::dropChecks(const QString& table)
{
    sqlite3* db = mConnection->handle();
    run(db, u"DROP TRIGGER IF EXISTS "_s + insertTrigger(table));
    run(db, u"DROP TRIGGER IF EXISTS "_s + updateTrigger(table));
}

void SchemaEditor::rebuildChecks(const QString& table)
{
    sqlite3* db = mConnection->handle();
    dropChecks(table);
    // All the rules in one CASE, which stops at the first that fails (in the
    // order: per field Required, empty text, size; then Required indexes):
    // one trigger step per row instead of one per rule.
    QStringList checks, checkedColumns;
    bool requiredField = false;
    // Collects the columns for the update trigger's OF list. A field may be checked both for
    // itself and for an index, so repeats are skipped.
    const auto checkColumn = [&](const QString& name) {
        const QString quoted = quoteName(name);
        if (!checkedColumns.contains(quoted, Qt::CaseInsensitive))
            checkedColumns.append(quoted);
    };
    // A Text field that is Required, refuses empty text and holds 20 characters gives three
    // branches: IS NULL, equal to '' and length over 20. In a field that is not Required a Null
    // passes, because comparing it with '' yields Null, which CASE does not take as true.
    for (const FieldDef& field : catalog::fields(db, table)) {
        const QString column = u"NEW."_s + quoteName(field.name);
        const QString qualified = table + u'.' + field.name;
        const qsizetype before = checks.size();
        if (field.required) {
            checks.append(check(RequiredNull, qualified, column + u" IS NULL"_s));
            requiredField = true;
        }
        // Only the empty text equals the empty text under the text collation
        // too, so the plain comparison says the same without calling it.
        if (isText(field.type) && !field.allowZeroLength)
            checks.append(check(ZeroLengthString, qualified,
                                column + u" = '' COLLATE BINARY"_s));
        // Most fields of a row are Null: the test before length() spares
        // the function call for them.
        if (field.type == FieldType::Text)
            checks.append(check(FieldTooSmall, QString(),
                                u"%1 IS NOT NULL AND length(%1) > %2"_s.arg(column).arg(
                                    fieldSize(field.type, field.size))));
        if (checks.size() > before)
            checkColumn(field.name);
    }
    // These checks leave requiredField alone: createIndexIn refuses an index while its fields hold
    // Nulls, so no row from before the index needs catching on unrelated updates.
    for (const catalog::StoredIndex& index : catalog::indexes(db, table)) {
        if (!index.def.required)
            continue;
        for (const QString& field : index.def.fields) {
            checks.append(check(IndexNullValue, QString(),
                                u"NEW."_s + quoteName(field) + u" IS NULL"_s));
            checkColumn(field);
        }
    }
    // A table without rules ends up with no triggers, as the old ones are already dropped. Past
    // this point checkedColumns has at least one entry, so the OF list below is not empty.
    if (checks.isEmpty())
        return;
    // With the first branch this text must contain kCheckForm, by which tablesWithOldChecks knows
    // a current trigger. If the wording changes here alone, the new triggers would count as old
    // each time.
    const QString body = u"SELECT CASE "_s + checks.join(u' ') + u" END;"_s;
    run(db, u"CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN %3 END"_s.arg(insertTrigger(table),
                                                                      quoteName(table), body));
    // An update that sets none of the checked fields leaves them as they
    // were, so it need not run the checks; except that rows from before a
    // Required field was added may hold Null in it, and every change of such
    // a row must fail until the field is filled.
    const QString columns =
        requiredField ? QString() : u" OF "_s + checkedColumns.join(u", "_s);
    run(db, u"CREATE TRIGGER %1 BEFORE UPDATE%2 ON %3 BEGIN %4 END"_s.arg(
                updateTrigger(table), columns, quoteName(table), body));
}

bool SchemaEditor::hasChecks(const QString& name) const
{
    const QString table = existingTable(name);
    // Either trigger is enough for true. A table whose fields and indexes have no rules gives
    // false as well.
    Statement checks(mConnection->handle(),
                     u"SELECT 1 FROM sqlite_schema WHERE type = 'trigger' "
                     "AND name COLLATE NOCASE IN (?, ?)"_s,
                     SqlContext::Read,
                     {u"pendrel_dao_ins_"_s + table, u"pendrel_dao_upd_"_s + table});
    return checks.step();
}

void SchemaEditor::removeChecks(const QString& name)
{
    const QString table = existingTable(name);
    SchemaChange change(*mConnection);
    // The rules stay recorded, so the next change that calls rebuildChecks, such as addField or
    // createIndex, brings the triggers back.
    dropChecks(table);
    change.done();
}

QStringList SchemaEditor::tablesWithOldChecks() const
{
    QStringList tables;
    // The underscore is a wildcard in LIKE, hence the escapes. DISTINCT gives a table once
    // although both of its triggers may match.
    Statement old(mConnection->handle(),
                  u"SELECT DISTINCT tbl_name FROM sqlite_schema WHERE type = 'trigger' "
                  "AND (name LIKE 'pendrel!_dao!_ins!_%' ESCAPE '!' "
                  "OR name LIKE 'pendrel!_dao!_upd!_%' ESCAPE '!') "
                  "AND instr(sql, ?) = 0"_s,
                  SqlContext::Read, {QString::fromUtf16(kCheckForm)});
    while (old.step())
        tables.append(old.value(0).toString());
    return tables;
}

bool SchemaEditor::checkTriggersOutdated() const
{
    return !tablesWithOldChecks().isEmpty();
}

int SchemaEditor::updateCheckTriggers()
{
    const QStringList tables = tablesWithOldChecks();
    if (tables.isEmpty() || mConnection->readOnly)
        return 0;
    // Another user's lock is not waited for: the checks in place enforce the
    // same rules, so the file can keep them until the next time.
    installBusyWait(*mConnection, 0);
    // Declared before the SchemaChange, so it is destroyed after it: the commit or rollback also
    // runs without waiting, and the usual timeout returns last, even when an error is raised.
    const auto restore = qScopeGuard([&] {
        installBusyWait(*mConnection, mConnection->busyTimeoutMs);
    });
    // One change covers all the tables, so a failure on one leaves the old triggers on all of
    // them.
    SchemaChange change(*mConnection);
    for (const QString& table : tables)
        rebuildChecks(table);
    change.done();
    return int(tables.size());
}

} // namespace pendrel::dao

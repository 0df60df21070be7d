/*
 * Reads a legacy Jet file through JetReader, either just to see that all of it can be read or to
 * write its tables into a new database. writeJetCopy runs one transaction over all tables and
 * hands each to copyTable, which turns columns into fields with fieldFor and row values into
 * stored ones with valueFor; the two must agree on what each column type becomes. The progress
 * calls tell the caller the phase: reading before each table and at each row, writing before each
 * index and the commit.
 */
#include "platform/jet/reader/jetcopy.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/jet/reader/jetreader.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// The field a Jet column becomes.
dao::FieldDef fieldFor(const QString& table, const JetColumn& column, JetCopyPurpose purpose)
{
    dao::FieldDef field;
    field.name = column.name;
    switch (column.type) {
    case JetType::Text:
        field.type = dao::FieldType::Text;
        // A column that gives its size as 0 still gets a field of one character.
        field.size = qMax(column.size, 1);
        break;
    case JetType::Memo: field.type = dao::FieldType::Memo; break;
    case JetType::YesNo: field.type = dao::FieldType::YesNo; break;
    case JetType::Byte: field.type = dao::FieldType::Byte; break;
    case JetType::Integer: field.type = dao::FieldType::Integer; break;
    case JetType::Long:
    case JetType::Counter: field.type = dao::FieldType::Long; break;
    case JetType::Currency: field.type = dao::FieldType::Currency; break;
    case JetType::Single: field.type = dao::FieldType::Single; break;
    // A Double holds about 15 to 17 significant digits, so a longer Decimal is rounded.
    case JetType::Double:
    case JetType::Decimal: field.type = dao::FieldType::Double; break;
    case JetType::DateTime: field.type = dao::FieldType::DateTime; break;
    case JetType::ReplicationId:
        field.type = dao::FieldType::Text;
        // 32 hexadecimal digits, 4 hyphens and 2 braces, the form valueFor writes.
        field.size = 38;   // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"
        break;
    case JetType::Binary:
    case JetType::OleObject:
        if (purpose == JetCopyPurpose::Reading) {
            field.type = dao::FieldType::LongBinary;
            break;
        }
        raiseError(dao::InvalidFieldType,
                   u"The field '%1.%2' of type %3 cannot be converted."_s.arg(
                       table, column.name, jetTypeName(column.type)));
    }
    // Rows may hold empty texts; the legacy file's own rule is not known here.
    field.allowZeroLength = field.type == dao::FieldType::Text
                            || field.type == dao::FieldType::Memo;
    return field;
}

// A date to the second, rounded as the legacy engine showed it; Null for a
// value the reader could not place in the years 100 to 9999.
dao::Value dateValue(const QDateTime& value)
{
    if (!value.isValid())
        return {};
    // Adding half a second and then dropping the milliseconds rounds to the nearest second.
    // 23:59:59.700 becomes 00:00:00.200 of the next day and is stored as midnight, which is why
    // the date is taken from the rounded value too.
    const QDateTime rounded = value.addMSecs(500);
    const QTime time = rounded.time();
    return dao::Value(QDateTime(rounded.date(), QTime(time.hour(), time.minute(), time.second())));
}

// The value a reader value is stored as, in a field of the given type.
dao::Value valueFor(const QVariant& value, JetType type)
{
    if (!value.isValid())
        return {};
    switch (type) {
    case JetType::YesNo: return dao::Value(value.toBool());
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long:
    case JetType::Counter: return dao::Value(qint64(value.toLongLong()));
    case JetType::Currency: return dao::Value(value.value<JetCurrency>().toDouble());
    // Taken as a float first, so the single's own value is stored: 0.1 becomes about
    // 0.10000000149.
    case JetType::Single: return dao::Value(double(value.toFloat()));
    case JetType::Double: return dao::Value(value.toDouble());
    // The text is read with a decimal point whatever the locale; text that is no number gives 0.
    case JetType::Decimal: return dao::Value(value.toString().toDouble());
    case JetType::DateTime: return dateValue(value.toDateTime());
    case JetType::Text:
    case JetType::Memo: return dao::Value(value.toString());
    case JetType::ReplicationId: return dao::Value(value.toUuid().toString(QUuid::WithBraces));
    case JetType::Binary:
    case JetType::OleObject: return dao::Value(value.toByteArray());
    }
    return {};
}

// Copies one table: its fields, its rows in stored order, then (for a
// conversion) its indexes. The whole definition is read first, also for
// reading: a damaged one shows as that before anything is written.
void copyTable(const JetReader& reader, dao::Database& db, const QString& table,
               JetCopyPurpose purpose, const JetCopyProgress& progress)
{
    const QList<JetColumn> columns = reader.columns(table);
    const QList<JetIndex> indexes = reader.indexes(table);
    dao::TableDef def;
    def.name = table;
    // All fields are translated before the table is created, so a type that cannot be converted
    // raises its error first.
    for (const JetColumn& column : columns)
        def.fields.append(fieldFor(table, column, purpose));
    dao::SchemaEditor editor(db);
    editor.createTable(def);

    QStringList names;
    QStringList marks;
    for (const JetColumn& column : columns) {
        names.append(dao::quoteName(column.name));
        marks.append(u"?"_s);
    }
    // The three parts are filled in by one call, so a % and digit in a table or field name is not
    // replaced in turn. Two columns give VALUES (?, ?), in the order the row values are bound.
    const QString insert = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
        dao::quoteName(table), names.join(u", "_s), marks.join(u", "_s));
    reader.readRows(table, [&](const QVariantList& row) {
        progress.reading();
        QList<dao::Value> values;
        values.reserve(columns.size());
        // A row shorter than the column list gives Null for the fields it lacks.
        for (qsizetype i = 0; i < columns.size(); ++i)
            values.append(valueFor(row.value(i), columns[i].type));
        db.execute(insert, values);
    });

    if (purpose != JetCopyPurpose::Conversion)
        return;
    for (const JetIndex& index : indexes) {
        dao::IndexDef indexDef;
        indexDef.name = index.name;
        indexDef.fields = index.columns;
        indexDef.primary = index.primary;
        // A primary index is made unique and required even where the file does not mark it unique.
        indexDef.unique = index.unique || index.primary;
        indexDef.required = index.primary;
        // Told beforehand, since building an index over a full table gives no sign until it is
        // done.
        progress.writing();
        editor.createIndex(table, indexDef);
    }
}

} // namespace

void readJetFile(const QString& path, const JetCopyProgress& progress)
{
    const JetReader reader(path);
    for (const QString& table : reader.tables()) {
        progress.reading();
        // The definitions are read for the errors this may raise; their contents are not needed.
        reader.columns(table);
        reader.indexes(table);
        reader.readRows(table, [&](const QVariantList&) { progress.reading(); });
    }
}

void writeJetCopy(const QString& source, const QString& target, JetCopyPurpose purpose,
                  const JetCopyProgress& progress)
{
    // Opened before the target is created, so a source that fails here leaves no new database
    // behind.
    const JetReader reader(source);
    progress.reading();
    // A rollback journal, so that no side file outlives the closed database.
    dao::OpenOptions options;
    options.sharedFolder = true;
    options.exclusive = true;
    dao::Database db = dao::Database::create(target, options);
    // Declared after the database, so on an error the guard is destroyed while the database still
    // exists.
    dao::TransactionGuard transaction(db);
    for (const QString& table : reader.tables()) {
        progress.reading();
        copyTable(reader, db, table, purpose, progress);
    }
    progress.writing();
    // Nothing is committed until every table and index is written, and the commit must come before
    // the close.
    transaction.commit();
    db.close();
}

} // namespace pendrel

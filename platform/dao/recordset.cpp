#include "platform/dao/recordset.h"

#include "platform/dao/catalog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <QRegularExpression>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// The criterion's value in the form the field's values take.
Value criterionValue(const Value& value, FieldType type)
{
    if (value.isNull())
        return value;
    try {
        switch (type) {
        case FieldType::Text:
        case FieldType::Memo: return Value(value.toString());
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long:
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency: return Value(value.toDouble());
        case FieldType::YesNo: return Value(value.toBool());
        case FieldType::DateTime: return Value(value.toDateTime());
        case FieldType::Undefined: return value;
        }
    } catch (const AppError&) {
        raiseDao(CriteriaMismatch);
    }
    return value;
}

// Orders two non-Null values: numbers by value, dates by time, else as texts.
int orderValues(const Value& a, const Value& b)
{
    if (a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind() == Value::Kind::DateTime && b.kind() == Value::Kind::DateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isNumber() || b.isNumber()) {
        try {
            const double x = a.toDouble(), y = b.toDouble();
            return x < y ? -1 : (x > y ? 1 : 0);
        } catch (const AppError&) {
            // a text that is no number: compared as text below
        }
    }
    return compareText(a.toString(), b.toString());
}

// Rows of a select whose columns come from one table can be changed, unless
// the select merges rows.
bool mergesRows(const QString& sql)
{
    static const QRegularExpression merging(
        u"\\b(distinct|group\\s+by|union|intersect|except)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return merging.match(sql).hasMatch();
}

} // namespace

Recordset::Recordset(Database& db, const QString& source, RecordsetType type,
                     const QList<Value>& params)
    : mConnection(db.connection()), mSet(true)
{
    checkOpen();
    static const QRegularExpression select(u"^\\s*select\\b"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    const bool canWrite = type == RecordsetType::Dynaset && !mConnection->readOnly;
    if (select.match(source).hasMatch())
        openQuery(source, params, canWrite);
    else
        openTable(source, canWrite);
    mColumnByName.reserve(mColumns.size());
    for (int i = int(mColumns.size()) - 1; i >= 0; --i)
        mColumnByName.insert(mColumns[i].def.name.toCaseFolded(), i);
    for (const Row& row : mRows)
        mLive += row.deleted ? 0 : 1;
    setPosition(0);
}

Recordset::~Recordset() = default;

void Recordset::openTable(const QString& name, bool canWrite)
{
    sqlite3* db = mConnection->handle();
    mTable = catalog::findTable(db, name);
    if (mTable.isEmpty())
        raiseDao(TableNotFound, name);
    QStringList names;
    for (const FieldDef& field : catalog::fields(db, mTable)) {
        mColumns.append({field, field.name});
        names.append(quoteName(field.name));
    }
    Statement query(db,
                    u"SELECT rowid, %1 FROM %2 ORDER BY rowid"_s.arg(names.join(u", "_s),
                                                                     quoteName(mTable)),
                    SqlContext::Read);
    while (query.step()) {
        Row row;
        row.rowid = query.value(0).toLongLong();
        for (int i = 0; i < mColumns.size(); ++i)
            row.values.append(query.value(i + 1, mColumns[i].def.type));
        mRows.append(row);
    }
    mUpdatable = canWrite;
    mReached = mRows.size() - 1;   // a table's count is known from the start
}

void Recordset::openQuery(const QString& sql, const QList<Value>& params, bool canWrite)
{
    sqlite3* db = mConnection->handle();
    Statement probe(db, sql, SqlContext::Read, params);
    if (probe.columnCount() == 0 || !probe.isReadOnly())
        raiseDao(InvalidOperation);

    // The one table all the columns come from, if there is one.
    QString table;
    bool oneTable = true;
    for (int i = 0; i < probe.columnCount(); ++i) {
        const QString columnTable = probe.tableName(i);
        if (columnTable.isEmpty())
            continue;
        if (table.isEmpty())
            table = columnTable;
        else if (compareText(table, columnTable) != 0)
            oneTable = false;
    }
    const QList<FieldDef> tableFields =
        oneTable && !table.isEmpty() ? catalog::fields(db, table) : QList<FieldDef>();
    for (int i = 0; i < probe.columnCount(); ++i) {
        Column column;
        column.def.name = probe.columnName(i);
        column.def.type = typeFromDeclared(probe.declaredType(i), &column.def.size);
        column.def.allowZeroLength = true;
        const QString origin = probe.originName(i);
        for (const FieldDef& field : tableFields) {
            if (!origin.isEmpty() && compareText(field.name, origin) == 0) {
                column.def = field;
                column.def.name = probe.columnName(i);
                column.origin = field.name;
            }
        }
        mColumns.append(column);
    }

    // An updatable select reads each row's rowid as an extra first column.
    std::unique_ptr<Statement> withRowid;
    if (canWrite && oneTable && !tableFields.isEmpty() && !mergesRows(sql)) {
        static const QRegularExpression select(u"^\\s*select\\s"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        const auto match = select.match(sql);
        try {
            withRowid = std::make_unique<Statement>(
                db, u"SELECT _rowid_ AS pendrel_rowid, "_s + sql.mid(match.capturedEnd()),
                SqlContext::Read, params);
        } catch (const AppError&) {
            withRowid.reset();   // no rowid to be had (a subquery, a join): read-only
        }
    }
    Statement& query = withRowid ? *withRowid : probe;
    const int first = withRowid ? 1 : 0;
    while (query.step()) {
        Row row;
        if (withRowid)
            row.rowid = query.value(0).toLongLong();
        for (int i = 0; i < mColumns.size(); ++i)
            row.values.append(query.value(i + first, mColumns[i].def.type));
        mRows.append(row);
    }
    if (withRowid) {
        mTable = catalog::findTable(db, table);
        mUpdatable = true;
    }
}

void Recordset::checkOpen() const
{
    if (!mSet)
        raiseError(91);
    if (mClosed || !mConnection || !mConnection->db)
        raiseDao(ObjectInvalid);
}

bool Recordset::eof() const
{
    checkOpen();
    return mLive == 0 || mPosition >= mRows.size();
}

bool Recordset::bof() const
{
    checkOpen();
    return mLive == 0 || mPosition < 0;
}

qsizetype Recordset::liveFrom(qsizetype from, int step) const
{
    for (qsizetype i = from; i >= 0 && i < mRows.size(); i += step)
        if (!mRows[i].deleted)
            return i;
    return step > 0 ? mRows.size() : -1;
}

void Recordset::setPosition(qsizetype position)
{
    mPosition = position;
    mMode = EditMode::None;
    if (position >= 0 && position < mRows.size())
        mReached = std::max(mReached, position);
}

void Recordset::moveFirst()
{
    checkOpen();
    if (mLive == 0)
        raiseDao(NoCurrentRecord);
    setPosition(liveFrom(0, 1));
}

void Recordset::moveLast()
{
    checkOpen();
    if (mLive == 0)
        raiseDao(NoCurrentRecord);
    setPosition(liveFrom(mRows.size() - 1, -1));
}

void Recordset::moveNext()
{
    if (eof())
        raiseDao(NoCurrentRecord);
    setPosition(liveFrom(mPosition + 1, 1));
}

void Recordset::movePrevious()
{
    if (bof())
        raiseDao(NoCurrentRecord);
    setPosition(liveFrom(mPosition - 1, -1));
}

int Recordset::recordCount() const
{
    checkOpen();
    int count = 0;
    for (qsizetype i = 0; i < mRows.size(); ++i)
        if (!mRows[i].deleted && (i <= mReached || mRows[i].added))
            ++count;
    return count;
}

bool Recordset::matches(const Row& row, int column, const Criterion& criterion,
                        const Value& wanted) const
{
    const Value& value = row.values[column];
    if (value.isNull() || wanted.isNull())
        return false;
    const int order = orderValues(value, wanted);
    switch (criterion.compare) {
    case Compare::Equal: return order == 0;
    case Compare::NotEqual: return order != 0;
    case Compare::Less: return order < 0;
    case Compare::LessOrEqual: return order <= 0;
    case Compare::Greater: return order > 0;
    case Compare::GreaterOrEqual: return order >= 0;
    }
    return false;
}

void Recordset::find(qsizetype from, const Criterion& criterion)
{
    checkOpen();
    const int column = columnIndex(criterion.field);
    const Value wanted = criterionValue(criterion.value, mColumns[column].def.type);
    for (qsizetype i = liveFrom(from, 1); i < mRows.size(); i = liveFrom(i + 1, 1)) {
        if (matches(mRows[i], column, criterion, wanted)) {
            setPosition(i);
            mNoMatch = false;
            return;
        }
    }
    mNoMatch = true;
}

void Recordset::findFirst(const Criterion& criterion)
{
    find(0, criterion);
}

void Recordset::findNext(const Criterion& criterion)
{
    find(std::max<qsizetype>(mPosition + 1, 0), criterion);
}

int Recordset::columnIndex(const QString& name) const
{
    const auto found = mColumnByName.constFind(name.toCaseFolded());
    if (found == mColumnByName.constEnd())
        raiseDao(ItemNotFound);
    return found.value();
}

const Recordset::Row& Recordset::currentRow() const
{
    if (eof() || bof())
        raiseDao(NoCurrentRecord);
    const Row& row = mRows[mPosition];
    if (row.deleted)
        raiseDao(RecordDeleted);
    return row;
}

QList<Value> Recordset::readRow(qint64 rowid, const QList<Value>& fallback) const
{
    QStringList names;
    for (const Column& column : mColumns)
        if (!column.origin.isEmpty())
            names.append(quoteName(column.origin));
    Statement query(*mConnection,
                    u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(names.join(u", "_s),
                                                               quoteName(mTable)),
                    SqlContext::Read, {rowid});
    if (!query.step())
        raiseDao(RecordDeleted);
    QList<Value> values = fallback;
    int next = 0;
    for (int i = 0; i < mColumns.size(); ++i)
        if (!mColumns[i].origin.isEmpty())
            values[i] = query.value(next++, mColumns[i].def.type);
    return values;
}

void Recordset::requireUpdatable() const
{
    checkOpen();
    if (!mUpdatable)
        raiseDao(ReadOnly);
}

void Recordset::addNew()
{
    requireUpdatable();
    mBuffer.clear();
    for (const Column& column : mColumns)
        mBuffer.append(column.def.type == FieldType::YesNo ? Value(false) : Value());
    mDirty = QList<bool>(mColumns.size(), false);
    mMode = EditMode::AddNew;
}

void Recordset::edit()
{
    requireUpdatable();
    currentRow();
    Row& row = mRows[mPosition];
    try {
        row.values = readRow(row.rowid, row.values);
    } catch (const AppError& error) {
        if (error.number() == RecordDeleted) {
            row.deleted = true;   // another user deleted it
            --mLive;
        }
        throw;
    }
    mBuffer = row.values;
    mDirty = QList<bool>(mColumns.size(), false);
    mMode = EditMode::Edit;
}

void Recordset::update()
{
    checkOpen();
    if (mMode == EditMode::None)
        raiseDao(UpdateWithoutEdit);
    QStringList names;
    QList<Value> params;
    for (int i = 0; i < mColumns.size(); ++i) {
        if (mDirty[i]) {
            names.append(quoteName(mColumns[i].origin));
            params.append(mBuffer[i]);
        }
    }
    sqlite3* db = mConnection->handle();
    if (mMode == EditMode::AddNew) {
        const QString sql = names.isEmpty()
            ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoteName(mTable))
            : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
                  quoteName(mTable), names.join(u", "_s),
                  QStringList(names.size(), u"?"_s).join(u", "_s));
        Statement(*mConnection, sql, SqlContext::Write, params).run();
        Row row;
        row.rowid = sqlite3_last_insert_rowid(db);
        row.values = readRow(row.rowid, mBuffer);
        row.added = true;
        const bool atEnd = mPosition >= mRows.size();
        mRows.append(row);
        ++mLive;
        if (atEnd)
            mPosition = mRows.size();
    } else if (!names.isEmpty()) {
        Row& row = mRows[mPosition];
        params.append(row.rowid);
        Statement(*mConnection,
                  u"UPDATE %1 SET %2 = ? WHERE rowid = ?"_s.arg(quoteName(mTable),
                                                                names.join(u" = ?, "_s)),
                  SqlContext::Write, params)
            .run();
        if (sqlite3_changes(db) == 0) {
            row.deleted = true;   // another user deleted it
            --mLive;
            mMode = EditMode::None;
            raiseDao(RecordDeleted);
        }
        row.values = readRow(row.rowid, mBuffer);
    }
    mMode = EditMode::None;
}

void Recordset::cancelUpdate()
{
    checkOpen();
    if (mMode == EditMode::None)
        raiseDao(UpdateWithoutEdit);
    mMode = EditMode::None;
}

void Recordset::deleteRecord()
{
    requireUpdatable();
    mMode = EditMode::None;
    currentRow();
    Row& row = mRows[mPosition];
    Statement(*mConnection, u"DELETE FROM %1 WHERE rowid = ?"_s.arg(quoteName(mTable)),
              SqlContext::Write, {row.rowid})
        .run();
    row.deleted = true;
    --mLive;
}

Value Recordset::field(const QString& name) const
{
    checkOpen();
    const int column = columnIndex(name);
    if (mMode != EditMode::None)
        return mBuffer[column];
    return currentRow().values[column];
}

void Recordset::setField(const QString& name, const Value& value)
{
    checkOpen();
    const int column = columnIndex(name);
    if (mMode == EditMode::None)
        raiseDao(UpdateWithoutEdit);
    if (mColumns[column].origin.isEmpty())
        raiseDao(ReadOnly);
    mBuffer[column] = valueForField(value, mColumns[column].def);
    mDirty[column] = true;
}

QList<FieldDef> Recordset::fields() const
{
    checkOpen();
    QList<FieldDef> result;
    for (const Column& column : mColumns)
        result.append(column.def);
    return result;
}

void Recordset::close()
{
    mClosed = true;
    mRows.clear();
    mBuffer.clear();
    mConnection.reset();
}

} // namespace pendrel::dao

#include "platform/dao/recordset.h"

#include "platform/dao/catalog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// Rows read at a time. Enough to make the cost of each read vanish, few
// enough that their values take little room.
constexpr int kChunkRows = 256;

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
        case FieldType::Counter:
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Currency: return Value(value.toDouble());
        case FieldType::YesNo: return Value(value.toBool());
        case FieldType::DateTime: return Value(value.toDateTime());
        case FieldType::LongBinary: return Value(value.toBinary());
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

// A select that orders by column position would be ordered by the rowid column
// put in front of its own.
bool ordersByPosition(const QString& sql)
{
    static const QRegularExpression position(
        u"\\border\\s+by\\s+(?:[^;]*?,\\s*)?\\d+\\s*(?:asc\\b|desc\\b)?\\s*"
        "(?:,|\\)|$|limit\\b|collate\\b|nulls\\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return position.match(sql).hasMatch();
}

// Sources of different texts kept on a connection at most; a program that
// builds many texts starts again from none when it reaches this.
constexpr qsizetype kKeptShapes = 256;
// Sets of changed fields whose SQL a shape keeps at most.
constexpr size_t kKeptWrites = 16;

} // namespace

// What a recordset learns of its source when it opens: the same for every
// recordset on that source text while the schema stays as it is, so the
// connection keeps it. It holds the SQL that reads and writes the rows too,
// made once rather than for every row.
struct RecordsetShape
{
    using Column = Recordset::Column;

    bool isTable = false;
    bool keep = true;          // false when it may come out otherwise next time
    QString querySql;          // a select: the text run, the rowid in front when first is 1
    int first = 0;             // a select: where its own columns start
    QString table;             // the table rows are read again from and written to
    QList<Column> columns;
    QList<int> computed;       // columns without a table column, in order
    QList<int> yesNo;          // yes/no columns, which a new row holds 0 in, not Null
    QHash<QString, int> byFolded;   // case-folded name -> the first column of that name
    QHash<QString, int> byName;     // each column's own spelling -> the same column

    QString readSql;           // one row's table columns by rowid
    QString chunkByKeySql;     // a chunk of rows' table columns by their rowids
    QString chunkSql;          // Table: the next chunk of rows after a rowid
    QString allKeysSql;        // Table: the keys after a rowid
    QString countSql;          // Table: the number of rows after a rowid
    QString lastKeySql;        // Table: the highest rowid
    QString deleteSql;         // one row by rowid

    // The SQL of inserts and updates by the fields they write: only the
    // fields set, so that other fields keep their defaults and the table's
    // update triggers on other fields do not fire.
    struct Write
    {
        bool insert = false;
        QList<bool> dirty;
        QString sql;
    };
    std::vector<Write> writes;

    // A select's columns, and the one table they come from when there is
    // one, from the prepared statement.
    void learn(Connection& connection, const Statement& query);
    // Makes the names and the SQL once the columns and table are known.
    void finish();
    const QString& writeSql(bool insert, const QList<bool>& dirty);
    // The column of that name, found without regard to case; -1 when none.
    int columnIndex(const QString& name) const;

    // The columns that the fields set after an addNew() or edit() named, in
    // the order they were set: a program sets the fields of a row in the same
    // order each time, so the n-th name is looked for first where it was
    // found before.
    std::vector<int> setOrder;
};

void RecordsetShape::learn(Connection& connection, const Statement& query)
{
    // The one table all the columns come from, if there is one.
    QString source;
    bool oneTable = true;
    for (int i = first; i < query.columnCount(); ++i) {
        const QString columnTable = query.tableName(i);
        if (columnTable.isEmpty())
            continue;
        if (source.isEmpty())
            source = columnTable;
        else if (compareText(source, columnTable) != 0)
            oneTable = false;
    }
    const QList<FieldDef> tableFields = oneTable && !source.isEmpty()
        ? catalog::fields(connection, source)
        : QList<FieldDef>();
    for (int i = first; i < query.columnCount(); ++i) {
        Column column;
        column.def.name = query.columnName(i);
        column.def.type = typeFromDeclared(query.declaredType(i), &column.def.size);
        column.def.allowZeroLength = true;
        const QString origin = query.originName(i);
        for (const FieldDef& field : tableFields) {
            if (!origin.isEmpty() && compareText(field.name, origin) == 0) {
                column.def = field;
                column.def.name = query.columnName(i);
                column.origin = field.name;
            }
        }
        columns.append(column);
    }
    if (first == 1 && oneTable && !tableFields.isEmpty())
        table = source;   // as the schema spells it
    finish();
}

void RecordsetShape::finish()
{
    computed.clear();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].origin.isEmpty())
            computed.append(i);
    yesNo.clear();
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].def.type == FieldType::YesNo)
            yesNo.append(i);
    byFolded.reserve(columns.size());
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        byFolded.insert(columns[i].def.name.toCaseFolded(), i);
    byName.reserve(columns.size());
    for (const Column& column : std::as_const(columns))
        byName.insert(column.def.name, byFolded.value(column.def.name.toCaseFolded()));
    if (table.isEmpty())
        return;

    QStringList names;
    for (const Column& column : std::as_const(columns))
        if (!column.origin.isEmpty())
            names.append(quoteName(column.origin));
    const QString list = names.join(u", "_s);
    const QString quoted = quoteName(table);
    readSql = u"SELECT rowid, %1 FROM %2 WHERE rowid = ?"_s.arg(list, quoted);
    chunkByKeySql = u"SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)"_s.arg(
        list, quoted, QStringList(kChunkRows, u"?"_s).join(u", "_s));
    chunkSql = u"SELECT rowid, %1 FROM %2 WHERE rowid > ? AND rowid <= ? ORDER BY rowid "
               "LIMIT %3"_s.arg(list, quoted)
                   .arg(kChunkRows);
    allKeysSql = u"SELECT rowid FROM %1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid"_s.arg(
        quoted);
    countSql = u"SELECT count(*) FROM %1 WHERE rowid > ? AND rowid <= ?"_s.arg(quoted);
    lastKeySql = u"SELECT max(rowid) FROM %1"_s.arg(quoted);
    deleteSql = u"DELETE FROM %1 WHERE rowid = ?"_s.arg(quoted);
}

const QString& RecordsetShape::writeSql(bool insert, const QList<bool>& dirty)
{
    for (const Write& write : writes)
        if (write.insert == insert && write.dirty == dirty)
            return write.sql;
    QStringList names;
    for (int i = 0; i < columns.size(); ++i)
        if (dirty[i])
            names.append(quoteName(columns[i].origin));
    QString sql;
    if (!insert)
        sql = u"UPDATE %1 SET %2 = ? WHERE rowid = ?"_s.arg(quoteName(table),
                                                            names.join(u" = ?, "_s));
    else if (names.isEmpty())
        sql = u"INSERT INTO %1 DEFAULT VALUES"_s.arg(quoteName(table));
    else
        sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(
            quoteName(table), names.join(u", "_s),
            QStringList(names.size(), u"?"_s).join(u", "_s));
    if (writes.size() >= kKeptWrites)
        writes.clear();
    writes.push_back({insert, dirty, sql});
    return writes.back().sql;
}

int RecordsetShape::columnIndex(const QString& name) const
{
    const auto same = byName.constFind(name);
    if (same != byName.constEnd())
        return same.value();
    return byFolded.value(name.toCaseFolded(), -1);
}

Recordset::Recordset(Database& db, const QString& source, RecordsetType type,
                     const QList<Value>& params)
    : mConnection(db.connection()), mSet(true)
{
    checkOpen();
    const bool canWrite = type == RecordsetType::Dynaset && !mConnection->readOnly;
    const int schemaVersion = mConnection->currentSchemaVersion();
    Connection::SchemaFacts* facts = mConnection->schemaFacts(schemaVersion);
    std::shared_ptr<RecordsetShape> shape = facts ? facts->shapes.value(source) : nullptr;
    bool isTable = false;
    if (shape) {
        isTable = shape->isTable;
    } else {
        static const QRegularExpression select(u"^\\s*select\\b"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        isTable = !select.match(source).hasMatch();
    }
    const bool learnt = !shape;
    if (isTable)
        openTable(source, canWrite, shape);
    else
        openQuery(source, params, canWrite, shape, schemaVersion);
    // Kept once the source proved sound. Facts read after the version are as
    // new as it or newer; newer ones are dropped when it is next read.
    if (learnt && facts && mShape->keep) {
        if (facts->shapes.size() >= kKeptShapes)
            facts->shapes.clear();
        facts->shapes.insert(source, mShape);
    }
    setPosition(liveFrom(0, 1));
}

Recordset::~Recordset() = default;

void Recordset::adopt(std::shared_ptr<RecordsetShape> shape)
{
    mShape = std::move(shape);
    mTable = mShape->table;
}

const QList<Recordset::Column>& Recordset::columns() const
{
    return mShape->columns;
}

void Recordset::openTable(const QString& name, bool canWrite,
                          std::shared_ptr<RecordsetShape> shape)
{
    if (!shape) {
        shape = std::make_shared<RecordsetShape>();
        shape->isTable = true;
        shape->table = catalog::findTable(mConnection->handle(), name);
        if (shape->table.isEmpty())
            raiseDao(TableNotFound, name);
        for (const FieldDef& field : catalog::fields(*mConnection, shape->table))
            shape->columns.append({field, field.name});
        shape->finish();
    }
    adopt(std::move(shape));
    mSource = Source::Table;
    mUpdatable = canWrite;

    // Rows added after this, by anyone, lie above the bound and are not met.
    Statement last(*mConnection, mShape->lastKeySql, SqlContext::Read);
    const Value bound = last.step() ? last.value(0) : Value();
    mLastKey = std::numeric_limits<qint64>::min();
    mExhausted = false;
    if (bound.isNull())
        exhaust();
    else
        mBound = bound.toLongLong();
}

void Recordset::openQuery(const QString& sql, const QList<Value>& params, bool canWrite,
                          std::shared_ptr<RecordsetShape> shape, int schemaVersion)
{
    sqlite3* db = mConnection->handle();
    // In place: a recordset opened on a kept shape costs no allocation for it.
    std::optional<Statement> query;
    if (shape) {
        // A shape is kept only under a known version.
        query.emplace(*mConnection, shape->querySql, SqlContext::Read, params, schemaVersion);
    } else {
        shape = std::make_shared<RecordsetShape>();
        // A select that does not merge rows reads each row's rowid as an extra
        // first column: the key its row is read again by.
        if (!mergesRows(sql) && !ordersByPosition(sql)) {
            static const QRegularExpression select(u"^\\s*select\\s"_s,
                                                   QRegularExpression::CaseInsensitiveOption);
            const auto match = select.match(sql);
            if (match.hasMatch()) {
                try {
                    shape->querySql =
                        u"SELECT _rowid_ AS pendrel_rowid, "_s + sql.mid(match.capturedEnd());
                    query.emplace(db, shape->querySql, SqlContext::Read, params);
                    shape->first = 1;
                } catch (const AppError& error) {
                    query.reset();   // no rowid to be had (a join, no table)
                    // A lock or a failing disk may let the probe pass next
                    // time; only what the text itself decides is kept.
                    const int number = error.number();
                    shape->keep = number == TableNotFound || number == TooFewParameters
                        || number == SyntaxError || number == ReservedError;
                }
            }
        }
        if (!query) {
            shape->querySql = sql;
            shape->first = 0;
            query.emplace(db, sql, SqlContext::Read, params);
        }
        if (query->columnCount() <= shape->first || !query->isReadOnly())
            raiseDao(InvalidOperation);
        shape->learn(*mConnection, *query);
    }
    adopt(std::move(shape));
    const int first = mShape->first;
    if (mTable.isEmpty()) {
        readHeld(*query, first);
        return;
    }
    // One pass collects the keys, the values of computed columns (they cannot
    // be read again by key) and the first chunk of rows.
    mSource = Source::Keys;
    sqlite3_stmt* handle = query->handle();
    while (query->step()) {
        if (sqlite3_column_type(handle, 0) == SQLITE_NULL) {
            // A view: its rows have no keys.
            mKeys.clear();
            mComputedValues.clear();
            mChunk.clear();
            mTable.clear();
            query->reset(params);
            readHeld(*query, first);
            return;
        }
        mKeys.append(sqlite3_column_int64(handle, 0));
        for (int column : mShape->computed)
            mComputedValues.append(query->value(column + 1, columns()[column].def.type));
        if (mChunk.size() < kChunkRows) {
            QList<Value> values;
            values.reserve(columns().size());
            for (int i = 0; i < columns().size(); ++i)
                values.append(query->value(i + 1, columns()[i].def.type));
            mChunk.append(values);
        }
    }
    mDeleted.assign(mKeys.size(), false);
    mLiveBase = mKeys.size();
    mUpdatable = canWrite;
    exhaust();
}

void Recordset::readHeld(Statement& query, int first)
{
    mSource = Source::Held;
    while (query.step()) {
        QList<Value> values;
        values.reserve(columns().size());
        for (int i = 0; i < columns().size(); ++i)
            values.append(query.value(i + first, columns()[i].def.type));
        mHeld.append(values);
    }
    mDeleted.assign(mHeld.size(), false);
    mLiveBase = mHeld.size();
    exhaust();
}

void Recordset::checkOpen() const
{
    if (!mSet)
        raiseError(91);
    if (mClosed || !mConnection || !mConnection->db)
        raiseDao(ObjectInvalid);
}

qsizetype Recordset::rowCount() const
{
    return mSource == Source::Held ? mHeld.size() : mKeys.size();
}

bool Recordset::hasRows() const
{
    return mLiveBase + mLiveAdded > 0;
}

bool Recordset::isAdded(qsizetype index) const
{
    return mExhausted && index >= mBaseEnd;
}

bool Recordset::eof() const
{
    checkOpen();
    return !hasRows() || mPosition >= rowCount();
}

bool Recordset::bof() const
{
    checkOpen();
    return !hasRows() || mPosition < 0;
}

void Recordset::fetchRows()
{
    if (mExhausted)
        return;
    Statement query(*mConnection, mShape->chunkSql, SqlContext::Read, {mLastKey, mBound});
    sqlite3_stmt* handle = query.handle();
    mChunk.clear();
    mChunkFirst = mKeys.size();
    int read = 0;
    while (query.step()) {
        ++read;
        mLastKey = sqlite3_column_int64(handle, 0);
        if (mAddedBelowBound.contains(mLastKey))
            continue;   // met at the end, with the other added rows
        QList<Value> values;
        values.reserve(columns().size());
        for (int i = 0; i < columns().size(); ++i)
            values.append(query.value(i + 1, columns()[i].def.type));
        mKeys.append(mLastKey);
        mDeleted.push_back(false);
        mChunk.append(values);
        ++mLiveBase;
        if (mUnreached > 0)
            --mUnreached;
    }
    if (read < kChunkRows)
        exhaust();
}

void Recordset::fetchAllKeys()
{
    if (mExhausted)
        return;
    Statement query(*mConnection, mShape->allKeysSql, SqlContext::Read, {mLastKey, mBound});
    sqlite3_stmt* handle = query.handle();
    while (query.step()) {
        mLastKey = sqlite3_column_int64(handle, 0);
        if (mAddedBelowBound.contains(mLastKey))
            continue;
        mKeys.append(mLastKey);
        mDeleted.push_back(false);
        ++mLiveBase;
    }
    exhaust();
}

void Recordset::exhaust()
{
    mExhausted = true;
    mBaseEnd = rowCount();
    mUnreached = 0;
    for (qint64 rowid : std::as_const(mPendingAdded)) {
        mKeys.append(rowid);
        mDeleted.push_back(false);
    }
    mPendingAdded.clear();
    mAddedBelowBound.clear();
}

QList<Value> Recordset::valuesFrom(const Statement& query, qsizetype index) const
{
    QList<Value> values;
    values.reserve(columns().size());
    qsizetype computed = index * mShape->computed.size();
    int next = 1;   // after the rowid
    for (int i = 0; i < columns().size(); ++i) {
        if (columns()[i].origin.isEmpty())
            values.append(mComputedValues.value(computed++));
        else
            values.append(query.value(next++, columns()[i].def.type));
    }
    return values;
}

QList<Value> Recordset::readRow(qsizetype index) const
{
    Statement query(*mConnection, mShape->readSql, SqlContext::Read, {mKeys[index]});
    if (!query.step())
        raiseDao(RecordDeleted);
    return valuesFrom(query, index);
}

void Recordset::loadChunk(qsizetype index, int step)
{
    const qsizetype first = step > 0 ? index : std::max<qsizetype>(0, index - kChunkRows + 1);
    const qsizetype end = step > 0 ? std::min<qsizetype>(rowCount(), index + kChunkRows)
                                   : index + 1;
    // One statement for the whole chunk: each statement run outside a
    // transaction takes and drops the file's lock.
    QList<Value> keys;
    keys.reserve(kChunkRows);
    QHash<qint64, qsizetype> slotOf;
    slotOf.reserve(end - first);
    for (qsizetype i = first; i < end; ++i) {
        if (!mDeleted[i]) {
            keys.append(mKeys[i]);
            slotOf.insert(mKeys[i], i);
        }
    }
    while (keys.size() < kChunkRows)
        keys.append(Value());
    // Filled aside, so that a failed read leaves the chunk as it was.
    QList<QList<Value>> chunk(end - first);
    std::vector<bool> found(end - first, false);
    Statement query(*mConnection, mShape->chunkByKeySql, SqlContext::Read, keys);
    while (query.step()) {
        const auto slot = slotOf.constFind(sqlite3_column_int64(query.handle(), 0));
        if (slot == slotOf.constEnd())
            continue;
        chunk[*slot - first] = valuesFrom(query, *slot);
        found[*slot - first] = true;
    }
    mChunk = std::move(chunk);
    mChunkFirst = first;
    for (qsizetype i = first; i < end; ++i)
        if (!mDeleted[i] && !found[i - first])
            markDeleted(i);   // another user deleted it
}

bool Recordset::visit(qsizetype index, int step, bool fresh)
{
    if (mDeleted[index])
        return false;
    if (mSource == Source::Held)
        return true;
    const bool inChunk = index >= mChunkFirst && index < mChunkFirst + mChunk.size();
    if (fresh) {
        Statement query(*mConnection, mShape->readSql, SqlContext::Read, {mKeys[index]});
        if (!query.step()) {
            markDeleted(index);   // another user deleted it
            return false;
        }
        if (!inChunk) {
            mChunk.clear();
            mChunkFirst = index;
            mChunk.append(QList<Value>());
        }
        mChunk[index - mChunkFirst] = valuesFrom(query, index);
        return true;
    }
    if (!inChunk)
        loadChunk(index, step);
    return !mDeleted[index];
}

const QList<Value>& Recordset::valuesAt(qsizetype index) const
{
    return mSource == Source::Held ? mHeld[index] : mChunk[index - mChunkFirst];
}

void Recordset::keepValues(qsizetype index, const QList<Value>& values)
{
    if (index == mPosition)
        mCurrent = values;
    if (mSource != Source::Held && index >= mChunkFirst && index < mChunkFirst + mChunk.size())
        mChunk[index - mChunkFirst] = values;
}

void Recordset::markDeleted(qsizetype index)
{
    mDeleted[index] = true;
    if (isAdded(index)) {
        --mLiveAdded;
    } else {
        --mLiveBase;
        if (index <= mReached)
            --mReachedLive;
    }
}

void Recordset::settle()
{
    // Deleted rows may have left none known while the table has more.
    while (!mExhausted && !hasRows())
        fetchRows();
}

qsizetype Recordset::liveFrom(qsizetype from, int step, bool fresh)
{
    for (qsizetype i = from; i >= 0; i += step) {
        if (i >= rowCount()) {
            while (step > 0 && !mExhausted && i >= rowCount())
                fetchRows();
            if (i >= rowCount())
                return rowCount();
        }
        if (visit(i, step, fresh))
            return i;
    }
    return -1;
}

void Recordset::setPosition(qsizetype position)
{
    mPosition = position;
    mMode = EditMode::None;
    if (position >= 0 && position < rowCount()) {
        mCurrent = valuesAt(position);
        const qsizetype own = mExhausted ? std::min(position, mBaseEnd - 1) : position;
        for (qsizetype i = mReached + 1; i <= own; ++i)
            mReachedLive += mDeleted[i] ? 0 : 1;
        mReached = std::max(mReached, own);
    } else {
        mCurrent.clear();
    }
    settle();
}

void Recordset::moveFirst()
{
    checkOpen();
    if (!hasRows())
        raiseDao(NoCurrentRecord);
    setPosition(liveFrom(0, 1, true));
}

void Recordset::moveLast()
{
    checkOpen();
    if (!hasRows())
        raiseDao(NoCurrentRecord);
    fetchAllKeys();
    setPosition(liveFrom(rowCount() - 1, -1, true));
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
    setPosition(liveFrom(mPosition - 1, -1, true));
}

int Recordset::recordCount() const
{
    checkOpen();
    if (mSource != Source::Table)
        return int(mReachedLive + mLiveAdded);
    if (!mExhausted && mUnreached < 0) {
        Statement count(*mConnection, mShape->countSql, SqlContext::Read, {mLastKey, mBound});
        qint64 unreached = count.step() ? count.value(0).toLongLong() : 0;
        for (qint64 rowid : mAddedBelowBound)
            unreached -= rowid > mLastKey ? 1 : 0;   // counted as added rows
        mUnreached = std::max<qint64>(unreached, 0);
    }
    return int(mLiveBase + (mExhausted ? 0 : mUnreached) + mLiveAdded);
}

bool Recordset::matches(const QList<Value>& row, int column, const Criterion& criterion,
                        const Value& wanted) const
{
    const Value& value = row[column];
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
    const Value wanted = criterionValue(criterion.value, columns()[column].def.type);
    for (qsizetype i = liveFrom(from, 1); i < rowCount(); i = liveFrom(i + 1, 1)) {
        if (matches(valuesAt(i), column, criterion, wanted)) {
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
    const int column = mShape->columnIndex(name);
    if (column < 0)
        raiseDao(ItemNotFound);
    return column;
}

void Recordset::requireCurrent() const
{
    if (eof() || bof())
        raiseDao(NoCurrentRecord);
    if (mDeleted[mPosition])
        raiseDao(RecordDeleted);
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
    // Made Null as a new list rather than copied from one, as each of its
    // values would be.
    mBuffer = QList<Value>(columns().size());
    for (int column : std::as_const(mShape->yesNo))
        mBuffer[column] = Value(false);
    mDirty = QList<bool>(columns().size(), false);
    mSetCount = 0;
    mMode = EditMode::AddNew;
}

void Recordset::edit()
{
    requireUpdatable();
    requireCurrent();
    QList<Value> values;
    try {
        values = readRow(mPosition);
    } catch (const AppError& error) {
        if (error.number() == RecordDeleted) {
            markDeleted(mPosition);   // another user deleted it
            settle();
        }
        throw;
    }
    keepValues(mPosition, values);
    mBuffer = values;
    mDirty = QList<bool>(columns().size(), false);
    mSetCount = 0;
    mMode = EditMode::Edit;
}

void Recordset::update()
{
    checkOpen();
    if (mMode == EditMode::None)
        raiseDao(UpdateWithoutEdit);
    // The changed fields are bound where the pending row holds them.
    QVarLengthArray<const Value*, 32> params;
    const qsizetype count = columns().size();
    const bool* dirty = mDirty.constData();
    const Value* buffer = mBuffer.constData();
    for (qsizetype i = 0; i < count; ++i)
        if (dirty[i])
            params.append(buffer + i);
    sqlite3* db = mConnection->handle();
    if (mMode == EditMode::AddNew) {
        Statement(*mConnection, mShape->writeSql(true, mDirty), SqlContext::Write,
                  params.constData(), params.size())
            .run();
        // The new row follows all the others; its values are read when it is
        // visited, but computed columns keep the pending row's.
        const qint64 rowid = sqlite3_last_insert_rowid(db);
        if (mExhausted) {
            const bool atEnd = mPosition >= rowCount();
            mKeys.append(rowid);
            mDeleted.push_back(false);
            for (int column : mShape->computed)
                mComputedValues.append(mBuffer[column]);
            if (atEnd)
                mPosition = rowCount();
        } else {
            mPendingAdded.append(rowid);
            if (rowid <= mBound)
                mAddedBelowBound.insert(rowid);
        }
        ++mLiveAdded;
    } else if (!params.isEmpty()) {
        const Value key(mKeys[mPosition]);
        params.append(&key);
        Statement(*mConnection, mShape->writeSql(false, mDirty), SqlContext::Write,
                  params.constData(), params.size())
            .run();
        if (sqlite3_changes(db) == 0) {
            markDeleted(mPosition);   // another user deleted it
            mMode = EditMode::None;
            settle();
            raiseDao(RecordDeleted);
        }
        keepValues(mPosition, readRow(mPosition));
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
    requireCurrent();
    Statement(*mConnection, mShape->deleteSql, SqlContext::Write, {mKeys[mPosition]}).run();
    markDeleted(mPosition);
    settle();
}

Value Recordset::field(const QString& name) const
{
    checkOpen();
    const int column = columnIndex(name);
    if (mMode != EditMode::None)
        return mBuffer[column];
    requireCurrent();
    return mCurrent[column];
}

void Recordset::setField(const QString& name, const Value& value)
{
    checkOpen();
    // Where the same name came at this place in the order before; a column
    // named exactly so is the one the name finds.
    int column = -1;
    std::vector<int>& order = mShape->setOrder;
    const size_t place = size_t(mSetCount);
    if (place < order.size()) {
        const QString& known = columns()[order[place]].def.name;
        if (known.size() == name.size()
            && std::equal(known.constData(), known.constData() + known.size(), name.constData()))
            column = order[place];
    }
    if (column < 0) {
        column = columnIndex(name);
        if (place < order.size())
            order[place] = column;
        else if (place == order.size() && place < size_t(columns().size()))
            order.push_back(column);
    }
    ++mSetCount;
    if (mMode == EditMode::None)
        raiseDao(UpdateWithoutEdit);
    if (columns()[column].origin.isEmpty())
        raiseDao(ReadOnly);
    mBuffer[column] = valueForField(value, columns()[column].def);
    mDirty[column] = true;
}

QList<FieldDef> Recordset::fields() const
{
    checkOpen();
    QList<FieldDef> result;
    for (const Column& column : columns())
        result.append(column.def);
    return result;
}

void Recordset::close()
{
    mClosed = true;
    mKeys = {};
    mDeleted = {};
    mComputedValues = {};
    mHeld = {};
    mPendingAdded = {};
    mAddedBelowBound = {};
    mChunk = {};
    mCurrent = {};
    mBuffer = {};
    mShape.reset();
    mConnection.reset();
}

} // namespace pendrel::dao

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
    setPosition(liveFrom(0, 1));
}

Recordset::~Recordset() = default;

void Recordset::openTable(const QString& name, bool canWrite)
{
    sqlite3* db = mConnection->handle();
    mTable = catalog::findTable(db, name);
    if (mTable.isEmpty())
        raiseDao(TableNotFound, name);
    for (const FieldDef& field : catalog::fields(db, mTable))
        mColumns.append({field, field.name});
    mSource = Source::Table;
    mUpdatable = canWrite;
    prepareReads();

    // Rows added after this, by anyone, lie above the bound and are not met.
    Statement last(*mConnection, u"SELECT max(rowid) FROM %1"_s.arg(quoteName(mTable)),
                   SqlContext::Read);
    const Value bound = last.step() ? last.value(0) : Value();
    mLastKey = std::numeric_limits<qint64>::min();
    mExhausted = false;
    if (bound.isNull())
        exhaust();
    else
        mBound = bound.toLongLong();
}

void Recordset::openQuery(const QString& sql, const QList<Value>& params, bool canWrite)
{
    sqlite3* db = mConnection->handle();
    // A select that does not merge rows reads each row's rowid as an extra
    // first column: the key its row is read again by.
    std::unique_ptr<Statement> query;
    int first = 0;
    if (!mergesRows(sql) && !ordersByPosition(sql)) {
        static const QRegularExpression select(u"^\\s*select\\s"_s,
                                               QRegularExpression::CaseInsensitiveOption);
        const auto match = select.match(sql);
        if (match.hasMatch()) {
            try {
                query = std::make_unique<Statement>(
                    db, u"SELECT _rowid_ AS pendrel_rowid, "_s + sql.mid(match.capturedEnd()),
                    SqlContext::Read, params);
                first = 1;
            } catch (const AppError&) {
                query.reset();   // no rowid to be had (a join, no table)
            }
        }
    }
    if (!query)
        query = std::make_unique<Statement>(db, sql, SqlContext::Read, params);
    if (query->columnCount() <= first || !query->isReadOnly())
        raiseDao(InvalidOperation);

    // The one table all the columns come from, if there is one.
    QString table;
    bool oneTable = true;
    for (int i = first; i < query->columnCount(); ++i) {
        const QString columnTable = query->tableName(i);
        if (columnTable.isEmpty())
            continue;
        if (table.isEmpty())
            table = columnTable;
        else if (compareText(table, columnTable) != 0)
            oneTable = false;
    }
    const QList<FieldDef> tableFields =
        oneTable && !table.isEmpty() ? catalog::fields(db, table) : QList<FieldDef>();
    for (int i = first; i < query->columnCount(); ++i) {
        Column column;
        column.def.name = query->columnName(i);
        column.def.type = typeFromDeclared(query->declaredType(i), &column.def.size);
        column.def.allowZeroLength = true;
        const QString origin = query->originName(i);
        for (const FieldDef& field : tableFields) {
            if (!origin.isEmpty() && compareText(field.name, origin) == 0) {
                column.def = field;
                column.def.name = query->columnName(i);
                column.origin = field.name;
            }
        }
        mColumns.append(column);
    }
    if (first == 1 && oneTable && !tableFields.isEmpty())
        mTable = table;   // as the schema spells it
    if (mTable.isEmpty()) {
        readHeld(*query, first);
        return;
    }

    // One pass collects the keys, the values of computed columns (they cannot
    // be read again by key) and the first chunk of rows.
    for (int i = 0; i < mColumns.size(); ++i)
        if (mColumns[i].origin.isEmpty())
            mComputed.append(i);
    mSource = Source::Keys;
    prepareReads();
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
        for (int column : std::as_const(mComputed))
            mComputedValues.append(query->value(column + 1, mColumns[column].def.type));
        if (mChunk.size() < kChunkRows) {
            QList<Value> values;
            values.reserve(mColumns.size());
            for (int i = 0; i < mColumns.size(); ++i)
                values.append(query->value(i + 1, mColumns[i].def.type));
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
        values.reserve(mColumns.size());
        for (int i = 0; i < mColumns.size(); ++i)
            values.append(query.value(i + first, mColumns[i].def.type));
        mHeld.append(values);
    }
    mDeleted.assign(mHeld.size(), false);
    mLiveBase = mHeld.size();
    exhaust();
}

void Recordset::prepareReads()
{
    QStringList names;
    for (const Column& column : std::as_const(mColumns))
        if (!column.origin.isEmpty())
            names.append(quoteName(column.origin));
    mReadSql = u"SELECT rowid, %1 FROM %2 WHERE rowid = ?"_s.arg(names.join(u", "_s),
                                                                 quoteName(mTable));
    mChunkByKeySql = u"SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)"_s.arg(
        names.join(u", "_s), quoteName(mTable),
        QStringList(kChunkRows, u"?"_s).join(u", "_s));
    mChunkSql = u"SELECT rowid, %1 FROM %2 WHERE rowid > ? AND rowid <= ? ORDER BY rowid "
                "LIMIT %3"_s.arg(names.join(u", "_s), quoteName(mTable))
                    .arg(kChunkRows);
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
    Statement query(*mConnection, mChunkSql, SqlContext::Read, {mLastKey, mBound});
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
        values.reserve(mColumns.size());
        for (int i = 0; i < mColumns.size(); ++i)
            values.append(query.value(i + 1, mColumns[i].def.type));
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
    Statement query(*mConnection,
                    u"SELECT rowid FROM %1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid"_s.arg(
                        quoteName(mTable)),
                    SqlContext::Read, {mLastKey, mBound});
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
    values.reserve(mColumns.size());
    qsizetype computed = index * mComputed.size();
    int next = 1;   // after the rowid
    for (int i = 0; i < mColumns.size(); ++i) {
        if (mColumns[i].origin.isEmpty())
            values.append(mComputedValues.value(computed++));
        else
            values.append(query.value(next++, mColumns[i].def.type));
    }
    return values;
}

QList<Value> Recordset::readRow(qsizetype index) const
{
    Statement query(*mConnection, mReadSql, SqlContext::Read, {mKeys[index]});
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
    Statement query(*mConnection, mChunkByKeySql, SqlContext::Read, keys);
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
        Statement query(*mConnection, mReadSql, SqlContext::Read, {mKeys[index]});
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
        Statement count(*mConnection,
                        u"SELECT count(*) FROM %1 WHERE rowid > ? AND rowid <= ?"_s.arg(
                            quoteName(mTable)),
                        SqlContext::Read, {mLastKey, mBound});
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
    const Value wanted = criterionValue(criterion.value, mColumns[column].def.type);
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
    const auto found = mColumnByName.constFind(name.toCaseFolded());
    if (found == mColumnByName.constEnd())
        raiseDao(ItemNotFound);
    return found.value();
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
    mBuffer.clear();
    for (const Column& column : mColumns)
        mBuffer.append(column.def.type == FieldType::YesNo ? Value(false) : Value());
    mDirty = QList<bool>(mColumns.size(), false);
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
        // The new row follows all the others; its values are read when it is
        // visited, but computed columns keep the pending row's.
        const qint64 rowid = sqlite3_last_insert_rowid(db);
        if (mExhausted) {
            const bool atEnd = mPosition >= rowCount();
            mKeys.append(rowid);
            mDeleted.push_back(false);
            for (int column : std::as_const(mComputed))
                mComputedValues.append(mBuffer[column]);
            if (atEnd)
                mPosition = rowCount();
        } else {
            mPendingAdded.append(rowid);
            if (rowid <= mBound)
                mAddedBelowBound.insert(rowid);
        }
        ++mLiveAdded;
    } else if (!names.isEmpty()) {
        params.append(mKeys[mPosition]);
        Statement(*mConnection,
                  u"UPDATE %1 SET %2 = ? WHERE rowid = ?"_s.arg(quoteName(mTable),
                                                                names.join(u" = ?, "_s)),
                  SqlContext::Write, params)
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
    Statement(*mConnection, u"DELETE FROM %1 WHERE rowid = ?"_s.arg(quoteName(mTable)),
              SqlContext::Write, {mKeys[mPosition]})
        .run();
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
    mKeys = {};
    mDeleted = {};
    mComputedValues = {};
    mHeld = {};
    mPendingAdded = {};
    mAddedBelowBound = {};
    mChunk = {};
    mCurrent = {};
    mBuffer = {};
    mConnection.reset();
}

} // namespace pendrel::dao

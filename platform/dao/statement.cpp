/*
 * Runs one SQL statement on a SQLite connection, from preparation through bound parameters to
 * typed result columns. Construction takes a kept statement from the connection or prepares a new
 * one, then binds the parameters; the caller steps through the rows and reads columns of the
 * current one. Destruction hands the statement back to the connection for reuse, or finalizes it
 * when no Connection is known for the handle. Separate helpers quote names and texts for SQL and
 * convert a value to what a field of a given type may store.
 */
#include "platform/dao/statement.h"

#include "platform/errors/apperror.h"

#include <sqlite3.h>

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// SQLite answers a null pointer where a column has no such text, as for the declared type or
// origin of an expression; that becomes a null QString.
QString columnText(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Writes the text as UTF-8 at `out`, which has room for three bytes a unit;
// the number of bytes written, or -1 (the text left to QString::toUtf8) when
// it holds a surrogate, whose writing toUtf8 decides (an unpaired one).
qsizetype writeUtf8(QStringView text, char* out)
{
    char* next = out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One unit gives one to three bytes: U+00E9 becomes C3 A9, U+20AC becomes E2 82 AC.
        if (u < 0x80) {
            *next++ = char(u);
        } else if (u < 0x800) {
            *next++ = char(0xC0 | (u >> 6));
            *next++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *next++ = char(0xE0 | (u >> 12));
            *next++ = char(0x80 | ((u >> 6) & 0x3F));
            *next++ = char(0x80 | (u & 0x3F));
        } else {
            // Bytes already written stay in the buffer, but the caller does not advance past them,
            // so the next text overwrites them.
            return -1;
        }
    }
    return next - out;
}

// Binds one value with SQLite keeping its own copy, since the byte arrays made here are gone when
// their case ends. Indexes count from 1.
void bindValue(sqlite3* db, sqlite3_stmt* stmt, int index, const Value& value)
{
    int rc = SQLITE_OK;
    switch (value.kind()) {
    case Value::Kind::Null: rc = sqlite3_bind_null(stmt, index); break;
    case Value::Kind::Integer: rc = sqlite3_bind_int64(stmt, index, value.toLongLong()); break;
    case Value::Kind::Double: rc = sqlite3_bind_double(stmt, index, value.toDouble()); break;
    case Value::Kind::Text:
    case Value::Kind::DateTime: {
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(stmt, index, text.constData(), int(text.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Binary: {
        // An empty array still has a non-null data pointer, so it is bound as a blob of no bytes
        // and not as Null.
        const QByteArray bytes = value.toBinary();
        rc = sqlite3_bind_blob(stmt, index, bytes.constData(), int(bytes.size()),
                               SQLITE_TRANSIENT);
        break;
    }
    }
    if (rc != SQLITE_OK)
        raiseSqlite(db, rc, SqlContext::Read);
}

// Number of code points, as SQLite's length() counts them.
qsizetype codePoints(const QString& text)
{
    // A surrogate pair counts once, by its high half: a letter followed by an emoji is three units
    // but two code points.
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text[i].isLowSurrogate())
            ++count;
    return count;
}

// A whole number within [low, high], else 3349.
Value wholeNumber(const Value& value, qint64 low, qint64 high)
{
    qint64 number = 0;
    try {
        number = value.toLongLong();
    } catch (const AppError& error) {
        // A conversion that fails with number 6 is reported like a number outside the range; other
        // failures mean the value is no number.
        raiseDao(error.number() == 6 ? NumericOverflow : ConversionError);
    }
    if (number < low || number > high)
        raiseDao(NumericOverflow);
    return Value(number);
}

// Leaves the range to the caller: a failed conversion is a ConversionError here, whatever its
// number.
double realNumber(const Value& value)
{
    try {
        return value.toDouble();
    } catch (const AppError&) {
        raiseDao(ConversionError);
    }
}

} // namespace

// Doubles quotes inside the name, so that a"b becomes "a""b" and cannot end the identifier early.
QString quoteName(const QString& name)
{
    QString quoted = name;
    return u'"' + quoted.replace(u'"', u"\"\""_s) + u'"';
}

// The same for a text literal: O'Neil becomes 'O''Neil'.
QString quoteText(const QString& text)
{
    QString quoted = text;
    return u'\'' + quoted.replace(u'\'', u"''"_s) + u'\'';
}

// For callers with only the raw handle. Result columns are checked against the current schema when
// the handle belongs to a Connection.
Statement::Statement(sqlite3* db, const QString& sql, SqlContext context,
                     const QList<Value>& params)
    : mDb(db), mContext(context)
{
    if (!db)
        raiseDao(ObjectInvalid);
    takeOrPrepare(Connection::find(db), sql, true);
    bind(params);
}

// Skips the schema check, so a kept statement is used as it is, without reading the version first.
Statement::Statement(Connection& connection, const QString& sql, SqlContext context,
                     const QList<Value>& params)
    : mDb(connection.handle()), mContext(context)
{
    takeOrPrepare(&connection, sql, false);
    bind(params);
}

// The pointers and their values need to live only for this call, as the texts are copied while
// binding.
Statement::Statement(Connection& connection, const QString& sql, SqlContext context,
                     const Value* const* params, qsizetype count)
    : mDb(connection.handle()), mContext(context)
{
    takeOrPrepare(&connection, sql, false);
    bind(std::span<const Value* const>(params, size_t(count)));
}

// Takes the schema version the caller has already read, which spares reading it again; a negative
// one makes takeOrPrepare read it.
Statement::Statement(Connection& connection, const QString& sql, SqlContext context,
                     const QList<Value>& params, int schemaVersion)
    : mDb(connection.handle()), mContext(context)
{
    takeOrPrepare(&connection, sql, true, schemaVersion);
    bind(params);
}

void Statement::takeOrPrepare(Connection* connection, const QString& sql,
                              bool currentSchemaOnly, int currentVersion)
{
    // Called only where the version is needed, because reading it touches the file and can meet a
    // lock.
    const auto current = [&] {
        return currentVersion >= 0 ? currentVersion : connection->currentSchemaVersion();
    };
    if (!connection) {
        prepare(sql);
        return;
    }
    mCache = connection;
    mSql = sql;
    // Only statements with result columns can show those of an older schema;
    // the others (BEGIN, writes) never read the version, so they never wait
    // twice for a lock.
    mStmt = connection->takeStatement(sql, &mSchemaVersion);
    if (mStmt && currentSchemaOnly && sqlite3_column_count(mStmt) > 0) {
        // When the version cannot be read the file is locked, and the kept
        // statement fails on its first step as preparing it would.
        const int version = current();
        // A statement kept from version 4 is dropped when the file is at 5, and prepared anew
        // below.
        if (version >= 0 && version != mSchemaVersion) {
            connection->discard(mStmt);
            mStmt = nullptr;
        }
    }
    if (mStmt)
        return;
    // Noted before preparing, to tell afterwards whether the statement was built from an older
    // schema than the file's.
    const int loaded = connection->loadedSchemaVersion();
    prepare(sql);
    // Marks the version as unchecked. It equals no version that can be read, so a later use that
    // asks for the current schema does not accept the statement on it.
    mSchemaVersion = -1;
    if (currentSchemaOnly && sqlite3_column_count(mStmt) > 0) {
        // Prepared from the connection's copy of the schema, which may be
        // older than the file's: brought up to date, and prepared again when
        // it was not.
        mSchemaVersion = current();
        if (mSchemaVersion >= 0 && mSchemaVersion != loaded) {
            sqlite3_finalize(mStmt);
            mStmt = nullptr;
            prepare(sql);
        }
    }
}

void Statement::prepare(const QString& sql)
{
    // Must outlive the checks below, since the tail points into it.
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(mDb, text.constData(), int(text.size()), &mStmt, &tail);
    if (rc != SQLITE_OK)
        raiseSqlite(mDb, rc, mContext);
    // SQLite reports success without a statement when the text is empty or holds only comments.
    if (!mStmt)
        raiseDao(SyntaxError, sql);
    // One statement per text: "SELECT 1; SELECT 2" is refused, while a lone extra semicolon
    // passes.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";") {
        // A constructor that throws runs no destructor, so the statement has to be finalized here.
        sqlite3_finalize(mStmt);
        mStmt = nullptr;
        raiseDao(CharactersAfterEnd);
    }
}

void Statement::bind(const QList<Value>& params)
{
    QVarLengthArray<const Value*, 32> where;
    where.reserve(params.size());
    for (const Value& param : params)
        where.append(&param);
    bind(std::span<const Value* const>(where.constData(), size_t(where.size())));
}

// Works in two passes: the first writes all texts into the buffer and notes where each ends, the
// second binds the slices. For "ab", 5 and "é" the buffer gets 9 bytes and the ends are 2, -1 and
// 4, so the last text is the two bytes from offset 2.
void Statement::bind(std::span<const Value* const> params)
{
    try {
        // Texts are bound from the statement's own buffer, which outlives
        // the bindings (release() clears them first), so SQLite need not
        // copy each one. The buffer gets room for all of them at once (three
        // bytes a unit at most), as growing it would move it.
        qsizetype needed = 0;
        for (const Value* param : params)
            if (const QString* text = param->textIf())
                needed += text->size() * 3;
        mText.resize(needed);
        QVarLengthArray<qsizetype, 32> ends(qsizetype(params.size()));
        qsizetype used = 0;
        for (size_t i = 0; i < params.size(); ++i) {
            const QString* text = params[i]->textIf();
            const qsizetype written = text ? writeUtf8(*text, mText.data() + used) : -1;
            used += std::max<qsizetype>(written, 0);
            // -1 sends the parameter through bindValue: it is no text, or a text with a surrogate.
            ends[i] = written < 0 ? -1 : used;
        }
        qsizetype from = 0;
        for (int i = 0; i < int(params.size()); ++i) {
            if (ends[i] < 0) {
                bindValue(mDb, mStmt, i + 1, *params[i]);
                continue;
            }
            const int rc = sqlite3_bind_text(mStmt, i + 1, mText.constData() + from,
                                             int(ends[i] - from), SQLITE_STATIC);
            if (rc != SQLITE_OK)
                raiseSqlite(mDb, rc, SqlContext::Read);
            from = ends[i];
        }
    } catch (...) {
        // The exception leaves the constructor, whose destructor then does not run, so the
        // statement is released here.
        release();
        throw;
    }
}

void Statement::release()
{
    if (mCache && mStmt)
        mCache->giveBack(mSql, mStmt, mSchemaVersion);
    else
        sqlite3_finalize(mStmt);
    // Makes a second release harmless, as finalizing a null statement does nothing.
    mStmt = nullptr;
}

// The body runs before the members are destroyed, so the text buffer still exists while the
// statement is let go.
Statement::~Statement()
{
    release();
}

bool Statement::step()
{
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW)
        return true;
    // Stepping again after false would run the statement from the start.
    if (rc == SQLITE_DONE)
        return false;
    // The error belongs to the statement; reset it so that the connection's
    // message describes it.
    sqlite3_reset(mStmt);
    raiseSqlite(mDb, rc, mContext);
}

void Statement::run()
{
    // Rows are dropped; stepping to the end is what completes the statement.
    while (step()) {
    }
}

void Statement::reset(const QList<Value>& params)
{
    // SQLite refuses new bindings on a statement in the middle of its rows, so the reset comes
    // first. Clearing makes parameters past the end of the list Null instead of keeping their old
    // values.
    sqlite3_reset(mStmt);
    sqlite3_clear_bindings(mStmt);
    for (int i = 0; i < params.size(); ++i)
        bindValue(mDb, mStmt, i + 1, params[i]);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(mStmt);
}

QString Statement::columnName(int column) const
{
    return columnText(sqlite3_column_name(mStmt, column));
}

QString Statement::declaredType(int column) const
{
    return columnText(sqlite3_column_decltype(mStmt, column));
}

QString Statement::tableName(int column) const
{
    return columnText(sqlite3_column_table_name(mStmt, column));
}

QString Statement::originName(int column) const
{
    return columnText(sqlite3_column_origin_name(mStmt, column));
}

bool Statement::isReadOnly() const
{
    return sqlite3_stmt_readonly(mStmt) != 0;
}

// What is stored in the row decides the kind of the result; the field type matters only for yes/no
// numbers, where any nonzero one such as -1 is true, and for dates kept as text.
Value Statement::value(int column, FieldType type) const
{
    switch (sqlite3_column_type(mStmt, column)) {
    case SQLITE_NULL: return Value();
    case SQLITE_INTEGER: {
        const qint64 number = sqlite3_column_int64(mStmt, column);
        if (type == FieldType::YesNo)
            return Value(number != 0);
        return Value(number);
    }
    case SQLITE_FLOAT: {
        const double number = sqlite3_column_double(mStmt, column);
        if (type == FieldType::YesNo)
            return Value(number != 0);
        return Value(number);
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(mStmt, column));
        return Value(QByteArray(data, sqlite3_column_bytes(mStmt, column)));
    }
    default: {
        const QString text = QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column)),
            sqlite3_column_bytes(mStmt, column));
        if (type == FieldType::DateTime) {
            const QDateTime date = dateFromStoredText(text);
            if (date.isValid())
                return Value(date);
        }
        // A text in a date field that does not parse is returned as text, so the stored content is
        // not lost.
        return Value(text);
    }
    }
}

QByteArrayView Statement::utf8(int column) const
{
    // Fetched before the byte count, as this call may convert the value. The view points into
    // SQLite's memory and ends with the next step, reset or release.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(mStmt, column)) : QByteArrayView();
}

Value valueForField(const Value& value, const FieldDef& field)
{
    // Comes before the Null check because a yes/no field holds no Null: it becomes false. Other
    // types pass Null on; whether the field allows it is not checked here.
    if (field.type == FieldType::YesNo) {
        if (value.isNull())
            return Value(false);
        try {
            return Value(value.toBool());
        } catch (const AppError&) {
            raiseDao(ConversionError);
        }
    }
    if (value.isNull())
        return value;
    switch (field.type) {
    case FieldType::Text:
    case FieldType::Memo: {
        if (value.kind() == Value::Kind::Binary)
            raiseDao(ConversionError);
        // A text is kept as it is; no more units than the size allows holds
        // no more code points either.
        const QString* given = value.textIf();
        const QString text = given ? QString() : value.toString();
        const QString& checked = given ? *given : text;
        if (field.type == FieldType::Text) {
            const qsizetype limit = fieldSize(field.type, field.size);
            // The cheap unit count comes first. With a limit of 10, six emoji are 12 units but six
            // code points, and fit.
            if (checked.size() > limit && codePoints(checked) > limit)
                raiseDao(FieldTooSmall);
        }
        return given ? value : Value(text);
    }
    case FieldType::Byte: return wholeNumber(value, 0, 255);
    case FieldType::Integer: return wholeNumber(value, -32768, 32767);
    case FieldType::Long:
    case FieldType::Counter: return wholeNumber(value, INT32_MIN, INT32_MAX);
    case FieldType::Single: {
        const double number = realNumber(value);
        if (std::isfinite(number) && std::fabs(number) > 3.402823466e38)
            raiseDao(NumericOverflow);
        // Rounds to single precision, so what is stored is what such a field can hold: 0.1 becomes
        // about 0.100000001.
        return Value(double(float(number)));
    }
    case FieldType::Double: return Value(realNumber(value));
    // Keeps four decimals, halves away from zero: 1.23456 becomes 1.2346.
    case FieldType::Currency: return Value(std::round(realNumber(value) * 10000.0) / 10000.0);
    case FieldType::DateTime:
        if (value.kind() == Value::Kind::DateTime)
            return value;
        // Only dates and texts that parse as one are taken; a plain number is a ConversionError.
        if (value.kind() == Value::Kind::Text) {
            const QDateTime date = dateFromStoredText(value.toString().trimmed());
            if (date.isValid())
                return Value(date);
        }
        raiseDao(ConversionError);
    case FieldType::LongBinary:
        if (value.kind() != Value::Kind::Binary)
            raiseDao(ConversionError);
        return value;
    case FieldType::YesNo:
    // Yes/no has returned above, so only an undefined type gets here, and its value passes
    // unchanged.
    case FieldType::Undefined: break;
    }
    return value;
}

} // namespace pendrel::dao

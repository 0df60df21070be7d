#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/fielddef.h"
#include "platform/dao/value.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <span>

struct sqlite3;
struct sqlite3_stmt;

namespace pendrel::dao {

// One prepared SQLite statement with bound parameters; every failure raises
// the engine error that stands for it (see raiseSqlite).
class Statement
{
public:
    // Prepares one statement; text after it (a second statement) raises 3142.
    // On the handle of a Database it reuses a statement that connection
    // keeps for that SQL text under the current schema, and keeps it there
    // again afterwards.
    Statement(sqlite3* db, const QString& sql, SqlContext context,
              const QList<Value>& params = {});
    // The same, reusing a statement the connection keeps for that SQL text
    // and keeping it there again afterwards.
    Statement(Connection& connection, const QString& sql, SqlContext context,
              const QList<Value>& params = {});
    // The same, with the parameters given by where they are (`count` of
    // them): a caller that holds the values already binds them without
    // copying each one.
    Statement(Connection& connection, const QString& sql, SqlContext context,
              const Value* const* params, qsizetype count);
    // As on the handle of a Database, for a caller that has just read the
    // schema's version (Connection::currentSchemaVersion) and need not have
    // it read again.
    Statement(Connection& connection, const QString& sql, SqlContext context,
              const QList<Value>& params, int schemaVersion);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Runs to the next row: true while there is one.
    bool step();
    // Runs a statement that returns no rows to its end.
    void run();
    // Makes the statement ready to run again with these parameters.
    void reset(const QList<Value>& params);

    int columnCount() const;
    QString columnName(int column) const;
    // The declared type, the table and the table column a result column comes
    // from; empty for computed columns.
    QString declaredType(int column) const;
    QString tableName(int column) const;
    QString originName(int column) const;
    bool isReadOnly() const;

    // The value of a result column, read as a field of that type.
    Value value(int column, FieldType type = FieldType::Undefined) const;
    // A result column's text as SQLite holds it, UTF-8, valid until the next
    // step; a null view for Null. Large reads use it to spare a copy per value.
    QByteArrayView utf8(int column) const;

    sqlite3_stmt* handle() const { return mStmt; }

private:
    // currentVersion: the schema's version as the caller read it, or -1.
    void takeOrPrepare(Connection* connection, const QString& sql, bool currentSchemaOnly,
                       int currentVersion = -1);
    void release();
    void prepare(const QString& sql);
    void bind(const QList<Value>& params);
    void bind(std::span<const Value* const> params);

    sqlite3* mDb;
    sqlite3_stmt* mStmt = nullptr;
    SqlContext mContext;
    Connection* mCache = nullptr;   // where the statement goes back to
    QString mSql;
    int mSchemaVersion = -1;        // that it was prepared under, when known
    QVarLengthArray<char, 1024> mText;   // the bound texts, as UTF-8
};

// An SQL identifier in double quotes.
QString quoteName(const QString& name);
// An SQL string literal in single quotes.
QString quoteText(const QString& text);

// A value made fit for a field of that definition before it is written: a
// text longer than the field raises 3163, a value that does not convert
// raises 3421, a number out of the type's range 3349; Null in a yes/no field
// becomes 0 and any true value -1.
Value valueForField(const Value& value, const FieldDef& field);

} // namespace pendrel::dao

#pragma once

#include "data/legacy/jetreadingcopy.h"
#include "platform/dao/value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace pendrel {

// The columns of a source table, matched by name without regard to case.
class SourceColumns
{
public:
    explicit SourceColumns(QStringList names);
    const QStringList& names() const { return mNames; }
    // The position of a column, -1 when the table has none of that name.
    int indexOf(const QString& name) const;

private:
    QStringList mNames;
    QHash<QString, int> mExact;   // by name as stored
    QHash<QString, int> mIndex;   // by lower-case name
};

// One row of a source table. A Null value stays distinct from the empty text.
class SourceRow
{
public:
    // `storedDates`: the columns whose values are dates still in their
    // stored text, read as dates when first asked for.
    SourceRow(std::shared_ptr<const SourceColumns> columns, QList<dao::Value> values,
              QList<bool> storedDates = {});

    bool has(const QString& column) const;
    // The value of a column; a column the table lacks raises 3265.
    const dao::Value& value(const QString& column) const;
    // The same by the column's position in columns().
    const dao::Value& valueAt(int index) const;
    // The value as text: Null gives the empty text, a date its short date
    // form. A column the table lacks raises 3265.
    QString text(const QString& column) const;

    const SourceColumns& columns() const { return *mColumns; }

private:
    std::shared_ptr<const SourceColumns> mColumns;
    mutable QList<dao::Value> mValues;
    mutable QList<bool> mStoredDates;
};

// A value as the text that an import record carries: Null gives the empty
// text, a date its short date form (with the time of day when it has one).
QString sourceText(const dao::Value& value);

// A database file that an import reads from, never writes to: a database of
// this program (SQLite) or a legacy Jet file (".mdb", ".fxt"). Table and
// column names match without regard to case; a missing table raises 3078, a
// missing column 3265.
class SourceDatabase
{
public:
    // Opens the file read-only, leaving its folder as it was; its first
    // bytes decide how it is read. A missing file raises 3024, one that
    // cannot be read 3051, one that is no database of either kind (a pipe, a
    // socket, a device among them) 3343, a damaged legacy file 3049.
    // `legacyOwner`: whose a legacy file is (see JetReadingCopy); one of this
    // program's that the start could not convert counts as damaged.
    static std::unique_ptr<SourceDatabase> open(
        const QString& path, LegacyFileOf legacyOwner = LegacyFileOf::AnotherProgram);

    virtual ~SourceDatabase() = default;

    virtual bool hasTable(const QString& table) const = 0;
    virtual qint64 rowCount(const QString& table) const = 0;
    // Hands the rows of a table to `visit` in stored order, one at a time,
    // until it returns false.
    virtual void readRows(const QString& table,
                          const std::function<bool(const SourceRow&)>& visit) const = 0;
    // The rows of a table whose `column` holds `key`, in stored order.
    virtual QList<SourceRow> rowsWhere(const QString& table, const QString& column,
                                       qint64 key) const = 0;
};

} // namespace pendrel

#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <initializer_list>
#include <optional>
#include <utility>

namespace pendrel {

// Error number of a column that a row does not have ("Item not found in
// this collection.").
inline constexpr int ItemNotFoundInCollection = 3265;

// One row of a recordset as the name and address routines read it: columns
// by name without regard to case. A recordset positioned on a row, or a
// plain record, implements it.
class Row
{
public:
    virtual ~Row() = default;

    // The value of the named column: std::nullopt when the row has no such
    // column, a null QVariant when the column holds Null.
    virtual std::optional<QVariant> column(QStringView name) const = 0;
};

// The value of the named column; raises error 3265 when the row lacks it.
QVariant field(const Row& row, QStringView name);

// Whether a value is Null.
bool isNullValue(const QVariant& value);

// The value as text, Null as the empty text.
QString textOrEmpty(const QVariant& value);

// A row held in memory: named values in order, names matched without regard
// to case (the first of equal names wins).
class RecordRow : public Row
{
public:
    RecordRow() = default;
    RecordRow(std::initializer_list<std::pair<QString, QVariant>> columns);

    // Sets a column's value, adding the column when the row lacks it.
    void set(const QString& name, const QVariant& value);
    // Takes a column out of the row.
    void remove(QStringView name);

    std::optional<QVariant> column(QStringView name) const override;

private:
    int indexOf(QStringView name) const;

    QList<std::pair<QString, QVariant>> mColumns;
};

} // namespace pendrel

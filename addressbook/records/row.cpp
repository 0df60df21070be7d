/*
 * Finds a column by scanning the name and value pairs from the front, comparing names without
 * regard to case. An absent column travels as an empty optional until field() turns it into a
 * raised error, whereas a Null value passes through as an ordinary value and becomes empty text
 * only in textOrEmpty().
 */
#include "addressbook/records/row.h"

#include "platform/errors/apperror.h"

namespace pendrel {

namespace {

// Whether two column names are equal without regard to case; plain ASCII
// names, the usual case, are compared without the general case folding.
bool sameColumnName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // A unit outside ASCII where the names differ hands both whole names to Qt, so the units
        // already matched do not affect the answer.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Only capitals are shifted, by 0x20: 'T' (0x54) becomes 't' (0x74), so "CiTy" equals
        // "city".
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QVariant field(const Row& row, QStringView name)
{
    std::optional<QVariant> value = row.column(name);
    if (!value)
        raiseError(ItemNotFoundInCollection, QStringLiteral("Item not found in this collection."));
    // Dereferencing relies on raiseError() not returning when the column is absent.
    return *std::move(value);
}

bool isNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

QString textOrEmpty(const QVariant& value)
{
    if (isNullValue(value))
        return QString();
    // Most values are texts already: no conversion needed.
    if (value.metaType() == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(value.constData());
    return value.toString();
}

RecordRow::RecordRow(std::initializer_list<std::pair<QString, QVariant>> columns)
    : mColumns(columns)
{
}

void RecordRow::set(const QString& name, const QVariant& value)
{
    const int index = indexOf(name);
    // An existing column keeps its place and the spelling of its name; only the value changes.
    if (index < 0)
        mColumns.append({name, value});
    else
        mColumns[index].second = value;
}

void RecordRow::remove(QStringView name)
{
    const int index = indexOf(name);
    if (index >= 0)
        mColumns.removeAt(index);
}

std::optional<QVariant> RecordRow::column(QStringView name) const
{
    const int index = indexOf(name);
    if (index < 0)
        return std::nullopt;
    return mColumns[index].second;
}

int RecordRow::indexOf(QStringView name) const
{
    for (int i = 0; i < mColumns.size(); ++i) {
        if (sameColumnName(mColumns[i].first, name))
            return i;
    }
    return -1;
}

} // namespace pendrel

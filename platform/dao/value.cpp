/*
 * Converts a held value to the type a caller asks for, and dates to and from their stored text.
 * The conversions switch on the kind held and lean on raiseError not returning, since the cases
 * that call it have no break. Null raises 94 in all of them, and a kind or text that cannot be
 * read as the target raises 13. Numbers and dates in text go through the shared helpers, so the
 * conversions accept the same forms.
 */
#include "platform/dao/value.h"

#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// Zero-padded fields from year to second make four-digit years sort as text in time order;
// milliseconds and time zone are not kept.
const QString kDateFormat = u"yyyy-MM-dd HH:mm:ss"_s;

// A text that is wholly a number, blanks around it aside.
bool parseNumber(const QString& text, double& out)
{
    bool ok = false;
    out = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

QString storedDateText(const QDateTime& value)
{
    return value.toString(kDateFormat);
}

// Tries the stored format first, then ISO forms; a bare date such as "2024-03-05" means midnight.
// Unreadable text gives an invalid QDateTime, which toDateTime turns into error 13.
QDateTime dateFromStoredText(const QString& text)
{
    QDateTime value = QDateTime::fromString(text, kDateFormat);
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value;
}

qint64 Value::toLongLong() const
{
    switch (kind()) {
    case Kind::Null: raiseError(94);
    case Kind::Integer: return std::get<qint64>(mData);
    case Kind::Double: {
        const double rounded = roundHalfEven(std::get<double>(mData));
        // The bound lies just under 2^63 (about 9.223e18), so the cast below cannot overflow; NaN
        // and infinity are refused too.
        if (!std::isfinite(rounded) || std::fabs(rounded) > 9.2e18)
            raiseError(6);
        return qint64(rounded);
    }
    case Kind::Text: {
        double number = 0;
        if (!parseNumber(std::get<QString>(mData), number))
            raiseError(13);
        return Value(number).toLongLong();
    }
    default: raiseError(13);
    }
}

double Value::toDouble() const
{
    switch (kind()) {
    case Kind::Null: raiseError(94);
    case Kind::Integer: return double(std::get<qint64>(mData));
    case Kind::Double: return std::get<double>(mData);
    case Kind::Text: {
        double number = 0;
        if (!parseNumber(std::get<QString>(mData), number))
            raiseError(13);
        return number;
    }
    default: raiseError(13);
    }
}

bool Value::toBool() const
{
    if (kind() == Kind::Text) {
        const QString text = std::get<QString>(mData).trimmed();
        if (text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"false", Qt::CaseInsensitive) == 0)
            return false;
    }
    // Other texts must be numbers: "0" is false, "-1" true, "abc" raises 13.
    return toDouble() != 0;
}

QString Value::toString() const
{
    switch (kind()) {
    case Kind::Null: raiseError(94);
    case Kind::Integer: return QString::number(std::get<qint64>(mData));
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
    case Kind::Double: return QLocale::c().toString(std::get<double>(mData), 'g', 15);
    case Kind::Text: return std::get<QString>(mData);
    case Kind::DateTime: return storedDateText(std::get<QDateTime>(mData));
    case Kind::Binary: return QString::fromUtf8(std::get<QByteArray>(mData));
    }
    raiseError(13);
}

QDateTime Value::toDateTime() const
{
    switch (kind()) {
    case Kind::Null: raiseError(94);
    case Kind::DateTime: return std::get<QDateTime>(mData);
    case Kind::Text: {
        const QDateTime value = dateFromStoredText(std::get<QString>(mData).trimmed());
        if (!value.isValid())
            raiseError(13);
        return value;
    }
    default: raiseError(13);
    }
}

QByteArray Value::toBinary() const
{
    switch (kind()) {
    case Kind::Null: raiseError(94);
    case Kind::Binary: return std::get<QByteArray>(mData);
    case Kind::Text: return std::get<QString>(mData).toUtf8();
    default: raiseError(13);
    }
}

} // namespace pendrel::dao

#include "foundation/dates/dates.h"

#include "foundation/dates/daterecognition.h"
#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"

#include <QStringList>

namespace pendrel {

namespace {

// The display text of a date value: short date, and the time when there is one.
QString standardText(const QDateTime& value, const QLocale& locale)
{
    QString text = locale.toString(value.date(), shortDateFormat(locale));
    if (value.time() != QTime(0, 0))
        text += u' ' + locale.toString(value.time(), timeOfDayFormat(locale));
    return text;
}

// Cuts the year NoYearMarker out of a display text together with the one
// separator that joins it to the rest.
QString withoutMarkerYear(const QString& text)
{
    const qsizetype at = text.indexOf(QStringLiteral("3964"));
    if (at < 0)
        return text;
    if (at >= 1)
        return text.left(at - 1);
    // A year-first format: the year and the separator after it go.
    return text.mid(at + 5);
}

} // namespace

QString shortDateFormat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QStringLiteral("yyyy")))
        return format;
    const qsizetype start = format.indexOf(u'y');
    if (start < 0)
        return format;
    qsizetype end = start;
    while (end < format.size() && format[end] == u'y')
        ++end;
    return format.replace(start, end - start, QStringLiteral("yyyy"));
}

QString timeOfDayFormat(const QLocale& locale)
{
    QStringList parts = locale.timeFormat(QLocale::LongFormat).split(u' ', Qt::SkipEmptyParts);
    parts.removeIf([](const QString& part) {
        return part.count(u't') == part.size();
    });
    return parts.join(u' ');
}

QDateTime toDateValue(const QVariant& value)
{
    if (value.isNull())
        raiseError(94);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString:
        if (const auto date = recogniseDate(value.toString()))
            return QDateTime(*date, QTime(0, 0));
        break;
    default:
        break;
    }
    raiseError(13);
}

QVariant MakeDate(const QString& text)
{
    QVariant result;
    runProcedure(u"MakeDate", u"MISC", [&](Steps& step) {
        step(10, [&] {
            // Month and day alone get the marker year; a text that holds a
            // year already fails both of the first two attempts.
            if (auto date = recogniseDate(text + QStringLiteral("/3964")))
                result = QDateTime(*date, QTime(0, 0));
            else if (auto dashed = recogniseDate(text + QStringLiteral("-3964")))
                result = QDateTime(*dashed, QTime(0, 0));
            else if (auto asTyped = recogniseDate(text))
                result = QDateTime(*asTyped, QTime(0, 0));
            else if (text.trimmed().isEmpty())
                result = QVariant();  // Null
            else
                result = QVariant::fromValue(int16_t(-1));
        });
    });
    return result;
}

QString FormatDate(const QVariant& value)
{
    QString result;
    runProcedure(u"FormatDate", u"MISC", [&](Steps& step) {
        QDateTime date;
        step(10, [&] { date = toDateValue(value); });
        step(20, [&] {
            if (date.isValid())  // not when the conversion was skipped on Ignore
                result = withoutMarkerYear(standardText(date, QLocale()));
        });
    });
    return result;
}

int16_t Age(const QVariant& from, const std::optional<QVariant>& to)
{
    int16_t result = 0;
    runProcedure(u"Age", u"MISC", [&](Steps& step) {
        QDate first;
        QDate second;
        step(10, [&] { first = toDateValue(from).date(); });
        step(20, [&] { second = to ? toDateValue(*to).date() : Now().date(); });
        step(30, [&] {
            if (!first.isValid() || !second.isValid())
                return;  // a conversion skipped on Ignore leaves no age
            int years = second.year() - first.year();
            if (first.month() != second.month()) {
                if (first.month() > second.month())
                    --years;
            } else if (first.day() > second.day()) {
                --years;
            }
            result = static_cast<int16_t>(years);
        });
    });
    return result;
}

int32_t CheckVal(int32_t value)
{
    int32_t result = 0;
    runProcedure(u"CheckVal", u"MISC", [&](Steps& step) {
        step(10, [&] { result = value == 1 ? 1 : 0; });
    });
    return result;
}

QVariant NullToEmpty(const QVariant& value)
{
    if (value.isNull())
        return QVariant(QStringLiteral(""));
    return value;
}

} // namespace pendrel

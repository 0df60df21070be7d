#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace pendrel {

// The year that marks a date whose month and day are known but not its year.
constexpr int NoYearMarker = 3964;

// Values of database fields travel as QVariant: a null QVariant (invalid, or
// holding a null value of any type) is the field's Null; a date is a QDate or
// a QDateTime.

// The value to store for a typed date: the date at midnight, a QDateTime (of
// year NoYearMarker when the text names only month and day), Null for blank text, or the 16-bit
// integer -1 for text that is no date.
QVariant MakeDate(const QString& text);

// A stored date as display text: the locale's short date with a four-digit
// year, the time of day only when the value has one; a date of the year
// NoYearMarker shows without its year. Null or a non-date is reported
// through ErrorProc and gives empty text.
QString FormatDate(const QVariant& value);

// Whole years from one date to another (to the current moment when `to` is
// omitted); the count goes up on the anniversary day itself.
int16_t Age(const QVariant& from, const std::optional<QVariant>& to = std::nullopt);

// A number option as a check box value: 1 for 1, else 0.
int32_t CheckVal(int32_t value);

// Empty text for a Null value, the value itself otherwise.
QVariant NullToEmpty(const QVariant& value);

// The locale's short date format, its year widened to four digits.
QString shortDateFormat(const QLocale& locale);

// The locale's time of day with seconds, without a time zone name.
QString timeOfDayFormat(const QLocale& locale);

// A value as a date and time, as the runtime's conversion gives it: raises
// error 94 for Null and 13 for what is no date.
QDateTime toDateValue(const QVariant& value);

} // namespace pendrel

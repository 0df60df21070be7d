#pragma once

#include <QDate>
#include <QLocale>
#include <QStringView>

#include <optional>

namespace pendrel {

// Whether the locale writes the day before the month in its short dates.
bool dayBeforeMonth(const QLocale& locale);

// Recognises a typed date. The accepted grammar:
//
//   text      := blank* date blank*
//   date      := numeric | named
//   numeric   := num sep num [sep num]        every sep holds '/', '-' or '.'
//   named     := month sep day [sep year]     in any order of month and day:
//              | day sep month [sep year]     every sep may be any separator
//   sep       := blank* [one of "/-.,"] blank*   (never empty)
//   month     := the locale's full or short month name, any letter case
//
// Numeric dates take month and day in the locale's order (month first for
// en_US: 8/19/1961); a first number of three or four digits is a year in
// front (1961-08-19). A year of one or two digits is windowed: 0 to 29 lie in
// the 2000s, 30 to 99 in the 1900s; three and four digits are the year itself
// (100 to 9999). Day and month have one or two digits. A date without a year
// takes yearWhenMissing. The date must exist (no 30 February), and the text
// holds no time of day.
std::optional<QDate> recogniseDate(QStringView text, const QLocale& locale, int yearWhenMissing);

// The same in the program's locale, a missing year being the current one.
std::optional<QDate> recogniseDate(QStringView text);

} // namespace pendrel

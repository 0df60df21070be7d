#pragma once

#include "platform/dao/value.h"

#include <QDate>

#include <cstddef>

namespace pendrel {

// The date report's data: BuildRptBirthday refills tempDateRptTable in the
// options database with the birthdays and anniversaries of the households
// and individuals chosen for reports (RoofSelections, PersonSelections).
//
// CurrentActivity "B" takes the kind of dates of option 145 (0 birthdays,
// 1 anniversaries, anything else both) for all months or ReportMonth, with
// ReminderDate 1 January 2000 on every row. Any other activity is the
// reminder list: the kinds whose reminder option (160 birthdays,
// 161 anniversaries) is 1, the dates whose day of the year lies within
// option 163 days before and option 162 days after today, each with its
// occurrence nearest to today as ReminderDate.
//
// The rows are written in report order (reminder date, month and day of the
// date, name), which the date report and its label run read as the table's
// own order. A missing table is created and a table without ReminderDate
// gains it; the refill is one transaction. Failures go to ErrorProc (module "MISC").
//
// The rows are sorted in memory a part at a time; every full part waits in a
// scratch file as a sorted run, and the write merges the runs, so that a
// large book's build holds no more than one part.
void BuildRptBirthday();

// How many rows a part holds (262,144 unless set; at least 2). Returns the
// number it replaces.
std::size_t setDateRowsSortedInMemory(std::size_t rows);

// The day of the year of a date, counted in the date's own year (so a date
// of a leap year after February counts one more).
int DayOfYear(const QDate& date);

// The day numbers a reminder list takes: [first, last], and [1, wrapLast]
// too when the window runs over the year's end (wrapLast 0: no second range).
struct ReminderWindow
{
    int first = 0;
    int last = 0;
    int wrapLast = 0;

    bool contains(int dayOfYear) const
    {
        return (dayOfYear >= first && dayOfYear <= last)
               || (wrapLast > 0 && dayOfYear >= 1 && dayOfYear <= wrapLast);
    }
};

// The window of `ahead` days after and `back` days before `today`.
ReminderWindow reminderWindow(const QDate& today, int ahead, int back);

// Whether a date field's value belongs in the list being built: always in
// the date report ("B"); otherwise false for Null or a value that is no date,
// else whether its day of the year lies in the reminder window of today
// (options 162 and 163).
bool ValidReminderDate(const dao::Value& value);

// The reminder date of a stored date: its month and day (29 February taken
// as the 28th) in this year, or last or next year when that lies more than
// 200 days from today. Outside the reminder activity every date gives
// 1 January 2000.
QDate MakeReminderDate(const QDate& date);

} // namespace pendrel

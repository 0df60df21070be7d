#pragma once

#include <QString>

#include <functional>

namespace pendrel {

// The reminder alert of the start: the birthdays and anniversaries
// (important dates in the Home edition) due within the reminder window,
// listed in the program's own box with Report and Close.

// The box's text from the date-report work table, at most 20 lines; empty
// when nothing is listed.
QString reminderAlertText();

// Refills the work table for the reminders and shows the box when there is
// something to remind of. Report runs `openReport` and answers true; every
// other way answers false. With both reminder options off nothing is shown
// and the work table is not touched.
bool ReminderAlert(const std::function<void()>& openReport);

} // namespace pendrel

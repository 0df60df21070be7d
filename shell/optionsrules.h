#pragma once

#include <QString>

#include <optional>

namespace pendrel {

// The reminder list's entries: birthdays, anniversaries (important dates in
// the Home edition), both.
enum ReminderEntry : int { ReminderBirthdays = 0, ReminderAnniversaries = 1, ReminderBoth = 2 };

// How options 160 (birthdays) and 161 (anniversaries) show in the options
// dialog: the "Display Reminders for" tick and the list entry.
struct ReminderChoice
{
    bool ticked = false;
    int entry = ReminderBoth;
};
ReminderChoice reminderChoiceFromOptions(double birthdays, double anniversaries);

// What OK stores as options 160 and 161 for the tick and the list's selected
// entry (-1 when a typed text matches no entry): nothing for a ticked box
// without an entry.
struct ReminderOptions
{
    int birthdays = 0;
    int anniversaries = 0;
};
std::optional<ReminderOptions> reminderOptionsFromChoice(bool ticked, int entry);

// True when a day count may be stored: numeric and at least 0.
bool validReminderDays(const QString& text);

} // namespace pendrel

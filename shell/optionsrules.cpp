/*
 * Translates the two stored reminder options into the dialog's tick and list entry and back, and
 * checks typed day counts. The functions keep no state.
 */
#include "shell/optionsrules.h"

#include "platform/runtime/numbers.h"

namespace pendrel {

ReminderChoice reminderChoiceFromOptions(double birthdays, double anniversaries)
{
    const bool b = birthdays != 0;
    const bool a = anniversaries != 0;
    if (b && a)
        return {true, ReminderBoth};
    if (b)
        return {true, ReminderBirthdays};
    if (a)
        return {true, ReminderAnniversaries};
    // The entry is preset to both, so ticking the box later starts with a valid choice.
    return {false, ReminderBoth};
}

std::optional<ReminderOptions> reminderOptionsFromChoice(bool ticked, int entry)
{
    if (!ticked)
        return ReminderOptions{0, 0};
    switch (entry) {
    case ReminderBirthdays:
        return ReminderOptions{1, 0};
    case ReminderAnniversaries:
        return ReminderOptions{0, 1};
    case ReminderBoth:
        return ReminderOptions{1, 1};
    default:
        return std::nullopt;
    }
}

bool validReminderDays(const QString& text)
{
    // IsNumeric goes first because Val reads a text such as "abc" as 0, which would pass.
    return IsNumeric(text) && Val(text) >= 0;
}

} // namespace pendrel

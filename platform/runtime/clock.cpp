/*
 * Answers the current time from one process-wide optional moment while that is set, and from the
 * system clock otherwise.
 */
#include "platform/runtime/clock.h"

namespace pendrel {

namespace {
std::optional<QDateTime>& fixedMoment()
{
    static std::optional<QDateTime> moment;
    return moment;
}
} // namespace

QDateTime Now()
{
    return fixedMoment() ? *fixedMoment() : QDateTime::currentDateTime();
}

void setFixedNow(std::optional<QDateTime> moment)
{
    fixedMoment() = std::move(moment);
}

} // namespace pendrel

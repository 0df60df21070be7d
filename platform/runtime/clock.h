#pragma once

#include <QDateTime>

#include <optional>

namespace pendrel {

// The program's clock. Tests pin it to a fixed moment.
QDateTime Now();

// Pins the clock (a fixed moment) or frees it again (nullopt).
void setFixedNow(std::optional<QDateTime> moment);

} // namespace pendrel

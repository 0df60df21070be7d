#pragma once

#include <cstdint>

namespace pendrel {

// The year (1 to 9999) and month (0 for all months, 1 to 12) the date
// reports show. They live for the run: the date report window sets them to
// the current year and all months when it loads, and the report preferences
// change them.
inline int16_t ReportYear = 0;
inline int16_t ReportMonth = 0;

} // namespace pendrel

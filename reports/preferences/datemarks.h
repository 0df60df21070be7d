#pragma once

#include <cstdint>

namespace pendrel {

namespace dao {
class Database;
}

// The date report's marks of the Home edition (RoofSelected of Roof,
// PersonSelected of Person): clears them on every row, then sets them on the
// households and individuals whose date of the report's kind is filled in
// (0 birthdays, 1 important dates, 2 both; any other kind marks nothing)
// and, when a month (1 to 12) is given, falls in that month. All in one
// transaction: a failure leaves the marks as they were.
void MarkDateReportRows(dao::Database& db, int reportType, int month);

} // namespace pendrel

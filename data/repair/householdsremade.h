#pragma once

#include "data/repair/repair.h"

namespace pendrel {

// After a repair of the main database has put back every readable row: makes
// again each household whose own row was lost but whose individuals or
// address types were read, under its own key, so that they stay reachable
// and no row refers to a household that is not there. A remade household
// takes its name from what the indexes kept of it, or "Recovered household"
// and its number, and is counted as remade in the report's Roof table.
void remakeMissingHouseholds(dao::Database& repaired, RepairReport& report);

} // namespace pendrel

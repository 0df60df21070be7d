#pragma once

namespace pendrel {

// Gives every household of Roof without a RoofTypeAssignment row one row of
// type 0, then drops the type-0 row of every household that also carries a
// real type: afterwards every household has a row and type 0 stands alone.
// Runs on MainDatabase.
void FixRoofTypes();

// Selects every household and every individual with a positive number for
// the reports: refills RoofSelections and PersonSelections of the options
// database from the main database.
void LoadSelections();

} // namespace pendrel

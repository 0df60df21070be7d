#pragma once

#include <QString>

namespace pendrel {

class Row;

// The postal-address lines of the household on a row (columns address1 to
// address3, city, state and zip), each line ended by a carriage return; no
// country and no company. The caller passes the edition and its label
// preferences:
//   includeThirdLine  the third street line is printed (Office edition)
//   uspsFormat        one space instead of ", " before the state
//   separateLines     city, state and postal code each on a line of its own
//   postalCodeFirst   postal code, city and state on one line (when
//                     separateLines is clear); this line is always printed
QString BuildRoofAddress(const Row& row, bool includeThirdLine, bool uspsFormat,
                         bool separateLines, bool postalCodeFirst);

} // namespace pendrel

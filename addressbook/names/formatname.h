#pragma once

#include <QString>

namespace pendrel {

class Row;

// The one line by which a household (kind "roof") or an individual (any
// other kind) is shown or sorted, in the running edition:
//   mode 1  sort form ("Smith, John Q"; Home households: the listing form)
//   mode 2  display form ("John Q Smith"; Home households: the name)
//   mode 3  Office: the company, else the sort form; Home: households as
//           mode 1, individuals the empty text
//   mode 4  Office: the empty text; Home: the listing form with the sort key
//           in front ("Smith...John and Mary Smith")
// A column the row lacks adds nothing and raises no message.
QString FormatName(const Row& row, long mode, const QString& kind);

} // namespace pendrel

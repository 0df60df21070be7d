#pragma once

#include <QString>

namespace pendrel {

// True when a window of that name is loaded, shown or hidden; the name is
// trimmed and compared without regard to case.
bool IsLoaded(const QString& formName);

} // namespace pendrel

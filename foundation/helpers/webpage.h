#pragma once

#include <QString>

namespace pendrel {

// Opens a web address, or a "mailto:" address the caller has prefixed, with
// the desktop's handler. An empty address, or one that no handler opens,
// gets a message instead.
void Webpage(const QString& address);

} // namespace pendrel

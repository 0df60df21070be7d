#pragma once

#include <QString>

namespace pendrel {

// A text the user typed, made the caption of a button or check box: each &
// doubled, so that it shows as typed and marks no key.
QString typedCaption(const QString& typed);

} // namespace pendrel

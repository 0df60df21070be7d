#pragma once

#include <QString>

namespace pendrel {

// The text without the spaces at both ends; tabs and other white space stay,
// as the name and address routines have always trimmed.
QString trimSpaces(const QString& text);

} // namespace pendrel

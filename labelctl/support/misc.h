#pragma once

#include <QString>

namespace vulbl {

// The decimal separator of the user's locale: the second character of 0.5
// as the locale writes it ("." or ",").
QString GetDecimalSeparator();

// The library's trace hook: its procedures hand it what they are doing
// (viewport steps, item layout, paper checks); nothing is shown or kept.
void DebugTrace(const QString& text);

} // namespace vulbl

#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace pendrel {

// The numbered settings of the program, kept in the tables NumberOptions and
// StringOptions. Numeric options lie in the main database in the Home edition
// and in the options database in the Office edition; text options likewise,
// except the custom field captions (500 to 504, 510 to 514), which every user
// shares in the main database. Nothing is cached: each call reads or writes
// the table.

// The numeric option, or Default while the table has no row for it; 0 while
// the database that holds it is closed.
double GetNOption(int32_t OptionNumber, int32_t Default);

// Stores a numeric option: a number, true/false (-1/0) or a text that reads
// as a number. Anything else is refused with the "Error setting option
// value." box and nothing is written.
void SetNOption(int32_t OptionNumber, const QVariant& Value);

// The text option, or "" when it has no row or its database is closed.
QString GetSOption(int32_t OptionNumber);

// Stores a text option.
void SetSOption(int16_t OptionNumber, const QString& Value);

} // namespace pendrel

#pragma once

#include <QString>

class QLineEdit;

namespace pendrel {

// Type-ahead in an address field, called on each key release: while quick
// recall (number option 150) is 1 and the box is not read-only, a letter,
// digit or space key (Qt key codes; keypad digits arrive as digits)
// completes the typed text with the first stored value of the field, in
// ascending order, that starts with it literally, and selects the added
// part. Other keys change nothing.
void GetSingleRecord(int KeyCode, const QString& TableName, const QString& FieldName,
                     QLineEdit* TextBox);

} // namespace pendrel

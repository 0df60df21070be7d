#pragma once

#include <QString>

namespace pendrel {

// The parts of a free-text name. storedLastName is what the name fields keep
// as the last name: the last name, then the suffix, then the text after the
// first comma when that did not become the first name.
struct ParsedName
{
    QString title;
    QString firstName;
    QString middleName;   // may hold several words
    QString lastName;     // the last name alone
    QString suffix;
    QString afterComma;   // the text after the first comma, unless it became the first name
    QString storedLastName;

    bool operator==(const ParsedName&) const = default;
};

// Returns the first word of the text (split at spaces only, the text trimmed
// of spaces first) and puts the rest, trimmed, into remainder.
QString CutWord(QString text, QString& remainder);

// Returns the last word of the text and puts what stands before it, trimmed,
// into remainder.
QString CutLastWord(QString text, QString& remainder);

// Splits a name as typed into one box ("Mr. and Mrs. John Smith",
// "Smith, John", "Dr. John Q. Public Jr.") into its parts, by fixed lists of
// couple titles, particles, titles and suffixes.
ParsedName ParseName(const QString& name);

} // namespace pendrel

#pragma once

#include <QString>

namespace pendrel {

// Reads one value of a profile (INI) file the way the Windows profile reader
// does, not the way QSettings does:
// - section and key names match without regard to letter case; only the
//   first section of a name is searched, and in it the first line of the key;
// - a value is the raw text after the first "=", blanks and tabs around key
//   and value removed; no escapes, no list splitting, and ";" inside a value
//   is part of it (only a line that starts with ";" is a comment);
// - a value enclosed in a matching pair of double quotes or of single
//   quotes loses that one pair;
// - a key line without "=" counts as a key with an empty value;
// - when the file, the section or the key is missing the default is given,
//   without its trailing blanks;
// - the result holds at most length - 1 characters (nothing for a length
//   below 2), as the caller's buffer held them.
// The path may use "\" and is found without regard to case. The file is read
// anew on every call; it is taken as UTF-8 unless it is not valid UTF-8,
// then as Latin-1.
QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int length, const QString& path);

} // namespace pendrel

#pragma once

#include <QString>

namespace pendrel {

// The path without one trailing separator ("/" or "\"); blanks that stood
// before it go too. Any other path comes back unchanged.
QString TrimSlashFromPath(const QString& path);

// The value of a key in a section of a profile (INI) file: the file name in
// the folder (the program folder when the folder is ""), read with the
// Windows profile rules (platform/profile). "" when the file, the section or
// the key is missing; at most length - 1 characters.
QString ReadFromINI(const QString& section, const QString& key, const QString& fileName,
                    int length, const QString& folder);

} // namespace pendrel

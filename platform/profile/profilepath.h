#pragma once

#include <QString>

namespace pendrel {

// The path without one trailing separator ("/" or "\"); blanks that stood
// before it go too. Any other path comes back unchanged.
QString trimTrailingSeparator(const QString& path);

// The value of a key in a section of the profile file `fileName` in `folder`
// (a trailing separator there is allowed), read with GetPrivateProfileString:
// "" when the file, the section or the key is missing; at most length - 1
// characters.
QString readProfileValue(const QString& section, const QString& key, const QString& fileName,
                         int length, const QString& folder);

} // namespace pendrel

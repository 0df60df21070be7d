/*
 * Looks up one value in a profile file, falling back to an empty ProfileFile.
 */
#include "platform/profile/profile.h"

#include "platform/profile/profilefile.h"

namespace pendrel {

QString GetPrivateProfileString(const QString& section, const QString& key,
                                const QString& defaultValue, int length, const QString& path)
{
    if (const std::optional<ProfileFile> file = ProfileFile::read(path))
        return file->value(section, key, defaultValue, length);
    // Going through value() trims and cuts the default here too.
    return ProfileFile().value(section, key, defaultValue, length);
}

} // namespace pendrel

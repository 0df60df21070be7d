/*
 * Builds the path of a profile file from folder and name, then reads one value from it.
 */
#include "platform/profile/profilepath.h"

#include "platform/profile/profile.h"

namespace pendrel {

QString trimTrailingSeparator(const QString& path)
{
    QString result = path;
    if (result.endsWith(u'\\') || result.endsWith(u'/')) {
        result.chop(1);
        // Blanks go only after a separator was cut: "a \" gives "a", while "a " stays.
        while (result.endsWith(u' '))
            result.chop(1);
    }
    return result;
}

QString readProfileValue(const QString& section, const QString& key, const QString& fileName,
                         int length, const QString& folder)
{
    const QString path = trimTrailingSeparator(folder) + u'/' + fileName;
    return GetPrivateProfileString(section, key, QString(), length, path);
}

} // namespace pendrel

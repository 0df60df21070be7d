/*
 * Wraps the platform's path trimming and profile reading in numbered steps, filling in the program
 * folder when the caller names none.
 */
#include "foundation/files/inifile.h"

#include "foundation/errors/steps.h"
#include "platform/profile/profilepath.h"
#include "platform/shellfolders/shellfolders.h"

namespace pendrel {

namespace {
const QString kModule = QStringLiteral("INIFILEFUNCTIONS");
} // namespace

QString TrimSlashFromPath(const QString& path)
{
    // Starts as the given path, so a step that fails leaves the caller its own text, not "".
    QString result = path;
    runProcedure(u"TrimSlashFromPath", kModule, [&](Steps& step) {
        step(10, [&] { result = trimTrailingSeparator(result); });
    });
    return result;
}

QString ReadFromINI(const QString& section, const QString& key, const QString& fileName,
                    int length, const QString& folder)
{
    QString result;
    runProcedure(u"ReadFromINI", kModule, [&](Steps& step) {
        QString place = folder;
        step(10, [&] {
            if (place.isEmpty())
                place = programFolder();
        });
        // The length counts one place more than the text may fill: 256 gives at most 255
        // characters.
        step(20, [&] { result = readProfileValue(section, key, fileName, length, place); });
    });
    return result;
}

} // namespace pendrel

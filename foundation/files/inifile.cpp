#include "foundation/files/inifile.h"

#include "foundation/errors/steps.h"
#include "platform/profile/profile.h"
#include "platform/shellfolders/shellfolders.h"

namespace pendrel {

namespace {
const QString kModule = QStringLiteral("INIFILEFUNCTIONS");
} // namespace

QString TrimSlashFromPath(const QString& path)
{
    QString result = path;
    runProcedure(u"TrimSlashFromPath", kModule, [&](Steps& step) {
        step(10, [&] {
            if (result.endsWith(u'\\') || result.endsWith(u'/')) {
                result.chop(1);
                while (result.endsWith(u' '))
                    result.chop(1);
            }
        });
    });
    return result;
}

QString ReadFromINI(const QString& section, const QString& key, const QString& fileName,
                    int length, const QString& folder)
{
    QString result;
    runProcedure(u"ReadFromINI", kModule, [&](Steps& step) {
        QString place = folder;
        QString fullPath;
        step(10, [&] {
            if (place.isEmpty())
                place = programFolder();
        });
        step(20, [&] { fullPath = TrimSlashFromPath(place) + u'/' + fileName; });
        step(30, [&] {
            result = GetPrivateProfileString(section, key, QString(), length, fullPath);
        });
    });
    return result;
}

} // namespace pendrel

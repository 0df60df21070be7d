#include "foundation/edition/edition.h"

#include "foundation/errors/steps.h"
#include "foundation/programstate.h"

#include "platform/shellfolders/shellfolders.h"

#include <QCoreApplication>
#include <QDir>

namespace pendrel {

namespace {

std::function<void(bool)>& editCustomMenuHook()
{
    static std::function<void(bool)> hook;
    return hook;
}

// Whether the folder holds a file (not a folder) named "oe.ini" in any case.
bool markerFileExists(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (name.toLower() == u"oe.ini")
            return true;
    }
    return false;
}

} // namespace

bool IsThisOfficeEdition()
{
    // After start-up the answer is settled and nothing can fail.
    if (!StartupInProgress)
        return CachedOfficeEdition;

    bool result = false;
    runProcedure(u"IsThisOfficeEdition", u"MISC", [&](Steps& step) {
        bool office = false;
        step(10, [&] { office = markerFileExists(programFolder()); });
        step(20, [&] {
            if (editCustomMenuHook())
                editCustomMenuHook()(office);
        });
        step(30, [&] { CachedOfficeEdition = office; });
        step(40, [&] { result = office; });
    });
    return result;
}

void setEditCustomMenuHook(std::function<void(bool visible)> hook)
{
    editCustomMenuHook() = std::move(hook);
}

} // namespace pendrel

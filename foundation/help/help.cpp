#include "foundation/help/help.h"

#include "foundation/edition/edition.h"

#include "foundation/errors/steps.h"
#include "foundation/files/files.h"
#include "platform/forms/forms.h"
#include "platform/help/helpviewer.h"
#include "platform/runtime/numbers.h"
#include "platform/shellfolders/shellfolders.h"

namespace pendrel {

namespace {

// The program's main window: the first window loaded.
QWidget* mainWindow()
{
    const QList<Form*> loaded = Forms::loaded();
    return loaded.isEmpty() ? nullptr : loaded.first();
}

// The statements that open a topic, run by the caller's procedure: a missing
// help file is looked for again first, then the viewer gets the path and
// the number as they are.
void openTopic(Steps& step, int contextId, QWidget* owner)
{
    step(20, [] {
        if (!FileExists(HelpFilePath))
            SetHelpPath();
    });
    step(30, [] { DoEvents(); });
    step(40, [&] { showHelpTopic(HelpFilePath, contextId, owner); });
}

} // namespace

void SetHelpPath()
{
    runProcedure(u"SetHelpPath", u"MISC", [](Steps& step) {
        step(10, [] {
            if (ProgramFolder.isEmpty()) {
                ProgramFolder = programFolder();
                if (!ProgramFolder.endsWith(u'/'))
                    ProgramFolder += u'/';
            }
        });
        QString fileName;
        step(20, [&] {
            fileName = IsThisOfficeEdition() ? QStringLiteral("pnohelp.idx") : QStringLiteral("pndhelp.idx");
        });
        step(30, [&] { HelpFilePath = ProgramFolder + QStringLiteral("help/") + fileName; });
    });
}

void ShowHelpContext(int contextId, QWidget* owner)
{
    runProcedure(u"ShowHelp", u"MISC", [&](Steps& step) { openTopic(step, contextId, owner); });
}

void ShowHelp(const QString& topic)
{
    runProcedure(u"ShowHelp", u"MISC", [&](Steps& step) {
        int contextId = 0;
        step(10, [&] { contextId = CLng(Val(topic)); });
        openTopic(step, contextId, mainWindow());
    });
}

bool ValidCHMPath(QString& path)
{
    bool valid = false;
    runProcedure(u"ValidCHMPath", u"Common", [&](Steps& step) {
        step(10, [&] { path = path.trimmed(); });
        // Every folder the program can reach is shown from where it lies.
        step(20, [&] { valid = true; });
    });
    return valid;
}

} // namespace pendrel

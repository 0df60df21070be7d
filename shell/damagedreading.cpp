#include "shell/damagedreading.h"

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/startup/setup.h"
#include "foundation/errors/steps.h"
#include "foundation/windows/mainwindowservices.h"
#include "platform/forms/forms.h"
#include "platform/prompts/prompts.h"
#include "shell/formunloading.h"

#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// Set from the moment the damage is told until the repair has run: what
// else fails on the damaged file meanwhile is not told again.
bool gRepairDue = false;

// Closes every window and the database, has it opened again page by page
// (which repairs it, as the start does), and brings the address book back.
void repairMainDatabase()
{
    runProcedure(u"repairMainDatabase", u"MISC", [&](Steps& step) {
        step(10, [&] { UnloadForms(Forms::find(u"frmMDI"_s)); });
        step(20, [&] {
            if (MainDatabase.isOpen())
                CloseMainDB();
        });
        step(30, [&] { examineEveryPageAtNextOpening(); });
        step(40, [&] { Setup(); });
        step(50, [&] { mainwindow::setBusyPointer(false); });
        if (MainDatabase.isOpen())
            step(60, [&] { mainwindow::showAddressBook(); });
        step(70, [&] { mainwindow::SetMenuOptions(u"Select"_s); });
    });
    gRepairDue = false;
}

} // namespace

void installDamagedReading()
{
    setDamageHook([](const QString& file) {
        if (!MainDatabase.isOpen()
            || QFileInfo(file).canonicalFilePath() != QFileInfo(MainDatabase.path()).canonicalFilePath())
            return false;
        if (gRepairDue)
            return true;
        gRepairDue = true;
        MsgBox(u"Korvex Pendrel found damage in your database:\r\n\r\n"_s + MainDatabase.path()
                   + u"\r\n\r\nThe database will now be repaired."_s,
               vbExclamation | vbOKOnly, u"Damaged Database"_s);
        // Once the command that met it has ended: its windows close.
        QTimer::singleShot(0, [] { repairMainDatabase(); });
        return true;
    });
}

} // namespace pendrel

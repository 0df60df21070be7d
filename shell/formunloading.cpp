#include "shell/formunloading.h"

#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/errors/steps.h"
#include "platform/errors/apperror.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/errors/programend.h"
#include "platform/forms/forms.h"
#include "shell/frmmdi.h"
#include "shell/shellglobals.h"

#include <QMdiSubWindow>

namespace pendrel {

namespace {

// Closes a database, ignoring a failure (one never opened or already closed).
void closeQuietly(dao::Database& db)
{
    try {
        db.close();
    } catch (...) {
    }
}

} // namespace

void UnloadForms(Form* keep)
{
    Form* main = frmMDI::instance();
    runProcedure(u"UnloadForms", u"MISC", [&](Steps& step) {
        for (Form* form : Forms::loaded()) {
            if (form == main || form == keep)
                continue;
            // A window that refuses stays loaded and the walk goes on.
            step(10, [&] {
                try {
                    Forms::unload(form);
                } catch (const AppError& error) {
                    // An overflow shows the debug log before it is reported.
                    if (error.number() == 6)
                        frmDebug::instance()->show();
                    throw;
                }
            });
        }
        step(20, [&] {
            ReturnToAddressBook = true;
            ReturnActivity.clear();
        });
    });
}

void HideForms()
{
    static const char* const names[] = {"AddressBookOE", "AddressBook", "frmAddressRpt",
                                        "frmEnvix", "frmNameYourOwn", "frmExport",
                                        "frmSelect", "frmBDayRpt", "frmLabels"};
    for (const char* name : names) {
        const QString formName = QString::fromLatin1(name);
        if (!IsLoaded(formName))
            continue;
        Form* form = Forms::find(formName);
        if (auto* main = frmMDI::instance())
            main->setChildVisible(form, false);
        else
            form->hide();
    }
}

void closeBothDatabases()
{
    closeQuietly(MainDatabase);
    closeQuietly(OptionsDatabase);
}

void shellShutDown()
{
    ShuttingDown = true;
    Form* main = frmMDI::instance();
    UnloadForms(main);
    if (main == nullptr || Forms::loaded().size() > 1) {
        // A window would not close: end at once, but leave no database open.
        closeBothDatabases();
        endProgram();
    }
    if (!Forms::unload(main)) {
        closeBothDatabases();
        endProgram();
    }
    endProgram();
}

} // namespace pendrel

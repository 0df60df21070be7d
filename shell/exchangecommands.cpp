// Tools > Import and Export Names and Addresses, and Help > Send Us Your
// Data: the windows of the exchange room, opened by name.

#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "foundation/edition/edition.h"
#include "foundation/errors/steps.h"
#include "foundation/shellstate.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"
#include "shell/formunloading.h"
#include "shell/frmmdi.h"

namespace pendrel {

using namespace Qt::StringLiterals;

namespace {

Form* exchangeWindow(const QString& name)
{
    return FormCatalog::create(name, IsThisOfficeEdition());
}

} // namespace

void frmMDI::mnuImport_Click()
{
    runProcedure(u"mnuImport_Click", u"frmMDI", [&](Steps& step) {
        // A date report closed next must not bring the address book back by
        // itself; the import window does that when it closes.
        step(10, [] { ReturnToAddressBook = false; });
        step(20, [&] { UnloadForms(this); });
        step(30, [] {
            if (Form* window = exchangeWindow(u"frmImport"_s))
                window->showModal();
        });
    });
}

void frmMDI::mnuExport_Click()
{
    runProcedure(u"mnuExport_Click", u"frmMDI", [&](Steps& step) {
        step(10, [] { ReturnToAddressBook = false; });
        step(20, [&] { UnloadForms(this); });
        step(30, [] {
            if (Form* window = exchangeWindow(u"frmExport"_s))
                window->showModal();
        });
        step(40, [] { CurrentActivity = u" "_s; });
        step(50, [&] { SetMenuOptions(u"Select"_s); });
        step(60, [] { ReturnToAddressBook = true; });
        step(70, [&] { showAddressBook(); });
    });
}

void frmMDI::mn_SendUsYourData_Click()
{
    runProcedure(u"mn_SendUsYourData_Click", u"frmMDI", [&](Steps& step) {
        Form* window = nullptr;
        step(10, [&] {
            window = exchangeWindow(u"frmUploadDatabase"_s);
            if (window) {
                window->setProperty("UploadProgramType", u"Full"_s);
                window->setProperty("UploadDataPath", MainDatabasePath);
            }
        });
        if (window == nullptr)
            step.leave();
        // The database file is sent while nothing holds it open; it is open
        // again on every way out, a failure of the window included.
        bool reopened = false;
        struct Reopen
        {
            bool& reopened;
            ~Reopen()
            {
                if (reopened)
                    return;
                try {
                    OpenMainDB();
                } catch (...) {
                    // The failure that brought us here is the one reported.
                }
            }
        } reopen{reopened};
        try {
            CloseMainDB();
        } catch (...) {
            // A database that will not close is sent as it is.
        }
        step(20, [&] { window->showModal(); });
        step(30, [&] {
            reopened = true;
            OpenMainDB();
        });
    });
}

} // namespace pendrel

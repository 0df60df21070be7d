/*
 * Registers the shell's windows with the forms catalog, each under a name, the editions it belongs
 * to, a function that produces it and a list of extra views. Nothing is created here; the lambdas
 * do that when called.
 */
#include "shell/shellwindows.h"

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"
#include "shell/frmabout.h"
#include "shell/frmcommondialog.h"
#include "shell/frminit.h"
#include "shell/frmmdi.h"
#include "shell/frmnolistby.h"
#include "shell/frmoptions.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace pendrel {

void registerShellWindows()
{
    FormCatalog::add({u"frmMDI"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmMDI>(u"frmMDI"_s); }, {}});
    FormCatalog::add({u"frmInit"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmInit>(u"frmInit"_s); },
                      {{u"Progress"_s, [](Form* window) {
                            // The cast is unchecked, so this view must be given the window its own
                            // entry produces.
                            static_cast<frmInit*>(window)->lblInit->setText(
                                u"Initializing Program"_s);
                        }}}});
    // One class serves both about boxes: false makes the Home one, true the Office one under its
    // own name. Both use create, not findOrCreate as the main window does.
    FormCatalog::add({u"frmAbout"_s, FormEditions::Home,
                      [] { return static_cast<Form*>(Forms::create<frmAbout>(false)); }, {}});
    FormCatalog::add({u"frmAboutOE"_s, FormEditions::Office,
                      [] { return static_cast<Form*>(Forms::create<frmAbout>(true)); }, {}});
    FormCatalog::add({u"frmOptions"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmOptions>(u"frmOptions"_s); }, {}});
    FormCatalog::add({u"frmNoListby"_s, FormEditions::Home,
                      [] { return Forms::findOrCreate<frmNoListby>(u"frmNoListby"_s); }, {}});
    FormCatalog::add({u"frmCommonDialog"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(frmCommonDialog::instance()); }, {}});
}

} // namespace pendrel

/*
 * Enters the preview's windows in the form catalogue under their names, each with a function that
 * supplies the window, after installLabelPreview has run.
 */
#include "labels/preview/previewwindows.h"

#include "labels/preview/frmenvix.h"
#include "labels/preview/frmprint.h"
#include "labels/preview/frmselectprinter.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerPreviewWindows()
{
    installLabelPreview();
    // This window comes from its own instance(); the others are looked up by name and created if
    // absent.
    FormCatalog::add({u"frmEnvix"_s, FormEditions::Both, [] { return frmEnvix::instance(); }, {}});
    FormCatalog::add({u"frmPrint"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmPrint>(u"frmPrint"_s); }, {}});
    FormCatalog::add({u"frmSelectPrinter"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmSelectPrinter>(u"frmSelectPrinter"_s); },
                      {}});
}

} // namespace pendrel

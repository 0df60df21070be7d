/*
 * Adds frmLabels to the forms catalog for both editions; the catalog reaches the window through
 * instance(), which loads it when needed.
 */
#include "labels/labeltexts/labeltextwindows.h"

#include "labels/labeltexts/frmlabels.h"
#include "platform/forms/formcatalog.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerLabelTextWindows()
{
    FormCatalog::add({u"frmLabels"_s, FormEditions::Both,
                      [] { return static_cast<Form*>(frmLabels::instance()); }, {}});
}

} // namespace pendrel

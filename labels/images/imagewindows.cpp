/*
 * Enters three windows in the forms catalog, each under the same name that its maker passes to
 * Forms::findOrCreate, so that a later request can get the window already made.
 */
#include "labels/images/imagewindows.h"

#include "labels/images/frmimagecategories.h"
#include "labels/images/frmimagelibrary.h"
#include "labels/images/frmimageproperties.h"
#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerImageWindows()
{
    FormCatalog::add({u"frmImageLibrary"_s, FormEditions::Both,
                      [] {
                          // The one window serves as both maintenance form and chooser, so its
                          // maintenance state is set on each run of this maker, even when the
                          // window found was last prepared as a chooser.
                          auto* library = Forms::findOrCreate<frmImageLibrary>(u"frmImageLibrary"_s);
                          library->prepareMaintenance();
                          return static_cast<Form*>(library);
                      },
                      {{u"Chooser"_s,
                        [](Form* window) { static_cast<frmImageLibrary*>(window)->prepareChooser(); }}}});
    FormCatalog::add({u"frmImageProperties"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmImageProperties>(u"frmImageProperties"_s); },
                      {}});
    FormCatalog::add({u"frmImageCategories"_s, FormEditions::Both,
                      [] { return Forms::findOrCreate<frmImageCategories>(u"frmImageCategories"_s); },
                      {}});
}

} // namespace pendrel

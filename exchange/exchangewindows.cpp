#include "exchange/exchangewindows.h"

#include "exchange/export/frmexport.h"

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerExchangeWindows()
{
    FormCatalog::add(
        {u"frmExport"_s, FormEditions::Both, [] { return Forms::create<frmExport>(); }, {}});
}

} // namespace pendrel

#include "exchange/exchangewindows.h"

#include "exchange/backup/frmshowdata.h"

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerExchangeWindows()
{
    FormCatalog::add({u"frmShowData"_s, FormEditions::Both, [] { return Forms::create<frmShowData>(); }, {}});
}

} // namespace pendrel

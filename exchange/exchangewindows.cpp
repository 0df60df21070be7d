#include "exchange/exchangewindows.h"

#include "platform/forms/formcatalog.h"
#include "platform/forms/forms.h"

using namespace Qt::StringLiterals;

namespace pendrel {

void registerExchangeWindows()
{
}

} // namespace pendrel

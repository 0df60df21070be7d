/*
 * Passes each option read and write on to the free function of the same name; the pendrel::
 * qualifier keeps each method from calling itself.
 */
#include "reports/preferences/reportoptionstore.h"

#include "foundation/options/options.h"

namespace pendrel {

double ProgramOptionStore::GetNOption(int32_t number, int32_t fallback)
{
    return pendrel::GetNOption(number, fallback);
}

QString ProgramOptionStore::GetSOption(int32_t number)
{
    return pendrel::GetSOption(number);
}

void ProgramOptionStore::SetNOption(int32_t number, double value)
{
    pendrel::SetNOption(number, value);
}

} // namespace pendrel

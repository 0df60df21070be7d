/*
 * Keeps one provider function per edition and calls the running edition's provider at each
 * request, so no window pointer is cached here.
 */
#include "addressbook/types/typeshost.h"

#include "foundation/edition/edition.h"

namespace pendrel {

namespace {

TypesHostProvider& slot(bool officeEdition)
{
    // Local statics are constructed at first use, so registration needs no start-up order.
    static TypesHostProvider office;
    static TypesHostProvider home;
    return officeEdition ? office : home;
}

} // namespace

void setTypesHost(bool officeEdition, TypesHostProvider provider)
{
    slot(officeEdition) = std::move(provider);
}

TypesHost* typesHost()
{
    const TypesHostProvider& provider = slot(IsThisOfficeEdition());
    return provider ? provider() : nullptr;
}

} // namespace pendrel

/*
 * Keeps one address-book provider per edition and one menu hook for the whole program in
 * function-local statics, and calls through them on request.
 */
#include "addressbook/find/findtarget.h"

namespace pendrel {

namespace {

FindTargetProvider& provider(FindEdition edition)
{
    static FindTargetProvider home;
    static FindTargetProvider office;
    return edition == FindEdition::Office ? office : home;
}

std::function<void(const QString&)>& menuHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void setFindTarget(FindEdition edition, FindTargetProvider get)
{
    provider(edition) = std::move(get);
}

FindTarget* findTarget(FindEdition edition)
{
    // An empty function tests false, so an edition without a provider gives nullptr instead of
    // throwing std::bad_function_call.
    const FindTargetProvider& get = provider(edition);
    return get ? get() : nullptr;
}

void setFindMenuHook(std::function<void(const QString& mode)> hook)
{
    menuHook() = std::move(hook);
}

void findSetMenuOptions(const QString& mode)
{
    if (menuHook())
        menuHook()(mode);
}

} // namespace pendrel

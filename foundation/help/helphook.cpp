/*
 * Sends help requests to a replaceable handler, or to ShowHelpContext while none is installed.
 */
#include "foundation/help/helphook.h"

#include "foundation/help/help.h"

namespace pendrel {

namespace {
std::function<void(int, QWidget*)>& handler()
{
    // Built on first use, so it is ready even for calls during static initialisation.
    static std::function<void(int, QWidget*)> current;
    return current;
}
} // namespace

void openHelpTopic(int contextId, QWidget* owner)
{
    if (handler())
        handler()(contextId, owner);
    else
        ShowHelpContext(contextId, owner);
}

void setHelpTopicHandler(std::function<void(int, QWidget*)> newHandler)
{
    handler() = std::move(newHandler);
}

} // namespace pendrel

/*
 * Sends every request to end the program through one replaceable hook, and unloads the windows
 * itself while none is installed.
 */
#include "foundation/programstate.h"

#include "platform/errors/programend.h"
#include "platform/forms/forms.h"

namespace pendrel {

namespace {

std::function<void()>& shutDownHook()
{
    static std::function<void()> hook;
    return hook;
}

// Unloads every window, last loaded first, and ends the program.
void plainShutDown()
{
    // Set before the first window goes, so that code run by the unloading already sees it.
    ShuttingDown = true;
    QList<Form*> forms = Forms::loaded();
    for (auto it = forms.crbegin(); it != forms.crend(); ++it)
        Forms::unload(*it);
    endProgram();
}

} // namespace

void ShutDown()
{
    if (shutDownHook())
        shutDownHook()();
    else
        plainShutDown();
}

void setShutDownHook(std::function<void()> hook)
{
    shutDownHook() = std::move(hook);
}

} // namespace pendrel

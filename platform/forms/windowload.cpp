/*
 * Each load remembers the one outside it, so nested loads must end innermost first.
 */
#include "platform/forms/windowload.h"

namespace pendrel {

namespace {

WindowLoad* gInnermost = nullptr;

} // namespace

WindowLoad::WindowLoad(QWidget* /*window*/) : mOuter(gInnermost)
{
    gInnermost = this;
}

WindowLoad::~WindowLoad()
{
    gInnermost = mOuter;
}

bool WindowLoad::active()
{
    return gInnermost != nullptr;
}

} // namespace pendrel

#include "labels/labeltexts/labelwindowlinks.h"

namespace pendrel {

namespace {
LabelPreviewLink* gPreview = nullptr;

std::function<void()>& preferences()
{
    static std::function<void()> command;
    return command;
}
} // namespace

void setLabelPreviewLink(LabelPreviewLink* link)
{
    gPreview = link;
}

LabelPreviewLink* labelPreviewLink()
{
    return gPreview;
}

void setLabelPreferencesCommand(std::function<void()> command)
{
    preferences() = std::move(command);
}

const std::function<void()>& labelPreferencesCommand()
{
    return preferences();
}

} // namespace pendrel

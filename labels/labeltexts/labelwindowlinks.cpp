/*
 * Holds the links between the label windows: one preview pointer and three commands, each replaced
 * by the next set call. A command not yet installed is an empty function and must be tested before
 * it is called.
 */
#include "labels/labeltexts/labelwindowlinks.h"

namespace pendrel {

namespace {
// Not owned: nothing here deletes it, so whoever installs a link must reset it before destroying
// it.
LabelPreviewLink* gPreview = nullptr;

std::function<void()>& preferences()
{
    static std::function<void()> command;
    return command;
}

std::function<void()>& returnAddress()
{
    static std::function<void()> command;
    return command;
}

std::function<void()>& dateReportEnvix()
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

void setReturnAddressCommand(std::function<void()> command)
{
    returnAddress() = std::move(command);
}

const std::function<void()>& returnAddressCommand()
{
    return returnAddress();
}

void setDateReportEnvixCommand(std::function<void()> command)
{
    dateReportEnvix() = std::move(command);
}

const std::function<void()>& dateReportEnvixCommand()
{
    return dateReportEnvix();
}

} // namespace pendrel

#include "platform/prompts/prompts.h"

#include "platform/prompts/qtprompts.h"

namespace pendrel {

namespace {
std::unique_ptr<Prompts>& current()
{
    static std::unique_ptr<Prompts> service;
    return service;
}
} // namespace

Prompts& prompts()
{
    if (!current())
        current() = std::make_unique<QtPrompts>();
    return *current();
}

std::unique_ptr<Prompts> installPrompts(std::unique_ptr<Prompts> service)
{
    std::unique_ptr<Prompts> previous = std::move(current());
    current() = std::move(service);
    return previous;
}

int MsgBox(const QString& text, int style, const QString& title)
{
    return prompts().msgBox(text, style, title);
}

QString InputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return prompts().inputBox(prompt, title, defaultText);
}

} // namespace pendrel

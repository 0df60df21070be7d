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

QStringList qtNameFilters(const QString& filterText)
{
    const QStringList parts = filterText.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // A description that shows its own patterns ("Text (*.txt)") keeps
        // its words; the entry's pattern list is what filters.
        const qsizetype open = description.lastIndexOf(u'(');
        if (open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed() == u"*.*" ? QStringLiteral("*") : pattern.trimmed());
        filters.append(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    return filters;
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

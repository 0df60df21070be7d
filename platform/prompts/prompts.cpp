/*
 * Passes each question to a replaceable service and tells a hook when asking starts and ends.
 * prompts() gives a gate that opens an Asking, fetches the installed service and forwards the
 * call, so the hook runs whichever service answers. The service and the hook are single
 * program-wide objects, and a depth counter shared by all Asking objects keeps nested questions
 * from running the hook again.
 */
#include "platform/prompts/prompts.h"

#include "platform/prompts/asking.h"
#include "platform/prompts/qtprompts.h"

#include <utility>

namespace pendrel {

namespace {

// Owns the installed service. As a local static it is built on first use, so it does not depend on
// the initialization order of other files.
std::unique_ptr<Prompts>& current()
{
    static std::unique_ptr<Prompts> service;
    return service;
}

AskingHook& askingHook()
{
    static AskingHook hook;
    return hook;
}

// Hands every question to the installed service inside an Asking.
class AskingGate final : public Prompts
{
    template <class Question>
    static auto ask(Question&& question)
    {
        // Must stand before the call: its destructor runs after the answer is made, also when the
        // question throws, so each true is followed by its decrement.
        const Asking asking;
        return question(installedPrompts());
    }

public:
    QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain) override
    {
        return ask([&](Prompts& service) {
            return service.msgBox2(text, buttons, title, helpContextId, showAgain);
        });
    }
    int msgBox(const QString& text, int style, const QString& title) override
    {
        return ask([&](Prompts& service) { return service.msgBox(text, style, title); });
    }
    QString inputBox(const QString& prompt, const QString& title,
                     const QString& defaultText) override
    {
        return ask([&](Prompts& service) { return service.inputBox(prompt, title, defaultText); });
    }
    QStringList openFiles(const QString& title, const QString& folder,
                          const QStringList& filters, int chosenFilter) override
    {
        return ask([&](Prompts& service) {
            return service.openFiles(title, folder, filters, chosenFilter);
        });
    }
    bool openFile(FileChoice& choice) override
    {
        return ask([&](Prompts& service) { return service.openFile(choice); });
    }
    bool saveFile(FileChoice& choice) override
    {
        return ask([&](Prompts& service) { return service.saveFile(choice); });
    }
    bool chooseFont(FontChoice& choice) override
    {
        return ask([&](Prompts& service) { return service.chooseFont(choice); });
    }
    bool chooseColor(QColor& color) override
    {
        return ask([&](Prompts& service) { return service.chooseColor(color); });
    }
    bool printDialog(PrintChoice& choice) override
    {
        return ask([&](Prompts& service) { return service.printDialog(choice); });
    }
    bool printerSetup(PrinterSetupChoice& choice) override
    {
        return ask([&](Prompts& service) { return service.printerSetup(choice); });
    }
};

} // namespace

Asking::Asking()
{
    // The depth grows even with no hook set, so the destructor's decrement stays in balance. A box
    // inside a box takes it from 1 to 2 and runs nothing.
    if (sDepth++ == 0 && askingHook())
        askingHook()(true);
}

Asking::~Asking()
{
    if (--sDepth == 0 && askingHook())
        askingHook()(false);
}

Prompts& prompts()
{
    // The gate holds no service of its own, so a reference to it stays good when installPrompts
    // swaps the service.
    static AskingGate gate;
    return gate;
}

Prompts& installedPrompts()
{
    // Also refills the slot after installPrompts was given a null pointer.
    if (!current())
        current() = std::make_unique<QtPrompts>();
    return *current();
}

std::unique_ptr<Prompts> installPrompts(std::unique_ptr<Prompts> service)
{
    // Moved out before the new service goes in, so the old one is handed to the caller alive
    // instead of being destroyed by the assignment.
    std::unique_ptr<Prompts> previous = std::move(current());
    current() = std::move(service);
    return previous;
}

AskingHook setAskingHook(AskingHook hook)
{
    return std::exchange(askingHook(), std::move(hook));
}

QStringList qtNameFilters(const QString& filterText)
{
    const QStringList parts = filterText.split(u'|');
    QStringList filters;
    // Walks in pairs and ignores a last description without patterns. "Backup (*.pnd)|*.pnd|All
    // Files|*.*" gives "Backup (*.pnd)" and "All Files (*)"; an empty text gives no filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i).trimmed();
        // A description that shows its own patterns ("Text (*.txt)") keeps
        // its words; the entry's pattern list is what filters.
        const qsizetype open = description.lastIndexOf(u'(');
        // With the bracket at position 0 nothing would be left of the description, so it is kept
        // whole.
        if (open > 0 && description.endsWith(u')'))
            description = description.left(open).trimmed();
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            if (!pattern.trimmed().isEmpty())
                patterns.append(pattern.trimmed() == u"*.*" ? QStringLiteral("*") : pattern.trimmed());
        // Added even when the pattern list is empty, so that a filter's position still matches the
        // 1-based filterIndex of its entry.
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

#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

namespace pendrel::test {

void ScriptedPrompts::answer(const QString& caption, bool tick)
{
    mQueue.append(Answer{true, caption, tick, 0});
}

void ScriptedPrompts::answer(int result)
{
    mQueue.append(Answer{false, QString(), false, result});
}

QString ScriptedPrompts::msgBox2(const QString& text, const QString& buttons,
                                 const QString& title, int helpContextId, bool& showAgain)
{
    asked.append(Asked{true, text, buttons, title, helpContextId, showAgain, 0});
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || !mQueue.first().isMsgBox2) {
        ADD_FAILURE() << "Unexpected message box: " << title.toStdString() << " / "
                      << text.left(200).toStdString();
        return buttons.section(u',', 0, 0);
    }
    const Answer a = mQueue.takeFirst();
    showAgain = !(showAgain && a.tick);
    return a.caption;
}

int ScriptedPrompts::msgBox(const QString& text, int style, const QString& title)
{
    asked.append(Asked{false, text, QString(), title, 0, false, style});
    if (onAsk)
        onAsk();
    if (mQueue.isEmpty() || mQueue.first().isMsgBox2) {
        ADD_FAILURE() << "Unexpected system message: " << title.toStdString() << " / "
                      << text.left(200).toStdString();
        return vbOK;
    }
    return mQueue.takeFirst().result;
}

ScriptedPrompts& scriptedPrompts()
{
    auto* scripted = dynamic_cast<ScriptedPrompts*>(&prompts());
    if (scripted == nullptr) {
        installPrompts(std::make_unique<ScriptedPrompts>());
        scripted = dynamic_cast<ScriptedPrompts*>(&prompts());
    }
    return *scripted;
}

} // namespace pendrel::test

#pragma once

#include "platform/prompts/prompts.h"

#include <QList>
#include <QString>

#include <functional>

namespace pendrel::test {

// Answers every prompt from a queue and records what was asked. A prompt
// with no answer queued fails the test and gets the first button.
class ScriptedPrompts : public Prompts
{
public:
    struct Asked
    {
        bool isMsgBox2 = true;
        QString text;
        QString buttons;  // MsgBox2's list
        QString title;
        int helpContextId = 0;
        bool showAgainIn = false;
        int style = 0;    // the system box's style
    };

    // Queues the caption that the next MsgBox2 returns; tick answers the
    // "Don't Show this Again" box.
    void answer(const QString& caption, bool tick = false);
    // Queues the result of the next system message box.
    void answer(int result);

    QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain) override;
    int msgBox(const QString& text, int style, const QString& title) override;

    QList<Asked> asked;
    // Runs as each prompt is asked, before it is answered: a test can change
    // what the program meets when it goes on (the cause of a failure mended
    // before Retry, say).
    std::function<void()> onAsk;
    int pending() const { return int(mQueue.size()); }

private:
    struct Answer
    {
        bool isMsgBox2 = true;
        QString caption;
        bool tick = false;
        int result = 0;
    };
    QList<Answer> mQueue;
};

// The scripted prompts installed for the running test.
ScriptedPrompts& scriptedPrompts();

} // namespace pendrel::test

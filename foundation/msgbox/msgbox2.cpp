#include "foundation/msgbox/msgbox2.h"

#include "foundation/msgbox/frmmsgbox2.h"
#include "platform/prompts/qtprompts.h"

namespace pendrel {

namespace {

// The program's prompts: its own box for MsgBox2, Qt's for the system box.
class WindowPrompts : public QtPrompts
{
public:
    QString msgBox2(const QString& text, const QString& buttons, const QString& title,
                    int helpContextId, bool& showAgain) override
    {
        return showMsgBox2(text, buttons, title, helpContextId, showAgain);
    }
};

} // namespace

QString MsgBox2(const QString& text, const QString& buttons, const QString& title,
                int helpContextId, bool& showAgain)
{
    return prompts().msgBox2(text, buttons, title, helpContextId, showAgain);
}

void installWindowPrompts()
{
    installPrompts(std::make_unique<WindowPrompts>());
}

} // namespace pendrel

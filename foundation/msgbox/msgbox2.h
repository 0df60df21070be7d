#pragma once

#include <QString>

namespace pendrel {

// The program's own message box: the message, a comma-separated list of one
// to ten button captions, a title, a help topic and the in/out flag that
// offers "Don't Show this Again" (out: false when the user ticked it). Returns
// the caption of the button that closed the box, as spelt in the list.
QString MsgBox2(const QString& text, const QString& buttons, const QString& title,
                int helpContextId, bool& showAgain);

// Installs the prompts service that shows frmMsgBox2 and Qt's message box.
void installWindowPrompts();

} // namespace pendrel

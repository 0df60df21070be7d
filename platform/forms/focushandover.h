#pragma once

#include <QObject>

class QWidget;
class QWindow;

namespace pendrel {

// True for a window that can hold the keyboard focus: not a menu, a
// tooltip or a splash, nor one that refuses the focus.
bool takesTheFocus(const QWidget* window);

// The window the keyboard focus goes to when `going` goes: the one it stays
// above, else the one it belongs to now; nullptr when none is shown.
QWindow* windowTheFocusGoesTo(const QWidget* going);

// Gives the keyboard focus to the window beneath at once when a window of
// the program goes while it has it (handTheFocusOver): the window it stays
// above, else the one it belongs to now. Every kind of window takes part,
// the program's own, dialogs and message boxes alike; menus and drop-down
// lists hand nothing over, as they never held the focus.
class FocusHandOver : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

} // namespace pendrel

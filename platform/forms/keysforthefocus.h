#pragma once

#include <QObject>

namespace pendrel {

// Help for the window manager, which moves the focus a moment late. Keys the
// window system hands to a window other than the one they are meant for
// wait for that window to take the focus:
// - keys handed to a window already gone go to the window beneath;
// - keys typed on after a command opened a window go into it once it has the
//   focus (never into a question: it is answered only by what the user gives
//   it once it shows).
// What the user gives after them (keys, a close from a title bar) comes
// behind them, where the focus is by then; a click ends the wait at once.
// Installed on the application, for every window.
class KeysForTheFocus : public QObject
{
public:
    using QObject::QObject;

    // True while keys wait for a window to take the focus.
    static bool waiting();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
};

} // namespace pendrel

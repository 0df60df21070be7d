#pragma once

#include <QtGlobal>

class QEvent;

namespace pendrel {

// The user's commands as the program tells them apart: a command is one
// event that an event loop hands to the program (a click, a key, a menu
// item, a timer), with everything its handling does, the events it lets
// through with DoEvents included. What a further event loop delivers while
// it runs (a modal window, a message box) makes commands of their own, and
// so does what the user types or clicks that DoEvents lets through.

// The command running on this thread: a number of its own for each command;
// 0 outside the handling of any event.
quint64 currentUserCommand();

// Whether that command is still being handled, here or further out (a modal
// window's command runs inside the one that opened it).
bool userCommandRunning(quint64 command);

// Held around the handling of each event (the application object's notify).
class UserCommandScope
{
public:
    explicit UserCommandScope(const QEvent* event);
    ~UserCommandScope();
    UserCommandScope(const UserCommandScope&) = delete;
    UserCommandScope& operator=(const UserCommandScope&) = delete;
};

} // namespace pendrel

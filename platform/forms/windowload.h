#pragma once

#include <QPointer>
#include <QWidget>

namespace pendrel {

// A window loading, for as long as this lives: its Form_Load (the forms
// registry makes one around every load handler) or a procedure that fills
// it with rows again. The events let through on the way (DoEvents) leave
// the user's input in the window system's queue: keys, clicks, the wheel
// and a request to close a window reach the program once the last load is
// over, in the order given, as typed-ahead input reaches any busy program.
// So nothing the user does reaches a window half built, or unloads the very
// window that is loading. Windows that come up during the load and wait for
// an answer (a question) take input as always, in their own loop. Loads
// nest.
//
// Beyond the loads the program helps the window manager, which moves the
// focus a moment late: keys handed to a window already gone go to the
// window beneath, and keys typed on after a command opened a window go into
// it once it has the focus (never into a question: it is answered only by
// what the user gives it once it shows).
class WindowLoad
{
public:
    explicit WindowLoad(QWidget* window);
    ~WindowLoad();

    WindowLoad(const WindowLoad&) = delete;
    WindowLoad& operator=(const WindowLoad&) = delete;

    // True while any window loads.
    static bool active();
    // True while keys typed on wait for a window to take the focus.
    static bool inputWaits();

private:
    QPointer<QWidget> mWindow;
    WindowLoad* mOuter = nullptr;
};

} // namespace pendrel

#pragma once

class QWidget;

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
class WindowLoad
{
public:
    // The window named is the one that loads; what is held is the same
    // whichever it is.
    explicit WindowLoad(QWidget* window);
    ~WindowLoad();

    WindowLoad(const WindowLoad&) = delete;
    WindowLoad& operator=(const WindowLoad&) = delete;

    // True while any window loads.
    static bool active();

private:
    WindowLoad* mOuter = nullptr;
};

} // namespace pendrel

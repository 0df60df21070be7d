#pragma once

class QWidget;

namespace pendrel::test {

// Asks the window manager (X11) to maximise a shown top-level window, or to
// take it back from maximised, as a click on its title bar's button does:
// the window manager decides and the program only hears of it. False when
// the window system is not X11.
bool askWindowManagerToMaximize(QWidget* window, bool maximize);

} // namespace pendrel::test

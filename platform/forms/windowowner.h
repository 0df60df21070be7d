#pragma once

class QWidget;
class QWindow;

namespace pendrel {

// The window that a window of the program about to show belongs to: the one
// the user works in when it takes input (the window with the focus, unless
// a modal window shuts it out), else the modal window waiting, else the main
// window (the first loaded window that stands on its own). nullptr when
// there is none but `window` itself.
QWindow* ownerWindowFor(const QWidget* window);

// Makes a window that stands on its own stay above the window it belongs to
// (its transient parent): however the user clicks the windows below, the
// window manager keeps it over them, and a modal window it belongs to does
// not shut it out. A window inside another is left alone.
void keepAboveOwner(QWidget* window);

} // namespace pendrel

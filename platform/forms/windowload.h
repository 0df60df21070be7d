#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace pendrel {

// A window loading, for as long as this lives: its Form_Load (the forms
// registry makes one around every load handler) or a procedure that fills
// it with rows again. The events let through on the way (DoEvents) could
// otherwise hand the user's keys, clicks and menu commands to windows half
// built, or unload the very window that is loading.
//
// The events a load lets through leave the user's input in the window
// system's queue (DoEvents): it reaches the program once the load is over,
// in the order given, as typed-ahead input reaches any busy program. What
// still comes in meanwhile (input handed to the widgets directly) meets the
// rules below.
//
// Meanwhile nothing the user does reaches the loading window or a window
// that was there when the load began (the main window, its menus and
// toolbar, the window that holds the loading one): mouse clicks and the
// wheel are refused; the keys typed, shortcuts included, and a request to
// close one of those windows wait, and are carried out once each, in their
// order, once the last load is over. A key goes to the control with the
// focus in the window on the screen then (an open menu first); after a key
// that opens or closes a window, the next waits until the new window has
// the focus. What the user gives while they are still being handed over
// comes after them, as if the load were still on. Keys never go where the
// user could not have meant them: those typed after a refused click (until
// the loads are over and the user pauses for a moment, as the window
// system's stamps on the input tell, however late the program gets to it),
// letters typed after any click during the loads into a field that took the
// focus before that click (by the stamps: the field had not the focus as
// they were typed), those no shown window takes, and those typed before a
// question that comes up as they are carried out are dropped, with a beep.
// Windows that come up during the load (a question, a progress window and
// its Cancel button) take input as always, and so does a window that a
// question asked during the load keeps above itself (the help it brings
// forward). Loads nest.
//
// Outside loads the gate leaves input to the toolkit: a drop-down list, a
// menu and a dialog keep their own keys. It only helps the window manager,
// which moves the focus a moment late: keys handed to a window already gone
// go to the window beneath, and keys typed on after a command opened a
// window go into it once it has the focus (never into a question: it is
// answered only by what the user gives it once it shows).
class WindowLoad
{
public:
    explicit WindowLoad(QWidget* window);
    ~WindowLoad();

    WindowLoad(const WindowLoad&) = delete;
    WindowLoad& operator=(const WindowLoad&) = delete;

    // True while any window loads.
    static bool active();
    // True while input given during the loads waits to be carried out.
    static bool inputWaits();

private:
    friend class InputGate;

    QPointer<QWidget> mWindow;
    // The top-level windows there when the load began.
    QList<QPointer<QWindow>> mWindowsBefore;
    // The modal window there when the load began, if any.
    QPointer<QWindow> mModalBefore;
    WindowLoad* mOuter = nullptr;
};

} // namespace pendrel

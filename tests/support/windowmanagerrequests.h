#pragma once

// The stacking order the window manager shows, windowManagerStacking().
#include "platform/windowsystem/windowmanager.h"

#include <QString>

#include <cstdint>

class QWidget;
struct xcb_connection_t;

namespace pendrel::test {

// Asks the window manager (X11) to maximise a shown top-level window, or to
// take it back from maximised, as a click on its title bar's button does:
// the window manager decides and the program only hears of it. False when
// the window system is not X11.
bool askWindowManagerToMaximize(QWidget* window, bool maximize);

// Asks the window manager to bring a shown top-level window forward and
// give it the focus, as the user's click on it does (EWMH
// _NET_ACTIVE_WINDOW from a pager); what the program does with the click
// itself is the caller's. False off X11.
bool askWindowManagerToActivate(QWidget* window);

// Waits until the window manager has acted on every request sent to it
// before, the stacking that follows included: it answers a request for the
// frame of a window of its own (EWMH _NET_REQUEST_FRAME_EXTENTS) only once
// it has taken those. False off X11 or when it never answers.
bool windowManagerCaughtUp();

// True when the window manager shows `upper` above `lower`: both shown,
// `upper` later in its stacking order.
bool shownAbove(QWidget* upper, QWidget* lower);

// Waits, a generous while on a busy machine, until the window manager shows
// `upper` above `lower`; false when it never did. A window manager restacks
// a moment after the request that asked for it.
bool comesAbove(QWidget* upper, QWidget* lower);

// True when the window manager keeps a shown window above every window of
// the usual kind, other programs' included (EWMH _NET_WM_STATE_ABOVE as the
// window manager wrote it on the window).
bool keptAboveOthers(QWidget* window);

// A window of another program, on a connection of its own to the X server,
// over the whole screen: what the user turns to while the program waits.
class OtherProgramWindow
{
public:
    OtherProgramWindow();
    ~OtherProgramWindow();
    OtherProgramWindow(const OtherProgramWindow&) = delete;
    OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

    // Asks the window manager to bring it forward with the focus, as the
    // user's click on it does.
    void comeForward();
    // True when the window manager shows it above a window of the program.
    bool shownAbove(QWidget* lower) const;

    // Why there is no such window; empty when there is.
    QString failure;

private:
    xcb_connection_t* mConnection = nullptr;
    uint32_t mWindow = 0;
};

} // namespace pendrel::test

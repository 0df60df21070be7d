#pragma once

#include <QList>

#include <cstdint>

class QWindow;

namespace pendrel {

// Whether a window manager runs that frames the program's top-level
// windows, known at once from what the window system holds: on X11 one that
// announces itself on the root window, as every current window manager does
// (_NET_SUPPORTING_WM_CHECK); elsewhere (offscreen, Wayland) a window's frame
// is drawn by the program itself and known as soon as the window shows, so
// that no frame is ever to be waited for: false.
bool windowManagerFrames();

// Whether a window put in the maximised state is given the screen by the
// window system: not on X11 without a window manager, where the state is a
// hint that nobody acts on and the window keeps its size.
bool windowSystemMaximizes();

// Makes `window` stay above `parent` (its transient parent; nullptr: none).
// The window system hands that to the window manager as a dialog or a tool
// window shows, and drops it as a window of any other kind shows: a window
// shown already is handed to the window manager's keeping at once, so that
// one of another kind is given it again after each show.
void setTransientParent(QWindow* window, QWindow* parent);

// Sends the window manager a request about a window, as the window itself
// or a pager sends it (EWMH: a client message of that type to the root
// window). False off X11.
bool askWindowManager(uint32_t window, const char* type, uint32_t first, uint32_t second = 0,
                      uint32_t third = 0, uint32_t fourth = 0);

// Asks the window manager to keep a shown `window` above every window of
// the usual kind, or no longer (EWMH _NET_WM_STATE_ABOVE), without changing
// the window's own kind: Qt's hint for it would make a shown window anew.
// A hidden window is left alone: ask again once it shows.
void setKeptAboveOthers(QWindow* window, bool above);

// Gives the keyboard focus to `next`, a shown window of the program's own,
// at once as `going` leaves the screen, when `going` has it. The window
// manager moves the focus to the window beneath only a moment after a
// window goes, and on a busy machine that moment is long: the keys typed
// meanwhile would go to what lies under the pointer, or nowhere. Nothing off
// X11.
void handTheFocusOver(QWindow* going, QWindow* next);

// The X windows of the top-level windows the window manager shows, bottom
// first (EWMH _NET_CLIENT_LIST_STACKING); empty off X11 or without one.
QList<unsigned> windowManagerStacking();

} // namespace pendrel

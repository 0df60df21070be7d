#include "tests/support/windowmanagerrequests.h"

#include "platform/windowsystem/xatoms.h"

#include <QWidget>

#include <xcb/xcb.h>

namespace pendrel::test {

bool askWindowManagerToMaximize(QWidget* window, bool maximize)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || window == nullptr)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;

    // The request a pager or a title bar's button makes (EWMH _NET_WM_STATE).
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = xcb_window_t(window->winId());
    request.type = x11Atom("_NET_WM_STATE");
    request.data.data32[0] = maximize ? 1 : 0;   // add, remove
    request.data.data32[1] = x11Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    request.data.data32[2] = x11Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    request.data.data32[3] = 2;                  // asked by the user
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    return true;
}

} // namespace pendrel::test

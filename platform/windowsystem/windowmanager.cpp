/*
 * Talks to the X11 window manager and server about the program's windows: whether a manager is
 * running, which window belongs to which, what stays on top, who has the focus and how the windows
 * are stacked. Properties are read with a wait for the server's reply, while changes and requests
 * are sent off and flushed without waiting for an outcome. Without an X11 connection the functions
 * fall back to a plain answer or do nothing more.
 */
#include "platform/windowsystem/windowmanager.h"

#include "platform/windowsystem/xatoms.h"

#include <QGuiApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

namespace pendrel {

namespace {

// The window that a window property of `window` names; none when the
// property is not there or the window is gone (an error that is taken here,
// not reported).
std::optional<xcb_window_t> windowProperty(xcb_connection_t* connection, xcb_window_t window,
                                           xcb_atom_t property)
{
    // The length counts 32-bit units, so 1 asks for a single window id.
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1);
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, &error);
    std::free(error);
    std::optional<xcb_window_t> named;
    // A missing property also brings a reply, but with type none and no value, so the type, format
    // and length are checked before the value is read.
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32
        && xcb_get_property_value_length(reply) == int(sizeof(xcb_window_t)))
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

} // namespace

bool windowManagerFrames()
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return false;
    const xcb_atom_t check = x11Atom("_NET_SUPPORTING_WM_CHECK", false);
    const xcb_window_t root = x11Root();
    if (check == XCB_ATOM_NONE || root == XCB_WINDOW_NONE)
        return false;
    // The root names the manager's own window, which names itself: a name
    // left behind by a manager that has ended leads nowhere.
    const std::optional<xcb_window_t> manager = windowProperty(connection, root, check);
    // If the root names window 0x400007, that window must name 0x400007 too. If it is gone, the
    // second lookup is empty and does not equal the first, which gives false.
    return manager && windowProperty(connection, *manager, check) == manager;
}

bool windowSystemMaximizes()
{
    // Off X11 the answer is true without a look at any manager.
    return x11Connection() == nullptr || windowManagerFrames();
}

void setTransientParent(QWindow* window, QWindow* parent)
{
    if (window == nullptr)
        return;
    window->setTransientParent(parent);
    xcb_connection_t* connection = x11Connection();
    // winId() would create a native window for one that has none yet, so a hidden window gets only
    // the toolkit's own setting.
    if (connection == nullptr || !window->isVisible())
        return;
    // The window manager follows the property (ICCCM WM_TRANSIENT_FOR).
    const xcb_window_t id = xcb_window_t(window->winId());
    if (parent != nullptr) {
        const xcb_window_t above = xcb_window_t(parent->winId());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &above);
    } else {
        xcb_delete_property(connection, id, XCB_ATOM_WM_TRANSIENT_FOR);
    }
    xcb_flush(connection);
}

bool askWindowManager(uint32_t window, const char* type, uint32_t first, uint32_t second,
                      uint32_t third, uint32_t fourth)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return false;
    // Zeroed at the start, so the fifth data value, which is not set below, goes out as 0.
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = window;
    request.type = x11Atom(type);
    request.data.data32[0] = first;
    request.data.data32[1] = second;
    request.data.data32[2] = third;
    request.data.data32[3] = fourth;
    // The event goes to the root with the substructure masks because the window manager listens
    // there; the window meant is named inside the message.
    xcb_send_event(connection, 0, x11Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    // True says that the request was sent, not that a manager heeded it.
    return true;
}

void setKeptAboveOthers(QWindow* window, bool above)
{
    if (window == nullptr || !window->isVisible() || x11Connection() == nullptr)
        return;
    // Add (1) or remove (0), asked by an application (1).
    askWindowManager(uint32_t(window->winId()), "_NET_WM_STATE", above ? 1 : 0,
                     x11Atom("_NET_WM_STATE_ABOVE"), 0, 1);
}

void handTheFocusOver(QWindow* going, QWindow* next)
{
    xcb_connection_t* connection = x11Connection();
    // The server refuses the focus to a window that is not viewable, hence the test of next. If
    // the focus has already left going, it is not pulled back.
    if (connection == nullptr || going == nullptr || next == nullptr || next == going
        || QGuiApplication::focusWindow() != going || !next->isVisible())
        return;
    // The program has the focus: moving it between its own windows takes it
    // from no other program, so the server's present moment serves.
    xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, xcb_window_t(next->winId()),
                        XCB_CURRENT_TIME);
    // Requests wait in xcb's buffer until flushed; without this the focus might move only with
    // some later request.
    xcb_flush(connection);
}

QList<unsigned> windowManagerStacking()
{
    QList<unsigned> windows;
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return windows;
    // Reads at most 4096 ids; windows beyond that are left out. EWMH lists them from the bottom of
    // the stack to the top, and the result keeps that order.
    const auto cookie = xcb_get_property(connection, 0, x11Root(),
                                         x11Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW,
                                         0, 4096);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return windows;
    const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    // The length is in bytes: 12 bytes are three windows. A missing property has length 0 and
    // gives an empty list.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i)
        windows.append(ids[i]);
    std::free(reply);
    return windows;
}

} // namespace pendrel

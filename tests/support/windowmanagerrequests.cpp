/*
 * Test helpers that ask the window manager to maximise or activate a window, then check what it
 * did. Requests go out through askAbout() or pendrel::askWindowManager(), and their result is only
 * whether they could be made. The effect comes later, so a test waits with windowManagerCaughtUp()
 * or comesAbove() before it relies on the state. Stacking checks compare positions in
 * windowManagerStacking(), which runs from bottom to top. OtherProgramWindow adds a competing
 * window on its own X connection, and its failure text should be read before use.
 */
#include "tests/support/windowmanagerrequests.h"

#include "platform/windowsystem/xatoms.h"

#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pendrel::test {

namespace {

// Sends the window manager a request about a window of the program.
bool askAbout(QWidget* window, const char* type, uint32_t first, uint32_t second = 0,
              uint32_t third = 0, uint32_t fourth = 0)
{
    // The null test must come first, as winId() is called on the widget and creates a native
    // window if it has none yet.
    return window != nullptr
           && pendrel::askWindowManager(uint32_t(window->winId()), type, first, second, third,
                                        fourth);
}

} // namespace

bool askWindowManagerToMaximize(QWidget* window, bool maximize)
{
    // The request a pager or a title bar's button makes (EWMH _NET_WM_STATE):
    // add or remove, both directions, asked by the user.
    return askAbout(window, "_NET_WM_STATE", maximize ? 1 : 0,
                    x11Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                    x11Atom("_NET_WM_STATE_MAXIMIZED_HORZ"), 2);
}

bool askWindowManagerToActivate(QWidget* window)
{
    // Asked by the user (2), at the current time.
    return askAbout(window, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

bool windowManagerCaughtUp()
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // A window never shown, which the window manager gives its frame's
    // extents when asked.
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = x11Atom("_NET_REQUEST_FRAME_EXTENTS");
    // The root window with these masks is where a window manager listens, so the message reaches
    // it although it names the probe.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
    const xcb_atom_t extents = x11Atom("_NET_FRAME_EXTENTS");
    // Each round asks the server afresh. A property not yet written still gives a reply, with
    // value_len 0, so only the full four extents (left, right, top, bottom) end the wait, which
    // gives up after 60 seconds.
    const bool answered = QTest::qWaitFor(
        [&] {
            const auto cookie =
                xcb_get_property(connection, 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4);
            xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
            const bool there = reply != nullptr && reply->value_len == 4;
            std::free(reply);
            return there;
        },
        60000);
    // Reached after a timeout too, so no probe is left behind.
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    return answered;
}

bool shownAbove(QWidget* upper, QWidget* lower)
{
    if (upper == nullptr || lower == nullptr || !upper->isVisible() || !lower->isVisible())
        return false;
    const QList<unsigned> stacking = windowManagerStacking();
    // Only top-level windows are in the list, hence window(). With a stacking of 10, 20, 30,
    // window 30 is at 2 and window 10 at 0, so 30 is above. A missing window gives -1; without the
    // tests for >= 0, a missing lower one would count as below.
    const qsizetype up = stacking.indexOf(unsigned(upper->window()->winId()));
    const qsizetype down = stacking.indexOf(unsigned(lower->window()->winId()));
    return up >= 0 && down >= 0 && up > down;
}

bool comesAbove(QWidget* upper, QWidget* lower)
{
    return QTest::qWaitFor([&] { return shownAbove(upper, lower); }, 20000);
}

bool keptAboveOthers(QWidget* window)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr || window == nullptr)
        return false;
    // The length is in 32-bit units, so up to 64 states are read.
    const auto cookie = xcb_get_property(connection, 0, xcb_window_t(window->window()->winId()),
                                         x11Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (reply == nullptr)
        return false;
    const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
    // The value's length is in bytes: 12 bytes make 3 atoms. Without the property it is 0 and the
    // answer is false.
    const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
    const xcb_atom_t above = x11Atom("_NET_WM_STATE_ABOVE");
    bool kept = false;
    for (int i = 0; i < count; ++i)
        kept = kept || states[i] == above;
    std::free(reply);
    return kept;
}

OtherProgramWindow::OtherProgramWindow()
{
    mConnection = xcb_connect(nullptr, nullptr);
    // xcb_connect() never returns null, so the error state is what tells a failed connection.
    if (xcb_connection_has_error(mConnection)) {
        failure = QStringLiteral("no X display for another program");
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
    mWindow = xcb_generate_id(mConnection);
    xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // The focus query that follows serves only as a round trip: the server takes a connection's
    // requests in order, so its reply means the map request was processed.
    xcb_map_window(mConnection, mWindow);
    // Mapped before anything is asked of the window manager about it.
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
}

OtherProgramWindow::~OtherProgramWindow()
{
    // Closing the connection also destroys the window, and is needed even for a connection that
    // failed.
    xcb_disconnect(mConnection);
}

void OtherProgramWindow::comeForward()
{
    // Asked by the user (2), at the current time.
    if (failure.isEmpty())
        pendrel::askWindowManager(mWindow, "_NET_ACTIVE_WINDOW", 2, XCB_CURRENT_TIME);
}

bool OtherProgramWindow::shownAbove(QWidget* lower) const
{
    if (lower == nullptr || !lower->isVisible())
        return false;
    const QList<unsigned> stacking = windowManagerStacking();
    const qsizetype up = stacking.indexOf(mWindow);
    const qsizetype down = stacking.indexOf(unsigned(lower->window()->winId()));
    return up >= 0 && down >= 0 && up > down;
}

} // namespace pendrel::test

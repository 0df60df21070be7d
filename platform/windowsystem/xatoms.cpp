/*
 * Reaches the X server through the xcb connection Qt already holds. x11Atom and x11Root both start
 * from x11Connection and answer none (0) when it gives nullptr.
 */
#include "platform/windowsystem/xatoms.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pendrel {

xcb_connection_t* x11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

uint32_t x11Atom(const char* name, bool make)
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return XCB_ATOM_NONE;
    // xcb asks the opposite question, whether to look up existing names only, so `make` is
    // inverted: without it an unknown name comes back as none.
    const auto cookie =
        xcb_intern_atom(connection, make ? 0 : 1, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const uint32_t atom = reply ? reply->atom : uint32_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

uint32_t x11Root()
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return XCB_WINDOW_NONE;
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    // A display named ":0.1" gives screen 1; one that cannot be parsed falls back to screen 0.
    if (!xcb_parse_display(nullptr, &host, &display, &screenNumber))
        screenNumber = 0;
    std::free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Stops on the last screen when the number is too high.
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    return screens.data ? screens.data->root : uint32_t(XCB_WINDOW_NONE);
}

} // namespace pendrel

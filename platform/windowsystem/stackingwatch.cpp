/*
 * Listens on the root window for changes of the stacking list and calls back from the event loop.
 * The constructor asks the server for the root's property changes and installs the filter; the
 * filter queues one call and ignores further changes until that call runs.
 */
#include "platform/windowsystem/stackingwatch.h"

#include "platform/windowsystem/xatoms.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pendrel {

StackingWatch::StackingWatch(std::function<void()> restacked, QObject* parent)
    : QObject(parent), mRestacked(std::move(restacked))
{
    xcb_connection_t* connection = x11Connection();
    if (connection == nullptr)
        return;
    mRoot = x11Root();
    mStacking = x11Atom("_NET_CLIENT_LIST_STACKING");
    // The root's property changes, besides whatever the program hears of it
    // already.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, mRoot), nullptr);
    if (attributes == nullptr)
        return;
    // The new mask replaces the program's whole old one on the root, so leaving out the present
    // bits would silence events that the toolkit asked for.
    const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, mRoot, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

StackingWatch::~StackingWatch()
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool StackingWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window != mRoot || change->atom != mStacking || mPending)
        return false;
    // Not from inside the window system's delivery: what is told may ask
    // the server again.
    mPending = true;
    // With this object as the context, a queued call is dropped if the watch is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the callback, so that a restacking during it is told by a further
            // call.
            mPending = false;
            mRestacked();
        },
        Qt::QueuedConnection);
    return false;
}

} // namespace pendrel

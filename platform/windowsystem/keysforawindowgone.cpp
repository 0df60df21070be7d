#include "platform/windowsystem/keysforawindowgone.h"

#include "platform/windowsystem/xatoms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>

#include <xcb/xcb.h>
#include <cstdlib>
#include <cstring>

namespace pendrel {

namespace {

// The windows gone that are remembered: the keys typed on after closing a
// window reach the program within moments, so a few suffice.
constexpr qsizetype kRemembered = 16;

// The pause after which the user is taken to type anew.
constexpr uint32_t kPauseMs = 500;

// True when `id` is a window of the program on the screen: the toolkit
// drops input for one it has hidden or destroyed since.
bool shownWindowOfTheProgram(uint32_t id)
{
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() != nullptr && uint32_t(window->winId()) == id)
            return window->isVisible();
    return false;
}

// The mouse's own buttons, as against the wheel's steps, which the window
// system gives as buttons too.
constexpr uint32_t kLastButton = 3;

// Later in the window system's time, which wraps.
bool later(uint32_t a, uint32_t b)
{
    return int32_t(a - b) > 0;
}

// A click as the window system's input extension gives it, which the
// toolkit asks for: its window and its stamp, else false. Read by hand from
// the event's wire layout (extension's event 4, a button's press).
bool extendedClick(const xcb_generic_event_t* event, uint32_t& window, uint32_t& time)
{
    static const int opcode = [] {
        xcb_connection_t* connection = x11Connection();
        if (connection == nullptr)
            return -1;
        static const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof name - 1, name), nullptr);
        const int found = reply != nullptr && reply->present ? reply->major_opcode : -1;
        free(reply);
        return found;
    }();
    const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
    constexpr uint16_t kButtonPress = 4;
    if (opcode < 0 || generic->extension != opcode || generic->event_type != kButtonPress)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(event);
    uint32_t button = 0;
    std::memcpy(&button, bytes + 16, sizeof button);
    if (button == 0 || button > kLastButton)
        return false;
    std::memcpy(&time, bytes + 12, sizeof time);
    std::memcpy(&window, bytes + 24, sizeof window);
    return true;
}

} // namespace

bool windowSystemClick(const void* message, uint32_t& window, uint32_t& time)
{
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_BUTTON_PRESS) {
        const auto* click = reinterpret_cast<const xcb_button_press_event_t*>(event);
        if (click->detail == 0 || click->detail > kLastButton)
            return false;
        window = click->event;
        time = click->time;
        return true;
    }
    return (event->response_type & 0x7f) == XCB_GE_GENERIC && extendedClick(event, window, time);
}

KeysForAWindowGone& KeysForAWindowGone::instance()
{
    static KeysForAWindowGone* keys = [] {
        auto* made = new KeysForAWindowGone;
        if (x11Connection() != nullptr && QCoreApplication::instance() != nullptr) {
            QCoreApplication::instance()->installNativeEventFilter(made);
            QCoreApplication::instance()->installEventFilter(made);
        }
        return made;
    }();
    return *keys;
}

void KeysForAWindowGone::windowGone(QWindow* gone, QWindow* to)
{
    if (gone == nullptr || to == nullptr || gone->handle() == nullptr)
        return;
    windowBack(gone);
    mGone.append({uint32_t(gone->winId()), gone, to});
    if (mGone.size() > kRemembered)
        mGone.removeFirst();
}

void KeysForAWindowGone::windowBack(const QWindow* window)
{
    mGone.removeIf([window](const Gone& gone) { return gone.window == window; });
}

bool KeysForAWindowGone::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
        // The window system's input the toolkit now hands on. It reads the
        // window system's queue ahead of that, so the last input read may be
        // far later than the one that moves the focus.
        if (event->spontaneous())
            mHandling = uint32_t(static_cast<const QInputEvent*>(event)->timestamp());
        break;
    case QEvent::FocusIn:
        mFocusMoved = mHandling;
        break;
    default:
        break;
    }
    return false;
}

bool KeysForAWindowGone::afterALostClick(const xcb_key_press_event_t& key)
{
    const bool press = (key.response_type & 0x7f) == XCB_KEY_PRESS;
    if (!press)
        return mDroppedKeys.removeOne(key.detail);
    if (!mDropping)
        return false;
    // Shortcuts are for the window, not for a field.
    constexpr uint16_t shortcutModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    const bool paused = later(key.time, mLastDropped + kPauseMs - 1);
    if (paused || later(mFocusMoved, mLostClick) || !later(key.time, mLostClick)) {
        mDropping = false;
        return false;
    }
    if (key.state & shortcutModifiers)
        return false;
    mLastDropped = key.time;
    mDroppedKeys.append(key.detail);
    return true;
}

bool KeysForAWindowGone::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    uint32_t clicked = 0;
    uint32_t clickTime = 0;
    if (windowSystemClick(event, clicked, clickTime)) {
        if (shownWindowOfTheProgram(clicked)) {
            mDropping = false;
        } else {
            // The first of a run is heard.
            if (!mDropping)
                QApplication::beep();
            mDropping = true;
            mLostClick = mLastDropped = clickTime;
        }
        return false;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // A press and a release share their layout.
    auto* key = static_cast<xcb_key_press_event_t*>(message);
    if (afterALostClick(*key))
        return true;
    for (const Gone& gone : mGone) {
        if (gone.id != key->event)
            continue;
        // A window the toolkit still has hands its keys on itself.
        if (gone.window != nullptr && gone.window->handle() != nullptr)
            return false;
        if (gone.to != nullptr && gone.to->handle() != nullptr && gone.to->isVisible()) {
            key->event = uint32_t(gone.to->winId());
            key->child = XCB_NONE;
        }
        return false;
    }
    return false;
}

} // namespace pendrel

#include "platform/windowsystem/keysforawindowgone.h"

#include "platform/windowsystem/xatoms.h"

#include <QCoreApplication>
#include <QStringList>

#include <xcb/xcb.h>

namespace pendrel {

namespace {

// The windows gone that are remembered: the keys typed on after closing a
// window reach the program within moments, so a few suffice.
constexpr qsizetype kRemembered = 16;

} // namespace

KeysForAWindowGone& KeysForAWindowGone::instance()
{
    static KeysForAWindowGone* keys = [] {
        auto* made = new KeysForAWindowGone;
        if (x11Connection() != nullptr && QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->installNativeEventFilter(made);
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

bool KeysForAWindowGone::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const uint8_t type = static_cast<const xcb_generic_event_t*>(message)->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // A press and a release share their layout.
    auto* key = static_cast<xcb_key_press_event_t*>(message);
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

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <cstdint>

struct xcb_key_press_event_t;

namespace pendrel {

// A press of one of the mouse's own buttons (not the wheel) as the window
// system hands it to the program (an xcb event), plainly or through its
// input extension: the window it was given to and its stamp; false for any
// other event.
bool windowSystemClick(const void* message, uint32_t& window, uint32_t& time);

// Keys the window system still holds for a window of the program that has
// gone and been destroyed before the program read them (on a busy machine
// the user typed on after closing it) go to the window the focus went to,
// as they would have had the program read them in time: the toolkit drops
// input for a window it no longer has.
//
// A click given to such a window (the start's progress window, over the
// field the user aimed at) is lost the same way. The keys typed on after it
// were meant for where it aimed, not for the field that has the focus: they
// go nowhere, with one beep, until the user pauses, clicks anew, or a key
// typed after the click moves the focus. Never off X11.
class KeysForAWindowGone : public QObject, public QAbstractNativeEventFilter
{
public:
    // The one the program has, listening from the first call on.
    static KeysForAWindowGone& instance();

    // `gone` has left the screen; its keys go to `to` once it is destroyed.
    void windowGone(QWindow* gone, QWindow* to);
    // `window` is on the screen again.
    void windowBack(const QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    // True for a key typed on after a lost click, to be dropped.
    bool afterALostClick(const xcb_key_press_event_t& key);

    struct Gone
    {
        uint32_t id = 0;
        QPointer<QWindow> window;
        QPointer<QWindow> to;
    };
    QList<Gone> mGone;

    // The stamp of the input the toolkit last handed on, of the last click
    // lost, of the last key dropped after it, and of the input being handed
    // on when the focus last moved (the key that moved it).
    uint32_t mHandling = 0;
    uint32_t mLostClick = 0;
    uint32_t mLastDropped = 0;
    uint32_t mFocusMoved = 0;
    bool mDropping = false;
    // The keys whose press was dropped, whose release goes too.
    QList<uint8_t> mDroppedKeys;
};

} // namespace pendrel

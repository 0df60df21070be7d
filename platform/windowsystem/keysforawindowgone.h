#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QPointer>
#include <QWindow>

#include <cstdint>

namespace pendrel {

// Keys the window system still holds for a window of the program that has
// gone and been destroyed before the program read them (on a busy machine
// the user typed on after closing it) go to the window the focus went to,
// as they would have had the program read them in time: the toolkit drops
// input for a window it no longer has. Never off X11.
class KeysForAWindowGone : public QAbstractNativeEventFilter
{
public:
    // The one the program has, listening from the first call on.
    static KeysForAWindowGone& instance();

    // `gone` has left the screen; its keys go to `to` once it is destroyed.
    void windowGone(QWindow* gone, QWindow* to);
    // `window` is on the screen again.
    void windowBack(const QWindow* window);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Gone
    {
        uint32_t id = 0;
        QPointer<QWindow> window;
        QPointer<QWindow> to;
    };
    QList<Gone> mGone;
};

} // namespace pendrel

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <functional>

namespace pendrel {

// Tells each time the window manager restacks the windows it shows (X11:
// it rewrites EWMH _NET_CLIENT_LIST_STACKING on the root window), once the
// program is back in its event loop; a burst of restacking is told once.
// Never off X11.
class StackingWatch : public QObject, public QAbstractNativeEventFilter
{
public:
    StackingWatch(std::function<void()> restacked, QObject* parent);
    ~StackingWatch() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> mRestacked;
    uint32_t mRoot = 0;
    uint32_t mStacking = 0;
    bool mPending = false;
};

} // namespace pendrel

#include "foundation/windows/frameplacement.h"

#include "foundation/windows/clsmonitors.h"
#include "platform/windowsystem/windowmanager.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace pendrel {

namespace {

// How often and how long a newly placed window is watched for its frame.
constexpr int FrameWatchIntervalMs = 25;
constexpr int FrameWatchTicks = 40;

// Watches a placed window until its frame is known, then puts it in place
// again with that frame; deletes itself when done.
class FrameWatch : public QObject
{
public:
    FrameWatch(QWidget* window, const QRect& outer, const QMargins& assumed,
               std::function<void()> then)
        : QObject(window), mWindow(window), mOuter(outer), mAssumed(assumed),
          mThen(std::move(then))
    {
        mTimer.setInterval(FrameWatchIntervalMs);
        connect(&mTimer, &QTimer::timeout, this, &FrameWatch::tick);
        mTimer.start();
    }

private:
    void tick()
    {
        ++mTicks;
        // A window gone or hidden meanwhile is left as it is; one put in
        // another state is that state's to place.
        if (!mWindow || !mWindow->isVisible()) {
            mThen = nullptr;
            finish();
            return;
        }
        if (mWindow->windowState() != Qt::WindowNoState) {
            finish();
            return;
        }
        const QMargins frame = frameMargins(mWindow);
        if (frame != mAssumed) {
            mWindow->setGeometry(mOuter.marginsRemoved(frame));
            finish();
        } else if (mTicks >= FrameWatchTicks) {
            finish();
        }
    }

    void finish()
    {
        mTimer.stop();
        deleteLater();
        if (mThen)
            std::exchange(mThen, nullptr)();
    }

    QPointer<QWidget> mWindow;
    QRect mOuter;
    QMargins mAssumed;
    std::function<void()> mThen;
    QTimer mTimer;
    int mTicks = 0;
};

} // namespace

QMargins frameMargins(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

void placeFrame(QWidget* window, const QRect& outer, std::function<void()> then)
{
    if (!window)
        return;
    for (QObject* child : window->children()) {
        if (auto* watch = dynamic_cast<FrameWatch*>(child))
            delete watch;
    }
    const QMargins frame = frameMargins(window);
    window->setGeometry(outer.marginsRemoved(frame));
    // Without a window manager no frame comes: nothing is waited for.
    if (frame.isNull() && window->isVisible() && windowManagerFrames()) {
        new FrameWatch(window, outer, frame, std::move(then));
    } else if (then) {
        then();
    }
}

QRect keepOnScreen(const QRect& outer, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return outer;
    QList<MonitorArea> screens;
    for (const QRect& area : areas)
        screens.append({area, area});
    const int32_t handle = clsMonitors::monitorForRect(screens, outer, MONITOR_DEFAULTTONEAREST);
    const QRect area = areas.at(handle - 1);
    if (area.contains(outer))
        return outer;
    QRect kept(outer.topLeft(), outer.size().boundedTo(area.size()));
    if (kept.right() > area.right())
        kept.moveRight(area.right());
    if (kept.bottom() > area.bottom())
        kept.moveBottom(area.bottom());
    if (kept.left() < area.left())
        kept.moveLeft(area.left());
    if (kept.top() < area.top())
        kept.moveTop(area.top());
    return kept;
}

} // namespace pendrel

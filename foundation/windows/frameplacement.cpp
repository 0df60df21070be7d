#include "foundation/windows/frameplacement.h"

#include "foundation/windows/clsmonitors.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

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
    FrameWatch(QWidget* window, const QRect& outer, const QMargins& assumed)
        : QObject(window), mWindow(window), mOuter(outer), mAssumed(assumed)
    {
        mTimer.setInterval(FrameWatchIntervalMs);
        connect(&mTimer, &QTimer::timeout, this, &FrameWatch::tick);
        mTimer.start();
    }

private:
    void tick()
    {
        ++mTicks;
        if (!mWindow || mWindow->windowState() != Qt::WindowNoState || !mWindow->isVisible()) {
            deleteLater();
            return;
        }
        const QMargins frame = frameMargins(mWindow);
        if (frame != mAssumed) {
            mWindow->setGeometry(mOuter.marginsRemoved(frame));
            deleteLater();
        } else if (mTicks >= FrameWatchTicks) {
            deleteLater();
        }
    }

    QPointer<QWidget> mWindow;
    QRect mOuter;
    QMargins mAssumed;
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

void placeFrame(QWidget* window, const QRect& outer)
{
    if (!window)
        return;
    for (QObject* child : window->children()) {
        if (auto* watch = dynamic_cast<FrameWatch*>(child))
            delete watch;
    }
    const QMargins frame = frameMargins(window);
    window->setGeometry(outer.marginsRemoved(frame));
    new FrameWatch(window, outer, frame);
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

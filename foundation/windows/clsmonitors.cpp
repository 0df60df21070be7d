/*
 * Turns the list of screens that a supplied function returns into numbered monitor records, finds
 * the monitor a window or point belongs to, and centres forms or checks stored positions against
 * the desktop. A handle is a screen's place in that list counted from 1, and 0 stands for none.
 * The Monitors records are a snapshot taken by the constructor and Refresh, while the desktop
 * measures and the lookups by window or point ask the function anew, so the two can differ after a
 * screen change until Refresh runs. Screens are measured in pixels, form sizes and stored
 * positions in twips.
 */
#include "foundation/windows/clsmonitors.h"

#include "foundation/windows/windowmetrics.h"
#include "platform/runtime/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <limits>

namespace pendrel {

namespace {

// The screens of the window system, primary first.
QList<MonitorArea> systemScreens()
{
    QList<MonitorArea> areas;
    QList<QScreen*> screens = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        // Taking the primary out before putting it in front keeps it from being listed twice. Its
        // place at the front makes it handle 1, which MONITOR_DEFAULTTOPRIMARY relies on.
        screens.removeAll(primary);
        screens.prepend(primary);
    }
    for (const QScreen* screen : screens)
        areas.append({screen->geometry(), screen->availableGeometry()});
    return areas;
}

// A rectangle as the window system hands it over: right and bottom lie one
// past the last pixel.
clsMonitor monitorRecord(int32_t handle, const MonitorArea& area)
{
    clsMonitor record;
    record.Handle = handle;
    record.Left = area.monitor.left();
    record.Top = area.monitor.top();
    // QRect::right() would give the last pixel itself, 1919 for a screen 1920 wide at 0, so the
    // edge is worked out as left plus width, 1920.
    record.Right = area.monitor.left() + area.monitor.width();
    record.Bottom = area.monitor.top() + area.monitor.height();
    record.WorkLeft = area.work.left();
    record.WorkTop = area.work.top();
    record.WorkRight = area.work.left() + area.work.width();
    record.WorkBottom = area.work.top() + area.work.height();
    record.Width = record.Right - record.Left;
    record.Height = record.Bottom - record.Top;
    return record;
}

// The square of the distance between two rectangles that do not meet.
qint64 distanceSquared(const QRect& a, const QRect& b)
{
    // On each axis at most one difference is positive, and 0 wins where the two overlap. The
    // result is 64 bits wide because the square of a pixel distance can outgrow an int.
    const qint64 dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const qint64 dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

// A window's outer rectangle on the desktop, pixels.
QRect desktopRect(const QWidget* window)
{
    // A top-level window counts with its title bar and borders. A child widget's position is
    // relative to its parent, so it is mapped to the desktop first.
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace

clsMonitors::clsMonitors() : clsMonitors(systemScreens) {}

clsMonitors::clsMonitors(std::function<QList<MonitorArea>()> screens)
    : mScreens(std::move(screens))
{
    Refresh();
}

const clsMonitor* clsMonitors::Monitor(const QString& key) const
{
    for (const clsMonitor& monitor : Monitors) {
        // Keys are compared as text, so "2" finds handle 2 and "02" finds nothing. The pointer
        // returned leads into Monitors and is good only until the next Refresh.
        if (QString::number(monitor.Handle) == key)
            return &monitor;
    }
    return nullptr;
}

QRect clsMonitors::desktop() const
{
    // The null rectangle adds nothing to a union, so the first screen sets the span. Gaps between
    // screens count as part of it, and without screens its left, top and sizes are all 0.
    QRect span;
    for (const MonitorArea& area : mScreens())
        span = span.united(area.monitor);
    return span;
}

int32_t clsMonitors::DesktopLeft() const
{
    return desktop().left();
}

int32_t clsMonitors::DesktopTop() const
{
    return desktop().top();
}

int32_t clsMonitors::DesktopWidth() const
{
    return desktop().width();
}

int32_t clsMonitors::DesktopHeight() const
{
    return desktop().height();
}

int32_t clsMonitors::monitorForRect(const QList<MonitorArea>& screens, const QRect& rect,
                                    int32_t flags)
{
    int32_t best = 0;
    qint64 bestArea = 0;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect common = screens[i].monitor.intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        // Only a larger share replaces the best so far, so of two equal shares the lower handle
        // wins.
        if (!common.isEmpty() && area > bestArea) {
            bestArea = area;
            best = int32_t(i + 1);
        }
    }
    // The flags matter only when the rectangle touches no monitor.
    if (best != 0 || screens.isEmpty())
        return best;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return 1;
    if (flags == MONITOR_DEFAULTTONEAREST) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (qsizetype i = 0; i < screens.size(); ++i) {
            const qint64 distance = distanceSquared(screens[i].monitor, rect);
            if (distance < nearest) {
                nearest = distance;
                best = int32_t(i + 1);
            }
        }
    }
    // Still 0 here for MONITOR_DEFAULTTONULL.
    return best;
}

int32_t clsMonitors::GetMonitorFromWindow(const QWidget* hWnd, int32_t dwFlags) const
{
    if (!hWnd)
        return 0;
    return monitorForRect(mScreens(), desktopRect(hWnd), dwFlags);
}

int32_t clsMonitors::GetMonitorFromXYPoint(int32_t x, int32_t y, int32_t flags) const
{
    // One pixel stands for the point, since an empty rectangle would overlap no monitor.
    return monitorForRect(mScreens(), QRect(x, y, 1, 1), flags);
}

QPoint clsMonitors::centredOnMonitor(const clsMonitor& monitor, QSize formTwips)
{
    const int workWidth = roundTwips(TwipsPerPixel * double(monitor.WorkRight - monitor.WorkLeft));
    const int workHeight = roundTwips(TwipsPerPixel * double(monitor.WorkBottom - monitor.WorkTop));
    // A form larger than the work area gives a negative offset and starts before the monitor's
    // corner.
    return QPoint(TwipsPerPixel * monitor.Left + (workWidth - formTwips.width()) / 2,
                  TwipsPerPixel * monitor.Top + (workHeight - formTwips.height()) / 2);
}

void clsMonitors::CenterFormOnMonitor(QWidget* FormToCenter, const QWidget* ReferenceForm) const
{
    if (!FormToCenter)
        return;
    const int32_t handle = ReferenceForm
                               ? GetMonitorFromWindow(ReferenceForm, MONITOR_DEFAULTTOPRIMARY)
                               : GetMonitorFromXYPoint(1, 1, MONITOR_DEFAULTTOPRIMARY);
    const QSize form = outerSizeTwips(FormToCenter);
    QPoint place;
    if (handle != 0) {
        // The handle came from an earlier call of the function, and this list may be shorter, so
        // the handle is checked before it serves as an index.
        const QList<MonitorArea> screens = mScreens();
        if (handle > screens.size())
            return;  // the monitor has gone since it was asked for
        place = centredOnMonitor(monitorRecord(handle, screens[handle - 1]), form);
    } else {
        const QRect screen = desktop();
        place = QPoint((pixelsToTwips(screen.width()) - form.width()) / 2,
                       (pixelsToTwips(screen.height()) - form.height()) / 2);
    }
    FormToCenter->move(twipsToPixels(place.x()), twipsToPixels(place.y()));
}

void clsMonitors::Refresh()
{
    Monitors.clear();
    const QList<MonitorArea> screens = mScreens();
    if (screens.isEmpty()) {
        // The default record has handle 0, which no listed screen gets.
        Monitors.append(clsMonitor());
        return;
    }
    for (qsizetype i = 0; i < screens.size(); ++i)
        Monitors.append(monitorRecord(int32_t(i + 1), screens[i]));
}

QPoint keepOnDesktop(QPoint positionTwips, const QRect& desktopPixels)
{
    const int left = desktopPixels.left() * TwipsPerPixel;
    const int top = desktopPixels.top() * TwipsPerPixel;
    const int right = left + desktopPixels.width() * TwipsPerPixel;
    const int bottom = top + desktopPixels.height() * TwipsPerPixel;
    QPoint kept = positionTwips;
    // A coordinate outside goes to 0, not to the nearest edge. The right limit is left plus width
    // and is itself allowed.
    if (kept.x() < left || kept.x() > right)
        kept.setX(0);
    if (kept.y() < top || kept.y() > bottom)
        kept.setY(0);
    return kept;
}

} // namespace pendrel

#pragma once

#include "foundation/windows/clsmonitor.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace pendrel {

// One screen as the window system reports it, in pixels of the virtual
// desktop: its whole rectangle and its work area.
struct MonitorArea
{
    QRect monitor;
    QRect work;
};

// What to answer when no monitor lies under a point or window.
enum MonitorDefault : int32_t {
    MONITOR_DEFAULTTONULL = 0,
    MONITOR_DEFAULTTOPRIMARY = 1,
    MONITOR_DEFAULTTONEAREST = 2,
};

// The monitors of the desktop and the bounds of the virtual desktop they
// span. A monitor's handle is its place in the system's list of screens,
// counted from 1 with the primary screen first.
class clsMonitors
{
public:
    // The screens of the running window system.
    clsMonitors();
    // The screens a function reports, primary first (for tests).
    explicit clsMonitors(std::function<QList<MonitorArea>()> screens);

    // The monitors as of the last Refresh, each under its handle as decimal text.
    QList<clsMonitor> Monitors;
    const clsMonitor* Monitor(const QString& key) const;

    // The rectangle that all monitors span, in pixels.
    int32_t DesktopLeft() const;
    int32_t DesktopTop() const;
    int32_t DesktopWidth() const;
    int32_t DesktopHeight() const;

    // The monitor that holds the larger part of the window, or as the flags say.
    int32_t GetMonitorFromWindow(const QWidget* hWnd, int32_t dwFlags) const;
    // The monitor under the pixel at x, y, or as the flags say.
    int32_t GetMonitorFromXYPoint(int32_t x, int32_t y, int32_t flags) const;

    // Centres the window on a box the size of its monitor's work area at the
    // monitor's top left corner: the monitor of the reference window, or the
    // primary one.
    void CenterFormOnMonitor(QWidget* FormToCenter, const QWidget* ReferenceForm = nullptr) const;

    // Lists the monitors afresh.
    void Refresh();

    // The monitor under a rectangle of the given screens: the one sharing the
    // largest part of it; otherwise 0, the primary one or the nearest one, as
    // the flags say.
    static int32_t monitorForRect(const QList<MonitorArea>& screens, const QRect& rect,
                                  int32_t flags);

    // Where CenterFormOnMonitor puts a window of the given outer size, twips.
    static QPoint centredOnMonitor(const clsMonitor& monitor, QSize formTwips);

private:
    QRect desktop() const;

    std::function<QList<MonitorArea>()> mScreens;
};

// A restored window position, in twips, kept on the virtual desktop (pixels):
// a left or top outside the desktop's span becomes 0, so a window on a
// monitor left of or above the primary one stays where it was.
QPoint keepOnDesktop(QPoint positionTwips, const QRect& desktopPixels);

} // namespace pendrel

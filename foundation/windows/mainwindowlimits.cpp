/*
 * Replaces a window's size limits with the main window's and later restores the old ones. Hooking
 * saves the old limits in a single shared record, and unhooking acts only on the window named
 * there, so it must follow a hook of that same window.
 */
#include "foundation/windows/mainwindowlimits.h"

#include "foundation/windows/windowmetrics.h"

#include <QPointer>
#include <QWidget>

namespace pendrel {

namespace {

// The limits the main window had before it was hooked.
struct PreviousLimits
{
    // Becomes null by itself when the window is destroyed, so a stale record matches no later
    // window.
    QPointer<QWidget> window;
    QSize minimum;
    QSize maximum;
};

PreviousLimits& previousLimits()
{
    static PreviousLimits limits;
    return limits;
}

} // namespace

QSize innerLimit(QSize outerLimit, QSize frameExtra)
{
    // With a frame adding 16 by 39, an outer 750 by 550 becomes 734 by 511; negative results are
    // raised to 0.
    return (outerLimit - frameExtra).expandedTo(QSize(0, 0));
}

void HookMainWindow(QWidget* mainWindow)
{
    QWidget* window = mainWindow ? mainWindow : firstLoadedWindow();
    if (!window)
        return;
    PreviousLimits& previous = previousLimits();
    // Hooking the same window again only recomputes the limits for its present frame; saving again
    // would record the hooked limits as the old ones.
    if (previous.window != window) {
        previous.window = window;
        previous.minimum = window->minimumSize();
        previous.maximum = window->maximumSize();
    }
    // The frame is known once the window has been shown; before, it counts 0.
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    window->setMinimumSize(innerLimit(MainWindowMinimumSize, frame));
    window->setMaximumSize(innerLimit(MainWindowMaximumSize, frame));
}

void UnhookMainWindow(QWidget* mainWindow)
{
    QWidget* window = mainWindow ? mainWindow : firstLoadedWindow();
    PreviousLimits& previous = previousLimits();
    if (!window || previous.window != window)
        return;
    window->setMinimumSize(previous.minimum);
    window->setMaximumSize(previous.maximum);
    // An emptied record makes a second unhook do nothing and lets the next hook save afresh.
    previous.window = nullptr;
}

} // namespace pendrel

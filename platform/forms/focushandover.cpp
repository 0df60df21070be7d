/*
 * Follows top-level windows as the program shows and hides them, once installed as an event
 * filter. A hide picks the next window, reports both to KeysForAWindowGone and then hands the
 * focus over; a show reports the window as back. Each path returns false, so the receiver still
 * gets its event.
 */
#include "platform/forms/focushandover.h"

#include "platform/forms/windowowner.h"
#include "platform/windowsystem/keysforawindowgone.h"
#include "platform/windowsystem/windowmanager.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace pendrel {

bool takesTheFocus(const QWidget* window)
{
    switch (window->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return !(window->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    }
}

QWindow* windowTheFocusGoesTo(const QWidget* going)
{
    const QWindow* window = going->windowHandle();
    QWindow* next = window != nullptr ? window->transientParent() : nullptr;
    // A hidden transient parent counts as none, and the owner found instead must pass the same
    // test.
    if (next == nullptr || !next->isVisible())
        next = ownerWindowFor(going);
    return next != nullptr && next->isVisible() && next != window ? next : nullptr;
}

bool FocusHandOver::eventFilter(QObject* receiver, QEvent* event)
{
    const bool hide = event->type() == QEvent::Hide;
    // Spontaneous events come from the window system, as when minimising, and are left alone.
    if ((!hide && event->type() != QEvent::Show) || event->spontaneous()
        || !receiver->isWidgetType())
        return false;
    auto* window = static_cast<QWidget*>(receiver);
    QWindow* going = window->windowHandle();
    if (!window->isWindow() || going == nullptr || !takesTheFocus(window))
        return false;
    if (!hide) {
        KeysForAWindowGone::instance().windowBack(going);
        return false;
    }
    QWindow* to = windowTheFocusGoesTo(window);
    KeysForAWindowGone::instance().windowGone(going, to);
    handTheFocusOver(going, to);
    return false;
}

} // namespace pendrel

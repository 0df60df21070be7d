/*
 * Feeds keys, clicks, wheel turns and close requests into Qt's window system queue, addressed to
 * the top-level window of the widget given. Positions are therefore mapped from the widget to that
 * window and to the screen. Keys sent without a stamp of their own, clicks and wheel turns share
 * one rising clock, while systemKeyAt takes the caller's stamp and leaves that clock alone.
 */
#include "tests/support/systeminput.h"

#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>

namespace pendrel::test {

namespace {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

// The window system's clock: each input a moment after the one before, and
// never 0, which the program reads as input without a stamp.
ulong stamp()
{
    static QElapsedTimer clock;
    static ulong last = 0;
    if (!clock.isValid())
        clock.start();
    // The added 1000 keeps the first stamp above 0, and last + 1 parts inputs given within one
    // millisecond: two at 0 ms get 1000 and 1001.
    last = std::max(last + 1, ulong(clock.elapsed()) + 1000);
    return last;
}

QWindow* windowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    // A widget not shown yet may have no QWindow; asking for its winId creates one.
    if (top->windowHandle() == nullptr)
        top->winId();
    return top->windowHandle();
}

QString textOf(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // With one of these held the key is a command, so it carries no text to be typed.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Qt's letter keys are consecutive: Key_C is 2 past Key_A and gives "c", or "C" with
        // Shift.
        const QChar letter(u'a' + (key - Qt::Key_A));
        return modifiers & Qt::ShiftModifier ? QString(letter.toUpper()) : QString(letter);
    }
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return QString(QChar(key));
    if (key == Qt::Key_Return)
        return QStringLiteral("\r");
    if (key == Qt::Key_Escape)
        return QString(QChar(0x1b));
    return {};
}

} // namespace

void systemKey(QWidget* in, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    systemKeyAt(in, key, stamp(), modifiers);
}

void systemKeyAt(QWidget* in, Qt::Key key, ulong stamp, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = windowOf(in);
    const QString text = textOf(key, modifiers);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, stamp, QEvent::KeyPress, key,
                                                   modifiers, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(window, stamp, QEvent::KeyRelease, key,
                                                   modifiers, text);
}

void systemKeys(QWidget* in, const QString& text)
{
    for (const QChar c : text) {
        if (c == u' ') {
            systemKey(in, Qt::Key_Space);
        } else if (c.isDigit()) {
            systemKey(in, Qt::Key(Qt::Key_0 + c.digitValue()));
        } else {
            // "C" becomes Key_A + 2 with Shift. Other characters than the header names would land
            // on unrelated key codes.
            const Qt::Key key = Qt::Key(Qt::Key_A + (c.toLower().unicode() - u'a'));
            systemKey(in, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
        }
    }
}

void systemClick(QWidget* on, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = on->rect().center();
    QWindow* window = windowOf(on);
    const QPoint local = on->mapTo(on->window(), at);
    const QPoint global = on->mapToGlobal(at);
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp(), local, global,
                                                     Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    // The first button argument is what is still held after the event, none here; the second is
    // the button that changed.
    QWindowSystemInterface::handleMouseEvent<Queued>(window, stamp(), local, global,
                                                     Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

// Qt measures the angle in eighths of a degree, 120 to a usual notch, so -2 notches give -240.
void systemWheel(QWidget* over, int notches, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = over->rect().center();
    // Queued, as the toolkit queues the input it is handed by default.
    QWindowSystemInterface::handleWheelEvent(windowOf(over), stamp(),
                                             over->mapTo(over->window(), at),
                                             over->mapToGlobal(at), QPoint(),
                                             QPoint(0, 120 * notches));
}

void systemClose(QWidget* window)
{
    QWindowSystemInterface::handleCloseEvent<Queued>(windowOf(window));
}

bool systemInputWaits()
{
    return QWindowSystemInterface::windowSystemEventsQueued() > 0;
}

} // namespace pendrel::test

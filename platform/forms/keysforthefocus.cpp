#include "platform/forms/keysforthefocus.h"

#include "platform/forms/focushandover.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

namespace pendrel {

namespace {

// A key the window system handed to a window other than the one it was
// meant for, waiting for that window to take the focus; or what the user
// gave after it (a key, a close), waiting behind it.
struct WaitingKey
{
    // The question that was up when the key was typed, if any.
    QPointer<QWindow> modalWhenTyped;
    // The window it is meant for.
    QPointer<QWidget> typedIn;
    // True for what the user gave after the keys kept: it goes where the
    // focus is once they are handed over.
    bool followsTheFocus = false;
    // True for a window's close asked for from its title bar.
    bool close = false;
    // True for a key typed on after the command that opened `typedIn`: it
    // waits for that window to have the focus.
    bool forAWindowOpening = false;
    // True for a key's release, which follows where its press went.
    bool release = false;
    // Hands it over again to the control given.
    std::function<void(QWidget*)> act;
};

QList<WaitingKey>& keysWaiting()
{
    static QList<WaitingKey> keys;
    return keys;
}

// How long a key waits for a window to take it: after a key that opened or
// closed a window, the window manager gives the focus to the new one a
// moment later.
constexpr int kFocusWaitMs = 1000;
constexpr int kFocusPollMs = 10;

// The top-level widget a window-system window shows, if any.
QWidget* widgetOf(const QWindow* window)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->windowHandle() == window)
            return top;
    return nullptr;
}

// The windows on the screen that can take the keys.
QList<QWindow*> shownWindows()
{
    QList<QWindow*> shown;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen && !(window->flags() & Qt::WindowDoesNotAcceptFocus))
            shown.append(window);
    }
    return shown;
}

// The windows shown before the last key handed over was carried out.
QList<QPointer<QWindow>> gShownBeforeLastKey;
bool gKeyHandedOver = false;

// True when the windows a handed-over key opened or closed are settled: the
// focus is in the window it opened, or in a window still shown once it
// closed one. An open menu takes the keys at once.
bool windowsSettled()
{
    if (!gKeyHandedOver || QApplication::activePopupWidget() != nullptr)
        return true;
    const QList<QWindow*> shown = shownWindows();
    QList<QWindow*> opened;
    for (QWindow* window : shown)
        if (!gShownBeforeLastKey.contains(QPointer<QWindow>(window)))
            opened.append(window);
    QWindow* focus = QGuiApplication::focusWindow();
    if (!opened.isEmpty())
        return focus != nullptr && opened.contains(focus);
    if (shown.size() != gShownBeforeLastKey.size())
        return focus != nullptr && focus->isVisible();
    return true;
}

// The control a key handed over now goes to: an open menu, else the control
// with the focus in the active window, if both are on the screen. A key
// never goes to a control the user cannot see.
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() != nullptr ? popup->focusWidget() : popup;
    QWindow* focus = QGuiApplication::focusWindow();
    if (focus == nullptr || !focus->isVisible())
        return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr) {
        // The window system gave the focus back to a window that was there
        // all along (the one with it before has gone into another, or off the
        // screen): Qt then names no active window, yet the keys are for the
        // focused one, as the user sees it.
        active = widgetOf(focus);
        if (active == nullptr || !active->isVisible())
            return nullptr;
        QWidget* to = active->focusWidget();
        return to != nullptr && to->isVisible() ? to : active;
    }
    QWidget* to = QApplication::focusWidget();
    if (to == nullptr)
        to = active;
    if (!to->isVisible() || !to->window()->isActiveWindow())
        return nullptr;
    return to;
}

// True when the next key waiting can go where it was aimed: the window it
// is meant for is on the screen, and so is the control that takes it.
bool nextKeyReady()
{
    if (keysWaiting().isEmpty())
        return true;
    const WaitingKey& first = keysWaiting().first();
    if (first.close)
        return true;
    const bool windowThere = first.followsTheFocus
                             || (first.typedIn != nullptr && first.typedIn->isVisible()
                                 && (!first.forAWindowOpening
                                     || first.typedIn->isActiveWindow()));
    return windowThere && windowsSettled() && keyTarget() != nullptr;
}

// The keys being handed over again, by their window-system stamp and code:
// their shortcut tests are theirs to pass.
QList<std::pair<quint64, int>>& keysBeingHandedOver()
{
    static QList<std::pair<quint64, int>> keys;
    return keys;
}

// True from carrying out a close from a title bar that waited until its
// close event comes: that one is the close that waited, not one given behind
// it.
bool gCloseBeingHandedOver = false;

void handOverWaitingKeys();

// The wait for a window to take the keys while it lasts.
QPointer<QTimer> gFocusWait;
// True once the keys waiting now have waited long enough, or the user
// moved on with a click: they go where the focus is.
bool gFocusWaitOver = false;

bool handingOver()
{
    return !keysWaiting().isEmpty() || gFocusWait;
}

// Goes on with the keys once a window is ready for them, or a moment later.
void awaitFocus()
{
    if (gFocusWait)
        return;
    static QElapsedTimer since;
    since.start();
    auto* wait = new QTimer(qApp);
    gFocusWait = wait;
    wait->setInterval(kFocusPollMs);
    QObject::connect(wait, &QTimer::timeout, wait, [wait] {
        const bool over = since.elapsed() >= kFocusWaitMs;
        if (!over && !nextKeyReady())
            return;
        gFocusWaitOver = over;
        wait->stop();
        wait->deleteLater();
        gFocusWait.clear();
        handOverWaitingKeys();
    });
    wait->start();
}

// Ends the wait at once: the keys still waiting go where the focus is now.
void endTheFocusWait()
{
    gFocusWaitOver = true;
    if (QTimer* wait = gFocusWait.data()) {
        wait->stop();
        wait->deleteLater();
        gFocusWait.clear();
    }
    handOverWaitingKeys();
}

// Drops the keys still waiting, with a beep: where they were meant to go
// has gone.
void dropWaitingKeys()
{
    keysWaiting().clear();
    QApplication::beep();
}

// Hands the waiting keys over, in order. A key may open a window that waits
// in a loop of its own: the rest then goes on from that loop, typed into
// the new window once it has the focus.
void handOverWaitingKeys()
{
    // Not in the middle of a procedure that lets events through, nor of a
    // load: the keys come once it is over, as the rest of the user's input.
    if ((insideDoEvents() || WindowLoad::active()) && !keysWaiting().isEmpty()) {
        QTimer::singleShot(0, qApp, handOverWaitingKeys);
        return;
    }
    while (!WindowLoad::active() && !keysWaiting().isEmpty() && !gFocusWait) {
        const WaitingKey& first = keysWaiting().first();
        // A question that came up after the key was typed is answered only
        // by what the user gives it once it shows.
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal != nullptr && modal != first.modalWhenTyped) {
            dropWaitingKeys();
            break;
        }
        if (!gFocusWaitOver && !nextKeyReady()) {
            awaitFocus();
            return;
        }
        if (first.close) {
            const std::function<void(QWidget*)> close = keysWaiting().takeFirst().act;
            gCloseBeingHandedOver = true;
            const auto handedOver = qScopeGuard([] { gCloseBeingHandedOver = false; });
            close(nullptr);
            continue;
        }
        if (!first.followsTheFocus && (first.typedIn == nullptr || !first.typedIn->isVisible())) {
            // The release of a key its window took (Escape closing Find)
            // leaves nothing to carry out there.
            if (first.release) {
                keysWaiting().removeFirst();
                continue;
            }
            gFocusWaitOver = false;
            dropWaitingKeys();
            break;
        }
        QWidget* to = keyTarget();
        if (to == nullptr) {
            gFocusWaitOver = false;
            dropWaitingKeys();
            break;
        }
        gShownBeforeLastKey.clear();
        for (QWindow* window : shownWindows())
            gShownBeforeLastKey.append(window);
        gKeyHandedOver = true;
        const std::function<void(QWidget*)> next = keysWaiting().takeFirst().act;
        if (!keysWaiting().isEmpty())
            QTimer::singleShot(0, qApp, handOverWaitingKeys);
        try {
            next(to);
        } catch (...) {
            // The program ends: nothing more is handed over.
            keysWaiting().clear();
            throw;
        }
    }
    if (!handingOver()) {
        gFocusWaitOver = false;
        gKeyHandedOver = false;
    }
}

// A key as the window system handed it over, handed over again to the
// control that has the focus when its turn comes. Not spontaneous, it meets
// the shortcuts first, as a key from the window system does.
void keepKey(const QKeyEvent& key, QWidget* meantFor, bool forAWindowOpening)
{
    WaitingKey waiting{QGuiApplication::modalWindow(), meantFor, meantFor == nullptr, false,
                       forAWindowOpening, key.type() == QEvent::KeyRelease,
                       [type = key.type(), code = key.key(), modifiers = key.modifiers(),
                        scanCode = key.nativeScanCode(), virtualKey = key.nativeVirtualKey(),
                        nativeModifiers = key.nativeModifiers(), text = key.text(),
                        repeat = key.isAutoRepeat(), count = key.count(),
                        stamp = key.timestamp()](QWidget* to) {
                           QKeyEvent event(type, code, modifiers, scanCode, virtualKey,
                                           nativeModifiers, text, repeat, count);
                           event.setTimestamp(stamp);
                           keysBeingHandedOver().append({stamp, code});
                           const auto handedOver =
                               qScopeGuard([] { keysBeingHandedOver().removeLast(); });
                           QApplication::sendEvent(to, &event);
                       }};
    keysWaiting().append(std::move(waiting));
}

// The window of the program the window system last showed that is to take
// the focus, until it has it, and when it showed.
QPointer<QWidget> gOpening;
QElapsedTimer gOpeningSince;

// Notes the windows shown that take the focus, and forgets one once it
// has the focus or has gone. A modal window (a question, a dialog) is not
// one of them: it is answered only by what the user gives it once it is on
// the screen, never by keys typed on before it came.
void noteOpening(QObject* receiver, const QEvent* event)
{
    // A click: the user has moved on, to where the click took them.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous()) {
        gOpening.clear();
        return;
    }
    if (!receiver->isWidgetType())
        return;
    auto* window = static_cast<QWidget*>(receiver);
    if (!window->isWindow())
        return;
    if (event->type() == QEvent::Show) {
        if (!takesTheFocus(window) || window->testAttribute(Qt::WA_ShowWithoutActivating)
            || window->isActiveWindow())
            return;
        if (window->isModal()) {
            gOpening.clear();
            return;
        }
        gOpening = window;
        gOpeningSince.start();
    } else if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Hide)
               && window == gOpening) {
        gOpening.clear();
    }
}

// How long after it showed a window that has not taken the focus is no
// longer waited for.
constexpr int kOpeningWaitMs = kFocusWaitMs;

// The window of the program a key the window system hands in is meant for,
// where that is not the window it came to; nullptr for any other input:
// - a window gone: on a busy machine the user typed on after closing it
//   (OK, Escape) before the program got round to closing it, so the key is
//   for the window the focus goes to;
// - another window, at rest, while one the program has just shown waits
//   for the window manager to give it the focus: the user typed on after
//   the command that opened it.
// The release of a key goes where its press went, so the release of the
// key that closed a window stays behind with it.
QWidget* windowAKeyIsMeantFor(QObject* receiver, const QEvent* event, bool& forAWindowOpening)
{
    // The keys handed on whose release is still to come.
    static QList<int> pressed;
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !event->spontaneous()
        || !receiver->isWindowType())
        return nullptr;
    const auto* window = static_cast<QWindow*>(receiver);
    const Qt::WindowType type = window->type();
    if (window->parent() != nullptr || type == Qt::Popup || type == Qt::ToolTip
        || type == Qt::SplashScreen || QApplication::activePopupWidget() != nullptr)
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!press) {
        const bool pressHandedOn = key->isAutoRepeat() ? pressed.contains(key->key())
                                                       : pressed.removeOne(key->key());
        if (!pressHandedOn)
            return nullptr;
    }
    QWidget* meantFor = nullptr;
    forAWindowOpening = false;
    if (!window->isVisible()) {
        const QWidget* gone = widgetOf(window);
        QWindow* next = gone != nullptr ? windowTheFocusGoesTo(gone) : nullptr;
        meantFor = next != nullptr ? widgetOf(next) : nullptr;
    } else if (!handingOver() && QGuiApplication::modalWindow() == nullptr && gOpening
               && gOpening->isVisible() && !gOpening->isActiveWindow()
               && gOpening->windowHandle() != window
               && gOpeningSince.elapsed() < kOpeningWaitMs) {
        meantFor = gOpening;
        forAWindowOpening = true;
    }
    if (meantFor != nullptr && press && !key->isAutoRepeat())
        pressed.append(key->key());
    return meantFor;
}

// What the user gives from the window system while keys still wait for
// their window, as against the keys handed over again and what the program
// does to itself.
bool isNewInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        return !keysBeingHandedOver().contains(std::pair{key->timestamp(), key->key()});
    }
    case QEvent::Close:
        if (std::exchange(gCloseBeingHandedOver, false))
            return false;
        return event->spontaneous();
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
        return event->spontaneous();
    default:
        return false;
    }
}

} // namespace

bool KeysForTheFocus::eventFilter(QObject* receiver, QEvent* event)
{
    noteOpening(receiver, event);
    bool forAWindowOpening = false;
    if (QWidget* meantFor = windowAKeyIsMeantFor(receiver, event, forAWindowOpening)) {
        const bool handOverNow = !handingOver();
        keepKey(*static_cast<QKeyEvent*>(event), meantFor, forAWindowOpening);
        if (handOverNow)
            QTimer::singleShot(0, qApp, handOverWaitingKeys);
        event->accept();
        return true;
    }
    if (!handingOver() || !isNewInput(event))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // The user has moved on: the keys still waiting go where the
        // focus is now, ahead of the click.
        endTheFocusWait();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The shortcut runs when its key's turn comes.
        event->accept();
        return true;
    }
    // A key typed on comes after the keys before it, where the focus is
    // once they are handed over; so does a close from a title bar.
    if (!receiver->isWindowType())
        return false;
    if (event->type() == QEvent::Close) {
        auto* window = static_cast<QWindow*>(receiver);
        keysWaiting().append({{}, {}, true, true, false, false,
                              [window = QPointer<QWindow>(window)](QWidget*) {
                                  if (window)
                                      window->close();
                              }});
        event->ignore();
        return true;
    }
    keepKey(*static_cast<QKeyEvent*>(event), nullptr, false);
    event->accept();
    return true;
}

bool KeysForTheFocus::waiting()
{
    return handingOver();
}

} // namespace pendrel

#include "platform/forms/windowload.h"

#include "platform/forms/focushandover.h"
#include "platform/forms/forms.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

namespace pendrel {

namespace {

WindowLoad* gInnermost = nullptr;

// The windows whose close was asked for during a load.
QList<QPointer<QWindow>>& closesWaiting()
{
    static QList<QPointer<QWindow>> windows;
    return windows;
}

// What the user asked for during the loads that is carried out once they are
// over, in the order asked: the keys typed and the closes.
struct WaitingInput
{
    bool key = false;
    // The question that was up when the key was typed, if any, and the
    // window it was typed in.
    QPointer<QWindow> modalWhenTyped;
    QPointer<QWidget> typedIn;
    // The loads it was given during: from the first to begin to the last to
    // end.
    int loads = 0;
    // Carries it out; a key goes to the control given.
    std::function<void(QWidget*)> act;
    // True for a key's release.
    bool release = false;
    // True for a key typed on after the command that opened `typedIn`: it
    // waits for that window to have the focus.
    bool forAWindowOpening = false;
};

QList<WaitingInput>& inputWaiting()
{
    static QList<WaitingInput> input;
    return input;
}

// When the user gave an input. The window system stamps each input with the
// moment the user gave it; on a busy machine the program gets to a burst of
// input late and all at once, and only the stamps keep the user's rhythm.
// Input that carries no stamp (the program's own) is timed by the program's
// clock as it arrives; two moments are compared by their stamps when both
// have one.
struct UserMoment
{
    quint64 stamp = 0;
    qint64 clock = 0;
};

UserMoment momentOf(const QEvent* event)
{
    static QElapsedTimer programClock;
    if (!programClock.isValid())
        programClock.start();
    UserMoment moment{0, programClock.elapsed()};
    if (event != nullptr && event->isInputEvent())
        moment.stamp = static_cast<const QInputEvent*>(event)->timestamp();
    return moment;
}

// The milliseconds from one moment to a later one.
qint64 between(const UserMoment& earlier, const UserMoment& later)
{
    if (earlier.stamp != 0 && later.stamp != 0)
        return qint64(later.stamp) - qint64(earlier.stamp);
    return later.clock - earlier.clock;
}

// True once input during the present loads could not be kept for where the
// user aimed it (a click refused): every key after it is dropped until the
// last load is over and the user has paused, since it was meant for what
// that input would have done.
bool gDroppingKeys = false;
// The last input dropped or refused.
UserMoment gLastDropped;
// The pause after which the user is taken to type anew.
constexpr int kPauseMs = 500;

// True when the user paused after the last input dropped before giving
// `input`: keys are kept again from then on.
bool pausedSinceTheLastDropped(const QEvent* input)
{
    if (between(gLastDropped, momentOf(input)) >= kPauseMs)
        gDroppingKeys = false;
    return !gDroppingKeys;
}
// True once the user has heard that input was dropped during these loads.
bool gBeeped = false;

void beepOnce()
{
    if (gBeeped)
        return;
    gBeeped = true;
    QApplication::beep();
}

// Notes the moment of an input dropped. One without a stamp (a shortcut's
// override may come without) leaves the stamp of the last that had one.
void noteDropped(const QEvent* input)
{
    const UserMoment moment = momentOf(input);
    gLastDropped = {moment.stamp != 0 ? moment.stamp : gLastDropped.stamp, moment.clock};
}

// A click refused: it, and the keys typed on after it, are dropped.
void refuseAndDropWhatFollows(const QEvent* click)
{
    gDroppingKeys = true;
    noteDropped(click);
    beepOnce();
}

// A key typed on after a refused click, dropped.
void dropKey(const QEvent* key)
{
    noteDropped(key);
    beepOnce();
}

// The loads going on now, or the last.
int gLoads = 0;

// Drops the keys still waiting from the same loads (a close asked for still
// comes), with a beep.
void dropWaitingKeys(int loads)
{
    const qsizetype before = inputWaiting().size();
    inputWaiting().removeIf(
        [loads](const WaitingInput& input) { return input.key && input.loads == loads; });
    if (inputWaiting().size() != before)
        beepOnce();
}

// How long a key waits, once the loads are over, for a window to take it:
// after a key that opened or closed a window, the window manager gives the
// focus to the new one a moment later.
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

// The windows shown before the last key handed over was carried out; empty
// before the first.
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
// was typed in is on the screen, and so is the control that takes it.
bool nextKeyReady()
{
    if (inputWaiting().isEmpty() || !inputWaiting().first().key)
        return true;
    const WaitingInput& first = inputWaiting().first();
    const bool windowThere = first.typedIn != nullptr && first.typedIn->isVisible()
                             && (!first.forAWindowOpening || first.typedIn->isActiveWindow());
    return windowThere && windowsSettled() && keyTarget() != nullptr;
}

void handOverWaitingInput();

// How deep the hand-over is in carrying out a key or a close: what that sets
// off (a shortcut, a question's own loop) takes input as always.
int gCarryingOut = 0;

struct CarryingOut
{
    CarryingOut() { ++gCarryingOut; }
    ~CarryingOut() { --gCarryingOut; }
    CarryingOut(const CarryingOut&) = delete;
    CarryingOut& operator=(const CarryingOut&) = delete;
};

// The keys being handed over again, by their window-system stamp and code:
// their shortcut tests are theirs to pass.
QList<std::pair<quint64, int>>& keysBeingHandedOver()
{
    static QList<std::pair<quint64, int>> keys;
    return keys;
}

bool isUserInput(const QEvent* event);

// True for input the window system hands in while a kept key is carried out
// (its procedure letting events through): the user gave it after the keys
// still kept, so it waits behind them, or is refused if it is a click.
bool isNewInputDuringTheHandOver(const QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        return !keysBeingHandedOver().contains(std::pair{key->timestamp(), key->key()});
    }
    // A shortcut reached is one whose override got through: a kept key's.
    return event->type() != QEvent::Shortcut && isUserInput(event);
}

// True while input given during the loads is still being handed over once
// they are over: what the user gives meanwhile waits behind it.
bool handingOver();

// The wait for a window to take the keys while it lasts.
QPointer<QTimer> gFocusWait;
// True once the keys waiting now have waited that long.
bool gFocusWaitOver = false;

// Goes on with the keys once a window is ready for them, or a moment later.
void awaitFocus()
{
    if (gFocusWait)
        return;
    auto* wait = new QTimer(qApp);
    gFocusWait = wait;
    wait->setInterval(kFocusPollMs);
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QObject::connect(wait, &QTimer::timeout, wait, [wait, elapsed] {
        const bool over = elapsed->elapsed() >= kFocusWaitMs;
        if (!over && !nextKeyReady())
            return;
        gFocusWaitOver = over;
        delete elapsed;
        wait->stop();
        wait->deleteLater();
        gFocusWait.clear();
        handOverWaitingInput();
    });
    wait->start();
}

// Carries out what waits, in order. A key may open a window that waits in
// a loop of its own: the rest then goes on from that loop, typed into the
// new window once it has the focus. What is still waiting when another
// load begins waits for it.
void handOverWaitingInput()
{
    // Not in the middle of a procedure that lets events through: what the
    // user asked for runs once the procedure is over, as it would have had
    // the program been ready.
    if (insideDoEvents() && !WindowLoad::active() && !inputWaiting().isEmpty()) {
        QTimer::singleShot(0, qApp, handOverWaitingInput);
        return;
    }
    while (!WindowLoad::active() && !inputWaiting().isEmpty() && !gFocusWait) {
        const WaitingInput& first = inputWaiting().first();
        QWidget* to = nullptr;
        if (first.key) {
            // A question that came up after the key was typed is answered
            // only by what the user gives it once it shows.
            QWindow* modal = QGuiApplication::modalWindow();
            if (modal != nullptr && modal != first.modalWhenTyped) {
                dropWaitingKeys(first.loads);
                continue;
            }
            // Nor does a key typed in a window that has gone since go
            // elsewhere; one the program hides and shows again for a moment
            // is waited for.
            if (!gFocusWaitOver && !nextKeyReady()) {
                awaitFocus();
                return;
            }
            if (first.typedIn == nullptr || !first.typedIn->isVisible()) {
                gFocusWaitOver = false;
                // The release of a key its window took (Escape closing
                // Find) leaves nothing to carry out there: the keys after
                // it are for the window that has the focus now.
                if (first.release)
                    inputWaiting().removeFirst();
                else
                    dropWaitingKeys(first.loads);
                continue;
            }
            gFocusWaitOver = false;
            to = keyTarget();
            if (to == nullptr) {
                dropWaitingKeys(first.loads);
                continue;
            }
            gShownBeforeLastKey.clear();
            for (QWindow* window : shownWindows())
                gShownBeforeLastKey.append(window);
            gKeyHandedOver = true;
        }
        const std::function<void(QWidget*)> next = inputWaiting().takeFirst().act;
        if (!inputWaiting().isEmpty())
            QTimer::singleShot(0, qApp, handOverWaitingInput);
        const CarryingOut carrying;
        try {
            next(to);
        } catch (...) {
            // The program ends: nothing more is carried out.
            inputWaiting().clear();
            throw;
        }
    }
    // All carried out: the next keys come from the window system again.
    if (!handingOver())
        gKeyHandedOver = false;
}

bool handingOver()
{
    return !inputWaiting().isEmpty() || gFocusWait;
}

// The latest stamp the window system put on the user's input.
quint64 gLatestStamp = 0;
// The last click the user gave while input did not take its usual way
// (during the loads or their hand-over), refused or taken by a window that
// came up meanwhile (the start's progress window): by its stamp.
quint64 gLastClickAside = 0;
// The control that took the focus last, and when, in the user's time: the
// stamp of the key carried out that moved it there, else of the latest input
// (the program moved it, or the user's click did).
QPointer<QWidget> gFocused;
quint64 gFocusedAt = 0;

// Notes where the focus went, and when in the user's time.
void noteFocus(QWidget* to)
{
    gFocused = to;
    gFocusedAt = keysBeingHandedOver().isEmpty() ? gLatestStamp
                                                 : keysBeingHandedOver().last().first;
}

// True for a kept key typed after a click aside that did not take the focus
// to `to`: `to` had not the focus when the key was typed, as the user aimed
// elsewhere.
bool typedAfterAClickAside(quint64 stamp, const QWidget* to)
{
    const quint64 focusedAt = to == gFocused ? gFocusedAt : 0;
    return stamp != 0 && gLastClickAside > focusedAt && stamp > gLastClickAside;
}

// A key as the window system handed it over, handed over again to the
// control that has the focus when its turn comes. Not spontaneous, it meets
// the shortcuts first, as a key from the window system does.
WaitingInput keyToHandOver(const QKeyEvent& key, QWidget* typedIn)
{
    return {true, QGuiApplication::modalWindow(), typedIn, gLoads,
            [type = key.type(), code = key.key(), modifiers = key.modifiers(),
             scanCode = key.nativeScanCode(), virtualKey = key.nativeVirtualKey(),
             nativeModifiers = key.nativeModifiers(), text = key.text(),
             repeat = key.isAutoRepeat(), count = key.count(), stamp = key.timestamp()](QWidget* to) {
                QKeyEvent event(type, code, modifiers, scanCode, virtualKey, nativeModifiers, text,
                                repeat, count);
                event.setTimestamp(stamp);
                // Shortcuts are for the window, not for a field.
                const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
                if (plain && typedAfterAClickAside(stamp, to)) {
                    dropKey(&event);
                    return;
                }
                keysBeingHandedOver().append({stamp, code});
                const auto handedOver = qScopeGuard([] { keysBeingHandedOver().removeLast(); });
                QApplication::sendEvent(to, &event);
            }};
}

// A key given during the loads or their hand-over waits its turn, typed in
// `typedIn`; after a refused click it is dropped.
void keepKey(const QKeyEvent& key, QWidget* typedIn)
{
    if (gDroppingKeys) {
        dropKey(&key);
        return;
    }
    WaitingInput waiting = keyToHandOver(key, typedIn);
    waiting.release = key.type() == QEvent::KeyRelease;
    inputWaiting().append(std::move(waiting));
}

// What the user does, as against what the program does to itself: keys,
// clicks and the wheel that come from the window system, and shortcuts,
// which the program never sends.
bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::Drop:
        return event->spontaneous();
    default:
        return false;
    }
}

// Input that begins something where the pointer is: refused during a load.
bool startsInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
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
//   the command that opened it. (During a load, and while keys kept then
//   are handed over, those keys wait for the windows they open already.)
// The release of a key goes where its press went, so the release of the
// key that closed a window stays behind with it.
QWidget* windowAKeyIsMeantFor(QObject* receiver, const QEvent* event)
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
    if (!window->isVisible()) {
        const QWidget* gone = widgetOf(window);
        QWindow* next = gone != nullptr ? windowTheFocusGoesTo(gone) : nullptr;
        meantFor = next != nullptr ? widgetOf(next) : nullptr;
    } else if (gInnermost == nullptr && !handingOver() && QGuiApplication::modalWindow() == nullptr
               && gOpening && gOpening->isVisible()
               && !gOpening->isActiveWindow()
               && gOpening->windowHandle() != window
               && gOpeningSince.elapsed() < kOpeningWaitMs) {
        meantFor = gOpening;
    }
    if (meantFor != nullptr && press && !key->isAutoRepeat())
        pressed.append(key->key());
    return meantFor;
}

} // namespace

// Watches every event of the program: the input given while a window loads,
// and keys the window system hands to a window other than the one they are
// meant for (a window already gone, or the one beneath a window just opened).
class InputGate : public QObject
{
public:
    using QObject::QObject;

    static void installOnce()
    {
        static InputGate* gate = nullptr;
        if (gate != nullptr || QCoreApplication::instance() == nullptr)
            return;
        gate = new InputGate(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(gate);
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && receiver->isWidgetType())
            noteFocus(static_cast<QWidget*>(receiver));
        if (event->spontaneous() && event->isInputEvent() && receiver->isWindowType()) {
            gLatestStamp =
                std::max(gLatestStamp, quint64(static_cast<QInputEvent*>(event)->timestamp()));
            if (event->type() == QEvent::MouseButtonPress
                && (gInnermost != nullptr || handingOver()))
                gLastClickAside = gLatestStamp;
        }
        noteOpening(receiver, event);
        if (QWidget* meantFor = windowAKeyIsMeantFor(receiver, event)) {
            // It waits its turn, as a key during a load does, and then goes
            // to the control with the focus once the focus has moved there.
            const bool handOverNow = gInnermost == nullptr && !handingOver();
            keepKey(*static_cast<QKeyEvent*>(event), meantFor);
            if (meantFor == gOpening && !inputWaiting().isEmpty())
                inputWaiting().last().forAWindowOpening = true;
            if (handOverNow)
                QTimer::singleShot(0, qApp, handOverWaitingInput);
            event->accept();
            return true;
        }
        if (gInnermost == nullptr && handingOver()
            && (gCarryingOut == 0 || isNewInputDuringTheHandOver(event)))
            return holdBehindTheHandOver(receiver, event);
        if (gInnermost == nullptr && gCarryingOut == 0 && gDroppingKeys) {
            // The keys typed on after a refused click, until the user pauses
            // or clicks anew.
            if (startsInput(event) && event->spontaneous()) {
                gDroppingKeys = false;
            } else if ((event->type() == QEvent::ShortcutOverride
                        || ((event->type() == QEvent::KeyPress
                             || event->type() == QEvent::KeyRelease)
                            && event->spontaneous()))
                       && !pausedSinceTheLastDropped(event)) {
                dropKey(event);
                event->accept();
                return true;
            }
        }
        if (gInnermost == nullptr) {
            // The user acting on a ready program: the windows a key handed
            // over opened are no longer what the next key waits for.
            if (gKeyHandedOver && inputWaiting().isEmpty() && event->spontaneous()
                && (event->type() == QEvent::KeyPress || startsInput(event)))
                gKeyHandedOver = false;
            return false;
        }
        const bool closing = event->type() == QEvent::Close && event->spontaneous();
        if (!closing && !isUserInput(event))
            return false;
        // The window system hands input to a top-level window, which passes
        // it on to the control it is for: the control decides. A click is
        // refused before it gets there, as it would move the focus to that
        // control on the way, and the keys kept would follow it.
        if (!closing && receiver->isWindowType()) {
            if (!startsInput(event))
                return false;
            QWidget* under = widgetUnder(static_cast<QWindow*>(receiver), event);
            if (under == nullptr || !held(targetOf(under)))
                return false;
            return refuse(event);
        }
        const Target target = targetOf(receiver);
        if (!held(target))
            return false;
        if (closing && target.window && !closesWaiting().contains(target.window)) {
            closesWaiting().append(target.window);
            inputWaiting().append({false, {}, {}, gLoads, [window = QPointer<QWindow>(target.window)](QWidget*) {
                                       if (window)
                                           window->close();
                                   }});
        }
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (key) {
            // A key waits for the loads to end, unless input before it was
            // refused: it would land where that input did not take the user.
            keepKey(*static_cast<QKeyEvent*>(event), target.top);
            // Taken here, so that it does not go on to the control's parents
            // and is kept once.
            event->accept();
        } else if (event->type() == QEvent::ShortcutOverride) {
            // A shortcut's override taken here keeps the shortcut from
            // running; the key itself follows and waits.
            event->accept();
        } else {
            // A click, the wheel and the like are refused, and what the user
            // types after them goes nowhere they did not mean it to.
            refuse(event);
        }
        return true;
    }

private:
    // Input from the window system while keys given during the loads still
    // wait for their window (a window they opened to take the focus) comes
    // after them: keys wait in turn, and a click, which cannot wait, is
    // refused, with the keys after it, as during a load.
    static bool holdBehindTheHandOver(QObject* receiver, QEvent* event)
    {
        if (!isUserInput(event))
            return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // The shortcut runs when its key's turn comes.
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            // Typed where the keys before it went.
            QWidget* typedIn = nullptr;
            for (const WaitingInput& waiting : inputWaiting())
                if (waiting.key)
                    typedIn = waiting.typedIn;
            if (typedIn == nullptr)
                typedIn = targetOf(receiver).top;
            keepKey(*static_cast<QKeyEvent*>(event), typedIn);
            event->accept();
            return true;
        }
        return refuse(event);
    }

    // Input other than keys that cannot wait: refused, and what begins
    // something where the pointer is (a click, the wheel) with the keys
    // typed on after it. Always true, as the event is taken.
    static bool refuse(QEvent* event)
    {
        if (startsInput(event))
            refuseAndDropWhatFollows(event);
        event->ignore();
        return true;
    }

    // The control under the pointer of a window's click, or the window's
    // own widget.
    static QWidget* widgetUnder(QWindow* window, QEvent* event)
    {
        QWidget* top = widgetOf(window);
        if (top == nullptr)
            return nullptr;
        if (const auto* pointer = dynamic_cast<const QSinglePointEvent*>(event))
            if (QWidget* child = top->childAt(pointer->position().toPoint()))
                return child;
        return top;
    }

    // The control an event is for, the window that holds it and that
    // window's window-system window (any may be missing).
    struct Target
    {
        QWidget* widget = nullptr;
        QWidget* top = nullptr;
        QWindow* window = nullptr;
    };

    // The window that holds a control; a menu's popup belongs to the window
    // whose menu bar opened it.
    static QWidget* hostOf(QWidget* widget)
    {
        QWidget* top = widget->window();
        while (top->windowType() == Qt::Popup && top->parentWidget() != nullptr)
            top = top->parentWidget()->window();
        return top;
    }

    static Target targetOf(QObject* receiver)
    {
        Target target;
        if (receiver->isWindowType()) {
            target.window = static_cast<QWindow*>(receiver);
            while (target.window->parent() != nullptr)
                target.window = target.window->parent();
            target.widget = target.top = widgetOf(target.window);
            return target;
        }
        // A shortcut's action or a shortcut: the control that owns it, else
        // the control that has the focus.
        QObject* owner = receiver;
        while (owner != nullptr && !owner->isWidgetType())
            owner = owner->parent();
        target.widget = owner != nullptr ? static_cast<QWidget*>(owner) : QApplication::focusWidget();
        if (target.widget != nullptr) {
            target.top = hostOf(target.widget);
            target.window = target.top->windowHandle();
        }
        return target;
    }

    // True when the event must not reach its control while the loads go on.
    static bool held(const Target& target)
    {
        if (target.widget == nullptr && target.window == nullptr)
            return true;
        // A question asked during the load is answered as always, and a
        // window it keeps above itself (the help its Read FAQ brings forward)
        // is read as always.
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal != nullptr && modal != gInnermost->mModalBefore)
            for (const QWindow* w = target.window; w != nullptr; w = w->transientParent())
                if (w == modal)
                    return false;
        for (const WindowLoad* load = gInnermost; load != nullptr; load = load->mOuter) {
            QWidget* loading = load->mWindow;
            if (loading == nullptr)
                continue;
            if (target.widget == loading || loading->isAncestorOf(target.widget))
                return true;
            if (target.top != nullptr && target.top == hostOf(loading))
                return true;
        }
        return target.window != nullptr
               && gInnermost->mWindowsBefore.contains(QPointer<QWindow>(target.window));
    }
};

WindowLoad::WindowLoad(QWidget* window) : mWindow(window), mOuter(gInnermost)
{
    InputGate::installOnce();
    for (QWindow* before : QGuiApplication::topLevelWindows())
        mWindowsBefore.append(before);
    mModalBefore = QGuiApplication::modalWindow();
    // One beep for each run of input that is dropped.
    if (gInnermost == nullptr) {
        ++gLoads;
        // A load the program begins of itself starts afresh; one that the
        // keys handed over set off goes on with what they were given with,
        // until a key of the user's own shows a pause.
        if (gCarryingOut == 0 && !handingOver())
            gDroppingKeys = false;
        if (inputWaiting().isEmpty())
            gBeeped = false;
        // Keys still waiting from before for a window that has gone since
        // (the program began again) go nowhere.
        const qsizetype before = inputWaiting().size();
        inputWaiting().removeIf([](const WaitingInput& input) {
            return input.key
                   && (input.typedIn == nullptr || !input.typedIn->isVisible());
        });
        if (inputWaiting().size() != before)
            beepOnce();
    }
    gInnermost = this;
}

WindowLoad::~WindowLoad()
{
    gInnermost = mOuter;
    if (gInnermost != nullptr)
        return;
    closesWaiting().clear();
    // A load left because the program ends closes nothing more and takes no
    // key.
    if (std::uncaught_exceptions() > 0) {
        inputWaiting().clear();
        return;
    }
    // The keys and the closes asked for meanwhile, as the window system
    // hands them over.
    gFocusWaitOver = false;
    if (!inputWaiting().isEmpty())
        QTimer::singleShot(0, qApp, handOverWaitingInput);
}

bool WindowLoad::active()
{
    return gInnermost != nullptr;
}

bool WindowLoad::inputWaits()
{
    return !inputWaiting().isEmpty();
}

} // namespace pendrel

#include "platform/forms/windowload.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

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
    std::function<void()> act;
};

QList<WaitingInput>& inputWaiting()
{
    static QList<WaitingInput> input;
    return input;
}

// How long the keys wait for a window to have the focus once the loads are
// over: after a window of the program has gone (Find, which fills the
// address book again as it closes), the window manager gives the focus to
// another a moment later.
constexpr int kFocusWaitMs = 1000;
// True once the keys waiting now have waited for the focus that long.
bool gFocusWaitOver = false;

// The window that has the focus, unless it has gone from the screen and
// the window system has yet to give the focus to another.
QWindow* shownFocusWindow()
{
    QWindow* focus = QGuiApplication::focusWindow();
    return focus != nullptr && focus->isVisible() ? focus : nullptr;
}

void handOverWaitingInput();

// The wait for the focus while it lasts (awaitFocus).
QPointer<QObject> gFocusWait;

// Goes on with the keys once a window has the focus, or a moment later.
void awaitFocus()
{
    if (gFocusWait)
        return;
    auto* wait = new QObject(qApp);
    gFocusWait = wait;
    const auto over = [wait] {
        gFocusWait.clear();
        wait->deleteLater();
    };
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, wait, [over] {
        if (shownFocusWindow() == nullptr)
            return;
        over();
        QTimer::singleShot(0, qApp, handOverWaitingInput);
    });
    QTimer::singleShot(kFocusWaitMs, wait, [over] {
        over();
        gFocusWaitOver = true;
        handOverWaitingInput();
    });
}

// Carries out what waits, in order. A key may open a window that waits in
// a loop of its own: the rest then goes on from that loop, typed into the
// new window. What is still waiting when another load begins waits for it.
void handOverWaitingInput()
{
    while (!WindowLoad::active() && !inputWaiting().isEmpty()) {
        if (inputWaiting().first().key && shownFocusWindow() == nullptr && !gFocusWaitOver) {
            awaitFocus();
            return;
        }
        const std::function<void()> next = inputWaiting().takeFirst().act;
        if (!inputWaiting().isEmpty())
            QTimer::singleShot(0, qApp, handOverWaitingInput);
        next();
    }
}

// A key as the window system handed it over, handed over again to the
// control that has the focus when its turn comes, else to the window it was
// typed in. Not spontaneous, it meets the shortcuts first, as a key from the
// window system does.
WaitingInput keyToHandOver(const QKeyEvent& key, QWidget* typedIn)
{
    return {true, [type = key.type(), code = key.key(), modifiers = key.modifiers(),
                   scanCode = key.nativeScanCode(), virtualKey = key.nativeVirtualKey(),
                   nativeModifiers = key.nativeModifiers(), text = key.text(),
                   repeat = key.isAutoRepeat(), count = key.count(),
                   window = QPointer<QWidget>(typedIn)] {
                QWidget* to = shownFocusWindow() ? QApplication::focusWidget() : nullptr;
                if (to == nullptr && window)
                    to = window->focusWidget() ? window->focusWidget() : window.data();
                if (to == nullptr)
                    return;
                QKeyEvent event(type, code, modifiers, scanCode, virtualKey, nativeModifiers, text,
                                repeat, count);
                QApplication::sendEvent(to, &event);
            }};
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

} // namespace

// Watches every event of the program while a window loads.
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
        if (gInnermost == nullptr)
            return false;
        const bool closing = event->type() == QEvent::Close && event->spontaneous();
        if (!closing && !isUserInput(event))
            return false;
        // The window system hands input to a top-level window, which passes
        // it on to the control it is for: the control decides.
        if (!closing && receiver->isWindowType())
            return false;
        const Target target = targetOf(receiver);
        if (!held(target))
            return false;
        if (closing && target.window && !closesWaiting().contains(target.window)) {
            closesWaiting().append(target.window);
            inputWaiting().append({false, [window = QPointer<QWindow>(target.window)] {
                                       if (window)
                                           window->close();
                                   }});
        }
        // A key waits for the loads to end; a click and the wheel are refused.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            inputWaiting().append(keyToHandOver(*static_cast<QKeyEvent*>(event), target.top));
        // A shortcut's override taken here keeps the shortcut from running.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        else
            event->ignore();
        return true;
    }

private:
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
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowHandle() == target.window)
                    target.widget = target.top = top;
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
                return load->mOwn == WindowLoad::OwnInput::Refused;
            if (target.top != nullptr && target.top == hostOf(loading))
                return true;
        }
        return target.window != nullptr
               && gInnermost->mWindowsBefore.contains(QPointer<QWindow>(target.window));
    }
};

WindowLoad::WindowLoad(QWidget* window, OwnInput own)
    : mWindow(window), mOwn(own), mOuter(gInnermost)
{
    InputGate::installOnce();
    for (QWindow* before : QGuiApplication::topLevelWindows())
        mWindowsBefore.append(before);
    mModalBefore = QGuiApplication::modalWindow();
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

} // namespace pendrel

#include "platform/forms/windowload.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <exception>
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
        if (closing && target.window && !closesWaiting().contains(target.window))
            closesWaiting().append(target.window);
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
    const QList<QPointer<QWindow>> waiting = std::exchange(closesWaiting(), {});
    // A load left because the program ends closes nothing more.
    if (std::uncaught_exceptions() > 0)
        return;
    // The closes asked for meanwhile, as the window system asks for them.
    for (const QPointer<QWindow>& window : waiting) {
        if (window)
            QTimer::singleShot(0, window, [window] {
                if (window)
                    window->close();
            });
    }
}

bool WindowLoad::active()
{
    return gInnermost != nullptr;
}

} // namespace pendrel

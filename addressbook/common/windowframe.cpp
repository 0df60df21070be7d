/*
 * Holds an address-book window to its size limits, stores its place and watches its resizes and
 * key releases. The bounds work starts in keepFrameInBounds, which takes the client area from
 * mainClientSize and the new box from constrainedGeometry. Whatever depends on the main window
 * finds it through addressBookMainWindow, passing the asking window so that it is not taken for
 * its own main window. ResizeTimer and KeyPreview are event filters that call back into their
 * window and let the events go on.
 */
#include "addressbook/common/windowframe.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/options/options.h"
#include "platform/forms/forms.h"
#include "platform/runtime/twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace pendrel {

QRect constrainedGeometry(const QRect& window, const QSize& client, bool startupInProgress)
{
    // The client area is applied last and so wins over the smallest size. A box of 300 by 200 in a
    // client of 450 by 800 is first raised to 500 by 400, then cut to 450 wide and moved to left
    // 0; its height of 400 and its top stay.
    QRect box = window;
    if (box.height() < AddressBookMinHeight)
        box.setHeight(AddressBookMinHeight);
    if (box.width() < AddressBookMinWidth)
        box.setWidth(AddressBookMinWidth);
    if (!startupInProgress && client.isValid()) {
        if (box.width() > client.width()) {
            box.setWidth(client.width());
            box.moveLeft(0);
        }
        if (box.height() > client.height()) {
            box.setHeight(client.height());
            box.moveTop(0);
        }
    }
    return box;
}

QWidget* windowFrameOf(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        return sub;
    return window;
}

void keepFrameInBounds(QWidget* window, bool startupInProgress, bool keepTopLeft)
{
    QWidget* frame = windowFrameOf(window);
    // What the window holds needs an inside of the smallest size at the
    // least: a frame dragged smaller would cut it off, or crowd it.
    if (frame != window)
        frame->setMinimumSize(QSize(AddressBookMinWidth, AddressBookMinHeight)
                                  .grownBy(frame->contentsMargins()));
    // Tested after the minimum size is set, so that a maximised or minimised frame has the minimum
    // too once it is restored.
    if (frame->isMaximized() || frame->isMinimized())
        return;
    QRect box = constrainedGeometry(frame->geometry(), mainClientSize(window), startupInProgress);
    // Moves the box without resizing it: a top of -30 becomes 0 and the height stays, so the lower
    // edge comes down by 30.
    if (keepTopLeft && box.top() < 0)
        box.moveTop(0);
    if (keepTopLeft && box.left() < 0)
        box.moveLeft(0);
    if (box != frame->geometry())
        frame->setGeometry(box);
}

bool refusesUnload(UnloadMode mode)
{
    return mode == UnloadMode::ControlMenu;
}

bool isDebugWindowKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is masked out before the comparison. The other modifiers must be exactly
    // Alt, so Alt with Shift or Ctrl does not match.
    return key == Qt::Key_Z && (modifiers & ~Qt::KeypadModifier) == Qt::AltModifier;
}

void showDebugWindow()
{
    frmDebug* debug = frmDebug::instance();
    debug->refresh();
    debug->show();
    debug->raise();
}

QWidget* addressBookMainWindow(const QWidget* self)
{
    if (Form* mdi = Forms::find(u"frmMDI"_s); mdi && mdi != self)
        return mdi;
    // The debug window is passed over, as it can be loaded beside the others without being one
    // that holds them.
    for (Form* form : Forms::loaded())
        if (form != self && form->objectName().compare(u"frmDebug"_s, Qt::CaseInsensitive) != 0)
            return form;
    return nullptr;
}

QSize mainClientSize(const QWidget* self)
{
    if (QWidget* main = addressBookMainWindow(self)) {
        if (auto* window = qobject_cast<QMainWindow*>(main); window && window->centralWidget()) {
            if (auto* area = qobject_cast<QMdiArea*>(window->centralWidget()))
                return area->contentsRect().size();   // without its scroll bars
            return window->centralWidget()->size();
        }
        return main->size();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().size();
    return {1024, 768};
}

bool mainWindowMinimised(const QWidget* self)
{
    QWidget* main = addressBookMainWindow(self);
    return main && main->isMinimized();
}

void setMainWindowBusy(const QWidget* self, bool busy)
{
    // Calls are not counted: one call with false takes the pointer away, however many calls with
    // true came before.
    if (QWidget* main = addressBookMainWindow(self)) {
        if (busy)
            main->setCursor(Qt::WaitCursor);
        else
            main->unsetCursor();
    }
}

void storeWindowPlacement(const QRect& box, bool minimised, bool maximised)
{
    SetNOption(700, pixelsToTwips(box.top()));
    SetNOption(701, pixelsToTwips(box.left()));
    SetNOption(702, pixelsToTwips(box.width()));
    SetNOption(703, pixelsToTwips(box.height()));
    // A minimised window leaves option 710 as it was, so the state stored earlier survives.
    if (!minimised)
        SetNOption(710, maximised ? 2 : 0);
}

void storeWindowPlacement(const QWidget* window)
{
    const QWidget* frame = window;
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(window->parentWidget()))
        frame = sub;
    const bool minimised = frame->isMinimized();
    const bool maximised = frame->isMaximized();
    const QRect normal = frame->normalGeometry();
    // The normal rectangle counts only when Qt gives a valid one; otherwise the current geometry
    // is stored.
    storeWindowPlacement((minimised || maximised) && normal.isValid() ? normal : frame->geometry(),
                         minimised, maximised);
}

ResizeTimer::ResizeTimer(std::function<void()> pass, QObject* parent)
    : QObject(parent), mPass(std::move(pass)), mTimer(new QTimer(this))
{
    setObjectName(u"TimerResize"_s);
    mTimer->setSingleShot(true);
    mTimer->setInterval(IntervalMs);
    connect(mTimer, &QTimer::timeout, this, &ResizeTimer::fire);
}

ResizeTimer::ResizeTimer(QWidget* window, std::function<void()> onResize,
                         std::function<void()> pass)
    : ResizeTimer(std::move(pass), window)
{
    mOnResize = std::move(onResize);
    // The window is also this object's parent, which is what eventFilter compares the watched
    // object with.
    window->installEventFilter(this);
}

bool ResizeTimer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parent() && mOnResize)
        mOnResize();
    return QObject::eventFilter(watched, event);
}

void ResizeTimer::resized()
{
    // A running timer is not restarted, so a steady drag cannot put the pass off: resizes at 0,
    // 100 and 200 ms give one pass, at about 250 ms.
    if (!mTimer->isActive())
        mTimer->start();
}

void ResizeTimer::fire()
{
    // Stopped before the pass: a resize while the pass lets events run (the
    // user's drag going on) starts it again, so that a later pass lays the
    // window out for its last size.
    mTimer->stop();
    // The local copy keeps the function and what it captured alive until it returns, even if the
    // pass destroys this object.
    if (const std::function<void()> pass = mPass)
        pass();
}

KeyPreview::KeyPreview(QWidget* window, std::function<void(int, Qt::KeyboardModifiers)> handler)
    : QObject(window), mWindow(window), mHandler(std::move(handler))
{
    // The filter sits on the application, since one on the window alone would not see keys sent to
    // its child controls. eventFilter therefore has to sort out other windows' events itself.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease && mWindow) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key the control leaves travels up its parents: handle it once.
        const bool passedOn = event == mLast && mLastWidget && widget
                              && widget != mLastWidget && widget->isAncestorOf(mLastWidget);
        // The event's address alone does not prove a repeat, because a later event may reuse it;
        // the receiver must also be an ancestor of the widget that had it first. A release that an
        // edit box leaves to its group box and then to the window is handled at the edit box and
        // skipped at the other two.
        if (widget && !passedOn && (widget == mWindow || mWindow->isAncestorOf(widget))) {
            mLast = event;
            mLastWidget = widget;
            auto* key = static_cast<QKeyEvent*>(event);
            // Releases that come from auto-repeat while a key is held are remembered but not
            // handed on, so the handler gets the final one.
            if (!key->isAutoRepeat())
                mHandler(key->key(), key->modifiers());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pendrel

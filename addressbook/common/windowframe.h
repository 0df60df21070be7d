#pragma once

#include "platform/forms/form.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>

class QWidget;

namespace pendrel {

// The behaviour of an address-book window's frame that both editions share:
// its smallest size, the deferred resize, the refused close, the debug key
// and the area of the main window that bounds it.

// The smallest size of an address-book window, in pixels.
inline constexpr int AddressBookMinWidth = 500;
inline constexpr int AddressBookMinHeight = 400;

// A window's place and size after the deferred resize: raised to the
// smallest size (height first, then width); after start-up also cut to the
// main window's client area, moving to the left or top edge when cut. All in
// pixels.
QRect constrainedGeometry(const QRect& window, const QSize& client, bool startupInProgress);

// The widget whose place and size are an address-book window's: the frame
// that holds it inside the main window, or the window itself.
QWidget* windowFrameOf(QWidget* window);

// The deferred resize's bounds applied to the window's frame (see
// constrainedGeometry), and with `keepTopLeft` its top and left kept at 0
// or more; a frame in the main window cannot be dragged smaller than what
// gives its inside the smallest size either. A maximised or minimised frame
// is left as it is.
void keepFrameInBounds(QWidget* window, bool startupInProgress, bool keepTopLeft);

// True when a query-unload of that mode must be refused: only the user's
// close from the window's own control menu is.
bool refusesUnload(UnloadMode mode);

// True for the key that shows the debug window: Z released with Alt alone.
bool isDebugWindowKey(int key, Qt::KeyboardModifiers modifiers);

// Shows the debug log window modeless.
void showDebugWindow();

// The main window that an address-book window sits in: frmMDI when loaded,
// else the first loaded window other than `self`; nullptr when there is none.
QWidget* addressBookMainWindow(const QWidget* self);

// The client area of the main window in pixels, or the screen's available
// area when there is no main window.
QSize mainClientSize(const QWidget* self);

// True while the main window is minimised.
bool mainWindowMinimised(const QWidget* self);

// Shows the main window's busy pointer while an address-book window loads,
// and takes it away again.
void setMainWindowBusy(const QWidget* self, bool busy);

// Stores a window's place and size in options 700 (top), 701 (left), 702
// (width) and 703 (height), in twips, and unless it is minimised its state
// in option 710 (2 maximised, else 0).
void storeWindowPlacement(const QRect& box, bool minimised, bool maximised);

// Stores the place, size and state of an address-book window as above: those
// of the frame that holds it inside the main window, which is what the
// window is put back at when it is loaded again, else its own; while it is
// maximised or minimised, the place and size it had before.
void storeWindowPlacement(const QWidget* window);

// The one-shot resize timer: a resize starts it unless it is running
// already; when it fires it stops and runs the pass, so a pass runs at most
// once per interval while the user keeps resizing, and a resize during the
// pass brings another. Its timer is a
// child object, so that the window it belongs to stops it when it unloads.
// Its name is the design's, "TimerResize".
class ResizeTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int IntervalMs = 250;

    explicit ResizeTimer(std::function<void()> pass, QObject* parent = nullptr);
    // The timer of an address-book window: every resize of `window` runs the
    // window's Form_Resize, `onResize`, which starts the timer.
    ResizeTimer(QWidget* window, std::function<void()> onResize, std::function<void()> pass);

    // Starts the timer unless it runs already.
    void resized();
    bool isActive() const { return mTimer->isActive(); }
    // Runs the pass now, as the timer would.
    void fire();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> mPass;
    std::function<void()> mOnResize;
    QTimer* mTimer;
};

// Hands every key released anywhere in a window to it before the control
// with the focus sees it (the window's key preview).
class KeyPreview : public QObject
{
    Q_OBJECT

public:
    KeyPreview(QWidget* window, std::function<void(int key, Qt::KeyboardModifiers)> handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> mWindow;
    std::function<void(int, Qt::KeyboardModifiers)> mHandler;
    const QEvent* mLast = nullptr;
    QPointer<QWidget> mLastWidget;
};

} // namespace pendrel

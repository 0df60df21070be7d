#include "platform/help/helpviewer.h"

#include "platform/help/helpwindow.h"
#include "platform/windowsystem/stackingwatch.h"
#include "platform/windowsystem/windowmanager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWindow>

namespace pendrel {

namespace {

struct Viewer
{
    QPointer<HelpWindow> window;
    QPointer<QWidget> owner;
    QMetaObject::Connection ownerGone;
};

Viewer& viewer()
{
    static Viewer current;
    return current;
}

// Makes the window belong to a new owner: it closes when the owner does.
void setOwner(Viewer& v, QWidget* owner)
{
    if (v.owner == owner)
        return;
    QObject::disconnect(v.ownerGone);
    v.owner = owner;
    if (owner) {
        v.ownerGone = QObject::connect(owner, &QObject::destroyed, v.window,
                                       [] { delete viewer().window.data(); });
    }
}

// The window the help stays above: the modal window that waits, if any, so
// that it does not block the help; else the owner's window.
QWindow* windowAbove(const Viewer& v)
{
    QWidget* above = QApplication::activeModalWidget();
    if (!above || above == v.window)
        above = v.owner ? v.owner->window() : nullptr;
    return above ? above->windowHandle() : nullptr;
}

// Whether a modal window that shows is `window` or further up its line.
bool modalInTheLine(const QWindow* window)
{
    for (const QWindow* w = window; w; w = w->transientParent())
        if (w->modality() != Qt::NonModal && w->isVisible())
            return true;
    return false;
}

// Keeps the help above windows of the usual kind while it stays above a
// modal window and the user works in the program. As one window of a
// modal window's line comes forward, a window manager may stack every modal
// window of the line above the windows there that are not modal (openbox
// does, whatever their places before), and the help is not to be modal: it
// would take the focus meant for the question. Raising it again after each
// such restacking loses now and then to the next one.
void keepAboveTheQuestion(QWindow* help)
{
    setKeptAboveOthers(help, modalInTheLine(help->transientParent())
                                 && QGuiApplication::applicationState() == Qt::ApplicationActive);
}

// Makes the help stay above `above`.
void keepHelpAbove(QWindow* help, QWindow* above)
{
    setTransientParent(help, above);
    keepAboveTheQuestion(help);
}

// Keeps the help window above the modal window that waits, as each comes
// and goes while the help is open: opened under one question, it is not shut
// out by the next (a chooser that a dialog opens) nor hidden beneath it.
class ModalWatch : public QObject
{
public:
    explicit ModalWatch(HelpWindow* window) : QObject(window), mHelp(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWindowType() || !mHelp->isVisible())
            return QObject::eventFilter(watched, event);
        auto* window = static_cast<QWindow*>(watched);
        QWindow* help = mHelp->windowHandle();
        if (window == help)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show && window->transientParent() == help) {
            // A window that came while the help had the focus stays above
            // what the help stays above instead: the help is to stay above
            // it in turn, and no window may end up above itself.
            setTransientParent(window, help->transientParent());
        }
        if (window->modality() == Qt::NonModal)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show) {
            // It counts as the modal window only once it shows; it does not
            // shut the help out from the first.
            help->setTransientParent(window);
            mShowing = window;
        } else if (event->type() == QEvent::Expose && window == mShowing && window->isExposed()) {
            // Now that the window manager holds it, the help is kept above it.
            mShowing = nullptr;
            keepHelpAbove(help, window);
            mHelp->raise();
        } else if (event->type() == QEvent::Hide) {
            keepHelpAbove(help, windowAbove(viewer()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    HelpWindow* mHelp;
    QPointer<QWindow> mShowing;
};

// Whether a window the help helps, the one it stays above or any further up
// that one's line, shows above it.
bool buriedByWhatItHelps(QWindow* help)
{
    const QList<unsigned> stacking = windowManagerStacking();
    const qsizetype own = stacking.indexOf(unsigned(help->winId()));
    if (own < 0)
        return false;
    for (QWindow* helped = help->transientParent(); helped; helped = helped->transientParent())
        if (helped->handle() && stacking.indexOf(unsigned(helped->winId())) > own)
            return true;
    return false;
}

// Brings the help back above the windows it helps whenever the window
// manager stacks them over it: under a window manager that keeps no window
// above the others, staying above a window is not enough where it raises a
// dialog's whole line with its modal windows on top. Keeps it above the
// usual windows while a question waits, as the program is in use.
class KeepAbove : public QObject
{
public:
    explicit KeepAbove(HelpWindow* window) : QObject(window), mHelp(window)
    {
        new StackingWatch([this] { restacked(); }, this);
        // Above windows of the usual kind only while the user works in the
        // program: not over the other programs' windows.
        connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] {
            if (mHelp->isVisible())
                keepAboveTheQuestion(mHelp->windowHandle());
        });
    }

private:
    void restacked()
    {
        if (!mHelp->isVisible() || mHelp->isMinimized()
            || !buriedByWhatItHelps(mHelp->windowHandle()))
            return;
        // A window manager that keeps the help below is asked a few times a
        // second at most.
        if (!mSince.isValid() || mSince.elapsed() > 1000) {
            mSince.start();
            mRaises = 0;
        }
        if (mRaises >= 10)
            return;
        ++mRaises;
        mHelp->raise();
    }

    HelpWindow* mHelp;
    QElapsedTimer mSince;
    int mRaises = 0;
};

} // namespace

void showHelpTopic(const QString& indexPath, int contextId, QWidget* owner)
{
    Viewer& v = viewer();
    if (!v.window) {
        // A window of its own, not a child of the owner: a child would be
        // disabled whenever a modal window disables the owner.
        v.window = new HelpWindow;
        v.window->setAttribute(Qt::WA_QuitOnClose, false);
        new ModalWatch(v.window);
        new KeepAbove(v.window);
        v.owner = nullptr;
    }
    setOwner(v, owner);
    HelpWindow* window = v.window;
    window->showTopic(indexPath, contextId);
    window->winId();  // gives the window its handle before it first shows
    setTransientParent(window->windowHandle(), windowAbove(v));
    if (window->isMinimized())
        window->showNormal();
    window->show();
    // A window of its kind shows without the window manager's hint: it gets
    // it now, so that a click on the window it helps does not bury it.
    keepHelpAbove(window->windowHandle(), windowAbove(v));
    window->raise();
    window->activateWindow();
}

HelpWindow* helpWindow()
{
    return viewer().window.data();
}

QWidget* helpWindowOwner()
{
    return viewer().window ? viewer().owner.data() : nullptr;
}

void closeHelpWindow()
{
    Viewer& v = viewer();
    QObject::disconnect(v.ownerGone);
    delete v.window.data();
    v.owner = nullptr;
}

} // namespace pendrel

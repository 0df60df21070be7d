#include "platform/help/helpviewer.h"

#include "platform/help/helpwindow.h"
#include "platform/windowsystem/windowmanager.h"

#include <QApplication>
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
        if (window == help || window->modality() == Qt::NonModal)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show) {
            // It counts as the modal window only once it shows; it does not
            // shut the help out from the first.
            help->setTransientParent(window);
            mShowing = window;
        } else if (event->type() == QEvent::Expose && window == mShowing && window->isExposed()) {
            // Now that the window manager holds it, the help is kept above it.
            mShowing = nullptr;
            setTransientParent(help, window);
            mHelp->raise();
        } else if (event->type() == QEvent::Hide) {
            setTransientParent(help, windowAbove(viewer()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    HelpWindow* mHelp;
    QPointer<QWindow> mShowing;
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

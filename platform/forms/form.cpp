#include "platform/forms/form.h"

#include "platform/errors/programend.h"
#include "platform/forms/captionfit.h"
#include "platform/forms/forms.h"
#include "platform/forms/windowowner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTimer>

#include <utility>

namespace pendrel {

namespace {

// Holds back the timer events of an unloaded window's timers: a timer that
// falls due while its window is unloaded is stopped instead of firing.
class UnloadedTimerGuard : public QObject
{
public:
    explicit UnloadedTimerGuard(Form* form) : QObject(form), mForm(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && !mForm->isFormLoaded()) {
            if (auto* timer = qobject_cast<QTimer*>(watched))
                timer->stop();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    Form* mForm;
};

} // namespace

Form::Form(const QString& name, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() = default;

void Form::stopTimers()
{
    if (mTimerGuard == nullptr)
        mTimerGuard = new UnloadedTimerGuard(this);
    for (QTimer* timer : findChildren<QTimer*>()) {
        timer->stop();
        timer->installEventFilter(mTimerGuard);
    }
}

void Form::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar is an unload that the window may refuse.
    if (!mLoaded) {
        event->accept();
        return;
    }
    if (Forms::unload(this, UnloadMode::ControlMenu))
        event->accept();
    else
        event->ignore();
}

void Form::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        emit hidden();
}

void Form::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        fitToFonts(this);
        // A dialog, and any window shown modally, stays above the window it
        // came from: a click on that one does not bury it.
        if (windowType() == Qt::Dialog || isShownModally())
            keepAboveOwner(this);
    }
    QMainWindow::showEvent(event);
}

void Form::showModal()
{
    if (!mLoaded)
        Forms::load(this);

    // Disabling a window moves the focus off its controls, and enabling it
    // again does not bring it back: each window gets back the control that
    // had its focus, so that what the user types once this one closes goes
    // where it went before it opened (a window in the main window's area
    // takes its keys and shortcuts only while the focus is inside it).
    QList<std::pair<QPointer<QWidget>, QPointer<QWidget>>> focusBefore;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != this && top->focusWidget() != nullptr)
            focusBefore.append(
                std::pair(QPointer<QWidget>(top), QPointer<QWidget>(top->focusWidget())));

    // Disable the others, remembering who was enabled before.
    QList<QPointer<Form>> disabled;
    for (Form* other : Forms::loaded()) {
        if (other != this && other->isEnabled() && !isAncestorOf(other)) {
            other->setEnabled(false);
            disabled.append(other);
        }
    }

    // A window that an enclosing modal window disabled while it lay hidden
    // must take input while it is itself the modal one.
    const bool wasEnabled = isEnabled();
    if (!wasEnabled)
        setEnabled(true);

    QPointer<Form> self(this);
    QEventLoop loop;
    connect(this, &Form::hidden, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    ++mModalDepth;
    setWindowModality(Qt::ApplicationModal);
    keepAboveOwner(this);
    show();
    raise();
    activateWindow();
    if (isVisible())
        loop.exec();
    if (self) {
        --mModalDepth;
        setWindowModality(Qt::NonModal);
        if (!wasEnabled)
            setEnabled(false);
        // Unloaded while it waited: deleted now that the wait is over.
        if (!mLoaded)
            Forms::deleteWhenIdle(this);
    }

    for (const QPointer<Form>& other : disabled)
        if (other)
            other->setEnabled(true);
    for (const auto& [top, focus] : focusBefore)
        if (top && focus && focus->window() == top && top->focusWidget() != focus
            && focus->isEnabled() && focus->isVisible())
            focus->setFocus(Qt::OtherFocusReason);

    // The program ended while this window waited: end the caller too.
    if (programEnding())
        throw ProgramEnd();
}

} // namespace pendrel

#include "platform/forms/forms.h"

#include "platform/forms/keeppainting.h"
#include "platform/forms/windowload.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <utility>

namespace pendrel {

namespace {

// How deep DoEvents calls are nested, and the windows unloaded meanwhile.
int gDoEventsDepth = 0;
// How many EventsHeld live.
int gEventsHeld = 0;
// True while KeepPainting lets paints through; the least time between two.
bool gPainting = false;
int gPaintIntervalMs = 100;

QList<QPointer<Form>>& deletionsWaiting()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

} // namespace

// Deletes an unloaded window once control is back in the event loop. One
// unloaded while DoEvents lets events through may still have a procedure
// running further up, the one that called DoEvents: it is deleted once the
// outermost DoEvents has returned, so that the procedure goes on with a
// window that is there.
// One unloaded while it waits as a modal window (the program's end unloads
// every window) is deleted once its wait has ended, by the wait itself: the
// procedure that showed it goes on with it.
void Forms::deleteWhenIdle(Form* form)
{
    if (form->mModalDepth > 0)
        return;
    if (gDoEventsDepth > 0)
        deletionsWaiting().append(form);
    else
        form->deleteLater();
}

QList<QPointer<Form>>& Forms::registry()
{
    static QList<QPointer<Form>> forms;
    return forms;
}

void Forms::load(Form* form)
{
    if (form == nullptr || form->mLoaded)
        return;
    form->mLoaded = true;
    registry().append(form);
    const WindowLoad loading(form);
    form->Form_Load();
}

bool Forms::unload(Form* form, UnloadMode mode)
{
    if (form == nullptr || !form->mLoaded)
        return true;
    bool cancel = false;
    form->Form_QueryUnload(cancel, mode);
    if (cancel)
        return false;
    form->Form_Unload(cancel);
    if (cancel)
        return false;
    form->mLoaded = false;
    form->stopTimers();
    registry().removeAll(QPointer<Form>(form));
    form->hide();
    // A window gone from the screen keeps no focus: the keys typed next go
    // to the window that has it then, and the box that had it hears that it
    // lost it while its window is whole, not as the window is destroyed.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && form->isAncestorOf(focus))
        focus->clearFocus();
    deleteWhenIdle(form);
    return true;
}

QList<Form*> Forms::loaded()
{
    QList<Form*> result;
    for (const QPointer<Form>& form : registry())
        if (form && form->mLoaded)
            result.append(form.data());
    return result;
}

Form* Forms::find(const QString& name)
{
    for (Form* form : loaded())
        if (form->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return form;
    return nullptr;
}

void Forms::clear()
{
    for (const QPointer<Form>& form : registry())
        if (form) {
            form->mLoaded = false;
            form->stopTimers();
            form->hide();
            form->deleteLater();
        }
    registry().clear();
}

EventsHeld::EventsHeld()
{
    ++gEventsHeld;
}

EventsHeld::~EventsHeld()
{
    --gEventsHeld;
}

bool insideDoEvents()
{
    return gDoEventsDepth > 0;
}

namespace {

// Counts a procedure as letting events through while it lives. On the way
// out, however it is left, the outermost hands the windows unloaded
// meanwhile to the event loop for deletion.
struct DoEventsDepth
{
    DoEventsDepth() { ++gDoEventsDepth; }
    ~DoEventsDepth()
    {
        if (--gDoEventsDepth > 0)
            return;
        const QList<QPointer<Form>> waiting = std::exchange(deletionsWaiting(), {});
        for (const QPointer<Form>& form : waiting)
            if (form && !form->isFormLoaded())
                form->deleteLater();
    }
    DoEventsDepth(const DoEventsDepth&) = delete;
    DoEventsDepth& operator=(const DoEventsDepth&) = delete;
};

// The window system's input held back meanwhile waits in the toolkit's own
// queue, which is read again only when the event loop is woken: once the
// step is over, it is read at the loop's next turn, not at the next input.
void wakeForHeldInput()
{
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
}

} // namespace

void DoEvents()
{
    if (gEventsHeld > 0 || gPainting)
        return;
    const DoEventsDepth depth;
    const bool holdsInput =
        WindowLoad::active() || QApplication::activeModalWidget() == nullptr;
    if (!holdsInput) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    wakeForHeldInput();
}

void KeepPainting()
{
    if (QCoreApplication::instance() == nullptr
        || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    static QElapsedTimer sinceLast;
    if (gEventsHeld > 0 || gPainting
        || (sinceLast.isValid() && sinceLast.elapsed() < gPaintIntervalMs))
        return;
    gPainting = true;
    struct Over
    {
        ~Over()
        {
            gPainting = false;
            sinceLast.start();
        }
    } over;
    const DoEventsDepth depth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents
                                    | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
    // What those events asked to be painted is painted now, not a pass later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    wakeForHeldInput();
}

bool insideKeepPainting()
{
    return gPainting;
}

void setKeepPaintingInterval(int milliseconds)
{
    gPaintIntervalMs = milliseconds;
}

} // namespace pendrel

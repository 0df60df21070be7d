#pragma once

#include "platform/forms/form.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <utility>

namespace pendrel {

// The registry of loaded windows, in the order they were loaded.
class Forms
{
public:
    // Registers the window and runs its load handler, during which the
    // window is loading (WindowLoad). A window already loaded is left as it
    // is.
    static void load(Form* form);

    // Runs the query-unload and unload handlers; when neither refuses, the
    // window's timers stop, it leaves the registry, is hidden and is deleted
    // once control is back in the event loop (so a window may unload itself
    // from its own handler); one unloaded while DoEvents lets events through
    // is deleted only after the outermost DoEvents has returned, and one
    // unloaded while it waits as a modal window only after its wait.
    // False when the unload was refused.
    static bool unload(Form* form, UnloadMode mode = UnloadMode::Code);

    // The loaded windows, first loaded first.
    static QList<Form*> loaded();

    // The loaded window of that name (without regard to case), or nullptr.
    static Form* find(const QString& name);

    // Creates and loads a window of the given class.
    template <class T, class... Args>
    static T* create(Args&&... args)
    {
        auto* form = new T(std::forward<Args>(args)...);
        load(form);
        return form;
    }

    // The loaded window of that name when it is of the given class, else a
    // new one created and loaded.
    template <class T>
    static T* findOrCreate(const QString& name)
    {
        if (auto* loaded = dynamic_cast<T*>(find(name)))
            return loaded;
        return create<T>();
    }

    // Forgets every window without running handlers; used between tests.
    static void clear();

private:
    friend class Form;
    static QList<QPointer<Form>>& registry();
    static void deleteWhenIdle(Form* form);
};

// Lets the window system deliver pending events, as the runtime's DoEvents:
// the windows paint, timers and the program's own events run. The user's
// input waits in the window system's queue until the procedure is over, as
// typed-ahead input waits in any program that is busy, unless a modal window
// is up outside a load (a question; the import's window, whose progress
// shows a Cancel): the toolkit then keeps the input away from the other
// windows itself. While events are held it does nothing.
void DoEvents();
// True while a procedure lets events through with DoEvents, rather than
// having given control back to the event loop.
bool insideDoEvents();

// While one lives, DoEvents lets no event through: the end of the program,
// once its databases are closed, where what is still queued (a click, a
// timer, a window's deletion) must not run in the middle of the last steps.
class EventsHeld
{
public:
    EventsHeld();
    ~EventsHeld();
    EventsHeld(const EventsHeld&) = delete;
    EventsHeld& operator=(const EventsHeld&) = delete;
};

} // namespace pendrel

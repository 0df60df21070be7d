// The registry of loaded windows: load and unload with their handlers,
// refusals, windows that unload themselves, timers that die with the unload,
// modal shows and DoEvents.

#include "platform/forms/forms.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// A window that records its handlers and refuses to unload on request.
class TestForm : public Form
{
public:
    explicit TestForm(const QString& name) : Form(name) {}

    // The handlers append their names as they run, so a comparison checks both which ran and in
    // what order. A test interested in one unload clears the list first.
    QStringList calls;
    // Both flags are read each time a handler runs, so a test can have one unload refused and let
    // the next one through on the same window.
    bool refuseQuery = false;
    bool refuseUnload = false;
    // Starts with a value that none of the tests expects, so a Code or ControlMenu found here must
    // have come from the handler.
    UnloadMode lastMode = UnloadMode::OwnerForm;

protected:
    void Form_Load() override { calls << QStringLiteral("Load"); }
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override
    {
        calls << QStringLiteral("QueryUnload");
        lastMode = mode;
        cancel = refuseQuery;
    }
    // Reached only when the query handler did not cancel. Setting cancel here still keeps the
    // window loaded.
    void Form_Unload(bool& cancel) override
    {
        calls << QStringLiteral("Unload");
        cancel = refuseUnload;
    }
};

// A window with a button whose click handler unloads the window and then
// goes on using the window's members.
class SelfClosingForm : public Form
{
public:
    explicit SelfClosingForm(const QString& name) : Form(name)
    {
        cmdClose = new QPushButton(QStringLiteral("Close"), this);
        connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    }

    QPushButton* cmdClose;
    bool unloaded = false;

    // The lines after the unload touch both a member of the window and a child widget. They rely
    // on unload() putting the deletion off until the handler has returned.
    void cmdClose_Click()
    {
        unloaded = Forms::unload(this);
        // The window must still be alive here, its children too.
        Tag = QStringLiteral("closed");
        cmdClose->setText(Tag);
    }
};

// Deletes the windows whose deletion is pending.
void deletePending()
{
    // The tests run outside exec(), where processEvents() leaves deleteLater() requests waiting.
    // Sending them by hand lets a test choose the moment a window dies, and check it just before
    // and just after.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList loadedNames()
{
    QStringList names;
    for (Form* form : Forms::loaded())
        names << form->name();
    return names;
}

TEST(FormsRegistry, KeepsLoadedWindowsInLoadOrderHiddenOrShown)
{
    // create() also loads the window: its load handler has run once by the time the pointer comes
    // back, without the window being shown.
    auto* main = Forms::create<TestForm>(QStringLiteral("frmMDI"));
    auto* labels = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    auto* debug = Forms::create<TestForm>(QStringLiteral("frmDebug"));
    main->show();
    labels->show();
    labels->hide();

    // The whole list is compared, so no window of another test may be loaded at this point.
    EXPECT_EQ(loadedNames(),
              (QStringList{QStringLiteral("frmMDI"), QStringLiteral("frmLabels"),
                           QStringLiteral("frmDebug")}));
    EXPECT_TRUE(labels->isFormLoaded());
    EXPECT_FALSE(debug->isVisible());

    // Loading again changes neither the order nor runs the load handler twice.
    Forms::load(main);
    EXPECT_EQ(main->calls, QStringList{QStringLiteral("Load")});
    EXPECT_EQ(Forms::loaded().first(), main);

    ASSERT_TRUE(Forms::unload(labels));
    EXPECT_EQ(loadedNames(), (QStringList{QStringLiteral("frmMDI"), QStringLiteral("frmDebug")}));

    // A window loaded again after its unload goes to the end.
    auto* again = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    // The unloaded window of the same name may still await deletion, so pointers are compared and
    // not names.
    EXPECT_EQ(Forms::loaded().last(), again);
}

TEST(FormsRegistry, FindsWindowsWithoutRegardToCase)
{
    auto* labels = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    auto* other = Forms::create<TestForm>(QStringLiteral("AddressBookOE"));

    // The match ignores case but takes the whole name: one letter too few or one too many finds
    // nothing.
    const struct
    {
        const char16_t* name;
        Form* expected;
    } cases[] = {
        {u"frmLabels", labels},     {u"FRMLABELS", labels}, {u"frmlabels", labels},
        {u"addressbookoe", other},  {u"frmLabel", nullptr}, {u"", nullptr},
        {u"frmLabelsX", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Forms::find(QString::fromUtf16(c.name)), c.expected)
            << QString::fromUtf16(c.name).toStdString();

    // A hidden window is found; an unloaded one is not, even before deletion.
    labels->hide();
    EXPECT_EQ(Forms::find(QStringLiteral("FRMLABELS")), labels);
    Forms::unload(labels);
    EXPECT_EQ(Forms::find(QStringLiteral("frmLabels")), nullptr);

    // Two windows of one name: the first loaded is found.
    auto* second = Forms::create<TestForm>(QStringLiteral("addressBookOE"));
    // The two names differ only in case, so they count as one name. Load order decides between
    // them, and once the first window is unloaded the second is found.
    EXPECT_EQ(Forms::find(QStringLiteral("AddressBookOE")), other);
    Forms::unload(other);
    EXPECT_EQ(Forms::find(QStringLiteral("AddressBookOE")), second);
}

TEST(FormsRegistry, UnloadRunsHandlersHidesAndDeletesLater)
{
    auto* form = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    form->show();
    // A QPointer turns null when its object is destroyed and does not keep it alive, so it can
    // tell a window waiting for deletion from one already gone.
    QPointer<TestForm> watch(form);

    EXPECT_TRUE(Forms::unload(form));
    EXPECT_EQ(form->calls, (QStringList{QStringLiteral("Load"), QStringLiteral("QueryUnload"),
                                        QStringLiteral("Unload")}));
    // An unload asked for by the program reports Code; closing the window from its title bar
    // reports ControlMenu.
    EXPECT_EQ(form->lastMode, UnloadMode::Code);
    EXPECT_FALSE(form->isFormLoaded());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(Forms::loaded().isEmpty());

    // Still alive until control is back in the event loop.
    ASSERT_FALSE(watch.isNull());
    // A second unload of the same window does nothing.
    EXPECT_TRUE(Forms::unload(form));
    // The second call reports success but runs no handler: the count stays at Load, QueryUnload
    // and Unload.
    EXPECT_EQ(form->calls.size(), 3);

    deletePending();
    EXPECT_TRUE(watch.isNull());
}

TEST(FormsRegistry, RefusalKeepsTheWindowLoaded)
{
    // The query comes first, and a refusal there means the unload handler is not run at all. A
    // refusal by the unload handler comes after both have run.
    const struct
    {
        bool refuseQuery;
        bool refuseUnload;
        QStringList calls;
    } cases[] = {
        {true, false, {QStringLiteral("QueryUnload")}},
        {false, true, {QStringLiteral("QueryUnload"), QStringLiteral("Unload")}},
    };
    for (const auto& c : cases) {
        auto* form = Forms::create<TestForm>(QStringLiteral("frmOptions"));
        form->show();
        // Drops the Load entry that create() left, so the list holds only what the unload adds.
        form->calls.clear();
        form->refuseQuery = c.refuseQuery;
        form->refuseUnload = c.refuseUnload;
        QPointer<TestForm> watch(form);

        EXPECT_FALSE(Forms::unload(form));
        EXPECT_EQ(form->calls, c.calls);
        EXPECT_TRUE(form->isFormLoaded());
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(Forms::find(QStringLiteral("frmOptions")), form);
        // Gives a deletion wrongly posted by the refused unload its chance to happen, so that a
        // living window afterwards proves none was posted.
        deletePending();
        ASSERT_FALSE(watch.isNull());

        // Once it agrees, it goes.
        form->refuseQuery = form->refuseUnload = false;
        EXPECT_TRUE(Forms::unload(form));
        EXPECT_EQ(Forms::find(QStringLiteral("frmOptions")), nullptr);
        deletePending();
        EXPECT_TRUE(watch.isNull());
    }
}

TEST(FormsRegistry, ClosingFromTheTitleBarIsAnUnloadThatMayBeRefused)
{
    auto* form = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    form->show();
    form->refuseQuery = true;

    // close() returns whether the close was accepted, so a refusal by a handler comes back to the
    // caller as false.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->lastMode, UnloadMode::ControlMenu);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isFormLoaded());

    form->refuseQuery = false;
    QPointer<TestForm> watch(form);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Forms::find(QStringLiteral("frmLabels")), nullptr);
    deletePending();
    EXPECT_TRUE(watch.isNull());
}

TEST(FormsRegistry, AWindowUnloadsItselfFromItsOwnHandler)
{
    auto* form = Forms::create<SelfClosingForm>(QStringLiteral("frmAbout"));
    form->show();
    QPointer<SelfClosingForm> watch(form);

    // click() runs the connected handler before it returns, so everything the handler did can be
    // checked on the next lines.
    form->cmdClose->click();  // handler unloads and then still uses the window
    EXPECT_TRUE(form->unloaded);
    EXPECT_EQ(form->cmdClose->text(), QStringLiteral("closed"));
    EXPECT_EQ(Forms::find(QStringLiteral("frmAbout")), nullptr);
    ASSERT_FALSE(watch.isNull());

    DoEvents();
    deletePending();
    EXPECT_TRUE(watch.isNull());
}

TEST(FormsRegistry, AModalWindowUnloadsItselfFromItsOwnHandler)
{
    auto* main = Forms::create<TestForm>(QStringLiteral("frmMDI"));
    main->show();
    auto* box = Forms::create<SelfClosingForm>(QStringLiteral("frmAbout"));
    QPointer<SelfClosingForm> watch(box);

    bool clicked = false;
    // showModal() does not return until the window's wait is over, so whatever has to happen
    // meanwhile must be scheduled before the call. A timer of 0 fires once the waiting loop runs.
    QTimer::singleShot(0, box, [&] {
        clicked = true;
        watch->cmdClose->click();
    });
    // Keeps a wait that does not end from hanging the whole run: it records the failure and hides
    // the window, which ends the wait. The timer is tied to the window, so it goes when the window
    // is deleted.
    QTimer::singleShot(5000, box, [&] {
        ADD_FAILURE() << "the modal window did not end";
        watch->hide();
    });
    box->showModal();

    EXPECT_TRUE(clicked);
    EXPECT_EQ(Forms::find(QStringLiteral("frmAbout")), nullptr);
    // Other windows are disabled during a modal wait. They have to be enabled again even when the
    // modal window was unloaded and not merely hidden.
    EXPECT_TRUE(main->isEnabled());
    DoEvents();
    deletePending();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Forms::loaded(), QList<Form*>{main});
}

TEST(FormsRegistry, AModalWindowUnloadedWhileItWaitsOutlivesItsWait)
{
    // Something else unloads the waiting window (the program's end unloads
    // every window) and its loop gets to deletions before it ends: the
    // procedure that showed it still reads it once the wait is over.
    auto* main = Forms::create<TestForm>(QStringLiteral("frmMDI"));
    main->show();
    auto* box = Forms::create<TestForm>(QStringLiteral("frmMsgBox2"));
    box->Tag = QStringLiteral("2190");
    QPointer<TestForm> watch(box);
    // Tied to the main window and not to the box, since the box is what gets unloaded here.
    QTimer::singleShot(0, main, [&] {
        EXPECT_TRUE(Forms::unload(watch));
        // Runs deletions while showModal() is still on the stack. The box must survive this, or
        // the call would return into a destroyed object.
        deletePending();
    });
    QTimer::singleShot(5000, main, [&] {
        ADD_FAILURE() << "the modal window did not end";
        if (watch)
            watch->hide();
    });
    box->showModal();

    // Checked with ASSERT because the next line reads through the pointer.
    ASSERT_FALSE(watch.isNull());
    EXPECT_EQ(watch->Tag, QStringLiteral("2190"));
    EXPECT_TRUE(main->isEnabled());
    DoEvents();
    deletePending();
    // Surviving the wait must only postpone the deletion: once showModal() has returned, the next
    // round of deletions takes the window.
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(Forms::loaded(), QList<Form*>{main});
}

TEST(FormsRegistry, ShowModalDisablesTheOthersAndRestoresThem)
{
    auto* main = Forms::create<TestForm>(QStringLiteral("frmMDI"));
    auto* disabledBefore = Forms::create<TestForm>(QStringLiteral("frmDebug"));
    // Loaded but not shown. The modal window disables it all the same, so it could not be used if
    // it were shown during the wait.
    auto* hidden = Forms::create<TestForm>(QStringLiteral("frmLabels"));
    auto* box = Forms::create<TestForm>(QStringLiteral("frmMsgBox2"));
    main->show();
    disabledBefore->show();
    // Disabled before the modal show, to tell restoring each window's former state from simply
    // enabling them all.
    disabledBefore->setEnabled(false);

    bool checked = false;
    QTimer::singleShot(0, box, [&] {
        checked = true;
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isShownModally());
        EXPECT_TRUE(box->isEnabled());
        EXPECT_FALSE(main->isEnabled());
        EXPECT_FALSE(disabledBefore->isEnabled());
        EXPECT_FALSE(hidden->isEnabled());
        // Hiding the window is what ends the wait; it stays loaded, so its fields can still be
        // read afterwards.
        box->hide();
    });
    QTimer::singleShot(5000, box, [&] {
        ADD_FAILURE() << "the modal window did not end";
        box->hide();
    });
    box->showModal();

    EXPECT_TRUE(checked);
    EXPECT_FALSE(box->isShownModally());
    EXPECT_TRUE(box->isFormLoaded());  // hidden, not unloaded
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(hidden->isEnabled());
    EXPECT_FALSE(disabledBefore->isEnabled());  // as it was before
}

TEST(FormsRegistry, NestedModalWindowsRestoreInTurn)
{
    auto* main = Forms::create<TestForm>(QStringLiteral("frmMDI"));
    auto* outer = Forms::create<TestForm>(QStringLiteral("frmOptions"));
    auto* inner = Forms::create<TestForm>(QStringLiteral("frmMsgBox2"));
    main->show();

    QStringList seen;
    QTimer::singleShot(0, outer, [&] {
        // Scheduled from inside the outer window's wait, so it fires in the inner window's loop,
        // with both showModal() calls on the stack.
        QTimer::singleShot(0, inner, [&] {
            seen << QStringLiteral("inner");
            EXPECT_FALSE(main->isEnabled());
            EXPECT_FALSE(outer->isEnabled());
            EXPECT_TRUE(inner->isEnabled());
            inner->hide();
        });
        inner->showModal();
        seen << QStringLiteral("after inner");
        EXPECT_TRUE(outer->isEnabled());
        // Still under the outer modal window.
        EXPECT_FALSE(main->isEnabled());
        // The inner window goes back to the state it had before its own show. The outer one had
        // disabled it by then, as it did every other loaded window, so it is enabled again only
        // when the outer wait ends.
        EXPECT_FALSE(inner->isEnabled());
        outer->hide();
    });
    QTimer::singleShot(5000, main, [&] {
        ADD_FAILURE() << "the modal windows did not end";
        inner->hide();
        outer->hide();
    });
    outer->showModal();

    // The order shows that the inner showModal() returned only after its window was hidden, while
    // the outer wait was still going on.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("inner"), QStringLiteral("after inner")}));
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(outer->isEnabled());
    EXPECT_TRUE(inner->isEnabled());
}

TEST(FormsRegistry, ShowModalLoadsAWindowNotYetLoaded)
{
    // Made with new and not with create(), so it is not in the registry yet. The lookup during the
    // wait shows that showModal() loads the window before it waits.
    auto* box = new TestForm(QStringLiteral("frmAbout"));
    QTimer::singleShot(0, box, [&] {
        EXPECT_EQ(Forms::find(QStringLiteral("frmabout")), box);
        box->hide();
    });
    box->showModal();
    EXPECT_EQ(box->calls, QStringList{QStringLiteral("Load")});
    EXPECT_TRUE(box->isFormLoaded());
}

TEST(FormsRegistry, TagIsKeptWhileTheWindowIsLoaded)
{
    auto* form = Forms::create<TestForm>(QStringLiteral("frmMsgBox2"));
    EXPECT_TRUE(form->Tag.isEmpty());
    form->Tag = QStringLiteral("42");
    form->show();
    form->hide();
    EXPECT_EQ(Forms::find(QStringLiteral("FRMMSGBOX2"))->Tag, QStringLiteral("42"));
}

TEST(FormsRegistry, TimersStopWithTheUnloadAndNeverFireOnTheUnloadedWindow)
{
    auto* form = Forms::create<TestForm>(QStringLiteral("frmTimers"));
    auto* other = Forms::create<TestForm>(QStringLiteral("frmOther"));
    // A timer of the window itself, one of a control on it, one of another window.
    QList<QTimer*> timers{new QTimer(form), new QTimer(new QPushButton(form)), new QTimer(other)};
    QList<int> fired(timers.size(), 0);
    // The receiver is an object apart from both windows, so unloading one cannot cut the
    // connection: a timer that stays silent was really stopped. Declared after the counters, it is
    // destroyed before them, and no late timer can write to them.
    QObject context;
    for (int i = 0; i < timers.size(); ++i) {
        // One start gives at most one firing, which makes the exact counts below possible.
        timers[i]->setSingleShot(true);
        timers[i]->setInterval(1);
        QObject::connect(timers[i], &QTimer::timeout, &context, [&fired, i] { ++fired[i]; });
    }
    auto startAll = [&] {
        for (QTimer* timer : timers)
            timer->start();
    };
    auto letThemFallDue = [] {
        // The sleep delivers nothing; it only lets the 1 ms timers fall due, so the DoEvents()
        // after it finds them all ready.
        QThread::msleep(20);
        DoEvents();
    };

    // A refused unload leaves them running.
    startAll();
    form->refuseQuery = true;
    EXPECT_FALSE(Forms::unload(form));
    letThemFallDue();
    EXPECT_EQ(fired, (QList<int>{1, 1, 1}));

    startAll();
    form->refuseQuery = false;
    ASSERT_TRUE(Forms::unload(form));
    // No events are processed between the start and these lines, so an inactive timer was stopped
    // by the unload itself. The third belongs to the other window and keeps running.
    EXPECT_FALSE(timers[0]->isActive());
    EXPECT_FALSE(timers[1]->isActive());
    EXPECT_TRUE(timers[2]->isActive());

    // Started again by code still running on the unloaded window: stopped
    // when due, without firing.
    timers[0]->start();
    timers[1]->start();
    letThemFallDue();
    // Only the other window's timer goes from 1 to 2. The two on the unloaded window keep their
    // count from the first round, although they were started again.
    EXPECT_EQ(fired, (QList<int>{1, 1, 2}));
    EXPECT_FALSE(timers[0]->isActive());
    EXPECT_FALSE(timers[1]->isActive());
    deletePending();
}

TEST(FormsRegistry, DoEventsDeliversPendingEvents)
{
    int delivered = 0;
    QObject context;
    // A queued call and a timer of 0 reach the event loop by different ways. Neither runs before
    // control gets there, and a single DoEvents() has to deliver both.
    QMetaObject::invokeMethod(&context, [&] { ++delivered; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &context, [&] { ++delivered; });
    EXPECT_EQ(delivered, 0);
    DoEvents();
    EXPECT_EQ(delivered, 2);
}

} // namespace

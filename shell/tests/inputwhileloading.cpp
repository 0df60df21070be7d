// What the user does while a window loads a large listing: a key, a menu
// command, a toolbar button and the main window's close box, each at every
// moment the load lets events through, on the windows as the program wires
// and starts them. The input comes as a user's does, through the window
// system's queue. The load goes on to a whole window and the program stays;
// the input waits for the load and then acts on the whole window as it acts
// on a ready program.

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/common/isloaded.h"
#include "foundation/options/options.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/windowload.h"
#include "shell/programwiring.h"
#include "tests/support/systeminput.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Households added to the starting file: a listing large enough that its
// load takes the program's yields as a large one does.
constexpr int kHouseholds = 20000;

// What a window shows: whether it is up inside the main window, the rows of
// its lists (and the current line of the address-book listing, which the
// window chooses itself) and the texts of its labels and boxes, by control
// name.
QStringList windowState(Form* window)
{
    if (window == nullptr)
        return {u"(not loaded)"_s};
    QStringList state;
    state << u"visible=%1"_s.arg(window->isVisible());
    frmMDI* main = frmMDI::instance();
    state << u"inside=%1"_s.arg(main != nullptr && main->mdiArea()->isAncestorOf(window));
    for (const QAbstractItemView* list : window->findChildren<QAbstractItemView*>()) {
        if (list->objectName().isEmpty() || list->model() == nullptr)
            continue;
        QString line = u"%1 rows=%2"_s.arg(list->objectName()).arg(list->model()->rowCount());
        if (list->objectName() == u"lstAddressBook") {
            const QModelIndex current = list->currentIndex();
            line += u" current=%1"_s.arg(current.isValid() ? current.row() : -1);
        }
        state << line;
    }
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (!label->objectName().isEmpty())
            state << label->objectName() + u'=' + label->text();
    for (const QLineEdit* box : window->findChildren<QLineEdit*>())
        if (!box->objectName().isEmpty())
            state << box->objectName() + u'=' + box->text();
    return state;
}

// One way of reaching the program while it loads.
struct Way
{
    const char* name;
    std::function<void(frmMDI*)> act;
    bool closes = false;
};

// The ways a user reaches the main window: its Find key, its Edit menu's
// Find by the mouse, its toolbar's Home button and its close box.
const QList<Way>& ways()
{
    static const QList<Way> all{
        {"Ctrl+F",
         [](frmMDI* main) {
             // The main window is in front, as the window manager has it.
             QApplication::setActiveWindow(main);
             systemKey(main, Qt::Key_F, Qt::ControlModifier);
         }},
        {"Edit > Find",
         [](frmMDI* main) {
             QMenuBar* bar = main->menuBar();
             QMenu* edit = main->menu(u"mnu_Edit"_s);
             const QRect title = bar->actionGeometry(edit->menuAction());
             systemClick(bar, title.center());
             // Then where Find shows once the menu has dropped below its
             // title, as a user clicks on without waiting for the screen.
             const QRect find = edit->actionGeometry(main->menuItem(u"mnuSearch"_s));
             systemClick(bar, title.bottomLeft() + QPoint(0, 1) + find.center());
         }},
        {"toolbar Home",
         [](frmMDI* main) {
             systemClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)));
         }},
        {"close box", [](frmMDI* main) { systemClose(main); }, true},
    };
    return all;
}

// Runs `act` at the `nth` time the program lets events through while
// `loading` holds; true when there was an nth time.
class AtTheNthYield
{
public:
    AtTheNthYield(int nth, std::function<bool()> loading, std::function<void()> act)
    {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this, nth, loading, act] {
            if (mDone || !loading() || ++mSeen != nth)
                return;
            mDone = true;
            act();
        });
        mTimer.start();
    }

    bool done() const { return mDone; }

private:
    QTimer mTimer;
    int mSeen = 0;
    bool mDone = false;
};

// Records what the address book showed when the main window's close got
// through to it.
class CloseWatch : public QObject
{
public:
    explicit CloseWatch(std::function<QStringList()> state) : mState(std::move(state)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !closed) {
            closed = true;
            stateAtClose = mState();
        }
        return QObject::eventFilter(watched, event);
    }

    bool closed = false;
    QStringList stateAtClose;

private:
    std::function<QStringList()> mState;
};

// Records, for as long as this lives, when the first key or click given
// meanwhile reached the program: whether a window was still loading then,
// and what the window watched showed.
class InputWatch : public QObject
{
public:
    explicit InputWatch(std::function<QStringList()> state) : mState(std::move(state))
    {
        qApp->installEventFilter(this);
    }
    ~InputWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A shortcut's key reaches its control as the override it may take.
        const bool input = event->type() == QEvent::KeyPress
                           || event->type() == QEvent::ShortcutOverride
                           || event->type() == QEvent::MouseButtonPress;
        if (input && !arrived) {
            arrived = true;
            duringLoad = WindowLoad::active();
            stateAtInput = mState();
        }
        return QObject::eventFilter(watched, event);
    }

    bool arrived = false;
    bool duringLoad = false;
    QStringList stateAtInput;

private:
    std::function<QStringList()> mState;
};

// Runs the event loop until the input given has been read and what it set
// off is done.
void waitUntilStill()
{
    static_cast<void>(
        QTest::qWaitFor(
            [] {
                return !WindowLoad::active() && !systemInputWaits() && !KeysForTheFocus::waiting();
            },
            5000));
    QTest::qWait(20);
}

class InputWhileLoading : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
        // A first run puts the databases in place; the households go in,
        // and a second run names and lists them once.
        ASSERT_TRUE(start()->isFormLoaded());
        addAnnLees(1000, kHouseholds);
        restart();
    }

    void TearDown() override
    {
        shutDown();
        ShellTest::TearDown();
    }

    QString bookName() const { return GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s; }
    // The start's load of the address book, at a moment the main window is
    // on the screen to be typed in.
    bool mainWindowShownWhileBookLoads() const
    {
        return Forms::find(bookName()) && IsLoaded(u"frmInit"_s) && frmMDI::instance() != nullptr
               && frmMDI::instance()->isVisible();
    }
    QString findName() const { return GetParam() ? u"frmSearchOE"_s : u"frmSearch"_s; }
    QStringList bookState() const { return windowState(Forms::find(bookName())); }
    // What the program shows: its windows and what each shows.
    static QStringList programState()
    {
        QList<Form*> forms = Forms::loaded();
        std::sort(forms.begin(), forms.end(),
                  [](Form* a, Form* b) { return a->objectName() < b->objectName(); });
        QStringList state;
        for (Form* form : forms)
            state << u'[' + form->objectName() + u']' << windowState(form);
        return state;
    }
    // What `way` given to the program ready after `ready` leaves it showing;
    // empty when it ends the program.
    QStringList afterOnReady(const Way& way, const std::function<frmMDI*()>& ready)
    {
        frmMDI* main = ready();
        if (main == nullptr || !main->isFormLoaded())
            return {u"(not ready)"_s};
        try {
            way.act(main);
            waitUntilStill();
        } catch (const ProgramEnd&) {
        }
        if (Forms::loaded().isEmpty())
            return {};
        return programState();
    }

    // Ends the run (if it still runs) and starts the program again.
    frmMDI* restart()
    {
        shutDown();
        clearEndedRun();
        return start();
    }
};

// A key, a menu command, a toolbar button and the close box at each moment
// the address book lets events through while it loads at the start: each
// waits for the load, reaches the whole book, and then does what it does to
// a program that started with nobody touching it; the close ends the
// program as always.
TEST_P(InputWhileLoading, TheAddressBookLoadingAtTheStartIsNeitherBrokenNorLeftHalfBuilt)
{
    const QStringList whole = bookState();
    ASSERT_TRUE(whole.contains(u"lstAddressBook rows=%1 current=0"_s.arg(kHouseholds + 1)))
        << whole.join(u'\n').toStdString();
    for (const Way& way : ways()) {
        const QStringList onReady = afterOnReady(way, [this] { return restart(); });
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << way.name << " at yield " << nth);
            shutDown();
            clearEndedRun();
            bool starting = true;
            CloseWatch watch([this] { return bookState(); });
            InputWatch input([this] { return bookState(); });
            AtTheNthYield user(
                nth,
                [&] { return starting && Forms::find(bookName()) && IsLoaded(u"frmInit"_s); },
                [&] {
                    frmMDI* main = frmMDI::instance();
                    main->windowHandle()->installEventFilter(&watch);
                    way.act(main);
                });
            frmMDI* main = nullptr;
            try {
                main = start();
            } catch (const ProgramEnd&) {
            }
            starting = false;
            if (!user.done())
                break;
            try {
                waitUntilStill();
            } catch (const ProgramEnd&) {
            }
            if (way.closes) {
                // The close was carried out once the load was over.
                EXPECT_TRUE(watch.closed);
                EXPECT_EQ(watch.stateAtClose, whole);
                EXPECT_TRUE(Forms::loaded().isEmpty());
                EXPECT_FALSE(MainDatabase.isOpen());
                continue;
            }
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(main->isFormLoaded());
            EXPECT_FALSE(watch.closed);
            EXPECT_TRUE(input.arrived);
            EXPECT_FALSE(input.duringLoad);
            EXPECT_EQ(input.stateAtInput, whole);
            EXPECT_EQ(programState(), onReady);
        }
    }
}

// On a ready program the same key, menu command, toolbar button and close
// box act at once.
TEST_P(InputWhileLoading, AfterTheLoadTheSameInputActs)
{
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.name);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        Form* bookBefore = Forms::find(bookName());
        try {
            way.act(main);
            waitUntilStill();
        } catch (const ProgramEnd&) {
        }
        if (way.closes) {
            EXPECT_TRUE(Forms::loaded().isEmpty());
            EXPECT_FALSE(MainDatabase.isOpen());
        } else if (QString::fromLatin1(way.name) == u"toolbar Home") {
            // Home loads the address book afresh.
            EXPECT_NE(Forms::find(bookName()), bookBefore);
            EXPECT_NE(Forms::find(bookName()), nullptr);
        } else {
            EXPECT_TRUE(IsLoaded(findName()));
        }
    }
}

// The address book fills its listing again when its sort or its type
// filter changes: a key, a menu command and a toolbar button at each moment
// that reload lets events through wait for it, reach the whole listing and
// do what they do once the same change is over.
TEST_P(InputWhileLoading, TheListingFilledAgainIsNeitherBrokenNorLeftHalfBuilt)
{
    const bool office = GetParam();
    // The combo and the entry chosen in it.
    struct Reload
    {
        const char* combo;
        int entry;
    };
    QList<Reload> reloads{{"cmbShowTypes", 0}};
    if (office)
        reloads.append({"cmbSortBy", 1});
    for (const Reload& reload : reloads) {
        for (const Way& way : ways()) {
            if (way.closes)
                continue;
            // What the same change shows when nobody touches the program,
            // and what the input does then.
            auto change = [&] {
                auto* combo = Forms::find(bookName())->findChild<QComboBox*>(
                    QString::fromLatin1(reload.combo));
                // From another entry, so that the change is one.
                combo->setCurrentIndex(reload.entry == 0 ? 1 : 0);
                combo->setCurrentIndex(reload.entry);
            };
            ASSERT_TRUE(restart()->isFormLoaded());
            change();
            const QStringList whole = bookState();
            const QStringList onReady = afterOnReady(way, [&] {
                frmMDI* main = restart();
                change();
                return main;
            });
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(::testing::Message()
                             << reload.combo << ", " << way.name << " at yield " << nth);
                frmMDI* main = restart();
                ASSERT_TRUE(main->isFormLoaded());
                bool changing = false;
                InputWatch input([this] { return bookState(); });
                AtTheNthYield user(nth, [&] { return changing; }, [&] { way.act(main); });
                changing = true;
                change();
                changing = false;
                if (!user.done())
                    break;
                waitUntilStill();
                EXPECT_TRUE(input.arrived);
                EXPECT_FALSE(input.duringLoad);
                EXPECT_EQ(input.stateAtInput, whole);
                EXPECT_EQ(programState(), onReady);
            }
        }
    }
}

// Find closed, the address book fills its listing again: Alt+F pressed at
// any moment of that refill opens the File menu once the listing is whole,
// rather than being lost.
TEST_P(InputWhileLoading, AltFWhileTheListingFillsAfterFindOpensTheFileMenu)
{
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(::testing::Message() << "Alt+F at yield " << nth);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        const QStringList whole = bookState();
        main->menuItem(u"mnuSearch"_s)->trigger();
        Form* find = Forms::find(findName());
        ASSERT_NE(find, nullptr);
        ASSERT_FALSE(IsLoaded(bookName())) << "Find closes the address book";
        bool closing = false;
        InputWatch keys([this] { return bookState(); });
        AtTheNthYield user(nth, [&] { return closing && IsLoaded(bookName()); },
                           [&] { systemKey(main, Qt::Key_F, Qt::AltModifier); });
        closing = true;
        find->findChild<QPushButton*>(u"cmdClose"_s)->click();
        closing = false;
        if (!user.done())
            break;
        // Find gone, the window manager gives the main window the focus
        // before the program reads the key.
        QApplication::setActiveWindow(main);
        QMenu* file = main->menu(u"mnuFile"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 10000));
        EXPECT_TRUE(keys.arrived);
        EXPECT_FALSE(keys.duringLoad);
        EXPECT_EQ(keys.stateAtInput, whole);
        file->close();
    }
}

// The windows the main window's commands fill with every household: the
// label selection and the address report. A key, a menu command, a toolbar
// button and the close box at each moment of their load wait for it, reach
// the whole window and then do what they do with the window open and ready;
// the close ends the program as always. The label selection takes its own
// ticks during part of its load, and lets the user's input through then:
// the program stays and the window is whole.
TEST_P(InputWhileLoading, WindowsOpenedFromTheMenusAreNeitherBrokenNorLeftHalfBuilt)
{
    const struct
    {
        const char* window;
        void (frmMDI::*open)();
        bool takesOwnTicks;
    } windows[] = {
        {"frmLabels", &frmMDI::mnuLabels_Click, true},
        {"frmAddressRpt", &frmMDI::mnuAddress_Click, false},
    };
    SetNOption(908, 0);   // no label hint
    SetNOption(903, 0);   // no report hint
    for (const auto& opened : windows) {
        const QString name = QString::fromLatin1(opened.window);
        const auto openOnReady = [&] {
            frmMDI* main = restart();
            (main->*opened.open)();
            QCoreApplication::processEvents();
            return main;
        };
        openOnReady();
        const QStringList whole = windowState(Forms::find(name));
        for (const Way& way : ways()) {
            const QStringList onReady = afterOnReady(way, openOnReady);
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(::testing::Message() << opened.window << ", " << way.name
                                                  << " at yield " << nth);
                frmMDI* main = restart();
                ASSERT_TRUE(main->isFormLoaded());
                bool opening = false;
                CloseWatch watch([&] { return windowState(Forms::find(name)); });
                InputWatch input([&] { return windowState(Forms::find(name)); });
                AtTheNthYield user(nth, [&] { return opening; }, [&] {
                    main->windowHandle()->installEventFilter(&watch);
                    way.act(main);
                });
                opening = true;
                try {
                    (main->*opened.open)();
                } catch (const ProgramEnd&) {
                }
                opening = false;
                if (!user.done())
                    break;
                try {
                    waitUntilStill();
                } catch (const ProgramEnd&) {
                }
                if (way.closes) {
                    EXPECT_TRUE(watch.closed);
                    EXPECT_EQ(watch.stateAtClose, whole);
                    EXPECT_TRUE(Forms::loaded().isEmpty());
                    continue;
                }
                ASSERT_TRUE(main->isFormLoaded());
                EXPECT_TRUE(input.arrived);
                if (opened.takesOwnTicks && input.duringLoad) {
                    if (Form* window = Forms::find(name)) {
                        EXPECT_EQ(windowState(window), whole);
                    }
                    continue;
                }
                EXPECT_FALSE(input.duringLoad);
                EXPECT_EQ(input.stateAtInput, whole);
                EXPECT_EQ(programState(), onReady);
            }
        }
    }
}

// The main window in front, as the window manager has it while the user
// types there; the keys typed go to it.
frmMDI* inFront(frmMDI* main)
{
    QApplication::setActiveWindow(main);
    return main;
}

// Ctrl+F and a name typed at a moment the address book fills its listing:
// as the program starts, and when Home brings the book back after the label
// window. Once the load is over Find holds the name, once, and nothing was
// typed into the listing that Find hides.
TEST_P(InputWhileLoading, ANameTypedAfterCtrlFDuringTheLoadGoesIntoFindOnce)
{
    SetNOption(908, 0);   // no label hint
    const struct
    {
        const char* name;
        std::function<frmMDI*(std::function<bool()>&)> load;
    } loads[] = {
        {"the start",
         [this](std::function<bool()>& loading) {
             shutDown();
             clearEndedRun();
             bool starting = true;
             loading = [this, &starting] { return starting && mainWindowShownWhileBookLoads(); };
             frmMDI* main = start();
             starting = false;
             loading = [] { return false; };
             return main;
         }},
        {"Home after the labels",
         [this](std::function<bool()>& loading) {
             frmMDI* main = restart();
             main->mnuLabels_Click();
             QCoreApplication::processEvents();
             bool home = true;
             loading = [&home] { return home; };
             QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)),
                               Qt::LeftButton);
             home = false;
             loading = [] { return false; };
             return main;
         }},
    };
    for (const auto& load : loads) {
        // The first moments, where the start is furthest from done, and a
        // later one.
        for (const int nth : {1, 2, 5}) {
            SCOPED_TRACE(::testing::Message() << load.name << ", yield " << nth);
            std::function<bool()> loading = [] { return false; };
            frmMDI* typedAt = nullptr;
            AtTheNthYield user(nth, [&] { return loading(); }, [&] {
                typedAt = inFront(frmMDI::instance());
                systemKey(typedAt, Qt::Key_F, Qt::ControlModifier);
                systemKeys(typedAt, u"smith"_s);
            });
            frmMDI* main = load.load(loading);
            if (!user.done())
                continue;
            ASSERT_NE(main, nullptr);
            QLineEdit* box = nullptr;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    Form* find = Forms::find(findName());
                    box = find ? find->findChild<QLineEdit*>(u"txtSearchText"_s) : nullptr;
                    return box != nullptr && box->text().size() >= 5;
                },
                5000));
            // Time for a second copy of any key to arrive.
            QTest::qWait(300);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), u"smith"_s);
            EXPECT_TRUE(main->isFormLoaded());
        }
    }
}

// Alt+F and then X typed while the address book loads at the start: once
// the load is over the File menu opens and its Exit Program ends the
// program; no menu is left open.
TEST_P(InputWhileLoading, AltFThenXDuringTheStartsLoadEndsTheProgram)
{
    for (const int nth : {1, 3}) {
        SCOPED_TRACE(::testing::Message() << "yield " << nth);
        shutDown();
        clearEndedRun();
        bool starting = true;
        AtTheNthYield user(
            nth, [&] { return starting && mainWindowShownWhileBookLoads(); },
            [&] {
                frmMDI* main = inFront(frmMDI::instance());
                systemKey(main, Qt::Key_F, Qt::AltModifier);
                systemKeys(main, u"x"_s);
            });
        bool ended = false;
        try {
            start();
        } catch (const ProgramEnd&) {
            ended = true;
        }
        starting = false;
        ASSERT_TRUE(user.done());
        try {
            static_cast<void>(QTest::qWaitFor([] { return Forms::loaded().isEmpty(); }, 5000));
        } catch (const ProgramEnd&) {
            ended = true;
        }
        static_cast<void>(ended);
        EXPECT_TRUE(Forms::loaded().isEmpty());
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

// The texts of the boxes on the screen a user types into, by window and
// control name. The address book's boxes show the current household, which
// letters on its listing change, and take no typing while it is not being
// changed (a hint tells how): they are left out.
QMap<QString, QString> boxTexts(const QString& bookName)
{
    const Form* book = Forms::find(bookName);
    QMap<QString, QString> texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        for (const QLineEdit* box : window->findChildren<QLineEdit*>())
            if (box->isVisible() && (book == nullptr || !book->isAncestorOf(box)))
                texts.insert(window->objectName() + u'.' + box->objectName(), box->text());
    }
    return texts;
}

// What a window manager does when the window with the focus leaves the
// screen, for as long as this lives: it gives the focus to the main window
// beneath, before the program reads the keys typed on in the main window.
// The offscreen platform leaves the focus with the window gone, and keys
// then have nowhere to go.
class FocusBackToTheMainWindow : public QObject
{
public:
    FocusBackToTheMainWindow()
    {
        qApp->installEventFilter(this);
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [] {
            frmMDI* main = frmMDI::instance();
            if (main == nullptr || !main->isVisible() || QApplication::activePopupWidget())
                return;
            const QWindow* focus = QGuiApplication::focusWindow();
            if (focus != nullptr && focus->isVisible())
                return;
            main->activateWindow();
        });
        mTimer.start();
    }
    ~FocusBackToTheMainWindow() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        frmMDI* main = frmMDI::instance();
        if (event->type() == QEvent::Hide && watched != main && main != nullptr
            && main->isVisible() && watched == QApplication::activeWindow())
            QApplication::setActiveWindow(main);
        return QObject::eventFilter(watched, event);
    }

private:
    QTimer mTimer;
};

// Random sequences of letters, Ctrl+F, Find's Escape, clicks and the wheel
// on the listing, and the main window's close box at random moments of the
// loads a user meets (the start, Home, a change of the types shown, Find
// closed by its Close button or its Escape key). The program stays, or ends
// cleanly where the close box asked it to; what was typed lands exactly
// where a ready program would have put it: Find holds the letters typed
// after the Ctrl+F that opened it, once each, and no other box changes.
TEST_P(InputWhileLoading, RandomInputAtRandomMomentsOfLoadsLandsOnlyWhereAimed)
{
    std::mt19937 random(GetParam() ? 20261215u : 1215u);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    // Letters that reach one of the address book's boxes bring its hint, as
    // they do whenever the program is ready; OK to it.
    scriptedPrompts().onAsk = [] {
        if (scriptedPrompts().asked.last().title == u"How to make changes"_s)
            scriptedPrompts().answer(vbOK);
    };
    const auto noMoreHints = qScopeGuard([] { scriptedPrompts().onAsk = {}; });
    const FocusBackToTheMainWindow windowManager;
    // Find as the user sees it: its box's text, or that it is not shown.
    const auto findState = [this] {
        Form* find = Forms::find(findName());
        if (find == nullptr || !find->isVisible())
            return u"(Find not shown)"_s;
        auto* box = find->findChild<QLineEdit*>(u"txtSearchText"_s);
        return box != nullptr ? box->text() : u"(Find has no box)"_s;
    };
    // Ends the run, if it still runs, and clears away its windows, so that
    // the next start begins afresh.
    const auto endRun = [] {
        shutDown();
        clearEndedRun();
    };
    // What the user does, as often as it comes in a sequence: letters most,
    // the close box seldom, since it ends the run.
    enum Step { Letters, CtrlF, Escape, Click, Wheel, CloseBox };
    constexpr Step kSteps[] = {Letters, Letters, Letters, Letters, Letters, Letters, Letters,
                               CtrlF,   CtrlF,   CtrlF,   CtrlF,   Escape,  Escape,  Click,
                               Click,   Click,   Wheel,   Wheel,   Wheel,   CloseBox};
    enum Load { Start, Home, ShowTypes, FindClose, FindEscape };
    const char* const loadNames[] = {"the start", "Home", "types shown", "Find's Close",
                                     "Find's Escape"};
    ASSERT_TRUE(restart()->isFormLoaded());
    int sequence = 0;
    for (int attempt = 0; sequence < 200; ++attempt) {
        ASSERT_LT(attempt, 1000) << "the loads seldom reached the moment picked";
        frmMDI* main = frmMDI::instance();
        ASSERT_NE(main, nullptr);
        Form* find = Forms::find(findName());
        const bool findOpen = find != nullptr && find->isVisible();
        Load load = Start;
        if (pick(8) != 0)
            load = findOpen ? (pick(2) == 0 ? FindClose : FindEscape)
                            : (pick(2) == 0 ? Home : ShowTypes);
        if (findOpen) {
            QApplication::setActiveWindow(find);
        } else {
            QApplication::setActiveWindow(main);
            // The listing has the focus, where letters pick a line.
            if (Form* book = Forms::find(bookName()))
                book->findChild<QWidget*>(u"lstAddressBook"_s)->setFocus();
        }
        QCoreApplication::processEvents();
        const int nth = 1 + pick(load == Start ? 5 : 3);

        // What a ready program does with the input: Find opened by Ctrl+F
        // takes the letters after it; Escape closes it; a click or the wheel
        // on the listing picks a line or scrolls it, and the keys after it
        // go where they went; the close box ends the program, and nothing
        // typed after it acts.
        bool findShown = false;
        QString findText;
        bool closed = false;
        QString findAtClose;
        QString done;
        const QMap<QString, QString> before = boxTexts(bookName());
        const auto act = [&] {
            frmMDI* at = inFront(frmMDI::instance());
            // The listing the book shows as the load goes on: the clicks and
            // the wheel are given there, as long as no Ctrl+F given before
            // them puts Find over it.
            Form* book = Forms::find(bookName());
            QWidget* listing =
                book != nullptr ? book->findChild<QAbstractItemView*>(u"lstAddressBook"_s)->viewport()
                                : nullptr;
            const int steps = 1 + pick(6);
            for (int step = 0; step < steps; ++step) {
                const bool keysAct = !closed;
                const bool onListing = listing != nullptr && listing->isVisible()
                                       && !done.contains(u"Ctrl+F"_s);
                switch (kSteps[pick(int(std::size(kSteps)))]) {
                case Letters: {
                    QString letters;
                    for (int n = 1 + pick(3); n > 0; --n)
                        letters += QChar(u'a' + pick(26));
                    systemKeys(at, letters);
                    if (keysAct && findShown)
                        findText += letters;
                    done += letters + u' ';
                    break;
                }
                case CtrlF:
                    systemKey(at, Qt::Key_F, Qt::ControlModifier);
                    // A second Ctrl+F meets Find, not the main window.
                    if (keysAct && !findShown) {
                        findShown = true;
                        findText.clear();
                    }
                    done += u"Ctrl+F "_s;
                    break;
                case Escape:
                    // Meant for Find, which the user has asked for.
                    if (!done.contains(u"Ctrl+F"_s))
                        break;
                    systemKey(at, Qt::Key_Escape);
                    if (keysAct && findShown) {
                        findShown = false;
                        findText.clear();
                    }
                    done += u"Escape "_s;
                    break;
                case Click:
                    if (!onListing)
                        break;
                    systemClick(listing, QPoint(1 + pick(std::max(1, listing->width() - 2)),
                                                1 + pick(std::max(1, listing->height() - 2))));
                    done += u"click "_s;
                    break;
                case Wheel:
                    if (!onListing)
                        break;
                    systemWheel(listing, pick(2) == 0 ? -1 : 1);
                    done += u"wheel "_s;
                    break;
                case CloseBox:
                    systemClose(at);
                    if (!closed)
                        findAtClose = findShown ? findText : u"(Find not shown)"_s;
                    closed = true;
                    done += u"close "_s;
                    break;
                }
            }
        };
        SCOPED_TRACE(::testing::Message() << "sequence " << sequence << " (attempt " << attempt
                                          << "), " << loadNames[load] << ", yield " << nth);

        // What Find showed when the main window's close reached the program.
        std::optional<CloseWatch> watch;
        bool loading = false;
        AtTheNthYield user(
            nth,
            [&] {
                if (!loading || !WindowLoad::active())
                    return false;
                return load != Start || mainWindowShownWhileBookLoads();
            },
            [&] {
                watch.emplace([&] { return QStringList{findState()}; });
                frmMDI::instance()->windowHandle()->installEventFilter(&*watch);
                act();
            });
        bool ended = false;
        try {
            switch (load) {
            case Start:
                endRun();
                loading = true;
                start();
                break;
            case Home:
                loading = true;
                QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)),
                                  Qt::LeftButton);
                break;
            case ShowTypes: {
                auto* combo = Forms::find(bookName())->findChild<QComboBox*>(u"cmbShowTypes"_s);
                loading = true;
                combo->setCurrentIndex(combo->currentIndex() == 0 ? 1 : 0);
                break;
            }
            case FindClose:
                loading = true;
                find->findChild<QPushButton*>(u"cmdClose"_s)->click();
                break;
            case FindEscape: {
                // Find goes while its key is pressed: the release goes to
                // whatever window the user is in by then.
                const QPointer<QWidget> to = find->focusWidget() ? find->focusWidget() : find;
                loading = true;
                QTest::keyPress(to, Qt::Key_Escape);
                loading = false;
                if (to)
                    QTest::keyRelease(to, Qt::Key_Escape);
                break;
            }
            }
            loading = false;
            waitUntilStill();
        } catch (const ProgramEnd&) {
            ended = true;
        }
        loading = false;
        if (!user.done())
            continue;
        ++sequence;
        SCOPED_TRACE(done.toStdString());
        if (closed) {
            // The close waited for the load and the keys typed before it,
            // and then ended the program as it always does.
            if (!ended) {
                try {
                    waitUntilStill();
                } catch (const ProgramEnd&) {
                }
            }
            ASSERT_TRUE(watch->closed);
            EXPECT_EQ(watch->stateAtClose, QStringList{findAtClose});
            EXPECT_TRUE(Forms::loaded().isEmpty());
            EXPECT_FALSE(MainDatabase.isOpen());
            endRun();
            ASSERT_TRUE(start()->isFormLoaded());
            continue;
        }
        EXPECT_FALSE(ended) << "the program ended unasked";
        main = frmMDI::instance();
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->isFormLoaded());
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        EXPECT_EQ(findState().toStdString(),
                  (findShown ? findText : u"(Find not shown)"_s).toStdString());
        const QMap<QString, QString> after = boxTexts(bookName());
        const QString findBox = findName() + u".txtSearchText"_s;
        for (auto box = after.cbegin(); box != after.cend(); ++box) {
            if (box.key() != findBox) {
                EXPECT_EQ(box.value(), before.value(box.key(), box.value()))
                    << box.key().toStdString();
            }
        }
    }
}

// A change saved with OK; as the listing shows the saved line, a click on
// another line, Delete and Return. They wait for the save, and then the
// click picks the line and Delete asks about it: the only question asked is
// the clicked line's, and nothing is deleted that the user did not answer
// for (the user says No here).
TEST_P(InputWhileLoading, AClickDeleteAndReturnAsASaveEndsDeleteNothingUnasked)
{
    const bool office = GetParam();
    const auto control = [office](const QString& name) -> QWidget* {
        Form* book = Forms::find(office ? u"AddressBookOE"_s : u"AddressBook"_s);
        if (office)
            return static_cast<AddressBookOE*>(book)->control(name);
        return static_cast<AddressBook*>(book)->control(name);
    };
    bool yielded = false;
    for (const int nth : {1, 2}) {
        SCOPED_TRACE(::testing::Message() << "yield " << nth);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        const qint64 before = householdCount();
        QTest::mouseClick(control(office ? u"cmdChange(0)"_s : u"cmdChange"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* city = qobject_cast<QLineEdit*>(control(u"txtCity"_s));
        ASSERT_NE(city, nullptr);
        city->setText(u"Salem"_s);
        auto* listing = qobject_cast<QAbstractItemView*>(control(u"lstAddressBook"_s));
        ASSERT_NE(listing, nullptr);
        const QString clicked = listing->model()->index(3, 0).data().toString();
        scriptedPrompts().asked.clear();
        scriptedPrompts().onAsk = [] {
            if (scriptedPrompts().asked.last().title.startsWith(u"Delete"_s))
                scriptedPrompts().answer(vbNo);
        };
        const auto noMoreAnswers = qScopeGuard([] { scriptedPrompts().onAsk = {}; });
        bool saving = false;
        AtTheNthYield user(nth, [&] { return saving; }, [&] {
            const QRect other = listing->visualRect(listing->model()->index(3, 0));
            systemClick(listing->viewport(), other.center());
            systemKey(inFront(main), Qt::Key_Delete);
            systemKey(main, Qt::Key_Return);
        });
        saving = true;
        QTest::mouseClick(control(office ? u"cmdOK(0)"_s : u"cmdOK"_s), Qt::LeftButton);
        saving = false;
        if (!user.done())
            continue;
        yielded = true;
        waitUntilStill();
        QStringList titles;
        for (const auto& asked : scriptedPrompts().asked)
            titles << asked.title;
        // The question names the household the line shows.
        ASSERT_EQ(titles.size(), 1);
        EXPECT_TRUE(titles.first().startsWith(u"Delete "_s)) << titles.first().toStdString();
        EXPECT_TRUE(clicked.endsWith(titles.first().mid(7))) << titles.first().toStdString();
        EXPECT_EQ(householdCount(), before);
    }
    EXPECT_TRUE(yielded) << "the refresh after the save never let events through";
}

// A change saved with OK; as the listing shows the saved line, Alt+C, a
// click on City, Ctrl+A, "Town2" and Enter. They wait for the save and then
// act in their order: City gets the text; no other field of any household
// does.
TEST_P(InputWhileLoading, TextTypedAfterAClickOnCityAsASaveEndsGoesIntoCityOrNowhere)
{
    const bool office = GetParam();
    const auto control = [office](const QString& name) -> QWidget* {
        Form* book = Forms::find(office ? u"AddressBookOE"_s : u"AddressBook"_s);
        if (office)
            return static_cast<AddressBookOE*>(book)->control(name);
        return static_cast<AddressBook*>(book)->control(name);
    };
    const auto named = [office](const char* name) {
        return QString::fromLatin1(name) + (office ? u"(0)"_s : QString());
    };
    const auto elsewhere = [] {
        return MainDatabase
            .openRecordset(u"select count(*) as n from Roof where 'Town2' in "
                           "(coalesce(FirstName, ''), coalesce(LastName, ''), "
                           "coalesce(RoofName, ''), coalesce(SortName, ''), "
                           "coalesce(Address1, ''))"_s,
                           dao::RecordsetType::Snapshot)
            .field(u"n"_s)
            .toLongLong();
    };
    bool yielded = false;
    for (const int nth : {1}) {
        SCOPED_TRACE(::testing::Message() << "yield " << nth);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        QTest::mouseClick(control(named("cmdChange")), Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* city = qobject_cast<QLineEdit*>(control(u"txtCity"_s));
        ASSERT_NE(city, nullptr);
        city->setText(u"Salem"_s);
        bool saving = false;
        AtTheNthYield user(nth, [&] { return saving; }, [&] {
            systemKey(inFront(main), Qt::Key_C, Qt::AltModifier);
            systemClick(city);
            systemKey(main, Qt::Key_A, Qt::ControlModifier);
            systemKeys(main, u"Town2"_s);
            systemKey(main, Qt::Key_Return);
        });
        saving = true;
        QTest::mouseClick(control(named("cmdOK")), Qt::LeftButton);
        saving = false;
        if (!user.done())
            continue;
        yielded = true;
        waitUntilStill();
        EXPECT_EQ(elsewhere(), 0);
        EXPECT_EQ(city->text().toStdString(), "Town2");
        // A change left open is given up.
        if (QWidget* cancel = control(named("cmdCancel")); cancel && cancel->isVisible()
                                                             && cancel->isEnabled())
            QTest::mouseClick(cancel, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(yielded) << "the save never let events through";
}

INSTANTIATE_TEST_SUITE_P(Editions, InputWhileLoading, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test


// What the user does while a window loads a large listing: a key, a menu
// command, a toolbar button and the main window's close box, each at every
// moment the load lets events through, on the windows as the program wires
// and starts them. The load goes on to a whole window and the program stays;
// the key and the close wait for the load and act on the whole window.

#include "shell/tests/shellfixture.h"

#include "foundation/common/isloaded.h"
#include "foundation/options/options.h"
#include "platform/forms/windowload.h"
#include "shell/programwiring.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <functional>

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
    bool typed = false;   // a key, which waits for the load rather than being refused
};

// The ways a user reaches the main window: its Find key, its Edit menu's
// Find by the mouse, its toolbar's Home button and its close box.
const QList<Way>& ways()
{
    static const QList<Way> all{
        {"Ctrl+F",
         [](frmMDI* main) {
             QApplication::setActiveWindow(main);
             QTest::keyClick(main, Qt::Key_F, Qt::ControlModifier);
         },
         false, true},
        {"Edit > Find",
         [](frmMDI* main) {
             QMenuBar* bar = main->menuBar();
             QMenu* edit = main->menu(u"mnu_Edit"_s);
             QTest::mouseClick(bar, Qt::LeftButton, {},
                               bar->actionGeometry(edit->menuAction()).center());
             if (edit->isVisible())
                 QTest::mouseClick(edit, Qt::LeftButton, {},
                                   edit->actionGeometry(main->menuItem(u"mnuSearch"_s)).center());
         }},
        {"toolbar Home",
         [](frmMDI* main) {
             QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)),
                               Qt::LeftButton);
         }},
        {"close box", [](frmMDI* main) { main->windowHandle()->close(); }, true},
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

// Records what a window showed when a key typed during its load reached the
// program once the load was over (handed over again, not from the window
// system), for as long as this lives.
class KeyWatch : public QObject
{
public:
    explicit KeyWatch(std::function<QStringList()> state) : mState(std::move(state))
    {
        qApp->installEventFilter(this);
    }
    ~KeyWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A shortcut's key reaches its control as the override it may take.
        const bool key = event->type() == QEvent::KeyPress
                         || event->type() == QEvent::ShortcutOverride;
        if (key && !event->spontaneous() && !WindowLoad::active() && !arrived) {
            arrived = true;
            stateAtKey = mState();
        }
        return QObject::eventFilter(watched, event);
    }

    bool arrived = false;
    QStringList stateAtKey;

private:
    std::function<QStringList()> mState;
};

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
        MainDatabase.execute(
            u"with recursive n(i) as (select 1000 union all select i + 1 from n where i < ?) "
            "insert into Roof (RoofNumber, RoofName, sortName, FirstName, LastName, Address1) "
            "select i, 'Ann Lee' || i, 'Lee' || i || ', Ann', 'Ann', 'Lee' || i, "
            "i || ' Oak Street' from n"_s,
            {dao::Value(1000 + kHouseholds - 1)});
        restart();
    }

    void TearDown() override
    {
        shutDown();
        ShellTest::TearDown();
    }

    QString bookName() const { return GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s; }
    QString findName() const { return GetParam() ? u"frmSearchOE"_s : u"frmSearch"_s; }
    QStringList bookState() const { return windowState(Forms::find(bookName())); }

    // Ends the run (if it still runs) and starts the program again.
    frmMDI* restart()
    {
        shutDown();
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        return start();
    }
};

// A key, a menu command and a toolbar button at each moment the address
// book lets events through while it loads at the start: the click and the
// button are refused, the book is whole, as after a start nobody touched;
// the key (Ctrl+F) waits for the load and then opens Find from the whole
// book; the close box's close waits for the load and then ends the program
// as always.
TEST_P(InputWhileLoading, TheAddressBookLoadingAtTheStartIsNeitherBrokenNorLeftHalfBuilt)
{
    const QStringList whole = bookState();
    ASSERT_TRUE(whole.contains(u"lstAddressBook rows=%1 current=0"_s.arg(kHouseholds + 1)))
        << whole.join(u'\n').toStdString();
    for (const Way& way : ways()) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(::testing::Message() << way.name << " at yield " << nth);
            shutDown();
            setProgramEnding(false);
            ShuttingDown = false;
            Forms::clear();
            bool starting = true;
            CloseWatch watch([this] { return bookState(); });
            KeyWatch keys([this] { return bookState(); });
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
            if (way.typed) {
                QCoreApplication::processEvents();
                EXPECT_TRUE(keys.arrived);
                EXPECT_EQ(keys.stateAtKey, whole);
                EXPECT_TRUE(IsLoaded(findName()));
                continue;
            }
            EXPECT_FALSE(keys.arrived);
            EXPECT_FALSE(IsLoaded(findName()));
            EXPECT_EQ(bookState(), whole);
        }
    }
}

// Once the load is over, the same key, menu command, toolbar button and
// close box act at once: what is refused during a load is refused only
// then.
TEST_P(InputWhileLoading, AfterTheLoadTheSameInputActs)
{
    for (const Way& way : ways()) {
        SCOPED_TRACE(way.name);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        Form* bookBefore = Forms::find(bookName());
        try {
            way.act(main);
        } catch (const ProgramEnd&) {
        }
        QCoreApplication::processEvents();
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
// filter changes: a toolbar button at each moment that reload lets events
// through is refused and the listing is whole; a key waits for the reload
// and acts on the whole listing.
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
            // What the same change shows when nobody touches the program.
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
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(::testing::Message()
                             << reload.combo << ", " << way.name << " at yield " << nth);
                frmMDI* main = restart();
                ASSERT_TRUE(main->isFormLoaded());
                bool changing = false;
                KeyWatch keys([this] { return bookState(); });
                AtTheNthYield user(nth, [&] { return changing; }, [&] { way.act(main); });
                changing = true;
                change();
                changing = false;
                if (!user.done())
                    break;
                QCoreApplication::processEvents();
                EXPECT_EQ(keys.arrived, way.typed);
                if (way.typed) {
                    EXPECT_EQ(keys.stateAtKey, whole);
                    EXPECT_TRUE(IsLoaded(findName()));
                    continue;
                }
                EXPECT_FALSE(IsLoaded(findName()));
                EXPECT_EQ(bookState(), whole);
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
        KeyWatch keys([this] { return bookState(); });
        AtTheNthYield user(nth, [&] { return closing && IsLoaded(bookName()); }, [&] {
            QApplication::setActiveWindow(main);
            QTest::keyClick(main, Qt::Key_F, Qt::AltModifier);
        });
        closing = true;
        find->findChild<QPushButton*>(u"cmdClose"_s)->click();
        closing = false;
        if (!user.done())
            break;
        // Find gone, the window manager gives the main window the focus.
        QApplication::setActiveWindow(main);
        QMenu* file = main->menu(u"mnuFile"_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 10000));
        EXPECT_TRUE(keys.arrived);
        EXPECT_EQ(keys.stateAtKey, whole);
        file->close();
    }
}

// The windows the main window's commands fill with every household: the
// label selection and the address report. A key, a toolbar button and the
// close box at each moment of their load; the key (Ctrl+F, which neither
// window's menus offer) reaches the whole window once the load is over.
TEST_P(InputWhileLoading, WindowsOpenedFromTheMenusAreNeitherBrokenNorLeftHalfBuilt)
{
    const struct
    {
        const char* window;
        void (frmMDI::*open)();
    } windows[] = {
        {"frmLabels", &frmMDI::mnuLabels_Click},
        {"frmAddressRpt", &frmMDI::mnuAddress_Click},
    };
    SetNOption(908, 0);   // no label hint
    SetNOption(903, 0);   // no report hint
    for (const auto& opened : windows) {
        const QString name = QString::fromLatin1(opened.window);
        frmMDI* main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        (main->*opened.open)();
        QCoreApplication::processEvents();
        const QStringList whole = windowState(Forms::find(name));
        for (const Way& way : ways()) {
            for (int nth = 1;; ++nth) {
                SCOPED_TRACE(::testing::Message() << opened.window << ", " << way.name
                                                  << " at yield " << nth);
                main = restart();
                ASSERT_TRUE(main->isFormLoaded());
                bool opening = false;
                CloseWatch watch([&] { return windowState(Forms::find(name)); });
                KeyWatch keys([&] { return windowState(Forms::find(name)); });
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
                QCoreApplication::processEvents();
                if (way.closes) {
                    EXPECT_TRUE(watch.closed);
                    EXPECT_EQ(watch.stateAtClose, whole);
                    EXPECT_TRUE(Forms::loaded().isEmpty());
                    continue;
                }
                EXPECT_EQ(keys.arrived, way.typed);
                if (way.typed) {
                    EXPECT_EQ(keys.stateAtKey, whole);
                }
                EXPECT_FALSE(IsLoaded(findName()));
                EXPECT_EQ(windowState(Forms::find(name)), whole);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, InputWhileLoading, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test


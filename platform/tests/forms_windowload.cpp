// Windows that load: what the user does meanwhile waits, and
// a window unloaded while DoEvents lets events through is not deleted under
// the procedure that called it.

#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"
#include "tests/support/systeminput.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

// A window with a button, a box and a shortcut, counting what reaches them.
class Window : public Form
{
public:
    explicit Window(const QString& name) : Form(name)
    {
        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        button = new QPushButton(u"Go"_s, central);
        box = new QLineEdit(central);
        column->addWidget(button);
        column->addWidget(box);
        setCentralWidget(central);
        auto* find = new QAction(u"Find"_s, this);
        find->setObjectName(u"find"_s);
        find->setShortcut(QKeySequence(u"Ctrl+K"_s));
        addAction(find);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        connect(find, &QAction::triggered, this, [this] { ++shortcuts; });
    }

    QPushButton* button;
    QLineEdit* box;
    int clicks = 0;
    int shortcuts = 0;
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        Form::closeEvent(event);
    }
};

void deletePending()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WindowLoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        main = Forms::create<Window>(u"frmMDI"_s);
        main->show();
        loading = Forms::create<Window>(u"frmLabels"_s);
        loading->show();
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        Forms::clear();
        deletePending();
    }

    // What the user gives a window through the window system: a key in its
    // box, its shortcut and a click on its button; and what of it reached
    // the window since `before`.
    struct Reached
    {
        int clicks = 0;
        int shortcuts = 0;
        QString text;
    };
    static Reached now(const Window* window)
    {
        return {window->clicks, window->shortcuts, window->box->text()};
    }
    static void give(Window* window)
    {
        QApplication::setActiveWindow(window);
        window->box->setFocus();
        test::systemKey(window, Qt::Key_A);
        test::systemKey(window, Qt::Key_K, Qt::ControlModifier);
        test::systemClick(window->button);
    }
    static QString reached(const Window* window, const Reached& before)
    {
        QStringList reached;
        if (window->box->text() != before.text)
            reached << u"key"_s;
        if (window->shortcuts > before.shortcuts)
            reached << u"shortcut"_s;
        if (window->clicks > before.clicks)
            reached << u"click"_s;
        return reached.join(u", "_s);
    }
    // Lets the events through as a procedure does, a few times over.
    static void letEventsThrough()
    {
        for (int i = 0; i < 3; ++i)
            DoEvents();
    }

    Window* main = nullptr;
    Window* loading = nullptr;
};

// During a load nothing the user gives reaches the windows, the loading one
// or those there before: it acts once the last load is over, in order, as
// on a ready program.
TEST_F(WindowLoadTest, InputDuringALoadActsOnceItIsOver)
{
    for (Window* window : {loading, main}) {
        SCOPED_TRACE(window->objectName().toStdString());
        const Reached before = now(window);
        {
            const WindowLoad outer(loading);
            {
                const WindowLoad load(loading);
                EXPECT_TRUE(WindowLoad::active());
                give(window);
                letEventsThrough();
                EXPECT_EQ(reached(window, before), QString()) << "during the load";
            }
            letEventsThrough();
            EXPECT_EQ(reached(window, before), QString()) << "during the outer load";
        }
        EXPECT_FALSE(WindowLoad::active());
        QCoreApplication::processEvents();
        EXPECT_EQ(reached(window, before), u"key, shortcut, click"_s) << "after the load";
    }
}

// Closing a window from its title bar during a load waits for the load to
// end and is then carried out as the window system asked for it; what the
// program closes itself closes at once.
TEST_F(WindowLoadTest, ACloseFromTheTitleBarWaitsForTheLoad)
{
    {
        const WindowLoad load(loading);
        test::systemClose(main);
        test::systemClose(loading);
        letEventsThrough();
        EXPECT_EQ(main->closes, 0);
        EXPECT_EQ(loading->closes, 0);
        EXPECT_TRUE(main->isFormLoaded());
        EXPECT_TRUE(loading->isVisible());

        auto* other = Forms::create<Window>(u"frmOther"_s);
        other->show();
        EXPECT_TRUE(other->close());
        EXPECT_FALSE(other->isFormLoaded());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(main->closes, 1);
    EXPECT_EQ(loading->closes, 1);
    EXPECT_FALSE(main->isFormLoaded());
    EXPECT_FALSE(loading->isFormLoaded());
}

// What the user types during a load, after it: each key once, in order,
// where a ready program puts it. Keys typed on after a command that opens a
// window go into it; a question that came up after they were typed never
// takes them.
TEST_F(WindowLoadTest, KeysTypedDuringALoadGoWhereAReadyProgramPutsThem)
{
    // Ctrl+K in the main window opens a window of its own with a box, or a
    // question with a box; File > Exit is on its menu.
    Window* opened = nullptr;
    QString questionGot = u"(never asked)"_s;
    bool askQuestion = false;
    QObject::connect(main->findChild<QAction*>(u"find"_s), &QAction::triggered, main, [&] {
        if (askQuestion) {
            QDialog question(main);
            auto* answer = new QLineEdit(&question);
            (new QVBoxLayout(&question))->addWidget(answer);
            // Looked at once the keys waiting have had every chance to
            // arrive.
            QTimer::singleShot(300, &question, [&] {
                questionGot = answer->text();
                question.reject();
            });
            question.exec();
            return;
        }
        opened = Forms::create<Window>(u"frmOpened"_s);
        opened->show();
        opened->activateWindow();
        opened->box->setFocus();
    });
    QMenu* file = main->menuBar()->addMenu(u"&File"_s);
    int exits = 0;
    QObject::connect(file->addAction(u"E&xit"_s), &QAction::triggered, main, [&] { ++exits; });

    const auto focusOn = [](Window* window) {
        QApplication::setActiveWindow(window);
        window->box->setFocus();
    };
    struct Case
    {
        const char* name;
        std::function<void()> during;
        std::function<QString()> result;
        QString expected;
        // What the user gives right after the load.
        std::function<void()> after = {};
    };
    const auto openedAndMain = [&] {
        return (opened ? opened->box->text() : u"(not opened)"_s) + u'|' + main->box->text();
    };
    const QList<Case> cases{
        {"letters in the loading window's box",
         [&] {
             focusOn(loading);
             test::systemKeys(loading, u"abc"_s);
         },
         [&] { return loading->box->text(); }, u"abc"_s},
        {"letters, a click on another window's button, letters",
         [&] {
             focusOn(loading);
             test::systemKeys(loading, u"ab"_s);
             test::systemClick(main->button);
             test::systemKeys(loading, u"cd"_s);
         },
         [&] { return u"%1 clicks=%2"_s.arg(loading->box->text()).arg(main->clicks); },
         u"abcd clicks=1"_s},
        {"a shortcut that opens a window, then letters",
         [&] {
             focusOn(main);
             test::systemKey(main, Qt::Key_K, Qt::ControlModifier);
             test::systemKeys(main, u"xy"_s);
         },
         openedAndMain, u"xy|"_s},
        {"a shortcut that opens a window, letters, and more letters as it opens",
         [&] {
             focusOn(main);
             test::systemKey(main, Qt::Key_K, Qt::ControlModifier);
             test::systemKeys(main, u"xy"_s);
         },
         openedAndMain, u"xyz|"_s, [&] { test::systemKeys(main, u"z"_s); }},
        {"a shortcut that asks a question, then letters",
         [&] {
             askQuestion = true;
             focusOn(main);
             test::systemKey(main, Qt::Key_K, Qt::ControlModifier);
             test::systemKeys(main, u"yz"_s);
         },
         [&] { return questionGot + u'|' + main->box->text(); }, u"|"_s},
        {"Alt+F, then X",
         [&] {
             focusOn(main);
             test::systemKey(main, Qt::Key_F, Qt::AltModifier);
             test::systemKeys(main, u"x"_s);
         },
         [&] {
             return u"exits=%1 menu open=%2 %3"_s.arg(exits).arg(file->isVisible()).arg(
                 main->box->text());
         },
         u"exits=1 menu open=0 "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Window* window : {main, loading}) {
            window->show();
            window->box->clear();
        }
        if (opened != nullptr) {
            Forms::unload(opened);
            opened = nullptr;
        }
        askQuestion = false;
        exits = 0;
        main->clicks = 0;
        QCoreApplication::processEvents();
        {
            const WindowLoad load(loading);
            c.during();
            letEventsThrough();
        }
        if (c.after)
            c.after();
        // Every key handed over, or dropped after the wait for a window to
        // take it.
        QTest::qWait(1500);
        EXPECT_EQ(c.result().toStdString(), c.expected.toStdString());
        if (file->isVisible())
            file->close();
    }
}

// Outside loads the keys are the toolkit's: those handed to a control of a
// window gone from the screen or to a menu already closed stay there instead
// of going on to the control with the focus elsewhere (the Return that
// closes a drop-down list would press its dialog's default button).
TEST_F(WindowLoadTest, OutsideLoadsKeysStayWhereTheToolkitHandsThem)
{
    QMenu* file = main->menuBar()->addMenu(u"&File"_s);
    QObject::connect(file->addAction(u"E&xit"_s), &QAction::triggered, main, [] {});
    QApplication::setActiveWindow(loading);
    loading->box->setFocus();
    loading->hide();
    QApplication::setActiveWindow(main);
    main->box->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(loading->box, u"ab"_s);
    file->popup(main->mapToGlobal(QPoint()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); }, 3000));
    file->hide();
    QTest::keyClicks(file, u"cd"_s);
    QTest::qWait(200);
    EXPECT_EQ(main->box->text(), QString());
}

// Keys as the window system hands them over: spontaneous, each stamped
// with the moment (ms) the user typed it, `step` ms apart from `first` on.
void typeStamped(QObject* to, const QString& text, quint64 first, quint64 step = 100)
{
    quint64 stamp = first;
    for (const QChar c : text) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_A + (c.toLatin1() - 'a'), Qt::NoModifier, QString(c));
            key.setTimestamp(stamp);
            QSpontaneKeyEvent::setSpontaneous(&key);
            qApp->notify(to, &key);
        }
        stamp += step;
    }
}

// On a busy machine the user closes a dialog and types on before the
// program has closed it: the window system hands those keys to the dialog,
// gone by the time the program gets to them. They go on to the control with
// the focus in the window beneath, in the order typed, ahead of the keys
// typed there after them.
TEST_F(WindowLoadTest, KeysHandedToADialogGoneReachTheWindowBeneath)
{
    {
        // The program watches its input from its first load on.
        const WindowLoad load(main);
    }
    QDialog dialog(main);
    auto* field = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(field);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    field->setFocus();
    QCoreApplication::processEvents();
    dialog.hide();
    QApplication::setActiveWindow(main);
    main->box->setFocus();
    typeStamped(dialog.windowHandle(), u"ab"_s, 1000);
    typeStamped(main->windowHandle(), u"c"_s, 1200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->box->text() == u"abc"_s; }, 3000))
        << main->box->text().toStdString();
    EXPECT_EQ(field->text(), QString());
}

// A command opens a window, and the user types on before the window manager
// has given it the focus: the window system hands those keys to the window
// the command came from. They wait for the new window and go into it. A
// question (a modal window) is never answered by keys typed before it was
// on the screen, and a click after the window opened takes the keys where
// it went.
TEST_F(WindowLoadTest, KeysTypedOnAfterAWindowOpensGoIntoIt)
{
    struct Case
    {
        const char* name;
        bool modal;
        bool clickFirst;
        QString intoOpened;
        QString intoMain;
    };
    const QList<Case> cases{
        {"a window", false, false, u"ab"_s, QString()},
        {"a question", true, false, QString(), QString()},
        {"a window, then a click on the main window", false, true, QString(), u"ab"_s},
    };
    {
        // The program watches its input from its first load on.
        const WindowLoad load(main);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setActiveWindow(main);
        main->box->clear();
        main->box->setFocus();
        QCoreApplication::processEvents();
        auto* opened = Forms::create<Window>(u"frmOpened"_s);
        if (c.modal)
            opened->setWindowModality(Qt::ApplicationModal);
        opened->box->setFocus();
        opened->show();
        ASSERT_FALSE(opened->isActiveWindow());
        if (c.clickFirst) {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QSpontaneKeyEvent::setSpontaneous(&press);
            qApp->notify(main->windowHandle(), &press);
        }
        typeStamped(main->windowHandle(), u"ab"_s, 1000);
        QTest::qWait(c.intoOpened.isEmpty() ? 300 : 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return opened->box->text() == c.intoOpened; }, 3000))
            << opened->box->text().toStdString();
        EXPECT_EQ(main->box->text(), c.intoMain);
        opened->hide();
        delete opened;
    }
}

// A window that another handler unloads while the window's own procedure
// lets events through stays whole for the rest of that procedure, however
// often it lets events through again; it goes once control is back in the
// event loop.
TEST(FormsDeletion, AWindowUnloadedDuringDoEventsOutlivesTheProcedure)
{
    QPointer<Window> window(Forms::create<Window>(u"AddressBookOE"_s));
    window->show();
    bool unloaded = false;
    // The user's command that unloads the window, let through by DoEvents.
    QObject context;
    QMetaObject::invokeMethod(
        &context,
        [&] { unloaded = Forms::unload(window); },
        Qt::QueuedConnection);
    // The window's procedure: it lets events through, goes on, lets them
    // through again and goes on with its window.
    DoEvents();
    ASSERT_TRUE(unloaded);
    ASSERT_FALSE(window.isNull()) << "deleted under the procedure that let events through";
    EXPECT_FALSE(window->isFormLoaded());
    DoEvents();
    ASSERT_FALSE(window.isNull()) << "deleted under the procedure that let events through";
    window->box->setText(u"still here"_s);
    deletePending();
    EXPECT_TRUE(window.isNull());
}

} // namespace

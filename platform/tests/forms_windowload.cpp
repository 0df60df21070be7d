// Windows that load: what the user does meanwhile is refused or waits, and
// a window unloaded while DoEvents lets events through is not deleted under
// the procedure that called it.

#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"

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

    // What the user does to a window: a click, a key in its box and its
    // shortcut; what reached it.
    static QString reach(Window* window)
    {
        const int clicks = window->clicks;
        const int shortcuts = window->shortcuts;
        const QString text = window->box->text();
        QTest::mouseClick(window->button, Qt::LeftButton);
        QTest::keyClick(window->box, Qt::Key_A);
        QApplication::setActiveWindow(window);
        QTest::keyClick(window->box, Qt::Key_K, Qt::ControlModifier);
        QStringList reached;
        if (window->clicks > clicks)
            reached << u"click"_s;
        if (window->box->text() != text)
            reached << u"key"_s;
        if (window->shortcuts > shortcuts)
            reached << u"shortcut"_s;
        return reached.join(u", "_s);
    }

    Window* main = nullptr;
    Window* loading = nullptr;
};

// During a load the loading window and those there before take nothing; a
// window that comes up meanwhile, and a question asked meanwhile, take
// input as always. After the load everything acts again.
TEST_F(WindowLoadTest, RefusesInputToTheWindowsThereWhenTheLoadBegan)
{
    {
        const WindowLoad load(loading);
        EXPECT_TRUE(WindowLoad::active());
        EXPECT_EQ(reach(loading), QString()) << "the loading window";
        EXPECT_EQ(reach(main), QString()) << "a window there before";

        auto* later = Forms::create<Window>(u"frmImportProgress"_s);
        later->show();
        EXPECT_EQ(reach(later), u"click, key, shortcut"_s) << "a window come up meanwhile";

        // A question shown modally during the load, over every window.
        auto* question = Forms::create<Window>(u"frmMsgBox2"_s);
        question->setWindowModality(Qt::ApplicationModal);
        question->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(reach(question), u"click, key, shortcut"_s) << "a question asked meanwhile";
        question->hide();
        question->setWindowModality(Qt::NonModal);
    }
    EXPECT_FALSE(WindowLoad::active());
    EXPECT_EQ(reach(loading), u"click, key, shortcut"_s) << "after the load";
    EXPECT_EQ(reach(main), u"click, key, shortcut"_s) << "after the load";

    // Loads nest: the input comes back with the end of the outer one.
    {
        const WindowLoad outer(main);
        {
            const WindowLoad inner(loading);
        }
        EXPECT_EQ(reach(main), QString()) << "the outer load goes on";
    }
    EXPECT_EQ(reach(main), u"click, key, shortcut"_s);
}

// Closing a window from its title bar during a load waits for the load to
// end and is then carried out as the window system asked for it; what the
// program closes itself closes at once.
TEST_F(WindowLoadTest, ACloseFromTheTitleBarWaitsForTheLoad)
{
    {
        const WindowLoad load(loading);
        main->windowHandle()->close();
        loading->windowHandle()->close();
        QCoreApplication::processEvents();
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

// What the user types while a window loads, after the load: each key once,
// in order, where a ready program would have put it, or nowhere. Keys never
// go after a click that was refused, into a window no longer shown, or into
// a question that came up after they were typed.
TEST_F(WindowLoadTest, KeysTypedDuringALoadGoOnceWhereTheUserAimedThem)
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

    const auto type = [](const QString& text) {
        QWidget* to = QApplication::focusWidget();
        for (const QChar c : text)
            QTest::keyClick(to, c.toLatin1());
    };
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
        // What the user gives right after the load, as its keys are handed
        // over.
        std::function<void()> after = {};
    };
    // A click as the window system gives it: to the window, which passes it
    // on to the control under the pointer.
    const auto clickThroughTheWindow = [](QWidget* control) {
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          control->mapTo(window, control->rect().center()));
    };
    const QList<Case> cases{
        {"letters in the loading window's box", [&] { focusOn(loading); type(u"abc"_s); },
         [&] { return loading->box->text(); }, u"abc"_s},
        {"letters, a refused click, letters",
         [&] {
             focusOn(loading);
             type(u"ab"_s);
             QTest::mouseClick(main->button, Qt::LeftButton);
             focusOn(loading);
             type(u"cd"_s);
         },
         [&] { return u"%1 clicks=%2"_s.arg(loading->box->text()).arg(main->clicks); },
         u"ab clicks=0"_s},
        {"letters into a window then hidden by the load",
         [&] {
             focusOn(loading);
             type(u"ab"_s);
             loading->hide();
         },
         [&] { return loading->box->text() + u'|' + main->box->text(); }, u"|"_s},
        {"a key's release in a window that its press closed, then letters in another",
         [&] {
             focusOn(loading);
             QTest::keyRelease(loading->box, Qt::Key_Escape);
             loading->hide();
             focusOn(main);
             type(u"ab"_s);
         },
         [&] { return loading->box->text() + u'|' + main->box->text(); }, u"|ab"_s},
        // The focus goes to the window beneath as a window goes: keys the
        // window system still hands to the window gone go nowhere.
        {"letters handed to a window gone from the screen before they were typed",
         [&] {
             loading->hide();
             QTest::keyClicks(loading->box, u"ab"_s);
             focusOn(main);
         },
         [&] { return loading->box->text() + u'|' + main->box->text(); }, u"|"_s},
        {"a shortcut that opens a window, then letters",
         [&] {
             focusOn(main);
             QTest::keyClick(main->box, Qt::Key_K, Qt::ControlModifier);
             type(u"xy"_s);
         },
         [&] { return (opened ? opened->box->text() : u"(not opened)"_s) + u'|' + main->box->text(); },
         u"xy|"_s},
        {"a shortcut that asks a question, then letters",
         [&] {
             askQuestion = true;
             focusOn(main);
             QTest::keyClick(main->box, Qt::Key_K, Qt::ControlModifier);
             type(u"yz"_s);
         },
         [&] { return questionGot + u'|' + main->box->text(); }, u"|"_s},
        {"letters, then the window system's focus stays but Qt names no active window",
         [&] {
             main->activateWindow();
             QCoreApplication::processEvents();
             focusOn(main);
             type(u"ab"_s);
             QApplication::setActiveWindow(nullptr);
         },
         [&] {
             return u"%1 focus in main=%2"_s.arg(main->box->text())
                 .arg(QGuiApplication::focusWindow() == main->windowHandle());
         },
         u"ab focus in main=1"_s},
        {"a shortcut that opens a window, letters, and more letters as it opens",
         [&] {
             focusOn(main);
             QTest::keyClick(main->box, Qt::Key_K, Qt::ControlModifier);
             type(u"xy"_s);
         },
         [&] { return (opened ? opened->box->text() : u"(not opened)"_s) + u'|' + main->box->text(); },
         u"xyz|"_s, [&] { type(u"z"_s); }},
        {"letters, a refused click on another window's box, letters",
         [&] {
             main->button->setFocus();
             focusOn(loading);
             type(u"ab"_s);
             clickThroughTheWindow(main->box);
             type(u"cd"_s);
         },
         [&] {
             return u"%1|%2 main's focus on its box=%3"_s
                 .arg(loading->box->text(), main->box->text())
                 .arg(main->focusWidget() == main->box);
         },
         u"ab| main's focus on its box=0"_s},
        {"a refused click, then letters on after the load and after a pause",
         [&] {
             focusOn(loading);
             clickThroughTheWindow(main->button);
         },
         [&] { return u"%1 clicks=%2"_s.arg(loading->box->text()).arg(main->clicks); },
         u"ef clicks=0"_s,
         [&] {
             type(u"cd"_s);
             QTest::qWait(700);
             type(u"ef"_s);
         }},
        {"letters, then a click handed in while the first is carried out",
         [&] {
             focusOn(loading);
             type(u"abc"_s);
             // The first letter's procedure lets events through, and the
             // window system hands over the click the user gave after the
             // letters.
             auto once = std::make_shared<QMetaObject::Connection>();
             *once = QObject::connect(loading->box, &QLineEdit::textChanged, loading,
                                      [&, once] {
                                          QObject::disconnect(*once);
                                          clickThroughTheWindow(main->button);
                                      });
         },
         [&] { return u"%1 clicks=%2"_s.arg(loading->box->text()).arg(main->clicks); },
         u"abc clicks=0"_s},
        {"Alt+F, then X",
         [&] {
             focusOn(main);
             QTest::keyClick(main->box, Qt::Key_F, Qt::AltModifier);
             type(u"x"_s);
         },
         [&] {
             return u"exits=%1 menu open=%2 %3"_s.arg(exits).arg(file->isVisible()).arg(main->box->text());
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

// On a busy machine the program gets to the user's input late and all at
// once: whether the user paused after a refused click is told by the
// moments the window system stamped on the keys, not by when the program
// got to them. Letters typed on without a pause are dropped however late
// they arrive; letters typed after a pause are kept though they arrive at
// once.
TEST_F(WindowLoadTest, ThePauseAfterARefusedClickIsToldByTheKeysOwnMoments)
{
    QApplication::setActiveWindow(loading);
    loading->box->setFocus();
    {
        const WindowLoad load(loading);
        QTest::lastMouseTimestamp = 9999;   // the click at 10,000 ms
        QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {},
                          main->button->mapTo(main, main->button->rect().center()));
        typeStamped(loading->box, u"ab"_s, 10100);
    }
    // The program busy for longer than a pause.
    QTest::qWait(700);
    typeStamped(loading->box, u"cd"_s, 10300);
    // Half a second after the last key dropped.
    typeStamped(loading->box, u"ef"_s, 10900);
    QTest::qWait(100);
    EXPECT_EQ(loading->box->text(), u"ef"_s);
    EXPECT_EQ(main->clicks, 0);
}

// Letters typed during a load go into the field a shortcut typed before
// them takes the focus to, unless a click came between: one taken by a
// window that came up during the load (the start's progress window over
// the field aimed at) or refused. They were typed for where the click aimed,
// not for the field, and go nowhere, with a beep; the shortcut still acts.
TEST_F(WindowLoadTest, LettersTypedAfterAClickAsideStayOutOfTheFieldAShortcutFocuses)
{
    QObject::connect(main->findChild<QAction*>(u"find"_s), &QAction::triggered, main,
                     [this] { main->box->setFocus(); });
    QApplication::setActiveWindow(main);
    main->button->setFocus();
    const auto send = [](QObject* to, QEvent* event, quint64 stamp) {
        static_cast<QInputEvent*>(event)->setTimestamp(stamp);
        QSpontaneKeyEvent::setSpontaneous(event);
        qApp->notify(to, event);
    };
    for (const bool clickBetween : {false, true}) {
        SCOPED_TRACE(clickBetween ? "a click between" : "no click");
        main->box->clear();
        main->button->setFocus();
        const quint64 at = clickBetween ? 20000 : 10000;
        {
            const WindowLoad load(loading);
            Window splash(u"frmInit"_s);
            splash.show();
            QCoreApplication::processEvents();
            QApplication::setActiveWindow(main);
            main->button->setFocus();
            QKeyEvent shortcut(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
            send(main->button, &shortcut, at);
            if (clickBetween) {
                QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                send(splash.windowHandle(), &click, at + 100);
            }
            for (int i = 0; i < 2; ++i) {
                QKeyEvent letter(QEvent::KeyPress, Qt::Key_A + i, Qt::NoModifier,
                                 QString(QChar(u'a' + i)));
                send(main->button, &letter, at + 200 + 100 * i);
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([] { return !WindowLoad::inputWaits(); }, 5000));
        EXPECT_TRUE(main->box->hasFocus());
        EXPECT_EQ(main->box->text(), clickBetween ? QString() : u"ab"_s);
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

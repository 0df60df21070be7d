// Windows that load: what the user does meanwhile is refused or waits, and
// a window unloaded while DoEvents lets events through is not deleted under
// the procedure that called it.

#include "platform/forms/forms.h"
#include "platform/forms/windowload.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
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
// input as always; a window whose load takes its own ticks takes them,
// and nothing around it does. After the load everything acts again.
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

    {
        const WindowLoad load(loading, WindowLoad::OwnInput::Taken);
        // The shortcut is the window's own action: it may act too.
        EXPECT_EQ(reach(loading), u"click, key, shortcut"_s) << "its own controls";
        EXPECT_EQ(reach(main), QString()) << "around it";
    }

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

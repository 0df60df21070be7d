// The start-up of each edition with its real address-book window: shown in
// the main window, listing the households, and a picture of the screen; the
// places and sizes the main window and its working windows keep or are
// given.

#include "shell/tests/shellfixture.h"

#include "addressbook/common/windowframe.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/options/options.h"
#include "foundation/windows/formcontrol.h"
#include "foundation/windows/frameplacement.h"
#include "foundation/windows/mainwindowservices.h"
#include "labels/labeltexts/frmlabels.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QDeadlineTimer>
#include <QTest>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// An X server of its own (1024 x 768) with a window manager that frames its
// windows, both of which `make deps` installs, for as long as this lives.
class FramingScreen
{
public:
    FramingScreen()
    {
        const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
        const QString manager = QStandardPaths::findExecutable(u"openbox"_s);
        if (server.isEmpty() || manager.isEmpty()) {
            failure = u"Xvfb or openbox is not installed (make deps installs them)"_s;
            return;
        }
        // Both end with the test program, also when that one dies.
        const auto endWithUs = [] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); };
        mServer.setProgram(server);
        // It writes the number of a free display once it takes connections.
        mServer.setArguments({u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                              u"-nolisten"_s, u"tcp"_s});
        mServer.setChildProcessModifier(endWithUs);
        mServer.start();
        while (!mServer.canReadLine()) {
            if (!mServer.waitForReadyRead(30000)) {
                failure = u"Xvfb did not come up: "_s
                          + QString::fromLocal8Bit(mServer.readAllStandardError());
                return;
            }
        }
        display = u":"_s + QString::fromLatin1(mServer.readLine()).trimmed();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DISPLAY"_s, display);
        // Its own settings and theme, which the tests' folders hide.
        environment.remove(u"XDG_CONFIG_DIRS"_s);
        environment.remove(u"XDG_DATA_DIRS"_s);
        mManager.setProcessEnvironment(environment);
        mManager.setProgram(manager);
        mManager.setProcessChannelMode(QProcess::MergedChannels);
        mManager.setChildProcessModifier(endWithUs);
        mManager.start();
        if (!mManager.waitForStarted(30000))
            failure = u"openbox did not start"_s;
    }

    ~FramingScreen()
    {
        for (QProcess* process : {&mManager, &mServer}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000)) {
                process->kill();
                process->waitForFinished(10000);
            }
        }
    }

    // What the two said, to tell why a window went unframed.
    QString said()
    {
        return QString::fromLocal8Bit(mServer.readAllStandardError() + mManager.readAll());
    }

    QString display;
    QString failure;

private:
    QProcess mServer;
    QProcess mManager;
};

class EditionBook : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBook(true, {
            [] { return static_cast<Form*>(createOfficeAddressBook()); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBookOE*>(w)->lstAddressBook; },
        });
        registerAddressBook(false, {
            [] { return static_cast<Form*>(createHomeAddressBook()); },
            [](Form* w) { static_cast<AddressBook*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBook*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBook*>(w)->lstAddressBook; },
        });
    }

    void TearDown() override
    {
        shutDown();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }

    QString bookName() const { return GetParam() ? u"AddressBookOE"_s : u"AddressBook"_s; }

    // Exits the program as the user does and starts it again.
    frmMDI* restart()
    {
        EXPECT_TRUE(shutDown());
        return startAgain();
    }

    // Starts the program again after it has ended.
    frmMDI* startAgain()
    {
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        frmMDI* main = start();
        settle();
        return main;
    }

    // Ends the program, stores the main window's place as a run before left
    // it, normal at `outer` (its frame), and starts again.
    frmMDI* restartWithMainWindowAt(const QRect& outer)
    {
        const QString optionsPath = OptionsDatabase.path();
        const QString mainPath = MainDatabase.path();
        EXPECT_TRUE(shutDown());
        MainDatabase = dao::Database(mainPath);
        OptionsDatabase = dao::Database(optionsPath);
        SetNOption(704, 0);
        SetNOption(705, outer.top() * 15);
        SetNOption(706, outer.left() * 15);
        SetNOption(707, outer.width() * 15);
        SetNOption(708, outer.height() * 15);
        SetNOption(709, 0);
        MainDatabase.close();
        OptionsDatabase.close();
        return startAgain();
    }

    // The main window comes back at the place and size stored for it, and
    // after each of ten exits and starts at the same; what it stores is its
    // frame, title bar and borders included.
    void expectMainWindowKeptOverRestarts(const QRect& stored)
    {
        frmMDI* main = restartWithMainWindowAt(stored);
        ASSERT_TRUE(main->isFormLoaded());
        ASSERT_FALSE(frameMargins(main).isNull()) << "the window system draws no frame here";
        EXPECT_EQ(main->frameGeometry(), stored);
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(i);
            main = restart();
            ASSERT_TRUE(main->isFormLoaded());
            EXPECT_EQ(main->frameGeometry(), stored);
            EXPECT_EQ(GetNOption(705, 0), stored.top() * 15);
            EXPECT_EQ(GetNOption(706, 0), stored.left() * 15);
            EXPECT_EQ(GetNOption(707, 0), stored.width() * 15);
            EXPECT_EQ(GetNOption(708, 0), stored.height() * 15);
        }
    }

    // Lets a resize take effect, the address book's deferred rescaling
    // included.
    static void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(ResizeTimer::IntervalMs * 2);
        QCoreApplication::processEvents();
    }

    // The left button pressed over `from`, moved to `to` in steps and let go
    // there (points in the widget).
    static void dragWithMouse(QWidget* widget, QPoint from, QPoint to)
    {
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        };
        // The pointer over the point first, as a hand comes to it.
        send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 10, Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }

    // Gives the main window a frame of that size, not maximised.
    static void sizeMainWindow(frmMDI* main, QSize outer)
    {
        main->showNormal();
        placeFrame(main, QRect(main->frameGeometry().topLeft(), outer));
        settle();
    }

    // The names of the window's visible controls that do not lie wholly in
    // the part of the main window's client area that shows, with the area
    // scrolled as far as it goes each way: empty when every control can be
    // seen, scrolled to where needed.
    static QStringList outOfReach(frmMDI* main, QWidget* window, const QList<QWidget*>& controls)
    {
        QMdiArea* area = main->mdiArea();
        QScrollBar* across = area->horizontalScrollBar();
        QScrollBar* down = area->verticalScrollBar();
        QStringList missing;
        for (QWidget* control : controls) {
            if (!control->isVisibleTo(window))
                continue;
            bool seen = false;
            for (const bool right : {false, true}) {
                for (const bool bottom : {false, true}) {
                    across->setValue(right ? across->maximum() : across->minimum());
                    down->setValue(bottom ? down->maximum() : down->minimum());
                    QCoreApplication::processEvents();
                    QWidget* viewport = area->viewport();
                    const QRect shown(control->mapTo(viewport, QPoint(0, 0)), control->size());
                    // Inside the frame's inside, too: not under its borders.
                    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
                    const QRect inside =
                        sub ? QRect(sub->mapTo(viewport, sub->contentsRect().topLeft()),
                                    sub->contentsRect().size())
                            : viewport->rect();
                    seen = seen || (viewport->rect().contains(shown) && inside.contains(shown));
                }
            }
            if (!seen)
                missing << control->objectName();
        }
        across->setValue(across->minimum());
        down->setValue(down->minimum());
        return missing;
    }
};

TEST_P(EditionBook, StartUpShowsTheAddressBookInsideTheMainWindow)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    Form* book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(book->parentWidget()), nullptr);
    EXPECT_TRUE(book->parentWidget()->isVisible());
    EXPECT_TRUE(main->mdiArea()->isAncestorOf(book));

    // The report mode hides it; the Home button brings it back.
    CurrentActivity = u"A"_s;
    main->SetMenuOptions(u"Report"_s);
    main->PNOToolbar_ButtonClick(u"Home"_s);
    // Home unloads every working window and loads the address book afresh.
    book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_TRUE(book->parentWidget()->isVisible());

    const QString picture = at(u"frmMDI.png"_s);
    EXPECT_TRUE(main->grab().save(picture));
    EXPECT_FALSE(QPixmap(picture).isNull());
}

// Each time the address book is loaded again (Home after a report, here ten
// times) and after a restart, its frame has the place and size it had when
// it was unloaded: the size it stores is the one it is put back at.
TEST_P(EditionBook, ReopenedAddressBookKeepsItsSize)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    // A main window that the screen holds comes back at its size.
    sizeMainWindow(main, QSize(800, 600));
    auto frameOf = [&] {
        Form* book = Forms::find(name);
        auto* sub = book ? qobject_cast<QMdiSubWindow*>(book->parentWidget()) : nullptr;
        return sub ? sub->geometry() : QRect();
    };
    auto* sub = qobject_cast<QMdiSubWindow*>(Forms::find(name)->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->setGeometry(30, 20, 600, 440);
    QCoreApplication::processEvents();
    const QRect placed = frameOf();
    ASSERT_EQ(placed, QRect(30, 20, 600, 440));

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        CurrentActivity = u"A"_s;
        main->SetMenuOptions(u"Report"_s);
        main->PNOToolbar_ButtonClick(u"Home"_s);
        QCoreApplication::processEvents();
        ASSERT_EQ(frameOf(), placed);
    }

    EXPECT_TRUE(shutDown());
    setProgramEnding(false);
    ShuttingDown = false;
    Forms::clear();
    ASSERT_TRUE(start()->isFormLoaded());
    QCoreApplication::processEvents();
    EXPECT_EQ(frameOf(), placed);
}

// Find, then Select on a result: the address book comes back inside the
// main window, on the household chosen, and stays there when the main window
// is clicked.
TEST_P(EditionBook, FindSelectShowsTheChosenHouseholdInsideTheMainWindow)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    registerAddressBookRoom();   // the Find command and its hand-over
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, LastName, SortName) "
                         "values (77, 'Zed Household', 'Zed', 'Zed')"_s);
    mainwindow::addressBookLoadListings();

    main->mnuSearch_Click();
    Form* find = Forms::find(office ? u"frmSearchOE"_s : u"frmSearch"_s);
    ASSERT_NE(find, nullptr);
    find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"Zed"_s);
    for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s})
        if (auto* tick = find->findChild<QCheckBox*>(box))
            tick->setChecked(true);
    find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
    auto* results = find->findChild<QListWidget*>(u"lstFind"_s);
    ASSERT_NE(results, nullptr);
    int row = -1;
    for (int i = 0; i < results->count(); ++i)
        if (results->item(i)->data(Qt::UserRole).toInt() == 77)
            row = i;
    ASSERT_GE(row, 0);
    results->setCurrentRow(row);
    find->findChild<QPushButton*>(u"cmdSelect"_s)->click();
    QCoreApplication::processEvents();

    Form* book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(book->parentWidget()), nullptr)
        << "the address book left the main window";
    EXPECT_TRUE(main->mdiArea()->isAncestorOf(book));
    auto* listing = book->findChild<QListView*>(u"lstAddressBook"_s);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->currentIndex().data(Qt::UserRole).toInt(), 77);
    main->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(book->isVisible());
}

// Dragged by its corner down to the smallest frame it allows, the address
// book still shows every control: it cannot be made smaller than what its
// controls are laid out for.
TEST_P(EditionBook, SmallestAddressBookShowsEveryControl)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    sizeMainWindow(main, QSize(1024, 768));
    Form* book = Forms::find(bookName());
    ASSERT_NE(book, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(book->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->setGeometry(20, 10, 800, 560);
    settle();

    // The corner dragged up and left, as far as it goes.
    dragWithMouse(sub, QPoint(sub->width() - 2, sub->height() - 2), QPoint(1, 1));
    settle();
    EXPECT_LT(sub->width(), 800) << "the drag did not size the frame";
    EXPECT_EQ(outOfReach(main, book, layoutControls(book)), QStringList())
        << "frame " << sub->width() << " x " << sub->height();

    // Sized by the program, as small as it goes, the same.
    sub->resize(1, 1);
    settle();
    EXPECT_EQ(outOfReach(main, book, layoutControls(book)), QStringList())
        << "frame " << sub->width() << " x " << sub->height();
}

// The main window left at a place and size, not maximised, comes back there
// after each of ten exits and starts.
TEST_P(EditionBook, MainWindowComesBackWhereItWasLeft)
{
    useEdition(GetParam());
    ASSERT_TRUE(start()->isFormLoaded());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    expectMainWindowKeptOverRestarts(QRect(screen.left() + 20, screen.top() + 15, 760, 560));
}

// The same under a window manager, which frames a window a moment after it
// shows: in a child process on a screen of its own.
TEST_P(EditionBook, MainWindowComesBackWhereItWasLeftUnderAWindowManager)
{
    FramingScreen screen;
    ASSERT_TRUE(screen.failure.isEmpty()) << screen.failure.toStdString();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, screen.display);
    environment.insert(u"PENDREL_FRAMED_CHILD"_s, u"1"_s);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {u"--gtest_filter=Editions/EditionBook.MainWindowPlaceInAFramedChild/"_s
                 + (GetParam() ? u"Office"_s : u"Home"_s)});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString() << screen.said().toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
}

TEST_P(EditionBook, MainWindowPlaceInAFramedChild)
{
    if (qEnvironmentVariableIsEmpty("PENDREL_FRAMED_CHILD"))
        GTEST_SKIP() << "run by the window manager test";
    {
        // The window manager frames windows once it has come up. On a busy
        // machine it may come up after the probe was shown, so the probe is
        // shown anew until a frame comes.
        QWidget probe;
        QDeadlineTimer deadline(60000);
        bool framed = false;
        while (!framed && !deadline.hasExpired()) {
            probe.show();
            framed = QTest::qWaitFor([&] { return !frameMargins(&probe).isNull(); }, 2000);
            if (!framed)
                probe.hide();
        }
        ASSERT_TRUE(framed) << "no window manager frames the windows";
    }
    useEdition(GetParam());
    ASSERT_TRUE(start()->isFormLoaded());
    expectMainWindowKeptOverRestarts(QRect(100, 80, 800, 600));
}

// A place stored on a larger screen, partly off this one, comes back wholly
// on the screen, title bar and all.
TEST_P(EditionBook, MainWindowStoredOffTheScreenComesBackOnIt)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct
    {
        const char* name;
        QRect stored;
    } cases[] = {
        {"past the right and bottom", QRect(screen.right() - 300, screen.bottom() - 200, 760, 560)},
        {"larger than the screen", QRect(0, 0, screen.width() + 400, screen.height() + 300)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main = restartWithMainWindowAt(c.stored);
        ASSERT_TRUE(main->isFormLoaded());
        EXPECT_TRUE(screen.contains(main->frameGeometry()))
            << ::testing::PrintToString(main->frameGeometry());
    }
}

// In a main window of 800 x 600 every control of the address book, also one
// stored larger than the client area, and of the label selection window
// lies inside the client area or is scrolled to.
TEST_P(EditionBook, WindowsOpenedInASmallMainWindowCanBeReached)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    sizeMainWindow(main, QSize(800, 600));
    ASSERT_EQ(main->frameGeometry().size(), QSize(800, 600));

    // The address book as it was stored in a larger main window.
    SetNOption(700, 0);
    SetNOption(701, 0);
    SetNOption(702, 1100 * 15);
    SetNOption(703, 800 * 15);
    SetNOption(710, 0);
    CurrentActivity = u"A"_s;
    main->SetMenuOptions(u"Report"_s);
    main->PNOToolbar_ButtonClick(u"Home"_s);
    settle();
    Form* book = Forms::find(bookName());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->isVisible());
    EXPECT_EQ(outOfReach(main, book, layoutControls(book)), QStringList());

    SetNOption(908, 0);   // no hint
    main->mnuLabels_Click();
    settle();
    auto* labels = qobject_cast<frmLabels*>(Forms::find(u"frmLabels"_s));
    ASSERT_NE(labels, nullptr);
    ASSERT_TRUE(labels->isVisible());
    QList<QWidget*> buttons;
    for (const QString& name : {u"cmdPrintLabels"_s, u"cmdPrintEnvelopes"_s, u"cmdClose"_s,
                                u"btnHelp"_s, u"btnPreferences"_s}) {
        QWidget* button = labels->findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        buttons << button;
    }
    EXPECT_EQ(outOfReach(main, labels, buttons), QStringList());

    // Scrolled to its buttons, as a user does, and closed, it leaves the
    // address book inside the client area, with no scroll bars where nothing
    // lies beyond it.
    for (QScrollBar* bar : {main->mdiArea()->horizontalScrollBar(),
                            main->mdiArea()->verticalScrollBar()})
        bar->setValue(bar->maximum());
    labels->findChild<QPushButton*>(u"cmdClose"_s)->click();
    settle();
    book = Forms::find(bookName());
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(book->isVisible());
    EXPECT_EQ(outOfReach(main, book, layoutControls(book)), QStringList());
    EXPECT_TRUE(main->mdiArea()->contentsRect().contains(book->parentWidget()->geometry()))
        << ::testing::PrintToString(book->parentWidget()->geometry());
    EXPECT_FALSE(main->mdiArea()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(main->mdiArea()->verticalScrollBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionBook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// The start-up of each edition with its real address-book window: shown in
// the main window, listing the households, and a picture of the screen; the
// places and sizes the main window and its working windows keep or are
// given.

#include "shell/tests/shellfixture.h"
#include "shell/tests/findwait.h"

#include "addressbook/addressbookwindows.h"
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
#include "platform/forms/formcatalog.h"
#include "shell/placement.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/ownscreen.h"
#include "tests/support/windowmanagerrequests.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QMouseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QThread>

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class EditionBook : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBook(true, officeBook());
        registerAddressBook(false, homeBook());
    }

    static AddressBookWindowType officeBook()
    {
        return {
            [] { return static_cast<Form*>(createOfficeAddressBook()); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBookOE*>(w)->lstAddressBook; },
        };
    }

    static AddressBookWindowType homeBook()
    {
        return {
            [] { return static_cast<Form*>(createHomeAddressBook()); },
            [](Form* w) { static_cast<AddressBook*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBook*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBook*>(w)->lstAddressBook; },
        };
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

    // Starts the program again after it has ended; `settled`: once what the
    // start left to the event loop has run.
    frmMDI* startAgain(bool settled = true)
    {
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        frmMDI* main = start();
        if (settled)
            settle();
        return main;
    }

    // Ends the program and stores the main window's place as a run before
    // left it: its frame at `outer` in the normal state, the state it was
    // left in, and whether it starts maximised every time (Options).
    void endWithMainWindowStored(const QRect& outer, int state = StateNormal,
                                 bool alwaysMaximized = false)
    {
        const QString optionsPath = OptionsDatabase.path();
        const QString mainPath = MainDatabase.path();
        EXPECT_TRUE(shutDown());
        MainDatabase = dao::Database(mainPath);
        OptionsDatabase = dao::Database(optionsPath);
        SetNOption(704, alwaysMaximized ? 1 : 0);
        SetNOption(705, outer.top() * 15);
        SetNOption(706, outer.left() * 15);
        SetNOption(707, outer.width() * 15);
        SetNOption(708, outer.height() * 15);
        SetNOption(709, state);
        MainDatabase.close();
        OptionsDatabase.close();
    }

    // Ends the program, stores the main window's place as a run before left
    // it, normal at `outer` (its frame), and starts again.
    frmMDI* restartWithMainWindowAt(const QRect& outer)
    {
        endWithMainWindowStored(outer);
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

    // Runs the test `name` of this edition in a child process on a screen
    // of its own (1024 x 768), framed by a window manager or not.
    void runInAChild(const QString& name, bool framed = true) const
    {
        runOnOwnScreen(u"Editions/EditionBook."_s + name + u'/'
                           + (GetParam() ? u"Office"_s : u"Home"_s),
                       framed);
    }

    // In the child on a screen of its own: once a window manager frames its
    // windows (`framed`), starts the program of this edition.
    void startOnOwnScreen(bool framed = true)
    {
        if (framed) {
            ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager());
        }
        useEdition(GetParam());
        ASSERT_TRUE(start()->isFormLoaded());
    }

    // Lets a resize take effect, the address book's deferred rescaling
    // included: on a busy machine that pass may come late, and each resize
    // meanwhile brings another.
    static void settle()
    {
        QCoreApplication::processEvents();
        QTest::qWait(ResizeTimer::IntervalMs * 2);
        const auto passDue = [] {
            for (Form* form : Forms::loaded())
                for (const ResizeTimer* timer : form->findChildren<ResizeTimer*>())
                    if (timer->isActive())
                        return true;
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return !passDue(); }, 60000))
            << "a window's resize pass is still due";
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

    void inEachDesktopFont(const QRect& place, const std::function<void(QMdiSubWindow*)>& body);

    // The frame of the loaded address book in the main window, or nullptr.
    QMdiSubWindow* addressBookFrame() const
    {
        Form* book = Forms::find(bookName());
        return book ? qobject_cast<QMdiSubWindow*>(book->parentWidget()) : nullptr;
    }

    // The address book's frame inside a main window of 1024 x `height`,
    // normal at `place` once that has taken effect; nullptr without one.
    QMdiSubWindow* addressBookFrameAt(frmMDI* main, const QRect& place, int height = 768)
    {
        sizeMainWindow(main, QSize(1024, height));
        QMdiSubWindow* frame = addressBookFrame();
        if (frame == nullptr)
            return nullptr;
        frame->showNormal();
        frame->setGeometry(place);
        settle();
        return frame;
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

// Notes every window of a name that shows as a window of its own, outside
// the main window, for as long as this lives.
class OwnWindowShows : public QObject
{
public:
    explicit OwnWindowShows(const QString& name) : mName(name) { qApp->installEventFilter(this); }
    ~OwnWindowShows() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && widget->isWindow()
            && widget->objectName() == mName)
            ++count;
        return QObject::eventFilter(watched, event);
    }

private:
    QString mName;
};

// The address book shows inside the main window from the first, at the
// start and each time it is loaded again: shown on its own first, a window
// manager would frame it on the desktop and move it by its frame before the
// main window took it in.
TEST_P(EditionBook, AddressBookNeverShowsOutsideTheMainWindow)
{
    useEdition(GetParam());
    const OwnWindowShows shows(bookName());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    for (int i = 0; i < 2; ++i) {
        mainwindow::closeAddressBook();
        mainwindow::showAddressBook();
        QCoreApplication::processEvents();
    }
    ASSERT_NE(Forms::find(bookName()), nullptr);
    EXPECT_TRUE(Forms::find(bookName())->isVisible());
    EXPECT_EQ(shows.count, 0);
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
    ASSERT_TRUE(waitForFind(find));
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

// Find opened with the focus in the address book's notes box (as it is
// when the user clicked or tabbed there an instant before Ctrl+F): Find
// unloads the book. The hidden book keeps no focus, so the keys typed next
// do not go to it, and its destruction runs none of its boxes' rules on a
// window half gone (that crashed).
TEST_P(EditionBook, FindOverTheBookWithTheFocusInItsNotesLeavesNoFocusBehind)
{
    const bool office = GetParam();
    useEdition(office);
    registerAddressBookRoom();
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    QPointer<Form> book = Forms::find(office ? u"AddressBookOE"_s : u"AddressBook"_s);
    ASSERT_NE(book, nullptr);
    if (office)
        book->findChild<QTabBar*>(u"tabMain"_s)->setCurrentIndex(1);
    QApplication::setActiveWindow(main);
    auto* notes = book->findChild<QWidget*>(u"txtNotes"_s);
    ASSERT_NE(notes, nullptr);
    notes->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), notes);

    main->mnuSearch_Click();
    ASSERT_NE(Forms::find(office ? u"frmSearchOE"_s : u"frmSearch"_s), nullptr);
    ASSERT_FALSE(book->isVisible());
    EXPECT_FALSE(book->isAncestorOf(QApplication::focusWidget()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(book.isNull());
}

// Dragged by its corner down to the smallest frame it allows, the address
// book still shows every control: it cannot be made smaller than what its
// controls are laid out for.
TEST_P(EditionBook, SmallestAddressBookShowsEveryControl)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    QMdiSubWindow* sub = addressBookFrameAt(main, QRect(20, 10, 800, 560));
    ASSERT_NE(sub, nullptr);
    Form* book = Forms::find(bookName());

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

// The sans serifs a desktop may give the program, at sizes where its
// captions need more room than the design gives them and at one where they
// do not.
const struct DesktopFont
{
    const char* family;
    int points;
} desktopFonts[] = {{"DejaVu Sans", 9}, {"DejaVu Sans", 10}, {"Noto Sans", 11},
                    {"Liberation Sans", 11}};

// Draws the windows of the program started next in a desktop's font.
class DesktopFontUsed
{
public:
    explicit DesktopFontUsed(const DesktopFont& font) : mBefore(QApplication::font())
    {
        QApplication::setFont(QFont(QString::fromLatin1(font.family), font.points));
    }
    ~DesktopFontUsed() { QApplication::setFont(mBefore); }

private:
    QFont mBefore;
};

// Runs `body` once in each desktop font, on the program of the test's
// edition started afresh in it, with the address book's frame normal at
// `place` in a main window of 1024 x 740; the program ends after each.
void EditionBook::inEachDesktopFont(const QRect& place,
                                    const std::function<void(QMdiSubWindow*)>& body)
{
    useEdition(GetParam());
    for (const DesktopFont& font : desktopFonts) {
        SCOPED_TRACE(::testing::Message() << font.family << ' ' << font.points);
        const DesktopFontUsed used(font);
        frmMDI* main = startAgain();
        ASSERT_TRUE(main->isFormLoaded());
        QMdiSubWindow* frame = addressBookFrameAt(main, place, 740);
        ASSERT_NE(frame, nullptr);
        body(frame);
        EXPECT_TRUE(shutDown());
    }
}

// The address book made narrower than it opens keeps the width it was given
// each time it is loaded again (the end of an import loads it afresh) and at
// the next start, in every desktop font: the room its captions need is found
// inside it.
TEST_P(EditionBook, NarrowedAddressBookKeepsItsWidthWhenLoadedAgain)
{
    inEachDesktopFont(QRect(20, 10, 600, 500), [this](QMdiSubWindow* frame) {
        const QRect narrowed = frame->geometry();
        EXPECT_EQ(narrowed.size(), QSize(600, 500));
        for (int i = 0; i < 3; ++i) {
            mainwindow::closeAddressBook();
            mainwindow::showAddressBook();
            settle();
            ASSERT_NE(addressBookFrame(), nullptr);
            EXPECT_EQ(addressBookFrame()->geometry(), narrowed)
                << "loaded again " << i + 1 << " times";
        }
        ASSERT_TRUE(restart()->isFormLoaded());
        ASSERT_NE(addressBookFrame(), nullptr);
        EXPECT_EQ(addressBookFrame()->geometry(), narrowed) << "after a restart";
    });
}

// The address book at its smallest, loaded again there, under a window
// manager and in the desktop's fonts: it comes back at its place and size,
// and in each of its views no caption is cut and no control runs into
// another; captions that are one text in one frame draw in one size; the
// type box shows its text from the start.
TEST_P(EditionBook, SmallestAddressBookUnderAWindowManager)
{
    runInAChild(u"SmallestAddressBookInAFramedChild"_s);
}

TEST_P(EditionBook, SmallestAddressBookInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager());
    registerAddressBookWindows();
    const auto unregister = qScopeGuard([] { FormCatalog::clear(); });
    QList<FormView> views = {{u"as it opens"_s, [](Form*) {}}};
    for (const FormKind& kind : FormCatalog::kinds(GetParam()))
        if (kind.name == bookName())
            views += kind.views;
    ASSERT_GT(views.size(), 1);

    inEachDesktopFont(QRect(10, 10, 1, 1), [&](QMdiSubWindow* frame) {
        // Where it was, at the size it had, each time: the window manager
        // has no part in a window that lives inside the main window.
        const QRect smallest = frame->geometry();
        for (int i = 0; i < 3; ++i) {
            mainwindow::closeAddressBook();
            mainwindow::showAddressBook();
            settle();
            ASSERT_NE(addressBookFrame(), nullptr);
            EXPECT_EQ(addressBookFrame()->geometry(), smallest) << "loaded again " << i + 1;
        }
        Form* book = Forms::find(bookName());
        for (const FormView& view : views) {
            SCOPED_TRACE(view.name.toStdString());
            view.show(book);
            QCoreApplication::processEvents();
            EXPECT_EQ(layoutFaultsInEveryTab(book).join(u'\n').toStdString(), "");
            QHash<QPair<QWidget*, QString>, qreal> sizes;
            for (QLabel* label : book->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(book) || label->text().isEmpty())
                    continue;
                const auto key = qMakePair(label->parentWidget(), label->text());
                const qreal size = label->font().pointSizeF();
                EXPECT_EQ(sizes.value(key, size), size) << label->text().toStdString() << " in "
                                                        << key.first->objectName().toStdString();
                sizes.insert(key, size);
            }
            auto* types = book->findChild<QLineEdit*>(u"txtTypes"_s);
            ASSERT_NE(types, nullptr);
            if (types->isVisibleTo(book) && !types->text().isEmpty()) {
                EXPECT_EQ(types->cursorPosition(), 0) << types->text().toStdString();
            }
        }
    });
}

// The address book loaded again on a busy machine, where its deferred resize
// falls due before its load has recorded where its controls go: its controls
// come where a window loaded at once puts them, at the smallest size too.
TEST_P(EditionBook, AddressBookBuiltSlowlyLaysOutAsOneBuiltAtOnce)
{
    useEdition(GetParam());
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    for (const QRect& place : {QRect(10, 10, 1, 1), QRect(20, 10, 800, 560)}) {
        SCOPED_TRACE(::testing::PrintToString(place));
        ASSERT_NE(addressBookFrameAt(main, place, 740), nullptr);
        const auto layout = [this] {
            QMap<QString, QPair<QRect, qreal>> places;
            for (QWidget* control : layoutControls(Forms::find(bookName())))
                places.insert(control->objectName(),
                              {control->geometry(), control->font().pointSizeF()});
            return places;
        };
        mainwindow::closeAddressBook();
        mainwindow::showAddressBook();
        settle();
        const auto atOnce = layout();

        AddressBookWindowType slow = GetParam() ? officeBook() : homeBook();
        slow.create = [create = slow.create] {
            Form* book = create();
            QThread::msleep(ResizeTimer::IntervalMs + 50);
            return book;
        };
        registerAddressBook(GetParam(), slow);
        mainwindow::closeAddressBook();
        mainwindow::showAddressBook();
        settle();
        registerAddressBook(GetParam(), GetParam() ? officeBook() : homeBook());
        const auto slowly = layout();
        for (auto control = atOnce.cbegin(); control != atOnce.cend(); ++control)
            EXPECT_EQ(slowly.value(control.key()), control.value()) << control.key().toStdString();
    }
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
    runInAChild(u"MainWindowPlaceInAFramedChild"_s);
}

TEST_P(EditionBook, MainWindowPlaceInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    ASSERT_NO_FATAL_FAILURE(startOnOwnScreen());
    expectMainWindowKeptOverRestarts(QRect(100, 80, 800, 600));
}

// Maximised by the user, the main window comes back maximised at the next
// starts; taken back from full screen it stands where it stood before it
// was maximised, at the size it had, and comes back there at the next start.
TEST_P(EditionBook, MainWindowUnMaximizedAfterARestartUnderAWindowManager)
{
    runInAChild(u"MainWindowUnMaximizedInAFramedChild"_s);
}

TEST_P(EditionBook, MainWindowUnMaximizedInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    ASSERT_NO_FATAL_FAILURE(startOnOwnScreen());
    // Not put in full screen at every start (Options), where it was left.
    frmMDI* main = restartWithMainWindowAt(QRect(100, 80, 800, 600));
    ASSERT_TRUE(main->isFormLoaded());
    const auto maximized = [&main] { return QTest::qWaitFor([&] { return main->isMaximized(); }, 5000); };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Moved and sized by the user, each round elsewhere.
        const QRect normal(40 + 13 * round, 30 + 9 * round, 760 + 9 * round, 590 + 5 * round);
        main->showNormal();
        placeFrame(main, normal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry() == normal; }, 5000))
            << ::testing::PrintToString(main->frameGeometry());
        // The hand takes a moment from the border to the title bar's button.
        QTest::qWait(500);

        ASSERT_TRUE(askWindowManagerToMaximize(main, true));
        ASSERT_TRUE(maximized());
        // Ended and started again, once to three times, maximised all along.
        for (int start = 0; start <= round % 3; ++start) {
            main = restart();
            ASSERT_TRUE(main->isFormLoaded());
            ASSERT_TRUE(maximized()) << "not maximised at start " << start;
        }

        ASSERT_TRUE(askWindowManagerToMaximize(main, false));
        std::ignore = QTest::qWaitFor(
            [&] { return !main->isMaximized() && main->frameGeometry() == normal; }, 5000);
        EXPECT_FALSE(main->isMaximized());
        EXPECT_EQ(main->frameGeometry(), normal);

        main = restart();
        ASSERT_TRUE(main->isFormLoaded());
        EXPECT_FALSE(main->isMaximized());
        EXPECT_EQ(main->frameGeometry(), normal);
    }
}

// Without a window manager no frame comes, and none is waited for: once the
// start-up has run the main window is in the state it was stored in, filling
// the screen when maximised, and what it stores at the end is the place it
// had in the normal state, which it comes back to from full screen.
TEST_P(EditionBook, MainWindowTakesItsStoredStateAtOnceWithoutAWindowManager)
{
    runInAChild(u"MainWindowStateInAnUnframedChild"_s, false);
}

TEST_P(EditionBook, MainWindowStateInAnUnframedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the test without a window manager";
    ASSERT_NO_FATAL_FAILURE(startOnOwnScreen(false));
    const QRect normal(100, 80, 800, 600);
    const struct
    {
        const char* name;
        bool alwaysMaximized;
        int state;
        bool maximized;
    } cases[] = {
        {"maximised at every start", true, StateNormal, true},
        {"left maximised", false, StateMaximized, true},
        {"left normal", false, StateNormal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        endWithMainWindowStored(normal, c.state, c.alwaysMaximized);
        frmMDI* main = startAgain(false);
        ASSERT_TRUE(main->isFormLoaded());
        EXPECT_EQ(main->isMaximized(), c.maximized);
        EXPECT_EQ(c.maximized ? main->normalGeometry() : main->frameGeometry(), normal);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect shown = c.maximized ? screen : normal;
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry() == shown; }, 10000))
            << ::testing::PrintToString(main->frameGeometry());
        if (c.maximized) {
            // Back from full screen, and full screen again, as a command
            // that takes it there does.
            main->showNormal();
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry() == normal; }, 10000))
                << ::testing::PrintToString(main->frameGeometry());
            main->showMaximized();
            EXPECT_TRUE(QTest::qWaitFor([&] { return main->frameGeometry() == screen; }, 10000))
                << ::testing::PrintToString(main->frameGeometry());
        }

        // What the end of this run stores.
        const QString optionsPath = OptionsDatabase.path();
        const QString mainPath = MainDatabase.path();
        EXPECT_TRUE(shutDown());
        MainDatabase = dao::Database(mainPath);
        OptionsDatabase = dao::Database(optionsPath);
        EXPECT_EQ(GetNOption(709, -1), c.maximized ? StateMaximized : StateNormal);
        EXPECT_EQ(QRect(GetNOption(706, 0) / 15, GetNOption(705, 0) / 15,
                        GetNOption(707, 0) / 15, GetNOption(708, 0) / 15),
                  normal);
        MainDatabase.close();
        OptionsDatabase.close();
        startAgain();
    }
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

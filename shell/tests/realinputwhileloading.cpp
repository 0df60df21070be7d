// What a user types and clicks while the program loads, through a real
// keyboard and mouse: the program as main wires it, on an X server of its
// own under a window manager, with 100,000 households, its own boxes for
// the questions, and the input sent through the X server while the event
// thread is busy, so that it waits in the window system and comes in as the
// loads let events through. Each case checks what a ready program would
// have done with the same input, or, where the load refused a click, that
// nothing after the click acted.

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/common/isloaded.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/options.h"
#include "platform/forms/forms.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/windowload.h"
#include "platform/windowsystem/xatoms.h"
#include "shell/programwiring.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <xcb/xcb.h>

#include <atomic>
#include <thread>
#include <functional>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 100000;

// The user's presses as the window system hands them to the program, and
// whether it was busy then: a window loading, a command under way, or input
// given meanwhile still being handed over. With them, where each went and
// how the focus moved, to tell on a failure where the keys landed.
class PressesSeen : public QObject
{
public:
    // `aimedAt`: the control the clicks are meant for, whose place on the
    // screen the trail gives with each click.
    explicit PressesSeen(QWidget* aimedAt = nullptr) : mAimedAt(aimedAt)
    {
        qApp->installEventFilter(this);
    }
    ~PressesSeen() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const bool key = event->type() == QEvent::KeyPress;
        const bool click = event->type() == QEvent::MouseButtonPress;
        const bool busy = WindowLoad::active() || KeysForTheFocus::waiting();
        // Busy also within a procedure that lets events through (a save).
        noteBusy(busy || insideDoEvents());
        // Each once, as the window system hands it to a window.
        if ((key || click) && event->spontaneous() && receiver->isWindowType()) {
            const quint64 stamp = static_cast<const QInputEvent*>(event)->timestamp();
            // A key that reaches the program well after it was typed waited
            // for the program to be done with what it was doing.
            const bool waited = qint32(now() - quint32(stamp)) >= kWaitedMs;
            presses.append({key, busy || waited, stamp});
            QWidget* at = QApplication::focusWidget();
            QString where;
            if (click) {
                QWidget* top = nullptr;
                for (QWidget* window : QApplication::topLevelWidgets())
                    if (window->windowHandle() == receiver)
                        top = window;
                const auto* mouse = static_cast<QMouseEvent*>(event);
                at = top ? top->childAt(mouse->position().toPoint()) : nullptr;
                const QPoint pointer = mouse->globalPosition().toPoint();
                where = u"@%1,%2"_s.arg(pointer.x()).arg(pointer.y());
                if (mAimedAt) {
                    const QPoint corner = mAimedAt->mapToGlobal(QPoint());
                    where += u"[%1 at %2,%3 %4x%5]"_s.arg(mAimedAt->objectName())
                                 .arg(corner.x())
                                 .arg(corner.y())
                                 .arg(mAimedAt->width())
                                 .arg(mAimedAt->height());
                }
            }
            mTrail += u' ' + QString(busy ? (key ? u'K' : u'C') : (key ? u'k' : u'c'))
                      + u'(' + (at ? at->objectName() : QString()) + u')' + where;
        } else if (event->type() == QEvent::FocusIn && receiver->isWidgetType()
                   && !receiver->objectName().isEmpty()) {
            mTrail += u" >"_s + receiver->objectName();
        }
        return false;
    }

    struct Press
    {
        bool key;
        bool busy;        // the program was busy as it reached it, or it had waited for it
        quint64 stamp;    // the window system's, in the steady clock's milliseconds
    };
    QList<Press> presses;

    // True once a key was typed while the program was busy: it reached the
    // program then, or later, the window system having held it meanwhile.
    bool keyTypedWhileBusy() const
    {
        return std::any_of(presses.cbegin(), presses.cend(), [this](const Press& p) {
            return p.key && (p.busy || typedWhileBusy(p.stamp));
        });
    }
    bool clickWhileBusy() const
    {
        return std::any_of(presses.cbegin(), presses.cend(),
                           [](const Press& p) { return !p.key && p.busy; });
    }
    // "k" for a key, "c" for a click, in capitals while busy, each with the
    // control it went to (a key: the one with the focus as it came; a click:
    // the one under the pointer, with the pointer and where the control
    // aimed at stood); ">" and the control that took the focus.
    std::string said() const { return mTrail.toStdString(); }

private:
    static constexpr qint32 kWaitedMs = 50;

    // The window system's clock: the steady clock's milliseconds, in 32 bits.
    static quint32 now()
    {
        return quint32(std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    }

    // Notes when the program was busy, as the events it takes tell.
    void noteBusy(bool busy)
    {
        if (busy == mBusyNow)
            return;
        mBusyNow = busy;
        if (busy)
            mBusy.append({now(), std::nullopt});
        else
            mBusy.last().second = now();
    }

    bool typedWhileBusy(quint64 stamp) const
    {
        const auto typed = quint32(stamp);
        return std::any_of(mBusy.cbegin(), mBusy.cend(), [typed](const auto& span) {
            // Differences, so that the clock's wrap does not matter.
            return qint32(typed - span.first) >= 0
                   && (!span.second || qint32(*span.second - typed) >= 0);
        });
    }

    QPointer<QWidget> mAimedAt;
    QString mTrail;
    bool mBusyNow = false;
    QList<std::pair<quint32, std::optional<quint32>>> mBusy;
};

// The boxes the program asks with, as they show: their title and how many
// households were stored then. Each is answered with the button captioned
// `answer` once a user has read it, or left to the user at the keyboard.
class BoxWatch
{
public:
    struct Shown
    {
        QString title;
        qint64 households;   // -1 while the database was closed
    };

    // `shows` is called as each box comes up.
    BoxWatch(std::function<qint64()> households, std::function<void()> shows,
             QString answer = {})
        : mHouseholds(std::move(households)), mShows(std::move(shows)), mAnswer(std::move(answer))
    {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { look(); });
        mTimer.start();
    }

    QList<Shown> shown;
    std::atomic<bool> anyShown{false};
    // Set once a box was closed before the user could have read it.
    bool closedUnseen = false;

    // How long a user takes to read a box.
    static constexpr auto reading = 400ms;

private:
    void look()
    {
        // A box the program shows again is the same window: it counts each
        // time it comes up.
        QSet<QWidget*> showing;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            const bool box = qobject_cast<QDialog*>(window) != nullptr || window->isModal();
            if (box && window->isVisible())
                showing.insert(window);
        }
        const QSet<QWidget*> before = std::exchange(mShowing, showing);
        for (QWidget* window : showing) {
            if (before.contains(window))
                continue;
            // Send Us Your Data's window shows while the database is closed.
            shown.append({window->windowTitle(), MainDatabase.isOpen() ? mHouseholds() : -1});
            mShows();
            anyShown = true;
            // Gone within half the reading time: answered by input given
            // before it showed.
            const QPointer<QWidget> guarded = window;
            QTimer::singleShot(reading / 2, &mTimer, [this, guarded] {
                if (guarded.isNull() || !guarded->isVisible())
                    closedUnseen = true;
            });
            if (!mAnswer.isEmpty())
                QTimer::singleShot(reading, &mTimer, [this, guarded] {
                    if (guarded.isNull() || !guarded->isVisible())
                        return;
                    for (QPushButton* button : guarded->findChildren<QPushButton*>())
                        if (button->text().remove(u'&') == mAnswer) {
                            button->click();
                            return;
                        }
                });
        }
    }

    std::function<qint64()> mHouseholds;
    std::function<void()> mShows;
    QString mAnswer;
    QTimer mTimer;
    QSet<QWidget*> mShowing;
};

// The errors that reached the event loop unhandled, which the program
// reports on standard error ("Unhandled error 3420 ..."), for as long as
// this lives.
class UnhandledErrors
{
public:
    UnhandledErrors()
    {
        sSeen = &mSeen;
        sPrevious = qInstallMessageHandler(&UnhandledErrors::handle);
    }
    ~UnhandledErrors()
    {
        qInstallMessageHandler(sPrevious);
        sSeen = nullptr;
    }
    UnhandledErrors(const UnhandledErrors&) = delete;
    UnhandledErrors& operator=(const UnhandledErrors&) = delete;

    std::string said() const { return mSeen.join(u'\n').toStdString(); }
    bool none() const { return mSeen.isEmpty(); }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (sSeen != nullptr && type == QtCriticalMsg && text.startsWith(u"Unhandled"_s))
            sSeen->append(text);
        if (sPrevious != nullptr)
            sPrevious(type, context, text);
    }

    QStringList mSeen;
    static inline QStringList* sSeen = nullptr;
    static inline QtMessageHandler sPrevious = nullptr;
};

// Calls `act` once with Send Us Your Data's window, as soon as it is on the
// screen and has the focus. The window waits for its close in an event
// loop of its own: what closes it runs from there.
class WhenUploadShows
{
public:
    explicit WhenUploadShows(std::function<void(Form*)> act) : mAct(std::move(act))
    {
        mTimer.setInterval(20);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            Form* upload = Forms::find(u"frmUploadDatabase"_s);
            if (started || upload == nullptr || !upload->isVisible()
                || !upload->isActiveWindow())
                return;
            started = true;
            mAct(upload);
        });
        mTimer.start();
    }

    bool started = false;

private:
    std::function<void(Form*)> mAct;
    QTimer mTimer;
};

// The titles of the boxes that reported a failure (the error handler's box
// is titled "Error <number> in <procedure>").
QStringList errorBoxes(const QList<BoxWatch::Shown>& shown)
{
    QStringList titles;
    for (const BoxWatch::Shown& box : shown)
        if (box.title.startsWith(u"Error "_s))
            titles << box.title;
    return titles;
}

class RealInputWhileLoading : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!onOwnScreen())
            return;
        ASSERT_NO_FATAL_FAILURE(startWiredOnThisScreen(office()));
        addAnnLees(1000, kHouseholds);
        ASSERT_TRUE(restart()->isFormLoaded());
    }

    void TearDown() override
    {
        if (onOwnScreen())
            shutDown();
        ShellTest::TearDown();
    }

    bool office() const { return GetParam(); }
    QString bookName() const { return office() ? u"AddressBookOE"_s : u"AddressBook"_s; }
    QString findName() const { return office() ? u"frmSearchOE"_s : u"frmSearch"_s; }
    // A control of the address book by the name the edition gives it.
    QWidget* control(const char* name) const
    {
        Form* book = Forms::find(bookName());
        if (book == nullptr)
            return nullptr;
        const QString bare = QString::fromLatin1(name);
        if (office())
            return static_cast<AddressBookOE*>(book)->control(
                bare.startsWith(u"cmd"_s) ? bare + u"(0)"_s : bare);
        return static_cast<AddressBook*>(book)->control(bare);
    }
    QString findText() const
    {
        Form* find = Forms::find(findName());
        auto* box = find ? find->findChild<QLineEdit*>(u"txtSearchText"_s) : nullptr;
        return box ? box->text() : QString();
    }

    // Ends the run (if it still runs) and starts the program again; `user`
    // begins at the first moment the start's load lets events through with
    // the main window on the screen and in front, or once the start is over.
    // `held`: the load is then kept busy until the user has given it all, so
    // that every input waits in the window system while the load is on.
    frmMDI* restart(RealUser* user = nullptr, bool held = false)
    {
        shutDown();
        clearEndedRun();
        bool starting = true;
        QTimer moments;
        moments.setInterval(0);
        QObject::connect(&moments, &QTimer::timeout, [&] {
            frmMDI* main = frmMDI::instance();
            if (user && starting && Forms::find(bookName()) && IsLoaded(u"frmInit"_s)
                && main != nullptr && main->isVisible() && main->isActiveWindow()) {
                user->go();
                if (held && WindowLoad::active())
                    holdUntilGiven(*user);
                held = false;
            }
        });
        moments.start();
        frmMDI* main = start();
        starting = false;
        if (user)
            user->go();
        return main;
    }

    // Starts `user` at the first moment `loading` lets events through, or
    // once it is over when it never did.
    static void goDuring(RealUser& user, const std::function<void()>& loading)
    {
        QTimer moments;
        moments.setInterval(0);
        QObject::connect(&moments, &QTimer::timeout, [&] {
            if (WindowLoad::active())
                user.go();
        });
        moments.start();
        loading();
        user.go();
    }

    // Keeps the event thread busy until the user's script is over: what the
    // user gives meanwhile waits in the window system, and the program gets
    // to all of it at once, as on a busy machine. What the program asked of
    // the window system before (a window to hide) is sent to it first.
    static void holdUntilGiven(const RealUser& user)
    {
        if (xcb_connection_t* connection = x11Connection())
            xcb_flush(connection);
        QDeadlineTimer deadline(30000);
        while (!user.finished() && !deadline.hasExpired())
            std::this_thread::sleep_for(5ms);
    }

    // Runs the event loop until the user's script is over and what it set
    // off is done.
    static void waitUntilStill(const RealUser& user)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return user.finished() && !WindowLoad::active() && !KeysForTheFocus::waiting();
            },
            30000));
        QTest::qWait(500);
    }

    // Where a user aims at `control`: at `local` in it, once the window
    // manager has placed the windows and the layout stands still. A window
    // lays its controls out again a moment after each resize (its
    // "TimerResize"), and the resizes at the start come late on a loaded
    // machine: aimed at before, a click on City landed beside it.
    static QPoint aimAt(QWidget* control, std::optional<QPoint> local = {})
    {
        EXPECT_TRUE(windowManagerCaughtUp());
        const auto place = [control] {
            return QRect(control->mapToGlobal(QPoint()), control->size());
        };
        const auto layoutWaits = [control] {
            for (QObject* pass : control->window()->findChildren<QObject*>(u"TimerResize"_s))
                for (const QTimer* timer : pass->findChildren<QTimer*>())
                    if (timer->isActive())
                        return true;
            return false;
        };
        QRect last = place();
        QElapsedTimer still;
        still.start();
        QDeadlineTimer deadline(20000);
        while ((still.elapsed() < 600 || layoutWaits()) && !deadline.hasExpired()) {
            QTest::qWait(50);
            if (place() != last) {
                last = place();
                still.restart();
            }
        }
        return control->mapToGlobal(local.value_or(control->rect().center()));
    }

    // Alt+A and a household: "Q", `letter` and "f" for its first name, "Q",
    // `letter` and "l" for its last, and Return. The Home edition names a
    // household in one box, the Office edition its first and last names
    // apart.
    void typeAnAdd(RealUser& user, QChar letter) const
    {
        user.key('a', RealUser::Alt).type(u"Q"_s + letter + u'f');
        if (office())
            user.key(RealUser::Tab).key(RealUser::Tab);
        else
            user.type(u" "_s);
        user.type(u"Q"_s + letter + u'l').key(RealUser::Return);
    }

    // The households stored with `letter`'s names (typeAnAdd), each as its
    // name, sort name, first and last names, `letter` shown as "@". The
    // fixture's names hold no "q": the added household's do.
    static QStringList stored(QChar letter)
    {
        dao::Recordset rows = MainDatabase.openRecordset(
            u"select coalesce(RoofName, '') as RoofName, coalesce(SortName, '') as SortName, "
            "coalesce(FirstName, '') as FirstName, coalesce(LastName, '') as LastName from Roof "
            "where RoofName like ? or FirstName like ? or LastName like ?"_s,
            dao::RecordsetType::Snapshot,
            {u"%q"_s + letter + u'%', u"%q"_s + letter + u'%', u"%q"_s + letter + u'%'});
        QStringList found;
        for (; !rows.eof(); rows.moveNext()) {
            QStringList fields;
            for (const QString& field :
                 {u"RoofName"_s, u"SortName"_s, u"FirstName"_s, u"LastName"_s})
                fields << rows.field(field).toString().replace(letter, u'@');
            found << fields.join(u'|');
        }
        return found;
    }

    // True when `letter`'s household is stored as typeAnAdd typed it: one
    // household, named whole, its first and last names in their own fields
    // and nothing of them in another.
    ::testing::AssertionResult storedWhole(QChar letter) const
    {
        const QStringList found = stored(letter);
        if (found.size() != 1)
            return ::testing::AssertionFailure()
                   << found.size() << " households stored: " << found.join(u'\n').toStdString();
        const QStringList fields = found.first().split(u'|');
        const bool named = fields.at(0).contains(u"Q@f"_s) && fields.at(0).contains(u"Q@l"_s);
        const bool apart = !office() || (fields.at(2) == u"Q@f"_s && fields.at(3) == u"Q@l"_s);
        const qint64 elsewhere =
            MainDatabase
                .openRecordset(u"select count(*) as n from Roof where coalesce(Company, '') "
                               "|| coalesce(City, '') || coalesce(Address1, '') like ?"_s,
                               dao::RecordsetType::Snapshot, {u"%q"_s + letter + u'%'})
                .field(u"n"_s)
                .toLongLong();
        if (!named || !apart || elsewhere != 0)
            return ::testing::AssertionFailure()
                   << "stored as " << found.first().toStdString() << ", in " << elsewhere
                   << " other fields";
        return ::testing::AssertionSuccess();
    }

    // Begins a change of the household shown, with City set to `city`.
    void changeCity(const QString& city)
    {
        QTest::mouseClick(control("cmdChange"), Qt::LeftButton);
        QCoreApplication::processEvents();
        auto* box = qobject_cast<QLineEdit*>(control("txtCity"));
        ASSERT_NE(box, nullptr);
        box->setText(city);
        // The user's Return saves from the field the user was in.
        box->setFocus();
        QCoreApplication::processEvents();
    }
};

// Ctrl+F and a name typed as the program comes up, while the address book
// loads its listing: Find opens from the whole book and holds the name once.
TEST_P(RealInputWhileLoading, ANameTypedAfterCtrlFAtTheStartGoesIntoFindOnce)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.key('f', RealUser::Control).type(u"smith"_s);
    frmMDI* main = restart(&user);
    ASSERT_NE(main, nullptr);
    waitUntilStill(user);
    EXPECT_TRUE(seen.keyTypedWhileBusy()) << "no key was typed while the book loaded";
    EXPECT_TRUE(main->isFormLoaded());
    EXPECT_EQ(findText(), u"smith"_s);
}

// Alt+F and X typed as the program comes up: the File menu's Exit Program
// ends the program once the listing is whole.
TEST_P(RealInputWhileLoading, AltFThenXAtTheStartEndsTheProgram)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.key('f', RealUser::Alt).type(u"x"_s);
    try {
        restart(&user);
        static_cast<void>(QTest::qWaitFor([] { return Forms::loaded().isEmpty(); }, 20000));
    } catch (const ProgramEnd&) {
    }
    EXPECT_TRUE(seen.keyTypedWhileBusy()) << "no key was typed while the book loaded";
    EXPECT_TRUE(Forms::loaded().isEmpty());
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The labels, then the toolbar's Home, which fills the address book's
// listing again, and Ctrl+F and "abc" while it does: "abc" in Find, once.
TEST_P(RealInputWhileLoading, LettersTypedDuringARefillComeOnce)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    frmMDI* main = frmMDI::instance();
    main->mnuLabels_Click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, 10000));
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.key('f', RealUser::Control).type(u"abc"_s);
    goDuring(user, [&] {
        QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)),
                          Qt::LeftButton);
    });
    waitUntilStill(user);
    EXPECT_TRUE(seen.keyTypedWhileBusy()) << "no key was typed while the listing filled";
    EXPECT_EQ(findText(), u"abc"_s);
}

// A change saved with Return; as the listing shows it, Alt+C, a click on
// City, Ctrl+A, new text and Return, at a user's pace. City gets the text,
// and no other field of any household does; where the click came while the
// program was still busy with the save (refused, with a beep), nothing
// typed after it acts.
TEST_P(RealInputWhileLoading, TextTypedAfterAClickOnCityGoesIntoCity)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    const auto elsewhere = [](const QString& text) {
        return MainDatabase
            .openRecordset(u"select count(*) as n from Roof where ? in (coalesce(FirstName, ''), "
                           "coalesce(LastName, ''), coalesce(RoofName, ''), "
                           "coalesce(SortName, ''), coalesce(Address1, ''))"_s,
                           dao::RecordsetType::Snapshot, {text})
            .field(u"n"_s)
            .toLongLong();
    };
    BoxWatch boxes(householdCount, [] {});
    ASSERT_NO_FATAL_FAILURE(changeCity(u"Salem"_s));
    QWidget* cityBox = control("txtCity");
    const QPoint city = aimAt(cityBox);
    PressesSeen seen(cityBox);
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.pace(40ms)
        .key(RealUser::Return)
        .key('c', RealUser::Alt)
        .pause(400ms)
        .click(city)
        .pause(150ms)
        .key('a', RealUser::Control)
        .type(u"Town"_s)
        .key(RealUser::Return);
    user.go();
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_EQ(elsewhere(u"Town"_s), 0);
    EXPECT_EQ(elsewhere(u"Salem"_s), 0);
    const QString stored = MainDatabase
                               .openRecordset(u"select City from Roof where City is not null"_s,
                                              dao::RecordsetType::Snapshot)
                               .field(u"City"_s)
                               .toString();
    EXPECT_EQ(stored, seen.clickWhileBusy() ? u"Salem"_s : u"Town"_s);
    for (const auto& box : boxes.shown)
        ADD_FAILURE() << "a box came up: " << box.title.toStdString();
}

// A change saved with Return; then a click on another line, Delete and,
// once the question shows, Return. The question asked is the clicked
// line's, nothing is deleted before the user answers it, and the household
// just saved is kept.
TEST_P(RealInputWhileLoading, ADeleteAfterASaveAsksForTheClickedLine)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    auto* listing = qobject_cast<QAbstractItemView*>(control("lstAddressBook"));
    ASSERT_NE(listing, nullptr);
    ASSERT_NO_FATAL_FAILURE(changeCity(u"Salem"_s));
    const QPoint at =
        aimAt(listing->viewport(), listing->visualRect(listing->model()->index(3, 0)).center());
    const qint64 before = householdCount();
    // The line under the pointer as the question shows.
    QString clicked;
    BoxWatch boxes(householdCount, [&] {
        clicked = listing->indexAt(listing->viewport()->mapFromGlobal(at)).data().toString();
    });
    PressesSeen seen(listing->viewport());
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.pace(40ms)
        .key(RealUser::Return)
        .pause(300ms)
        .click(at)
        .pause(150ms)
        .key(RealUser::Delete)
        .waitFor(boxes.anyShown)
        .pause(BoxWatch::reading)
        .key(RealUser::Return);
    user.go();
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_FALSE(boxes.closedUnseen) << "a question was answered before it showed";
    ASSERT_EQ(boxes.shown.size(), 1) << "the clicked line's question never showed";
    // The Home listing's line shows the household's name after its sort name.
    const QString asked = boxes.shown.first().title;
    EXPECT_TRUE(asked.startsWith(u"Delete "_s) && clicked.endsWith(asked.mid(7)))
        << asked.toStdString() << " for " << clicked.toStdString();
    EXPECT_EQ(boxes.shown.first().households, before);
    // The user's Return answered it, with the button it offers first.
    EXPECT_LE(before - householdCount(), 1);
    EXPECT_EQ(MainDatabase
                  .openRecordset(u"select count(*) as n from Roof where City = 'Salem'"_s,
                                 dao::RecordsetType::Snapshot)
                  .field(u"n"_s)
                  .toLongLong(),
              1)
        << "the saved household is kept";
}

// Add typed right after a save: the household is stored whole, as the same
// keys store it on a program that was ready.
TEST_P(RealInputWhileLoading, AddTypedRightAfterASaveIsStoredWhole)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    // The boxes the same keys bring up, answered with their first button.
    BoxWatch boxes(householdCount, [] {}, u"Yes"_s);
    const auto titles = [&boxes](qsizetype from) {
        QStringList shown;
        for (qsizetype i = from; i < boxes.shown.size(); ++i)
            shown << boxes.shown.at(i).title;
        return shown;
    };
    // On the ready program.
    {
        RealUser user;
        ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
        typeAnAdd(user.pace(40ms), u'a');
        user.go();
        waitUntilStill(user);
    }
    const QStringList ready = stored(u'a');
    ASSERT_EQ(ready.size(), 1) << ready.join(u'\n').toStdString();
    // Every letter typed after Alt+A, the first ones too.
    EXPECT_TRUE(ready.first().contains(u"Q@f"_s) && ready.first().contains(u"Q@l"_s))
        << ready.first().toStdString();
    const QStringList boxesWhenReady = titles(0);
    const qsizetype boxesBefore = boxes.shown.size();
    // Right after a save of one of the households that were there, the
    // first keys while it is under way.
    auto* listing = qobject_cast<QAbstractItemView*>(control("lstAddressBook"));
    ASSERT_NE(listing, nullptr);
    const QModelIndexList lee = listing->model()->match(
        listing->model()->index(0, 0), Qt::DisplayRole, u"Lee1000,"_s, 1, Qt::MatchStartsWith);
    ASSERT_EQ(lee.size(), 1);
    listing->scrollTo(lee.first());
    QTest::mouseClick(listing->viewport(), Qt::LeftButton, {},
                      listing->visualRect(lee.first()).center());
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(changeCity(u"Salem"_s));
    PressesSeen seen;
    RealUser user;
    // Typed fast, so that the first keys come while the save is under way.
    typeAnAdd(user.pace(5ms).key(RealUser::Return), u'b');
    user.go();
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_TRUE(seen.keyTypedWhileBusy()) << "no key was typed during the save";
    EXPECT_EQ(stored(u'b'), ready);
    EXPECT_EQ(titles(boxesBefore), boxesWhenReady);
}

// An Add typed as the program comes up, all of it while the address book
// still loads its listing: the household is stored whole, each name in its
// own field, as the same keys store it on a ready program.
TEST_P(RealInputWhileLoading, AnAddTypedDuringTheStartIsStoredWhole)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    BoxWatch boxes(householdCount, [] {}, u"Yes"_s);
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    typeAnAdd(user.pace(40ms), u'a');
    frmMDI* main = restart(&user, true);
    ASSERT_NE(main, nullptr);
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_TRUE(seen.keyTypedWhileBusy()) << "no key was typed while the book loaded";
    EXPECT_TRUE(storedWhole(u'a'));
}

// Help > Send Us Your Data, Cancel, and at once Alt+A and a household,
// all given before the program gets round to the click: Add Listing takes
// every key and the Return.
TEST_P(RealInputWhileLoading, AnAddTypedAfterSendUsYourDataIsCancelledIsStoredWhole)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    frmMDI* main = frmMDI::instance();
    const UnhandledErrors unhandled;
    BoxWatch boxes(householdCount, [] {}, u"Yes"_s);
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    WhenUploadShows shown([&](Form* upload) {
        auto* cancel = upload->findChild<QPushButton*>(u"cmdCancel"_s);
        ASSERT_NE(cancel, nullptr);
        // Once the click has closed the window, the keys come while the
        // program is still busy with it.
        QObject::connect(cancel, &QPushButton::clicked, cancel,
                         [&user] { holdUntilGiven(user); });
        user.pace(40ms).click(aimAt(cancel)).waitForFocus(unsigned(main->winId()));
        typeAnAdd(user, u'c');
        user.go();
    });
    QTimer::singleShot(0, main, [main] { main->mn_SendUsYourData_Click(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.started; }, 20000));
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_TRUE(storedWhole(u'c'));
    EXPECT_TRUE(unhandled.none()) << unhandled.said();
    EXPECT_EQ(errorBoxes(boxes.shown), QStringList());
}

// Help > Send Us Your Data through the mouse, closed with Escape, then
// again closed with a click on Cancel and letters typed at once. The
// database is closed while the window is open and nothing reads it then;
// the book comes back as it was, on the line it was on, and the letters
// move its listing as on a ready book.
TEST_P(RealInputWhileLoading, SendUsYourDataCancelledLeavesTheBookAsItWas)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    frmMDI* main = frmMDI::instance();
    const QPointer<Form> book = Forms::find(bookName());
    ASSERT_NE(book, nullptr);
    auto* listing = qobject_cast<QAbstractItemView*>(control("lstAddressBook"));
    ASSERT_NE(listing, nullptr);
    QMenu* help = main->menu(u"mnuHelp"_s);
    QAction* item = main->menuItem(u"mn_SendUsYourData"_s);
    ASSERT_TRUE(help != nullptr && item != nullptr);
    const auto lineText = [listing] { return listing->currentIndex().data().toString(); };
    const UnhandledErrors unhandled;
    BoxWatch boxes(householdCount, [] {});
    struct Way
    {
        const char* name;
        bool click;      // on Cancel, else Escape
        QString typed;   // at once after
    };
    for (const Way& way : {Way{"Escape", false, {}}, Way{"Cancel", true, u"lee7"_s}}) {
        SCOPED_TRACE(way.name);
        const QModelIndexList start = listing->model()->match(
            listing->model()->index(0, 0), Qt::DisplayRole, u"lee3"_s, 1, Qt::MatchStartsWith);
        ASSERT_EQ(start.size(), 1);
        listing->setCurrentIndex(start.first());
        listing->setFocus();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return main->isActiveWindow() && listing->hasFocus(); }, 10000));
        const QString before = lineText();
        PressesSeen seen;
        RealUser closing;
        ASSERT_TRUE(closing.failure.isEmpty()) << closing.failure.toStdString();
        WhenUploadShows shown([&](Form* upload) {
            closing.pace(40ms);
            if (way.click)
                closing.click(aimAt(upload->findChild<QPushButton*>(u"cmdCancel"_s)));
            else
                closing.key(RealUser::Escape);
            closing.waitForFocus(unsigned(main->winId())).type(way.typed);
            closing.go();
        });
        // A click on Help in the menu bar, then one on the item.
        {
            RealUser user;
            ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
            user.click(main->menuBar()->mapToGlobal(
                main->menuBar()->actionGeometry(help->menuAction()).center()));
            user.go();
            ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished() && help->isVisible(); },
                                        20000))
                << seen.said();
        }
        RealUser user;
        ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
        user.click(help->mapToGlobal(help->actionGeometry(item).center()));
        user.go();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.started; }, 20000)) << seen.said();
        waitUntilStill(closing);
        SCOPED_TRACE(seen.said());
        EXPECT_TRUE(MainDatabase.isOpen());
        ASSERT_EQ(Forms::find(bookName()), book.data());
        EXPECT_TRUE(book->isVisible());
        EXPECT_TRUE(listing->hasFocus());
        if (way.typed.isEmpty())
            EXPECT_EQ(lineText(), before);
        else
            EXPECT_TRUE(lineText().startsWith(u"Lee7"_s)) << lineText().toStdString();
    }
    EXPECT_TRUE(unhandled.none()) << unhandled.said();
    EXPECT_EQ(errorBoxes(boxes.shown), QStringList());
}

// Alt+C in an open Change Listing, where Change is not offered: it types
// nothing into the box with the focus, whenever it comes.
TEST_P(RealInputWhileLoading, AltCInAnOpenChangeTypesNothing)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    ASSERT_NO_FATAL_FAILURE(changeCity(u"Salem"_s));
    auto* name = qobject_cast<QLineEdit*>(control("txtName"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    name->end(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, 10000));
    const QString before = name->text();
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.pace(40ms).key('c', RealUser::Alt).key('c', RealUser::Alt);
    user.go();
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_EQ(name->text(), before);
}

// The File menu opened, then Escape, Escape, Ctrl+F and a name at a
// user's pace: the menu keeps the toolkit's own keys, the second Escape
// leaves the menu bar and the name goes into Find whole.
TEST_P(RealInputWhileLoading, EscapeTwiceLeavesTheMenuBarAndANameGoesIntoFind)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the Editions test";
    frmMDI* main = frmMDI::instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isActiveWindow(); }, 10000));
    ASSERT_TRUE(windowManagerCaughtUp());
    PressesSeen seen;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    std::atomic<bool> menuOpen{false};
    user.pace(40ms)
        .key('f', RealUser::Alt)
        .key(RealUser::Down)
        .waitFor(menuOpen)
        .key(RealUser::Escape)
        .key(RealUser::Escape)
        .key('f', RealUser::Control)
        .type(u"smith"_s);
    QTimer menuShows;
    menuShows.setInterval(0);
    QObject::connect(&menuShows, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        if (menu == nullptr || !menu->isVisible())
            return;
        menuShows.stop();
        menuOpen = true;
    });
    menuShows.start();
    user.go();
    waitUntilStill(user);
    SCOPED_TRACE(seen.said());
    EXPECT_TRUE(menuOpen) << "the File menu never showed";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(main->menuBar()->hasFocus()) << "the menu bar kept the keyboard";
    EXPECT_EQ(findText(), u"smith"_s);
}

// Each case on a screen of its own, under a window manager.
TEST_P(RealInputWhileLoading, OnAScreenOfItsOwn)
{
    if (onOwnScreen())
        GTEST_SKIP();
    const QString edition = office() ? u"Office"_s : u"Home"_s;
    for (const char* name :
         {"ANameTypedAfterCtrlFAtTheStartGoesIntoFindOnce", "AltFThenXAtTheStartEndsTheProgram",
          "LettersTypedDuringARefillComeOnce", "TextTypedAfterAClickOnCityGoesIntoCity",
          "ADeleteAfterASaveAsksForTheClickedLine", "AddTypedRightAfterASaveIsStoredWhole",
          "AnAddTypedDuringTheStartIsStoredWhole",
          "AnAddTypedAfterSendUsYourDataIsCancelledIsStoredWhole",
          "SendUsYourDataCancelledLeavesTheBookAsItWas", "AltCInAnOpenChangeTypesNothing",
          "EscapeTwiceLeavesTheMenuBarAndANameGoesIntoFind"}) {
        SCOPED_TRACE(name);
        runOnOwnScreen(u"Editions/RealInputWhileLoading.%1/%2"_s.arg(QString::fromLatin1(name),
                                                                    edition));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RealInputWhileLoading, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// Keys typed right after the address book comes back, through a real
// keyboard and mouse: after Escape closes Find and after a click on the
// toolbar's Home, in the program as main wires it, on an X server of its own
// under a window manager, with 100,000 households. The keys are sent through
// the X server a moment after the way back, while the program may still be
// busy bringing the book back or once it is done (which, depends on the
// machine's load), and must act as on a ready program either way: letters
// move the listing to their line, Delete asks about that line, Return
// answers the question, Alt+F X ends the program.

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/options.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/windowload.h"
#include "shell/addressbookhost.h"
#include "shell/programwiring.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 100000;

// How long a user takes to read a question before answering it.
constexpr auto kReading = 400ms;

// The questions the program asks as they come up: their titles, and
// whether one went away before a user could have read it.
class QuestionWatch
{
public:
    QuestionWatch()
    {
        mTimer.setInterval(10);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { look(); });
        mTimer.start();
    }

    QStringList titles;
    std::atomic<bool> anyShown{false};
    bool closedUnseen = false;

private:
    void look()
    {
        QWidget* box = QApplication::activeModalWidget();
        if (box == mShowing)
            return;
        mShowing = box;
        if (box == nullptr || qobject_cast<QDialog*>(box) == nullptr)
            return;
        titles.append(box->windowTitle());
        anyShown = true;
        QTimer::singleShot(kReading / 2, &mTimer, [this, shown = QPointer<QWidget>(box)] {
            if (shown.isNull() || !shown->isVisible())
                closedUnseen = true;
        });
    }

    QTimer mTimer;
    QPointer<QWidget> mShowing;
};

// Where the user's keys went as the window system handed them over: the
// control with the focus then, and the windows that took the focus.
class KeyTrail : public QObject
{
public:
    KeyTrail() { qApp->installEventFilter(this); }
    ~KeyTrail() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        if ((press || event->type() == QEvent::KeyRelease) && event->spontaneous()
            && receiver->isWindowType()) {
            const QWidget* focus = QApplication::focusWidget();
            const bool busy = WindowLoad::active() || KeysForTheFocus::waiting();
            mTrail += (press ? u" k"_s : u" ^"_s) + (busy ? u"!"_s : QString())
                      + QString::number(static_cast<QKeyEvent*>(event)->key(), 16) + u'['
                      + receiver->objectName() + u"]("_s + (focus ? focus->objectName() : QString())
                      + u')';
        } else if (event->type() == QEvent::FocusIn && receiver->isWidgetType()
                   && !receiver->objectName().isEmpty()) {
            mTrail += u" >"_s + receiver->objectName();
        }
        return false;
    }
    std::string said() const { return mTrail.toStdString(); }

private:
    QString mTrail;
};

bool householdKept(int32_t roofNumber)
{
    return MainDatabase
               .openRecordset(u"select count(*) as n from Roof where RoofNumber = ?"_s,
                              dao::RecordsetType::Snapshot, {dao::Value(roofNumber)})
               .field(u"n"_s)
               .toLongLong()
           == 1;
}

// The ways back to the address book.
enum class Way { FindEscape, Home };

struct Case
{
    bool office;
    Way way;
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.office ? "Office" : "Home")
           + (info.param.way == Way::FindEscape ? "AfterFindEscape" : "AfterHome");
}

class RealKeysAfterReturn : public ShellTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!onOwnScreen())
            return;
        ASSERT_NO_FATAL_FAILURE(startWiredOnThisScreen(GetParam().office));
        addAnnLees(1000, kHouseholds);
        shutDown();
        clearEndedRun();
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->isActiveWindow(); }, 10000));
    }

    void TearDown() override
    {
        if (onOwnScreen())
            shutDown();
        ShellTest::TearDown();
    }

    Way way() const { return GetParam().way; }

    // Readies the way back (Find open and in front, or the place of Home)
    // and has `user` take it; `justBefore` runs once it is ready.
    void takeTheWayBack(RealUser& user, const std::function<void()>& justBefore = {})
    {
        ASSERT_TRUE(windowManagerCaughtUp());
        if (way() == Way::FindEscape) {
            main->mnuSearch_Click();
            ASSERT_TRUE(QTest::qWaitFor(
                [] {
                    const QWidget* active = QApplication::activeWindow();
                    return active && active->objectName().startsWith(u"frmSearch"_s);
                },
                10000));
            ASSERT_TRUE(windowManagerCaughtUp());
            if (justBefore)
                justBefore();
            user.key(RealUser::Escape);
        } else {
            QWidget* home = main->PNOToolbar->widgetForAction(main->button(u"Home"_s));
            ASSERT_TRUE(windowManagerCaughtUp());
            if (justBefore)
                justBefore();
            user.click(home->mapToGlobal(home->rect().center()));
        }
        user.pause(50ms);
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

    frmMDI* main = nullptr;
};

// Letters, Delete and, once the question shows, Return, first on the ready
// book, then right after the way back: each time the question is about the
// line the letters lead to from the first line, and Return answers it as it
// did on the ready book.
TEST_P(RealKeysAfterReturn, LettersDeleteAndReturnActOnTheBook)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    struct Outcome
    {
        QStringList asked;
        qint64 deleted = 0;
        bool lineKept = true;
        std::string keys;   // where the keys went
    };
    const auto typeAndAnswer = [this](bool wayBack) {
        Outcome outcome;
        auto* view = qobject_cast<QAbstractItemView*>(lstAddressBook(loadedAddressBook()));
        EXPECT_NE(view, nullptr);
        if (view == nullptr)
            return outcome;
        // A book that comes back has its first line current, and so has the
        // ready one here: typing searches from there.
        view->setCurrentIndex(view->model()->index(0, 0));
        QApplication::processEvents();
        const QModelIndexList found = view->model()->match(view->model()->index(0, 0),
                                                           Qt::DisplayRole, u"lee5"_s, 1,
                                                           Qt::MatchStartsWith | Qt::MatchWrap);
        EXPECT_EQ(found.size(), 1);
        if (found.isEmpty())
            return outcome;
        const QString line = found.first().data().toString();
        const auto roof = int32_t(found.first().data(Qt::UserRole).toInt());
        const qint64 before = householdCount();
        QuestionWatch questions;
        const KeyTrail trail;
        RealUser user;
        EXPECT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
        user.pace(40ms);
        if (wayBack)
            takeTheWayBack(user);
        user.type(u"lee5"_s)
            .key(RealUser::Delete)
            .waitFor(questions.anyShown)
            .pause(kReading)
            .key(RealUser::Return);
        user.go();
        waitUntilStill(user);
        outcome.keys = trail.said();
        SCOPED_TRACE(outcome.keys);
        EXPECT_FALSE(questions.closedUnseen) << "a question was answered before it showed";
        for (const QString& title : questions.titles) {
            EXPECT_TRUE(title.startsWith(u"Delete "_s) && line.contains(title.mid(7)))
                << title.toStdString() << " for " << line.toStdString();
            outcome.asked.append(title.left(6));
        }
        outcome.deleted = before - householdCount();
        outcome.lineKept = householdKept(roof);
        if (outcome.deleted == 1) {
            EXPECT_FALSE(outcome.lineKept) << "another line than " << line.toStdString() << " went";
        }
        return outcome;
    };
    const Outcome ready = typeAndAnswer(false);
    ASSERT_EQ(ready.asked, QStringList{u"Delete"_s});
    const Outcome back = typeAndAnswer(true);
    SCOPED_TRACE("ready: " + ready.keys + "\nafter the way back: " + back.keys);
    EXPECT_EQ(back.asked, ready.asked);
    EXPECT_EQ(back.deleted, ready.deleted);
    EXPECT_EQ(back.lineKept, ready.lineKept);
}

// Alt+F and X: the File menu's Exit Program ends the program.
TEST_P(RealKeysAfterReturn, AltFThenXEndsTheProgram)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    const KeyTrail trail;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.pace(40ms);
    ASSERT_NO_FATAL_FAILURE(takeTheWayBack(user));
    user.key('f', RealUser::Alt).type(u"x"_s);
    try {
        user.go();
        static_cast<void>(QTest::qWaitFor([] { return Forms::loaded().isEmpty(); }, 20000));
    } catch (const ProgramEnd&) {
    }
    SCOPED_TRACE(trail.said());
    EXPECT_TRUE(Forms::loaded().isEmpty());
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// The window manager gives the focus to the window beneath only a moment
// after Find goes, and on a busy machine that moment is long: the letters
// typed meanwhile still reach the book's listing.
TEST_P(RealKeysAfterReturn, LettersReachTheBookBeforeTheWindowManagerMovesTheFocus)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    if (way() != Way::FindEscape)
        GTEST_SKIP() << "the toolbar's Home closes no window, so no focus moves";
    // The book that comes back may be another window than the one Find hid.
    const auto listing = [this] {
        Form* book = loadedAddressBook();
        return qobject_cast<QAbstractItemView*>(book ? lstAddressBook(book) : nullptr);
    };
    ASSERT_NE(listing(), nullptr);
    listing()->setCurrentIndex(listing()->model()->index(0, 0));
    const auto current = [&listing] {
        QAbstractItemView* view = listing();
        return view ? view->currentIndex().data().toString() : u"(no listing)"_s;
    };
    const KeyTrail trail;
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
    user.pace(40ms);
    std::optional<WindowManagerStopped> stopped;
    ASSERT_NO_FATAL_FAILURE(takeTheWayBack(user, [&] { stopped.emplace(); }));
    ASSERT_TRUE(stopped->stopped());
    user.type(u"lee5"_s);
    user.go();
    const bool reached = QTest::qWaitFor(
        [&] { return user.finished() && current().startsWith(u"lee5"_s, Qt::CaseInsensitive); },
        20000);
    const QString line = current();
    stopped.reset();
    SCOPED_TRACE(trail.said());
    EXPECT_TRUE(reached) << "the current line: " << line.toStdString();
}

// Each case on a screen of its own, under a window manager.
TEST_P(RealKeysAfterReturn, OnAScreenOfItsOwn)
{
    if (onOwnScreen())
        GTEST_SKIP();
    QList<const char*> names{"LettersDeleteAndReturnActOnTheBook", "AltFThenXEndsTheProgram"};
    if (GetParam().way == Way::FindEscape)
        names.append("LettersReachTheBookBeforeTheWindowManagerMovesTheFocus");
    for (const char* name : names) {
        SCOPED_TRACE(name);
        runOnOwnScreen(u"Ways/RealKeysAfterReturn.%1/%2"_s.arg(
            QString::fromLatin1(name), QString::fromStdString(caseName({GetParam(), 0}))));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, RealKeysAfterReturn,
                         ::testing::Values(Case{false, Way::FindEscape}, Case{false, Way::Home},
                                           Case{true, Way::FindEscape}, Case{true, Way::Home}),
                         caseName);

} // namespace
} // namespace pendrel::test

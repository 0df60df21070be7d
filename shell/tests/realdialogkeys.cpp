// Keys around the program's dialogs, through a real keyboard and mouse: the
// program as main wires it, on an X server of its own under a window
// manager. Keys typed a moment after a dialog closes, however it closes,
// reach the window beneath as on a program that never showed the dialog;
// a drop-down list inside a dialog keeps its own keys (Escape and Return
// close the list, not the dialog).

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "platform/forms/windowload.h"
#include "platform/windowsystem/windowmanager.h"
#include "shell/addressbookhost.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 2000;

// How a dialog is closed.
enum class Way { OK, Cancel, Escape, TitleBar };

const char* wayName(Way way)
{
    switch (way) {
    case Way::OK: return "OK";
    case Way::Cancel: return "Cancel";
    case Way::Escape: return "Escape";
    case Way::TitleBar: return "TitleBar";
    }
    return "";
}

// A dialog the user opens from the address book, and the ways it closes
// leaving the book as it was.
struct Dialog
{
    const char* name;
    // Opens it; runs from the event loop, and may wait there (a modal
    // window's own loop) until the dialog closes.
    std::function<void(frmMDI*)> open;
    QList<Way> ways;
    // Opened by the user's Delete on the listing, not by `open`.
    bool byDelete = false;
};

QList<Dialog> dialogs()
{
    return {
        {"Options", [](frmMDI* main) { main->mnu_Options_Click(); },
         {Way::OK, Way::Cancel, Way::Escape, Way::TitleBar}},
        {"Import", [](frmMDI* main) { main->mnuImport_Click(); },
         {Way::Cancel, Way::Escape, Way::TitleBar}},
        {"SendUsYourData", [](frmMDI* main) { main->mn_SendUsYourData_Click(); },
         {Way::Cancel, Way::Escape, Way::TitleBar}},
        {"About", [](frmMDI* main) { main->mnuAbout_Click(); },
         {Way::OK, Way::Escape, Way::TitleBar}},
        {"Find", [](frmMDI* main) { main->mnuSearch_Click(); }, {Way::Escape}},
        {"DeleteQuestion", {}, {Way::Cancel, Way::Escape}, true},
    };
}

// The window the user sees in front: the active one, or a modal one.
QWidget* inFront()
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible())
        return modal;
    return QApplication::activeWindow();
}

// The button of `window` captioned `caption` (mnemonic aside).
QPushButton* button(QWidget* window, const QString& caption)
{
    for (QPushButton* candidate : window->findChildren<QPushButton*>())
        if (candidate->isVisible() && candidate->text().remove(u'&') == caption)
            return candidate;
    return nullptr;
}

// Where the keys typed went, as the window system handed them over.
class KeyTrail : public QObject
{
public:
    KeyTrail() { qApp->installEventFilter(this); }
    ~KeyTrail() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && event->spontaneous()
            && receiver->isWindowType()) {
            const QWidget* focus = QApplication::focusWidget();
            mTrail += u" k"_s + QString::number(static_cast<QKeyEvent*>(event)->key(), 16)
                      + u'[' + receiver->objectName() + u"]("_s
                      + (focus ? focus->objectName() : u"-"_s) + u')';
        } else if (event->type() == QEvent::FocusIn && receiver->isWidgetType()) {
            mTrail += u" >"_s + receiver->objectName();
        }
        return false;
    }
    std::string said() const { return mTrail.toStdString(); }

private:
    QString mTrail;
};

class RealDialogKeys : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!onOwnScreen())
            return;
        ASSERT_NO_FATAL_FAILURE(startWiredOnThisScreen(GetParam()));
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

    static QAbstractItemView* listing()
    {
        Form* book = loadedAddressBook();
        return qobject_cast<QAbstractItemView*>(book ? lstAddressBook(book) : nullptr);
    }

    static QString currentLine()
    {
        QAbstractItemView* view = listing();
        return view ? view->currentIndex().data().toString() : u"(no listing)"_s;
    }

    // The book at rest with its listing's first line current and the focus.
    void readyTheBook()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !WindowLoad::active() && listing(); }, 30000));
        QAbstractItemView* view = listing();
        // Letters typed within the toolkit's interval of the last ones
        // would go on with their search.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        view->setCurrentIndex(view->model()->index(0, 0));
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return main->isActiveWindow() && view->hasFocus(); }, 10000));
        ASSERT_TRUE(windowManagerCaughtUp());
    }

    // Opens `dialog` and, once it is in front with the focus, runs `body`
    // with it from the event loop the dialog waits in; returns once `body`
    // has run.
    void withDialog(const Dialog& dialog, const std::function<void(QWidget*)>& body)
    {
        bool ran = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* shown = inFront();
            // A question may come up in the middle of a command of the
            // book's, which counts as a load.
            if (shown == nullptr || shown == main || !shown->isVisible()
                || !shown->isActiveWindow())
                return;
            watch.stop();
            EXPECT_TRUE(windowManagerCaughtUp());
            body(shown);
            ran = true;
            // A dialog the user failed to close is closed, so that the loop
            // it waits in ends and the test goes on.
            QTimer::singleShot(30000, shown, [shown] {
                if (shown->isVisible())
                    shown->close();
            });
        });
        watch.start();
        // A dialog that never came to the front is closed after a while, so
        // that the loop it waits in ends and the test fails instead of
        // waiting for ever.
        QString seen;
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&] {
            if (ran)
                return;
            QWidget* shown = inFront();
            seen = shown ? shown->objectName() + u' ' + shown->windowTitle()
                               + (shown->isActiveWindow() ? u" active"_s : u" inactive"_s)
                         : u"nothing"_s;
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            else if (shown != nullptr && shown != main)
                shown->close();
        });
        giveUp.start(30000);
        if (dialog.byDelete) {
            RealUser user;
            ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
            user.key(RealUser::Delete);
            user.go();
            ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 60000))
                << dialog.name << " did not come up; in front: " << seen.toStdString();
            return;
        }
        QTimer::singleShot(0, main, [this, open = dialog.open] { open(main); });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ran; }, 60000))
            << dialog.name << " did not come up; in front: " << seen.toStdString();
    }

    // Has `user` close `window` the way given.
    static void close(RealUser& user, QWidget* window, Way way)
    {
        const auto clickOn = [&](const QString& caption) {
            QPushButton* target = button(window, caption);
            ASSERT_NE(target, nullptr) << "no " << caption.toStdString() << " button";
            user.click(target->mapToGlobal(target->rect().center()));
        };
        switch (way) {
        case Way::OK: clickOn(u"OK"_s); break;
        case Way::Cancel:
            // A question asked Yes or No is cancelled by No.
            clickOn(button(window, u"Cancel"_s) ? u"Cancel"_s : u"No"_s);
            break;
        case Way::Escape: user.key(RealUser::Escape); break;
        case Way::TitleBar: break;   // asked of the window manager by the caller
        }
    }

    frmMDI* main = nullptr;
};

// Each dialog closed each way, then letters typed a tenth of a second and a
// second later: they move the book's listing to their line, as they do on a
// book that never showed the dialog.
TEST_P(RealDialogKeys, KeysAfterADialogClosesReachTheWindowBeneath)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    const KeyTrail trail;
    for (const Dialog& dialog : dialogs())
        for (Way way : dialog.ways)
            for (auto after : {100ms, 1000ms}) {
                const std::string row = std::string(dialog.name) + " closed with "
                                        + wayName(way) + ", keys "
                                        + std::to_string(after.count()) + " ms after";
                SCOPED_TRACE(row);
                ASSERT_NO_FATAL_FAILURE(readyTheBook());
                QPointer<QWidget> window;
                RealUser user;
                ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
                ASSERT_NO_FATAL_FAILURE(withDialog(dialog, [&](QWidget* shown) {
                    window = shown;
                    user.pace(40ms);
                    close(user, shown, way);
                    user.pause(after).type(u"lee17"_s);
                    if (way == Way::TitleBar)
                        askWindowManager(uint32_t(shown->winId()), "_NET_CLOSE_WINDOW", 0, 2);
                    user.go();
                }));
                const bool reached = QTest::qWaitFor(
                    [&] {
                        return user.finished() && !WindowLoad::active()
                               && currentLine().startsWith(u"lee17"_s, Qt::CaseInsensitive);
                    },
                    20000);
                QWidget* active = QApplication::activeWindow();
                EXPECT_TRUE(reached)
                    << "the current line: " << currentLine().toStdString() << "; listing "
                    << (listing() && listing()->isEnabled() ? "enabled" : "disabled")
                    << (listing() && listing()->hasFocus() ? " with" : " without")
                    << " the focus; active: "
                    << (active ? active->objectName().toStdString() : std::string("none"))
                    << (WindowLoad::inputWaits() ? "; keys wait" : "")
                    << "\nkeys: " << trail.said();
                EXPECT_TRUE(window.isNull() || !window->isVisible());
                ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished(); }, 20000));
            }
}

// Each drop-down list of the dialogs opened with F4: Escape and Return
// close the list and leave the dialog up; Down and Return choose the next
// entry and leave the dialog up.
TEST_P(RealDialogKeys, ADropDownListKeepsItsOwnKeys)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    const KeyTrail trail;
    // Reminders on: the Options' list of them is offered.
    SetNOption(160, 1);
    int lists = 0;
    for (const Dialog& dialog : dialogs()) {
        if (dialog.byDelete)
            continue;
        ASSERT_NO_FATAL_FAILURE(readyTheBook());
        QPointer<QWidget> window;
        ASSERT_NO_FATAL_FAILURE(withDialog(dialog, [&](QWidget* shown) {
            window = shown;
            // However the checks end, the dialog goes, so that its loop ends.
            const auto closeIt = qScopeGuard([&] {
                if (window && window->isVisible())
                    window->close();
            });
            for (QComboBox* combo : window->findChildren<QComboBox*>()) {
                if (!combo->isVisible() || !combo->isEnabled() || combo->count() < 2)
                    continue;
                // The list opens on an entry that has a next one.
                if (combo->currentIndex() < 0 || combo->currentIndex() >= combo->count() - 1)
                    combo->setCurrentIndex(0);
                combo->setFocus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return combo->hasFocus(); }, 5000));
                ++lists;
                struct Keys
                {
                    const char* name;
                    QList<unsigned> keys;
                    int moves;   // how far the choice moves
                };
                for (const Keys& keys : {Keys{"Escape", {RealUser::Escape}, 0},
                                         Keys{"Return", {RealUser::Return}, 0},
                                         Keys{"Down Return", {RealUser::Down, RealUser::Return}, 1}}) {
                    SCOPED_TRACE(std::string(dialog.name) + " " + combo->objectName().toStdString()
                                 + ": " + keys.name);
                    const int before = combo->currentIndex();
                    RealUser user;
                    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
                    std::atomic<bool> open{false};
                    QTimer watch;
                    watch.setInterval(10);
                    QObject::connect(&watch, &QTimer::timeout, [&] {
                        if (combo->view()->isVisible())
                            open = true;
                    });
                    watch.start();
                    user.pace(80ms).key(RealUser::F4).waitFor(open).pause(200ms);
                    for (unsigned key : keys.keys)
                        user.key(key);
                    user.go();
                    ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished(); }, 20000));
                    QTest::qWait(400);
                    EXPECT_TRUE(open) << "the list never opened";
                    EXPECT_FALSE(combo->view()->isVisible()) << "the list stayed open";
                    ASSERT_FALSE(window.isNull()) << "the dialog went; keys: " << trail.said();
                    EXPECT_TRUE(window->isVisible()) << "the dialog closed; keys: " << trail.said();
                    if (window.isNull() || !window->isVisible())
                        break;
                    EXPECT_EQ(combo->currentIndex(), before + keys.moves);
                }
                if (window.isNull() || !window->isVisible())
                    break;
            }
        }));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 10000));
    }
    EXPECT_GT(lists, 0) << "no drop-down list was tried";
}

// Each case on a screen of its own, under a window manager.
TEST_P(RealDialogKeys, OnAScreenOfItsOwn)
{
    if (onOwnScreen())
        GTEST_SKIP();
    const QString edition = GetParam() ? u"Office"_s : u"Home"_s;
    for (const char* name :
         {"KeysAfterADialogClosesReachTheWindowBeneath", "ADropDownListKeepsItsOwnKeys"}) {
        SCOPED_TRACE(name);
        runOnOwnScreen(
            u"Editions/RealDialogKeys.%1/%2"_s.arg(QString::fromLatin1(name), edition));
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, RealDialogKeys, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

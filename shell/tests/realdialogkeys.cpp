// Keys around the program's dialogs, through a real keyboard and mouse: the
// program as main wires it, on an X server of its own under a window
// manager. Keys typed a moment after a dialog closes, however it closes,
// reach the window beneath as on a program that never showed the dialog;
// a drop-down list inside a dialog keeps its own keys (Escape and Return
// close the list, not the dialog).

#include "shell/tests/shellfixture.h"
#include "shell/tests/samplehouseholds.h"

#include "labels/labeltexts/frmlabels.h"
#include "labels/preferences/frmretaddr.h"
#include "labels/preview/frmenvix.h"
#include "platform/forms/keysforthefocus.h"
#include "platform/forms/windowload.h"
#include "platform/windowsystem/windowmanager.h"
#include "reports/addressreports/frmaddressrpt.h"
#include "reports/datereports/frmbdayrpt.h"
#include "shell/addressbookhost.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <tuple>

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

const QList<Way> kAllWays = {Way::OK, Way::Cancel, Way::Escape, Way::TitleBar};
const QList<Way> kNoOK = {Way::Cancel, Way::Escape, Way::TitleBar};
// A message with one button: OK, its Escape and the close box answer it.
const QList<Way> kMessage = {Way::OK, Way::Escape, Way::TitleBar};

// The dialogs by the window they open from, one test each, so that each
// stays well inside the time a child on its own screen is given.
enum class Group { Book, Files, Reports, Labels };

const char* groupName(Group group)
{
    switch (group) {
    case Group::Book: return "Book";
    case Group::Files: return "Files";
    case Group::Reports: return "Reports";
    case Group::Labels: return "Labels";
    }
    return "";
}

// A working window of the main window that a dialog opens from, other than
// the address book: how the user brings it up from the book, finds it, and
// goes back to the book.
struct Beneath
{
    std::function<void(frmMDI*)> reach;
    std::function<QWidget*()> window;
    std::function<void()> leave;
};

// A dialog the user opens from the main window, and the ways it closes
// leaving the window beneath as it was.
struct Dialog
{
    const char* name;
    Group group;
    // Opens it; runs from the event loop, and may wait there (a modal
    // window's own loop) until the dialog closes. A dialog opened from
    // another working window has that window brought up first (`beneath`).
    std::function<void(frmMDI*)> open;
    QList<Way> ways;
    // The window beneath; none for the address book.
    Beneath beneath = {};
    // Opened by the user's Delete on the listing, not by `open`.
    bool byDelete = false;
    // Offered by the Office edition only.
    bool officeOnly = false;
    // Opened from the dialog of this name, which stays up beneath it.
    const char* within = nullptr;
};

// A command of the main window's menus, as the user chooses it.
std::function<void(frmMDI*)> menu(const char* item)
{
    return [item](frmMDI* main) {
        QAction* action = main->menuItem(QString::fromLatin1(item));
        ASSERT_NE(action, nullptr) << item;
        ASSERT_TRUE(action->isEnabled() && action->isVisible()) << item << " is not offered";
        action->trigger();
    };
}

// The address book as a window, for a dialog that leaves the focus in
// another of its controls than the listing.
const Beneath kBookItself{{}, [] { return static_cast<QWidget*>(loadedAddressBook()); }, {}};

// The address report, brought up from the book by Reports > Address.
const Beneath kAddressReport{
    [](frmMDI* main) { menu("mnuAddress")(main); },
    []() -> QWidget* { return Forms::find(u"frmAddressRpt"_s); },
    [] { frmAddressRpt::instance()->cmdClose_Click(); },
};

// The birthday report, by Reports > Birthday.
const Beneath kBirthdayReport{
    [](frmMDI* main) { menu("mnuBirthDates")(main); },
    []() -> QWidget* { return frmBDayRpt::loaded(); },
    [] {
        if (frmBDayRpt* report = frmBDayRpt::loaded())
            report->cmdClose_Click();
    },
};

// The label selection, by Reports > Labels and Envelopes.
const Beneath kLabelSelection{
    [](frmMDI* main) { menu("mnuLabels")(main); },
    []() -> QWidget* { return Forms::find(u"frmLabels"_s); },
    [] { frmLabels::instance()->cmdClose_Click(); },
};

// The label preview, by Print Labels with the first address ticked in the
// label selection.
const Beneath kLabelPreview{
    [](frmMDI* main) {
        menu("mnuLabels")(main);
        frmLabels* labels = frmLabels::instance();
        labels->lstSelections->setTicked(0, true);
        labels->lstSelections_Click();
        labels->cmdPrintLabels_Click();
    },
    []() -> QWidget* { return frmEnvix::loadedInstance(); },
    [] {
        if (frmEnvix* preview = frmEnvix::loadedInstance())
            preview->CommandSelect_Click();
        frmLabels::instance()->cmdClose_Click();
    },
};

// Every dialog the main window opens that comes back to it. Left out:
// Printer Setup (File) is the system's printer set-up, as is Properties of
// AutoDial; Help Topics, Frequently Asked Questions, Quick Start Guide,
// Report Help and Technical Support open the help browser or the web
// browser, other programs; Exit ends the program.
QList<Dialog> dialogs()
{
    return {
        // The address book.
        {"Options", Group::Book, menu("mnu_Options"), kAllWays},
        {"About", Group::Book, menu("mnuAbout"), kMessage},
        // Find's Select goes to a household: it closes by Close, Esc and
        // the close box.
        {"Find", Group::Book, menu("mnuSearch"), kNoOK},
        // Yes would delete: No, Esc and the close box leave the household.
        {"DeleteQuestion", Group::Book, {}, kNoOK, {}, true},
        // Dial would dial.
        {"AutoDial", Group::Book, menu("mnuAutoDial"), kNoOK},
        // With no reminder set, a message says so.
        {"NoReminders", Group::Book,
         [](frmMDI* main) {
             SetNOption(160, 0);
             SetNOption(161, 0);
             menu("mnu_Reminders")(main);
         },
         kMessage},
        // With nothing shown, a message says there is nothing to print.
        {"NothingToPrint", Group::Book, menu("mnuPrint"), kMessage},
        {"CustomFields", Group::Book, menu("mnuEditCustom"), kAllWays, {}, false, true},
        // Address types.
        {"AssignType", Group::Book, menu("mnAssignType"), kAllWays},
        {"RemoveType", Group::Book, menu("mnRemoveType"), kAllWays},
        // The editor's OK and Cancel stand in for Close while a name is typed.
        {"AddressTypes", Group::Book, menu("mnuNameYourOwn"), kNoOK},
        // The listing's "Show Address Type" list's last entry edits them:
        // the user's choice leaves the focus in the list.
        {"ShowAddressTypeEdit", Group::Book,
         [](frmMDI*) {
             auto* show = loadedAddressBook()->findChild<QComboBox*>(u"cmbShowTypes"_s);
             ASSERT_NE(show, nullptr);
             const int edit = show->findData(-2);
             ASSERT_GE(edit, 0);
             show->setFocus();
             show->setCurrentIndex(edit);
         },
         kNoOK, kBookItself},
        // Files and the exchange of data; their file questions' Save and
        // Open and the exchange windows' OK would carry the command out.
        {"BackUp", Group::Files, menu("mnuBackUp"), kNoOK},
        {"Restore", Group::Files, menu("mnuRestore"), kNoOK},
        {"Import", Group::Files, menu("mnuImport"), kNoOK},
        {"Export", Group::Files, menu("mnuExport"), kNoOK},
        {"SendUsYourData", Group::Files, menu("mn_SendUsYourData"), kNoOK},
        {"ImageLibrary", Group::Files, menu("mnu_ImageLibrary"), kNoOK},
        {"EnvelopePosition", Group::Files, menu("mnuEnvelopePosition"), kAllWays},
        // Reports.
        {"ReportSelection", Group::Reports,
         [](frmMDI*) { frmAddressRpt::instance()->cmdSelect_Click(); }, kAllWays, kAddressReport},
        {"ReportPreferences", Group::Reports,
         [](frmMDI*) { frmAddressRpt::instance()->cmdPreferences_Click(); }, kAllWays,
         kAddressReport},
        {"PageSetup", Group::Reports, menu("mnuPageSetup"), kAllWays, kAddressReport},
        // OK would print.
        {"PrintReport", Group::Reports, menu("mnuPrint"), kNoOK, kAddressReport},
        {"Font", Group::Reports, menu("mnu_Font"), kAllWays, kAddressReport},
        {"BirthdaySelection", Group::Reports,
         [](frmMDI*) { frmBDayRpt::loaded()->cmdSelect_Click(); }, kAllWays, kBirthdayReport},
        {"BirthdayPreferences", Group::Reports,
         [](frmMDI*) { frmBDayRpt::loaded()->CommandPreferences_Click(); }, kAllWays,
         kBirthdayReport},
        {"PrintBirthdays", Group::Reports, menu("mnuPrint"), kNoOK, kBirthdayReport},
        // Labels and envelopes.
        // The program's own message box has no close box: only its buttons
        // and Esc answer it.
        {"LabelNothingToPrint", Group::Labels,
         [](frmMDI*) { frmLabels::instance()->cmdPrintLabels_Click(); }, {Way::OK, Way::Escape},
         kLabelSelection},
        {"LabelPreferences", Group::Labels,
         [](frmMDI*) { frmLabels::instance()->btnPreferences_Click(); }, kAllWays,
         kLabelSelection},
        {"LabelType", Group::Labels,
         [](frmMDI*) { frmEnvix::loadedInstance()->CommandPiece_Click(); }, kAllWays,
         kLabelPreview},
        {"ReturnAddress", Group::Labels,
         [](frmMDI*) { frmEnvix::loadedInstance()->CommandRetAddr_Click(); }, kAllWays,
         kLabelPreview},
        {"ReturnAddressFont", Group::Labels,
         [](frmMDI*) {
             auto* address = qobject_cast<frmRetAddr*>(Forms::find(u"frmRetAddr"_s));
             ASSERT_NE(address, nullptr);
             address->CommandFont_Click();
         },
         kAllWays, kLabelPreview, false, false, "ReturnAddress"},
        {"LabelPreviewPreferences", Group::Labels,
         [](frmMDI*) { frmEnvix::loadedInstance()->CommandPrefs_Click(); }, kAllWays,
         kLabelPreview},
        {"FontColor", Group::Labels, menu("mnuFontColor"), kAllWays, kLabelPreview},
        // OK would print.
        {"PrintLabels", Group::Labels, menu("mnuPrint"), kNoOK, kLabelPreview},
    };
}

// The dialogs of a group that the edition offers: those opened from a
// working window, or those opened from another dialog.
QList<Dialog> dialogsOf(Group group, bool office, bool withinADialog = false)
{
    QList<Dialog> chosen;
    for (const Dialog& dialog : dialogs())
        if (dialog.group == group && (office || !dialog.officeOnly)
            && (dialog.within != nullptr) == withinADialog)
            chosen.append(dialog);
    return chosen;
}

// The dialog of the table named `name`.
Dialog dialogNamed(const char* name)
{
    for (const Dialog& dialog : dialogs())
        if (qstrcmp(dialog.name, name) == 0)
            return dialog;
    ADD_FAILURE() << "no dialog " << name;
    return {};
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

// True when `widget` is `window` or inside it.
bool within(const QWidget* widget, const QWidget* window)
{
    return widget != nullptr && window != nullptr
           && (widget == window || window->isAncestorOf(widget));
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
            QWidget* focus = QApplication::focusWidget();
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool windowGone = !static_cast<QWindow*>(receiver)->isVisible();
            mTrail += u" k"_s + QString::number(key->key(), 16) + u'[' + receiver->objectName()
                      + (windowGone ? u", gone"_s : QString()) + u"]("_s
                      + (focus ? focus->objectName() : u"-"_s) + u')';
            if (key->key() != Qt::Key_Escape && key->key() != Qt::Key_Delete) {
                // A key for a window already gone lands where the program
                // hands it on, if anywhere.
                if (windowGone)
                    mLanding.append({key->timestamp(), key->key(), mTyped.size()});
                mTyped.append(windowGone ? nullptr : focus);
            }
        } else if (event->type() == QEvent::KeyPress && !event->spontaneous()
                   && receiver->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            for (qsizetype i = 0; i < mLanding.size(); ++i)
                if (mLanding[i].stamp == key->timestamp() && mLanding[i].key == key->key()) {
                    mTrail += u" =>"_s + receiver->objectName();
                    mTyped[mLanding.takeAt(i).typed] = static_cast<QWidget*>(receiver);
                    break;
                }
        } else if (event->type() == QEvent::FocusIn && receiver->isWidgetType()) {
            mTrail += u" >"_s + receiver->objectName();
        }
        return false;
    }
    std::string said() const { return mTrail.mid(mCaseBegan).toStdString(); }

    // Begins a case: the keys typed and what is said start afresh.
    void clearTyped()
    {
        mTyped.clear();
        mLanding.clear();
        mCaseBegan = mTrail.size();
    }
    // How many of the letters and digits typed since reached a control of
    // `window`, and how many went elsewhere.
    int typedInto(const QWidget* window) const
    {
        return int(std::count_if(mTyped.begin(), mTyped.end(),
                                 [window](const QPointer<QWidget>& focus) {
                                     return within(focus, window);
                                 }));
    }
    int typed() const { return int(mTyped.size()); }

private:
    QString mTrail;
    qsizetype mCaseBegan = 0;
    QList<QPointer<QWidget>> mTyped;
    // The keys typed in a window gone, until they land: by stamp and key,
    // with their place among the typed.
    struct Landing
    {
        quint64 stamp;
        int key;
        qsizetype typed;
    };
    QList<Landing> mLanding;
};

// An edition and a group of dialogs.
using Case = std::tuple<bool, Group>;

class RealDialogKeys : public ShellTest, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!onOwnScreen())
            return;
        // The label preview reads the shipped stock catalogue.
        setShellFolderPath(CSIDL_SYSTEMX86, QStringLiteral(PENDREL_STOCK_SOURCE));
        ASSERT_NO_FATAL_FAILURE(startWiredOnThisScreen(office()));
        addAnnLees(1000, kHouseholds);
        // The one-time hints of the reports and the label preview are off.
        for (int hint : {903, 904, 905, 906, 907})
            SetNOption(hint, 0);
        shutDown();
        clearEndedRun();
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        ASSERT_TRUE(QTest::qWaitFor([this] { return main->isActiveWindow(); }, 10000));
    }

    void TearDown() override
    {
        if (onOwnScreen()) {
            shutDown();
            setShellFolderPath(CSIDL_SYSTEMX86, QString());
        }
        ShellTest::TearDown();
    }

    static bool office() { return std::get<0>(GetParam()); }
    static Group group() { return std::get<1>(GetParam()); }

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

    // The window beneath `dialog` at rest, in front with the focus.
    void readyBeneath(const Dialog& dialog)
    {
        if (!dialog.beneath.window) {
            ASSERT_NO_FATAL_FAILURE(readyTheBook());
            return;
        }
        const auto shown = [&] {
            QWidget* window = dialog.beneath.window();
            return !WindowLoad::active() && window != nullptr && window->isVisible();
        };
        ASSERT_TRUE(QTest::qWaitFor(shown, 30000)) << "the window beneath is not up";
        QWidget* window = dialog.beneath.window();
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        if (!within(QApplication::focusWidget(), window)) {
            QWidget* focus = window->focusWidget();
            (focus ? focus : window)->setFocus();
        }
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return main->isActiveWindow() && within(QApplication::focusWidget(), window); },
            10000))
            << "the window beneath has not the focus";
        ASSERT_TRUE(windowManagerCaughtUp());
    }

    // Brings up the window `dialog` opens from, from the address book.
    void reach(const Dialog& dialog)
    {
        ASSERT_NO_FATAL_FAILURE(readyTheBook());
        if (!dialog.beneath.reach)
            return;
        bool done = false;
        QTimer::singleShot(0, main, [&, reach = dialog.beneath.reach] {
            reach(main);
            done = true;
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
        ASSERT_NO_FATAL_FAILURE(readyBeneath(dialog));
    }

    // Goes back from the window `dialog` opens from to the address book.
    void leave(const Dialog& dialog)
    {
        if (!dialog.beneath.leave)
            return;
        ASSERT_TRUE(QTest::qWaitFor([] { return !WindowLoad::active(); }, 30000));
        dialog.beneath.leave();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return !WindowLoad::active() && listing() && listing()->isVisible(); }, 30000))
            << "the address book did not come back";
    }

    // Opens `dialog` and, once it is in front with the focus, runs `body`
    // with it from the event loop the dialog waits in; returns once `body`
    // has run. A dialog opened from another names that one as `from`.
    void withDialog(const Dialog& dialog, const std::function<void(QWidget*)>& body,
                    const QWidget* from = nullptr)
    {
        bool ran = false;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* shown = inFront();
            // A question may come up in the middle of a command of the
            // book's, which counts as a load.
            if (shown == nullptr || shown == main || shown == from || !shown->isVisible()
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
            else if (shown != nullptr && shown != main && shown != from)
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
            // A window without Cancel is cancelled by Close, a question asked
            // Yes or No by No.
            for (const QString& caption : {u"Cancel"_s, u"Close"_s, u"No"_s}) {
                if (button(window, caption) != nullptr) {
                    clickOn(caption);
                    return;
                }
            }
            ADD_FAILURE() << "no Cancel, Close or No button";
            break;
        case Way::Escape: user.key(RealUser::Escape); break;
        case Way::TitleBar: break;   // asked of the window manager by the caller
        }
    }

    frmMDI* main = nullptr;
};

// Each dialog closed each way, then letters typed a tenth of a second and a
// second later: they move the book's listing to their line, as they do on a
// book that never showed the dialog; over another window they reach that
// window's control with the focus.
TEST_P(RealDialogKeys, KeysAfterADialogClosesReachTheWindowBeneath)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    KeyTrail trail;
    for (const Dialog& dialog : dialogsOf(group(), office())) {
        SCOPED_TRACE(dialog.name);
        ASSERT_NO_FATAL_FAILURE(reach(dialog));
        for (Way way : dialog.ways)
            for (auto after : {100ms, 1000ms}) {
                const std::string row = std::string(dialog.name) + " closed with "
                                        + wayName(way) + ", keys "
                                        + std::to_string(after.count()) + " ms after";
                SCOPED_TRACE(row);
                ASSERT_NO_FATAL_FAILURE(readyBeneath(dialog));
                QPointer<QWidget> window;
                RealUser user;
                ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
                ASSERT_NO_FATAL_FAILURE(withDialog(dialog, [&](QWidget* shown) {
                    window = shown;
                    trail.clearTyped();
                    user.pace(40ms);
                    close(user, shown, way);
                    user.pause(after).type(u"lee17"_s);
                    if (way == Way::TitleBar)
                        askWindowManager(uint32_t(shown->winId()), "_NET_CLOSE_WINDOW", 0, 2);
                    user.go();
                }));
                // A dialog's OK may load the window beneath afresh.
                const auto beneathNow = [&]() -> QWidget* {
                    return dialog.beneath.window ? dialog.beneath.window() : nullptr;
                };
                const bool reached = QTest::qWaitFor(
                    [&] {
                        if (!user.finished() || WindowLoad::active())
                            return false;
                        if (beneathNow() == nullptr)
                            return currentLine().startsWith(u"lee17"_s, Qt::CaseInsensitive);
                        return trail.typed() == 5 && !KeysForTheFocus::waiting();
                    },
                    20000);
                QWidget* active = QApplication::activeWindow();
                QWidget* beneath = beneathNow();
                if (beneath == nullptr)
                    EXPECT_TRUE(reached)
                        << "the current line: " << currentLine().toStdString() << "; listing "
                        << (listing() && listing()->isEnabled() ? "enabled" : "disabled")
                        << (listing() && listing()->hasFocus() ? " with" : " without")
                        << " the focus; active: "
                        << (active ? active->objectName().toStdString() : std::string("none"))
                        << (KeysForTheFocus::waiting() ? "; keys wait" : "")
                        << "\nkeys: " << trail.said();
                else
                    EXPECT_TRUE(reached && trail.typedInto(beneath) == 5)
                        << trail.typedInto(beneath) << " of " << trail.typed()
                        << " keys reached " << (beneath ? beneath->objectName().toStdString() : "")
                        << "; active: "
                        << (active ? active->objectName().toStdString() : std::string("none"))
                        << (KeysForTheFocus::waiting() ? "; keys wait" : "")
                        << "\nkeys: " << trail.said();
                EXPECT_TRUE(window.isNull() || !window->isVisible());
                ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished(); }, 20000));
            }
        ASSERT_NO_FATAL_FAILURE(leave(dialog));
    }
}

// A dialog opened from another dialog, closed each way, then letters typed
// a tenth of a second and a second later: they reach the control with the
// focus in the dialog beneath, which stays up.
TEST_P(RealDialogKeys, KeysAfterADialogOfADialogClosesReachTheDialogBeneath)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run on a screen of its own by the OnAScreenOfItsOwn test";
    KeyTrail trail;
    for (const Dialog& inner : dialogsOf(group(), office(), true)) {
        SCOPED_TRACE(inner.name);
        const Dialog outer = dialogNamed(inner.within);
        ASSERT_NO_FATAL_FAILURE(reach(outer));
        ASSERT_NO_FATAL_FAILURE(readyBeneath(outer));
        QPointer<QWidget> beneath;
        ASSERT_NO_FATAL_FAILURE(withDialog(outer, [&](QWidget* shown) {
            beneath = shown;
            // However the checks end, the dialog beneath goes, so that its
            // loop ends.
            const auto closeIt = qScopeGuard([&] {
                if (beneath && beneath->isVisible())
                    beneath->close();
            });
            for (Way way : inner.ways)
                for (auto after : {100ms, 1000ms}) {
                    const std::string row = std::string(inner.name) + " closed with "
                                            + wayName(way) + ", keys "
                                            + std::to_string(after.count()) + " ms after";
                    SCOPED_TRACE(row);
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] {
                            return beneath && beneath->isActiveWindow()
                                   && within(QApplication::focusWidget(), beneath);
                        },
                        10000))
                        << "the dialog beneath has not the focus";
                    ASSERT_TRUE(windowManagerCaughtUp());
                    RealUser user;
                    ASSERT_TRUE(user.failure.isEmpty()) << user.failure.toStdString();
                    ASSERT_NO_FATAL_FAILURE(withDialog(
                        inner,
                        [&](QWidget* innerShown) {
                            trail.clearTyped();
                            user.pace(40ms);
                            close(user, innerShown, way);
                            user.pause(after).type(u"lee17"_s);
                            if (way == Way::TitleBar)
                                askWindowManager(uint32_t(innerShown->winId()),
                                                 "_NET_CLOSE_WINDOW", 0, 2);
                            user.go();
                        },
                        beneath));
                    const bool reached = QTest::qWaitFor(
                        [&] {
                            return user.finished() && trail.typed() == 5
                                   && !KeysForTheFocus::waiting();
                        },
                        20000);
                    QWidget* active = QApplication::activeWindow();
                    EXPECT_TRUE(reached && trail.typedInto(beneath) == 5)
                        << trail.typedInto(beneath) << " of " << trail.typed()
                        << " keys reached the dialog beneath; active: "
                        << (active ? active->objectName().toStdString() : std::string("none"))
                        << "\nkeys: " << trail.said();
                    ASSERT_TRUE(beneath && beneath->isVisible()) << "the dialog beneath went";
                    ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished(); }, 20000));
                }
        }));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return beneath.isNull() || !beneath->isVisible(); }, 10000));
        ASSERT_NO_FATAL_FAILURE(leave(outer));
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
    for (const Dialog& dialog : dialogsOf(group(), office())) {
        if (dialog.byDelete)
            continue;
        SCOPED_TRACE(dialog.name);
        ASSERT_NO_FATAL_FAILURE(reach(dialog));
        ASSERT_NO_FATAL_FAILURE(readyBeneath(dialog));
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
        ASSERT_NO_FATAL_FAILURE(leave(dialog));
    }
    EXPECT_GT(lists, 0) << "no drop-down list was tried";
}

// Each case on a screen of its own, under a window manager.
TEST_P(RealDialogKeys, OnAScreenOfItsOwn)
{
    if (onOwnScreen())
        GTEST_SKIP();
    const QString param = QString::fromLatin1(office() ? "Office_" : "Home_")
                          + QString::fromLatin1(groupName(group()));
    for (const char* name :
         {"KeysAfterADialogClosesReachTheWindowBeneath",
          "KeysAfterADialogOfADialogClosesReachTheDialogBeneath", "ADropDownListKeepsItsOwnKeys"}) {
        // Only some groups have a dialog opened from another.
        if (qstrcmp(name, "KeysAfterADialogOfADialogClosesReachTheDialogBeneath") == 0
            && dialogsOf(group(), office(), true).isEmpty())
            continue;
        SCOPED_TRACE(name);
        runOnOwnScreen(u"Editions/RealDialogKeys.%1/%2"_s.arg(QString::fromLatin1(name), param));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Editions, RealDialogKeys,
    ::testing::Combine(::testing::Values(false, true),
                       ::testing::Values(Group::Book, Group::Files, Group::Reports,
                                         Group::Labels)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Office_" : "Home_")
               + groupName(std::get<1>(info.param));
    });

} // namespace
} // namespace pendrel::test

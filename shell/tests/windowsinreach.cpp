// The windows of long work and their questions within the user's reach, on
// the program as main starts it: above the windows they belong to however
// the user clicks (under a window manager), the help the user opened
// readable while a question waits, and the keys a box or a dialog is
// answered with.

#include "shell/tests/shellfixture.h"

#include "addressbook/find/findwindow.h"
#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmcsvhelp.h"
#include "exchange/import/frmimport.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/options.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "platform/runtime/clock.h"
#include "shell/programwiring.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"
#include "tests/support/userscript.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QRadioButton>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

using Step = UserScript::Step;

// The window of the program that shows on its own with that title or name.
QWidget* shownWindow(const QString& titleOrName)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()
            && (window->windowTitle() == titleOrName || window->objectName() == titleOrName))
            return window;
    return nullptr;
}

// The window of that title or name once the window system shows it.
QWidget* exposedWindow(const QString& titleOrName)
{
    QWidget* window = shownWindow(titleOrName);
    return window && window->windowHandle()->isExposed() ? window : nullptr;
}

// The standard box of that title that shows, if any.
QMessageBox* shownBox(const QString& title)
{
    return qobject_cast<QMessageBox*>(shownWindow(title));
}

// The button of a box or window with that caption, mnemonic or not.
QPushButton* buttonCaptioned(QWidget* window, const QString& caption)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isVisible() && button->text().remove(u'&') == caption)
            return button;
    return nullptr;
}

// A click on a window as its window manager takes it: the window comes
// forward and takes the focus; true once the window manager has done so.
bool clickOnWithTheWindowManager(QWidget* window)
{
    return askWindowManagerToActivate(window) && windowManagerCaughtUp();
}

class WindowsInReach : public ShellTest
{
protected:
    void TearDown() override
    {
        shutDown();
        closeHelpWindow();
        ShellTest::TearDown();
    }

    // Starts the program of an edition as main does, with its own boxes
    // for the questions, on a screen of its own under a window manager
    // (`framed`) or offscreen.
    frmMDI* startProgram(bool office, bool framed)
    {
        if (framed) {
            [] { ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager()); }();
        }
        useEdition(office);
        installWindowPrompts();
        wireProgram();
        frmMDI* main = start();
        EXPECT_TRUE(main->isFormLoaded());
        return main;
    }

    // Find opened, a household found, the main window clicked, and the
    // toolbar's Find: Find stays above the main window, the same Find.
    void findStaysAboveTheMainWindow(bool office)
    {
        frmMDI* main = startProgram(office, true);
        ASSERT_NE(main, nullptr);
        const QString name = office ? u"frmSearchOE"_s : u"frmSearch"_s;
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, LastName, SortName) "
                             "values (77, 'Zed Household', 'Zed', 'Zed')"_s);
        main->menuItem(u"mnuSearch"_s)->trigger();
        ASSERT_TRUE(QTest::qWaitFor([&] { return exposedWindow(name) != nullptr; }, 60000));
        QPointer<QWidget> find = shownWindow(name);
        auto* text = find->findChild<QLineEdit*>(u"txtSearchText"_s);
        text->setText(u"Zed"_s);
        for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s})
            if (auto* tick = find->findChild<QCheckBox*>(box))
                tick->setChecked(true);
        buttonCaptioned(find, u"Find Now"_s)->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !qobject_cast<FindWindow*>(find.data())->searching(); }, 60000));
        const int results = find->findChild<QListWidget*>(u"lstFind"_s)->count();
        ASSERT_GT(results, 0);
        ASSERT_TRUE(windowManagerCaughtUp());

        ASSERT_TRUE(clickOnWithTheWindowManager(main));
        EXPECT_TRUE(comesAbove(find, main));

        QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"find"_s)),
                          Qt::LeftButton);
        ASSERT_FALSE(find.isNull()) << "a fresh Find took its place";
        EXPECT_TRUE(find->isVisible());
        EXPECT_EQ(shownWindow(name), find.data());
        EXPECT_EQ(text->text(), u"Zed"_s);
        EXPECT_EQ(find->findChild<QListWidget*>(u"lstFind"_s)->count(), results);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == find->windowHandle(); }, 60000));
        EXPECT_TRUE(comesAbove(find, main));
    }

    // The help of both editions in the program folder: its contents page
    // and a page for each topic asked here, each page named after its topic.
    void writeHelp()
    {
        setHelpTopicHandler({});
        for (const QString& edition : {u"pnd"_s, u"pno"_s}) {
            QByteArray index = "contents = " + edition.toUtf8() + "/contents.html\n";
            QStringList pages{u"contents"_s};
            for (const char* topic : {"2085", "2420", "2555"}) {
                index += topic + QByteArray(" = ") + edition.toUtf8() + '/' + topic + ".html\n";
                pages << QString::fromLatin1(topic);
            }
            writeFile(u"program/help/%1help.idx"_s.arg(edition), index);
            for (const QString& page : pages)
                writeFile(u"program/help/%1/%2.html"_s.arg(edition, page),
                          "<html><head><title>" + page.toUtf8() + "</title></head><body>"
                              + page.toUtf8() + "</body></html>");
        }
    }

    void writeFile(const QString& relative, const QByteArray& bytes)
    {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A click on an entry of the help's contents, as the window system
    // hands it over: the page the help shows afterwards.
    QString pageAfterAClickInTheHelpContents(int entry)
    {
        HelpWindow* help = helpWindow();
        if (help == nullptr)
            return QString();
        QListWidget* contents = help->contentsList();
        const QRect item = contents->visualItemRect(contents->item(entry));
        QTest::mouseClick(help->windowHandle(), Qt::LeftButton, {},
                          contents->viewport()->mapTo(help, item.center()));
        return QFileInfo(help->currentPage()).completeBaseName();
    }

    // A comma-delimited file of last names, headed by its caption.
    QString namesFile(int rows)
    {
        QByteArray text = "Last\n";
        for (int i = 1; i <= rows; ++i)
            text += "Lee" + QByteArray::number(i) + '\n';
        writeFile(u"names.csv"_s, text);
        return at(u"names.csv"_s);
    }

    // The import window that Tools > Import opens: the comma-delimited
    // source and the file chosen, then Import.
    QList<Step> toTheCommaDelimitedWindow(const QString& file)
    {
        return {
            {u"the import window"_s, [] { return shownWindow(u"frmImport"_s) != nullptr; },
             [file] {
                 auto* window = static_cast<frmImport*>(shownWindow(u"frmImport"_s));
                 window->OptionImportCD->click();
                 window->TextFileLocation->setText(file);
                 UserScript::later([window] { window->CommandImport->click(); });
             }},
        };
    }

    // In the comma-delimited window, the first column's heading clicked and
    // the last name chosen for it.
    QList<Step> assignTheLastName()
    {
        return {
            {u"the comma-delimited window"_s,
             [] { return shownWindow(u"frmCommaDelimitedImport"_s) != nullptr; },
             [] {
                 auto* window =
                     static_cast<frmCommaDelimitedImport*>(shownWindow(u"frmCommaDelimitedImport"_s));
                 UserScript::later(
                     [window] { emit window->ListView1->header()->sectionClicked(0); });
             }},
            {u"the column chooser"_s, [] { return shownWindow(u"frmColumnSelect"_s) != nullptr; },
             [] {
                 auto* chooser = static_cast<frmColumnSelect*>(shownWindow(u"frmColumnSelect"_s));
                 const auto found = chooser->ListItems->findItems(u"Last"_s, Qt::MatchStartsWith);
                 ASSERT_FALSE(found.isEmpty());
                 chooser->ListItems->setCurrentItem(found.first());
                 UserScript::later([chooser] { chooser->CommandOk->click(); });
             }},
        };
    }
};

// During an import, the progress window and the question its Cancel Import
// asks stay above the main window however often the user clicks the grey
// main window, and the question above the progress window: Cancel Import
// and the answer stay within reach, and the import stops where the user
// said.
TEST_F(WindowsInReach, ImportProgressAndItsQuestionStayAboveTheMainWindow)
{
    runOnOwnScreen(u"WindowsInReach.ImportProgressInAFramedChild"_s);
}

TEST_F(WindowsInReach, ImportProgressInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    frmMDI* main = startProgram(true, true);
    SetNOption(524, 1);  // no help question before the comma-delimited window
    const QString file = namesFile(100000);

    QWidget* progress = nullptr;
    QList<Step> steps = toTheCommaDelimitedWindow(file) + assignTheLastName();
    steps += {
        {u"the column assigned"_s,
         [] {
             auto* window =
                 static_cast<frmCommaDelimitedImport*>(shownWindow(u"frmCommaDelimitedImport"_s));
             return window && shownWindow(u"frmColumnSelect"_s) == nullptr
                    && window->assignment().ColumnNames.value(1).contains(u"Last"_s);
         },
         [] {
             auto* window =
                 static_cast<frmCommaDelimitedImport*>(shownWindow(u"frmCommaDelimitedImport"_s));
             UserScript::later([window] { window->CommandImport->click(); });
         }},
        {u"Import Progress"_s, [] { return shownWindow(u"Import Progress"_s) != nullptr; },
         [&] {
             progress = shownWindow(u"Import Progress"_s);
             ASSERT_TRUE(windowManagerCaughtUp());
             for (int click = 1; click <= 2; ++click) {
                 SCOPED_TRACE(click);
                 ASSERT_TRUE(clickOnWithTheWindowManager(main));
                 EXPECT_TRUE(comesAbove(progress, main));
             }
             // The user's click on Cancel Import brings its window forward first.
             ASSERT_TRUE(clickOnWithTheWindowManager(progress));
             ASSERT_TRUE(QTest::qWaitFor(
                 [&] { return QGuiApplication::focusWindow() == progress->windowHandle(); }, 60000));
             UserScript::later([progress] { buttonCaptioned(progress, u"Cancel Import"_s)->click(); });
         }},
        {u"Cancel Import Warning"_s, [] { return shownBox(u"Cancel Import Warning"_s) != nullptr; },
         [&] {
             QMessageBox* box = shownBox(u"Cancel Import Warning"_s);
             ASSERT_TRUE(windowManagerCaughtUp());
             for (QWidget* click : {static_cast<QWidget*>(main), progress}) {
                 SCOPED_TRACE(click->objectName().toStdString());
                 ASSERT_TRUE(clickOnWithTheWindowManager(click));
                 EXPECT_TRUE(comesAbove(box, progress));
                 EXPECT_TRUE(comesAbove(box, main));
             }
             UserScript::later([box] { box->button(QMessageBox::Yes)->click(); });
         }},
        {u"Import Stopped"_s, [] { return shownBox(u"Import Stopped"_s) != nullptr; },
         [] {
             QMessageBox* box = shownBox(u"Import Stopped"_s);
             UserScript::later([box] { box->button(QMessageBox::Ok)->click(); });
         }},
    };
    UserScript user(steps);
    main->menuItem(u"mnuImport"_s)->trigger();
    EXPECT_TRUE(user.finishes());
    const qint64 stored = MainDatabase
                              .openRecordset(u"select count(*) as n from Roof where LastName "
                                             "like 'Lee%'"_s,
                                             dao::RecordsetType::Snapshot)
                              .field(u"n"_s)
                              .toLongLong();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 100000);
}


// Find, in each edition: a click on the main window (where the address
// book is hidden while Find is open) leaves Find above it, and the
// toolbar's Find then brings the same Find forward with the text, ticks
// and results the user left in it.
TEST_F(WindowsInReach, FindStaysAboveTheMainWindow)
{
    runOnOwnScreen(u"WindowsInReach.FindInAFramedChildHome"_s);
    runOnOwnScreen(u"WindowsInReach.FindInAFramedChildOffice"_s);
}

TEST_F(WindowsInReach, FindInAFramedChildHome)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    findStaysAboveTheMainWindow(false);
}

TEST_F(WindowsInReach, FindInAFramedChildOffice)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    findStaysAboveTheMainWindow(true);
}

// A help window opened before the label selection loads is read while that
// load's hint waits: its Read FAQ brings the help forward, and a click in the
// help's contents goes through.
TEST_F(WindowsInReach, HelpOpenedBeforeALoadIsReadWhileItsHintWaits)
{
    frmMDI* main = startProgram(false, false);
    writeHelp();
    main->menuItem(u"mnuFAQ"_s)->trigger();
    ASSERT_NE(helpWindow(), nullptr);
    QString shown;
    QString afterClick;
    UserScript user({
        {u"the Labels and Envelopes Hint"_s,
         [] { return shownWindow(u"Labels and Envelopes Hint"_s) != nullptr; },
         [&] {
             QWidget* hint = shownWindow(u"Labels and Envelopes Hint"_s);
             buttonCaptioned(hint, u"Read FAQ"_s)->click();
             shown = QFileInfo(helpWindow()->currentPage()).completeBaseName();
             afterClick = pageAfterAClickInTheHelpContents(0);
             UserScript::later([hint] { buttonCaptioned(hint, u"OK"_s)->click(); });
         }},
    });
    main->menuItem(u"mnuLabels"_s)->trigger();
    EXPECT_TRUE(user.finishes());
    EXPECT_EQ(shown, u"2420"_s);
    EXPECT_EQ(afterClick, u"contents"_s);
}

// Help opened on its own with Ctrl+H over the full-screen main window: the
// user's click on the main window leaves the help above it, and the main
// window takes the keys meanwhile, each time.
TEST_F(WindowsInReach, HelpOpenedAloneStaysAboveTheMainWindow)
{
    runOnOwnScreen(u"WindowsInReach.HelpAloneInAFramedChild"_s);
}

TEST_F(WindowsInReach, HelpAloneInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    frmMDI* main = startProgram(false, true);
    writeHelp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->isMaximized(); }, 60000));
    ASSERT_TRUE(clickOnWithTheWindowManager(main));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 60000));

    RealUser keys;
    ASSERT_TRUE(keys.failure.isEmpty()) << keys.failure.toStdString();
    keys.key('h', RealUser::Control).go();
    ASSERT_TRUE(QTest::qWaitFor([] { return exposedWindow(u"HelpWindow"_s) != nullptr; }, 60000));
    QWidget* help = helpWindow();
    ASSERT_TRUE(windowManagerCaughtUp());
    ASSERT_TRUE(shownAbove(help, main));
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        RealUser user;
        user.click(main->frameGeometry().bottomRight() - QPoint(8, 8)).go();
        ASSERT_TRUE(QTest::qWaitFor([&] { return user.finished(); }, 60000));
        ASSERT_TRUE(windowManagerCaughtUp());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QGuiApplication::focusWindow() == main->windowHandle(); }, 60000));
        EXPECT_TRUE(shownAbove(help, main));
    }
    EXPECT_TRUE(help->isVisible());
}

// Read Help before a comma-delimited import: the help comes up above the
// comma-delimited window and above the column chooser it opens, stays above
// the chooser whichever window of its line the window manager brings
// forward (a window manager may stack the modal windows of a line above the
// rest of it), and a click in it goes through all the while. Another
// program's window the user turns to comes above it. Once the import has
// ended it is kept above nothing but what it helps.
TEST_F(WindowsInReach, ReadHelpOfTheCommaDelimitedImportStaysReachable)
{
    runOnOwnScreen(u"WindowsInReach.ReadHelpInAFramedChild"_s);
}

TEST_F(WindowsInReach, ReadHelpInAFramedChild)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the window manager test";
    frmMDI* main = startProgram(false, true);
    writeHelp();
    SetNOption(524, 0);  // the help question comes first
    const auto help = [] { return static_cast<QWidget*>(helpWindow()); };
    QList<Step> steps = toTheCommaDelimitedWindow(namesFile(3));
    steps += {
        {u"the help question"_s, [] { return shownWindow(u"frmCSVHelp"_s) != nullptr; },
         [] {
             auto* question = static_cast<frmCSVHelp*>(shownWindow(u"frmCSVHelp"_s));
             UserScript::later([question] { question->cmdReadHelp->click(); });
         }},
        {u"the comma-delimited window with the help"_s,
         [&] {
             return exposedWindow(u"frmCommaDelimitedImport"_s) != nullptr && help()
                    && help()->isVisible();
         },
         [&] {
             QWidget* window = shownWindow(u"frmCommaDelimitedImport"_s);
             ASSERT_TRUE(windowManagerCaughtUp());
             EXPECT_TRUE(comesAbove(help(), window));
             EXPECT_EQ(pageAfterAClickInTheHelpContents(0), u"contents"_s);
             UserScript::later([window] {
                 emit static_cast<frmCommaDelimitedImport*>(window)->ListView1->header()
                     ->sectionClicked(0);
             });
         }},
        {u"the column chooser"_s, [] { return exposedWindow(u"frmColumnSelect"_s) != nullptr; },
         [&] {
             auto* chooser = static_cast<frmColumnSelect*>(shownWindow(u"frmColumnSelect"_s));
             ASSERT_TRUE(windowManagerCaughtUp());
             EXPECT_TRUE(comesAbove(help(), chooser));
             // No time for the help to raise itself again: it stays above.
             for (QWidget* click :
                  {static_cast<QWidget*>(chooser), shownWindow(u"frmCommaDelimitedImport"_s),
                   shownWindow(u"frmImport"_s), static_cast<QWidget*>(main)}) {
                 ASSERT_NE(click, nullptr);
                 SCOPED_TRACE(click->objectName().toStdString());
                 ASSERT_TRUE(clickOnWithTheWindowManager(click));
                 EXPECT_TRUE(shownAbove(help(), chooser));
             }
             EXPECT_EQ(pageAfterAClickInTheHelpContents(1), u"2085"_s);
             // The user turns to another program meanwhile: its window comes
             // above the help, and back in the chooser the help is above it.
             OtherProgramWindow other;
             ASSERT_TRUE(other.failure.isEmpty()) << other.failure.toStdString();
             other.comeForward();
             ASSERT_TRUE(QTest::qWaitFor(
                 [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; },
                 60000));
             ASSERT_TRUE(windowManagerCaughtUp());
             EXPECT_TRUE(other.shownAbove(help()));
             ASSERT_TRUE(clickOnWithTheWindowManager(chooser));
             EXPECT_TRUE(comesAbove(help(), chooser));
             UserScript::later([chooser] { chooser->CommandCancel->click(); });
         }},
        {u"the comma-delimited window alone"_s,
         [] {
             return shownWindow(u"frmColumnSelect"_s) == nullptr
                    && shownWindow(u"frmCommaDelimitedImport"_s) != nullptr;
         },
         [] {
             auto* window =
                 static_cast<frmCommaDelimitedImport*>(shownWindow(u"frmCommaDelimitedImport"_s));
             UserScript::later([window] { window->CommandCancel->click(); });
         }},
    };
    UserScript user(steps);
    main->menuItem(u"mnuImport"_s)->trigger();
    EXPECT_TRUE(user.finishes());
    ASSERT_NE(help(), nullptr);
    ASSERT_TRUE(windowManagerCaughtUp());
    EXPECT_FALSE(keptAboveOthers(help()));
    EXPECT_TRUE(shownAbove(help(), main));
}

// The Reminder Alert at the start answers Enter: with Report, which has the
// focus as it comes up, the reminder report opens.
TEST_F(WindowsInReach, EnterAtTheReminderAlertOpensTheReport)
{
    startProgram(false, false);
    SetNOption(160, 1);
    setFixedNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName, Birthdate) "
                         "values (90, 'Ann Baker', 'Baker', ?)"_s,
                         {QDate(1980, 3, 5).startOfDay()});
    shutDown();
    setProgramEnding(false);
    ShuttingDown = false;
    Forms::clear();
    bool reportFocused = false;
    UserScript user({
        {u"the Reminder Alert"_s, [] { return shownWindow(u"Reminder Alert"_s) != nullptr; },
         [&] {
             QWidget* alert = shownWindow(u"Reminder Alert"_s);
             reportFocused = alert->focusWidget() == buttonCaptioned(alert, u"Report"_s);
             UserScript::later([alert] {
                 QTest::keyClick(alert->focusWidget() ? alert->focusWidget() : alert,
                                 Qt::Key_Return);
             });
         }},
        {u"the Reminder Alert answered by Enter"_s,
         [] { return shownWindow(u"Reminder Alert"_s) == nullptr; }, [] {}},
    });
    frmMDI* main = start();
    setFixedNow(std::nullopt);
    ASSERT_TRUE(main->isFormLoaded());
    EXPECT_TRUE(user.finishes());
    EXPECT_TRUE(reportFocused);
    EXPECT_EQ(CurrentActivity, u"R"_s);
    EXPECT_NE(Forms::find(u"frmBDayRpt"_s), nullptr);
}

// Enter in Custom Field Headings presses OK: what was typed is stored and
// the address book shows it.
TEST_F(WindowsInReach, EnterInCustomFieldHeadingsStoresWhatWasTyped)
{
    frmMDI* main = startProgram(true, false);
    UserScript user({
        {u"Custom Field Headings"_s, [] { return shownWindow(u"Custom Field Headings"_s) != nullptr; },
         [] {
             auto* box = shownWindow(u"Custom Field Headings"_s)->findChild<QLineEdit*>(u"txtMain1"_s);
             box->selectAll();
             QTest::keyClicks(box, u"Member Since"_s);
             UserScript::later([box] { QTest::keyClick(box, Qt::Key_Return); });
         }},
        {u"Custom Field Headings answered by Enter"_s,
         [] { return shownWindow(u"Custom Field Headings"_s) == nullptr; }, [] {}},
    });
    main->menuItem(u"mnuEditCustom"_s)->trigger();
    EXPECT_TRUE(user.finishes());
    EXPECT_EQ(shownWindow(u"Custom Field Headings"_s), nullptr);
    EXPECT_EQ(GetSOption(500), u"Member Since"_s);
}

// File > Restore while the user's own change is open with typed values: the
// program says to finish the change first and leaves it as it was; once it
// is finished, Restore asks for the file as always.
TEST_F(WindowsInReach, RestoreWaitsForAnOpenChange)
{
    // The Office edition first: started after the Home one, it would offer
    // to copy the Home database.
    for (const bool office : {true, false}) {
        SCOPED_TRACE(office ? "Office" : "Home");
        useEdition(office);
        setProgramEnding(false);
        ShuttingDown = false;
        Forms::clear();
        wireProgram();
        frmMDI* main = start();
        ASSERT_TRUE(main->isFormLoaded());
        Form* book = Forms::find(office ? u"AddressBookOE"_s : u"AddressBook"_s);
        ASSERT_NE(book, nullptr);
        buttonCaptioned(book, u"Change"_s)->click();
        auto* name = book->findChild<QLineEdit*>(u"txtName"_s);
        ASSERT_NE(name, nullptr);
        name->selectAll();
        QTest::keyClicks(name, u"Typed"_s);

        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        main->menuItem(u"mnuRestore"_s)->trigger();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Restore Database"_s);
        EXPECT_EQ(scriptedPrompts().asked[0].text,
                  u"You are changing a listing.  Click OK to save your changes or Cancel to "
                  "discard them, then restore the database."_s);
        EXPECT_EQ(Forms::find(book->objectName()), book);
        EXPECT_EQ(name->text(), u"Typed"_s);

        buttonCaptioned(book, u"Cancel"_s)->click();
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerFile(std::nullopt);
        main->menuItem(u"mnuRestore"_s)->trigger();
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].kind, ScriptedPrompts::Asked::Kind::OpenFile);
        shutDown();
    }
}

} // namespace
} // namespace pendrel::test

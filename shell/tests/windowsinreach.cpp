// The windows of long work and their questions within the user's reach, on
// the program as main starts it: above the windows they belong to however
// the user clicks (under a window manager), the help the user opened
// readable while a question waits, and the keys a box or a dialog is
// answered with.

#include "shell/tests/shellfixture.h"

#include "exchange/import/frmcolumnselect.h"
#include "exchange/import/frmcommadelimitedimport.h"
#include "exchange/import/frmcsvhelp.h"
#include "exchange/import/frmimport.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "foundation/msgbox/msgbox2.h"
#include "foundation/options/options.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "shell/programwiring.h"
#include "tests/support/ownscreen.h"
#include "tests/support/userscript.h"
#include "tests/support/windowmanagerrequests.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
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

    // A comma-delimited file of last names, headed by its caption.
    QString namesFile(int rows)
    {
        QByteArray text = "Last\n";
        for (int i = 1; i <= rows; ++i)
            text += "Lee" + QByteArray::number(i) + '\n';
        const QString path = at(u"names.csv"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // The steps from Tools > Import to the comma-delimited window with its
    // first column assigned the last name.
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
// asks stay above the main window and the import's own windows, however
// often the user clicks the grey main window: Cancel Import and the answer
// stay within reach, and the import stops where the user said.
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
    const QString file = namesFile(400);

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
                 EXPECT_TRUE(shownAbove(progress, main));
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
                 EXPECT_TRUE(shownAbove(box, progress));
                 EXPECT_TRUE(shownAbove(box, main));
             }
             UserScript::later([box] { box->button(QMessageBox::Yes)->click(); });
         }},
        {u"Import Stopped"_s, [] { return shownBox(u"Import Stopped"_s) != nullptr; },
         [] {
             QMessageBox* box = shownBox(u"Import Stopped"_s);
             UserScript::later([box] { box->button(QMessageBox::Ok)->click(); });
         }},
    };
    const UserScript user(steps);
    main->menuItem(u"mnuImport"_s)->trigger();
    EXPECT_TRUE(user.finished());
    const qint64 stored = MainDatabase
                              .openRecordset(u"select count(*) as n from Roof where LastName "
                                             "like 'Lee%'"_s,
                                             dao::RecordsetType::Snapshot)
                              .field(u"n"_s)
                              .toLongLong();
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 400);
}

} // namespace
} // namespace pendrel::test

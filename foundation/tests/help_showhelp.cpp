// The program's help: which help file the edition uses, which topic a topic
// text opens and with which owner, the second look for a missing help file,
// and the shipped help of both editions.

#include "foundation/edition/edition.h"
#include "foundation/help/help.h"
#include "foundation/help/helphook.h"
#include "foundation/msgbox/frmmsgbox2.h"
#include "platform/forms/forms.h"
#include "platform/help/helpindex.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/scriptedprompts.h"

#include "tests/support/printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

// Missing parent folders are made first, because opening a file does not create them. The ASSERT
// leaves this helper alone and not the calling test, which then runs on with the file missing.
// Closing is left to the QFile destructor, so the text is on disk when the call returns.
void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Each test starts with an empty ProgramFolder and HelpFilePath, so SetHelpPath or ShowHelp has to
// work them out again. Both are globals, as are the edition flag, the hook handler and the help
// window, and without the reset in TearDown they would carry over into the next test.
class Help : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProgramFolder.clear();
        HelpFilePath.clear();
    }
    void TearDown() override
    {
        closeHelpWindow();
        Forms::clear();
        CachedOfficeEdition = false;
        setHelpTopicHandler(nullptr);
        // An empty folder takes back the one HelpFilePathFollowsTheEdition installs; left in
        // place, SetHelpPath would go on looking under /opt/pendrel/share in the tests that
        // follow.
        setProgramFolder(QString());
        ProgramFolder.clear();
        HelpFilePath.clear();
    }

    // A program folder holding a one-page help for each edition.
    QString makeProgramFolder()
    {
        // The trailing slash matters: ProgramFolder is joined directly with "help/...", both here
        // and in the expected paths of the tests.
        const QString root = dir.path() + u'/';
        for (const char* edition : {"pnd", "pno"}) {
            const QString name = QString::fromLatin1(edition);
            // The index maps a key to a page, with the page path relative to the index's own
            // folder. For "pnd" the lines are "contents = pnd/contents.html" and "2550 =
            // pnd/import.html"; one arg() call fills both places because it replaces every %1.
            // Topics other than 2550 have no entry, which several tests rely on.
            writeFile(root + QStringLiteral("help/%1help.idx").arg(name),
                      QStringLiteral("contents = %1/contents.html\n2550 = %1/import.html\n")
                          .arg(name).toUtf8());
            writeFile(root + QStringLiteral("help/%1/contents.html").arg(name),
                      "<html><head><title>Contents</title></head><body>All</body></html>");
            writeFile(root + QStringLiteral("help/%1/import.html").arg(name),
                      QStringLiteral("<html><head><title>Import</title></head><body>%1 import</body></html>")
                          .arg(name).toUtf8());
        }
        return root;
    }


    QTemporaryDir dir;
};

TEST_F(Help, HelpFilePathFollowsTheEdition)
{
    // Given without a trailing slash, while ProgramFolder is expected to come out with one.
    setProgramFolder(QStringLiteral("/opt/pendrel/share"));
    const struct { bool office; const char* file; } cases[] = {
        {false, "/opt/pendrel/share/help/pndhelp.idx"},
        {true, "/opt/pendrel/share/help/pnohelp.idx"},
    };
    // In the second round ProgramFolder is already filled, so just the file name changes, from
    // pndhelp.idx to pnohelp.idx.
    for (const auto& c : cases) {
        CachedOfficeEdition = c.office;
        SetHelpPath();
        EXPECT_EQ(ProgramFolder, QStringLiteral("/opt/pendrel/share/"));
        EXPECT_EQ(HelpFilePath, QString::fromLatin1(c.file));
    }

    // A program folder set at start-up is kept as it is.
    ProgramFolder = QStringLiteral("/srv/pendrel/");
    CachedOfficeEdition = false;
    SetHelpPath();
    EXPECT_EQ(HelpFilePath, QStringLiteral("/srv/pendrel/help/pndhelp.idx"));

    // Once emptied, ProgramFolder is filled again from the folder given to setProgramFolder, not
    // from the /srv path used before.
    ProgramFolder.clear();
    SetHelpPath();
    EXPECT_EQ(HelpFilePath, QStringLiteral("/opt/pendrel/share/help/pndhelp.idx"));
}

TEST_F(Help, TopicTextOpensItsLeadingNumber)
{
    ProgramFolder = makeProgramFolder();
    SetHelpPath();
    // Blanks are skipped, so "2 5 5 0" reads as 2550, and reading stops at the first character
    // that cannot belong to a number. Halves round to the even neighbour: 12.5 gives 12, 13.5
    // gives 14 and -3.5 gives -4. Text that does not begin with a number gives topic 0.
    const struct { const char* topic; int context; } cases[] = {
        {"2550", 2550}, {"", 0}, {"12.5", 12}, {" 13.5x", 14}, {"2 5 5 0", 2550},
        {"-3.5", -4}, {"Help", 0}, {"2190 report", 2190},
    };
    for (const auto& c : cases) {
        ShowHelp(QString::fromLatin1(c.topic));
        HelpWindow* window = helpWindow();
        ASSERT_NE(window, nullptr) << c.topic;
        EXPECT_EQ(window->currentContext(), c.context) << c.topic;
        EXPECT_EQ(window->indexPath(), HelpFilePath);
    }
    // Text without a number, such as "Help" or "", is a normal request for topic 0 and raises no
    // message.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    ShowHelp(QStringLiteral("2550"));
    EXPECT_EQ(helpWindow()->currentPage(), ProgramFolder + QStringLiteral("help/pnd/import.html"));
    // 777 has no entry in the index, so the viewer falls back to the contents page.
    ShowHelp(QStringLiteral("777"));
    EXPECT_EQ(helpWindow()->currentPage(), ProgramFolder + QStringLiteral("help/pnd/contents.html"));
}

TEST_F(Help, TopicNumberTooLargeIsReportedAndIgnoreOpensTopicZero)
{
    ProgramFolder = makeProgramFolder();
    SetHelpPath();
    // The answer has to be queued before the call, because ShowHelp asks its question before it
    // returns.
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    // The value is beyond the 32-bit limit of 2147483647, so it cannot become a topic number.
    // After Ignore the call still goes on and opens the help, with topic 0.
    ShowHelp(QStringLiteral("99999999999"));
    // ASSERT rather than EXPECT, since at(0) on an empty list would abort the whole test program.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.at(0).title, QStringLiteral("Error 6 in ShowHelp"));
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->currentContext(), 0);
}

TEST_F(Help, ShowHelpIsOwnedByTheMainWindowAndTheMessageBoxByNone)
{
    ProgramFolder = makeProgramFolder();
    SetHelpPath();
    Form* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    // With a second form open, the owner has to be chosen by which form it is, not by being the
    // sole or the newest one.
    Forms::create<Form>(QStringLiteral("AddressBook"));

    ShowHelp(QStringLiteral("2550"));
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindowOwner(), main);

    // The message box's Help and Read FAQ reach the help through the hook,
    // whose handler is the help itself unless another is installed.
    setHelpTopicHandler(nullptr);
    // The owner passed here is null and has to replace the main window left as owner by ShowHelp
    // above. 2430 is not in the test index, yet currentContext still reports the topic asked for;
    // the fallback affects the page alone.
    openHelpTopic(2430, nullptr);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindowOwner(), nullptr);
    EXPECT_EQ(helpWindow()->currentContext(), 2430);
    EXPECT_TRUE(helpWindow()->isVisible());
}

// A dialog's Help button opens the help while the dialog waits modally; the
// help must take clicks then, or it could not be read until the dialog closes.
TEST_F(Help, HelpTakesInputWhileAModalWindowWaits)
{
    ProgramFolder = makeProgramFolder();
    SetHelpPath();
    Form* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    main->show();
    Form* dialog = Forms::create<Form>(QStringLiteral("frmOptions"));

    QString pageAfterClick;
    bool enabled = false;
    // Queued before showModal, which does not return until the dialog is hidden. The timer fires
    // inside the dialog's own event loop, which is the situation under test.
    QTimer::singleShot(0, dialog, [&] {
        ShowHelp(QStringLiteral("2550"));
        HelpWindow* window = helpWindow();
        if (window) {
            // Read while the dialog is still waiting; after showModal returns, the value would
            // prove nothing.
            enabled = window->isEnabled();
            QListWidget* contents = window->contentsList();
            const QRect item = contents->visualItemRect(contents->item(0));
            // The item rectangle is in viewport coordinates, while the click below goes to the
            // top-level window, so the point has to be converted.
            const QPoint at = contents->viewport()->mapTo(window, item.center());
            // Sent to the QWindow and not to the list widget, so it takes the route of real input,
            // where a modal window can block it. A click sent straight to the widget would arrive
            // even if the help were blocked.
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
            // ShowHelp opened the import page, so finding the contents page here shows that the
            // click got through.
            pageAfterClick = window->currentPage();
        }
        // This ends the modal wait. It stands outside the if so that the test also finishes when
        // no help window came up.
        dialog->hide();
    });
    dialog->showModal();

    EXPECT_TRUE(enabled);
    EXPECT_EQ(helpWindowOwner(), main);
    EXPECT_EQ(pageAfterClick, ProgramFolder + QStringLiteral("help/pnd/contents.html"));
}

// The message box's Read FAQ opens the help with no owner; it can be read
// while the box waits and stays open after the box has gone.
TEST_F(Help, MessageBoxHelpCanBeReadWhileTheBoxWaits)
{
    ProgramFolder = makeProgramFolder();
    SetHelpPath();
    Form* main = Forms::create<Form>(QStringLiteral("frmMDI"));
    main->show();

    // Context object for the timers: a retry still pending when the test ends is dropped with it,
    // instead of running on locals that no longer exist.
    QObject context;
    // -1 means the help was never reached, 0 that it has no owner and 1 that it has one, so a run
    // that never gets that far cannot pass as "no owner".
    int owners = -1;
    int context2430 = 0;
    QString pageAfterClick;
    int tries = 0;
    // Runs from the event loop while showMsgBox2 blocks. It captures itself by reference in order
    // to queue its own retry, so it must be a named std::function that outlives the wait.
    std::function<void()> drive = [&] {
        auto* box = qobject_cast<frmMsgBox2*>(Forms::find(QStringLiteral("frmMsgBox2")));
        if (!box || !box->isVisible() || !box->isShownModally()) {
            // The box may not be up at the first call, so the lookup is repeated every 10 ms, for
            // about two seconds in total.
            if (++tries < 200)
                QTimer::singleShot(10, &context, drive);
            return;
        }
        QPushButton* faq = nullptr;
        QPushButton* ok = nullptr;
        for (QPushButton* button : box->findChildren<QPushButton*>()) {
            if (button->text() == u"Read FAQ")
                faq = button;
            else if (button->text() == u"OK")
                ok = button;
        }
        if (faq && ok) {
            // Read FAQ must leave the box waiting: OK is clicked afterwards, and it is OK that
            // showMsgBox2 has to return.
            faq->click();
            if (HelpWindow* window = helpWindow()) {
                owners = helpWindowOwner() ? 1 : 0;
                context2430 = window->currentContext();
                QListWidget* contents = window->contentsList();
                const QRect item = contents->visualItemRect(contents->item(0));
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  contents->viewport()->mapTo(window, item.center()));
                pageAfterClick = window->currentPage();
            }
            ok->click();
        } else {
            // Without both buttons there is nothing to click, and hiding the box lets the blocked
            // call return so that the checks below can fail normally.
            box->hide();
        }
    };
    QTimer::singleShot(0, &context, drive);

    bool showAgain = true;
    const QString result = showMsgBox2(QStringLiteral("Click the Label Type button."),
                                       QStringLiteral("OK,Read FAQ"), QStringLiteral("Label Hint"),
                                       2430, showAgain);
    EXPECT_EQ(result, QStringLiteral("OK"));
    EXPECT_EQ(owners, 0);
    EXPECT_EQ(context2430, 2430);
    EXPECT_EQ(pageAfterClick, ProgramFolder + QStringLiteral("help/pnd/contents.html"));
    // Carries out any deleteLater still pending. Otherwise a help window about to go with the box
    // would still exist here, and the two checks below would pass wrongly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_TRUE(helpWindow()->isVisible());
}

TEST_F(Help, MissingHelpFileIsLookedForAgain)
{
    // SetHelpPath is deliberately not called; HelpFilePath is still empty from SetUp.
    ProgramFolder = makeProgramFolder();

    // Never set: the first ShowHelp decides the path itself.
    ShowHelp(QStringLiteral("2550"));
    EXPECT_EQ(HelpFilePath, ProgramFolder + QStringLiteral("help/pndhelp.idx"));
    EXPECT_EQ(helpWindow()->currentPage(), ProgramFolder + QStringLiteral("help/pnd/import.html"));

    // While the file exists the path stands, whatever the edition says now.
    CachedOfficeEdition = true;
    ShowHelp(QStringLiteral("2550"));
    EXPECT_EQ(HelpFilePath, ProgramFolder + QStringLiteral("help/pndhelp.idx"));

    // Once it is gone, the edition and path are decided afresh.
    ASSERT_TRUE(QFile::remove(HelpFilePath));
    ShowHelp(QStringLiteral("2550"));
    EXPECT_EQ(HelpFilePath, ProgramFolder + QStringLiteral("help/pnohelp.idx"));
    EXPECT_EQ(helpWindow()->currentPage(), ProgramFolder + QStringLiteral("help/pno/import.html"));

    // Nothing to find: the viewer is handed the path anyway and says so.
    ASSERT_TRUE(QFile::remove(HelpFilePath));
    ShowHelp(QStringLiteral("2550"));
    // The edition flag is still set, so deciding afresh gives the same pno path although that file
    // is gone too.
    EXPECT_EQ(HelpFilePath, ProgramFolder + QStringLiteral("help/pnohelp.idx"));
    EXPECT_TRUE(helpWindow()->isVisible());
    EXPECT_TRUE(helpWindow()->currentPage().isEmpty());
}

TEST_F(Help, EveryLocalPathIsValidAndTrimmed)
{
    // The path is passed by reference and trimmed in place. The leading double slash of a network
    // path must survive, and an empty path counts as valid too.
    const struct { const char* in; const char* out; } cases[] = {
        {"  /opt/pendrel/help/pndhelp.idx ", "/opt/pendrel/help/pndhelp.idx"},
        {"//server/share/help/pnohelp.idx", "//server/share/help/pnohelp.idx"},
        {"", ""},
    };
    for (const auto& c : cases) {
        QString path = QString::fromLatin1(c.in);
        EXPECT_TRUE(ValidCHMPath(path)) << c.in;
        EXPECT_EQ(path, QString::fromLatin1(c.out));
    }
}

// The shipped help answers every topic the program's windows open with a
// page of its own, and every page it names exists and has a title.
TEST_F(Help, ShippedHelpHoldsEveryTopicOfTheWindows)
{
    const QList<int> bothEditions = {
        2070, 2080, 2085, 2090, 2095, 2100, 2170, 2180, 2190, 2195, 2197, 2198, 2199, 2200,
        2211, 2221, 2310, 2320, 2410, 2420, 2430, 2440, 2522, 2527, 2529, 2530, 2540, 2550,
        2552, 2555, 2560, 2580, 2590, 2595, 2600, 2605, 5900,
    };
    // Each edition is checked for the common topics plus its own extra ones; 2315 belongs to the
    // Office edition alone.
    const struct { bool office; QList<int> extra; const char* folder; } editions[] = {
        {false, {}, "pnd"},
        {true, {2315}, "pno"},
    };
    for (const auto& e : editions) {
        CachedOfficeEdition = e.office;
        // Emptied in each round so that SetHelpPath finds the program folder by itself; no test
        // folder is installed here, which is how the shipped files are reached.
        ProgramFolder.clear();
        SetHelpPath();
        SCOPED_TRACE(HelpFilePath.toStdString());
        const HelpIndex index = HelpIndex::load(HelpFilePath);
        // A failed load ends the test here, since every check below would otherwise fail for the
        // same reason.
        ASSERT_TRUE(index.isValid());
        ASSERT_TRUE(QFileInfo(index.contentsPage()).isFile());
        EXPECT_TRUE(index.contentsPage().contains(QStringLiteral("/%1/").arg(QLatin1String(e.folder))));

        for (int topic : bothEditions + e.extra)
            EXPECT_TRUE(index.contains(topic)) << topic;
        // This goes through what the index holds, not the list above, so an extra entry with a
        // dead page is caught as well. The folder check keeps one edition's index from pointing at
        // the other edition's pages.
        for (auto it = index.pages().cbegin(); it != index.pages().cend(); ++it) {
            EXPECT_TRUE(QFileInfo(it.value()).isFile()) << it.key();
            EXPECT_TRUE(it.value().contains(QStringLiteral("/%1/").arg(QLatin1String(e.folder))))
                << it.key();
            EXPECT_FALSE(helpPageTitle(it.value()).isEmpty()) << it.key();
        }
    }
    // Custom field headings exist in the Office edition only.
    CachedOfficeEdition = false;
    ProgramFolder.clear();
    SetHelpPath();
    EXPECT_FALSE(HelpIndex::load(HelpFilePath).contains(2315));
}

} // namespace

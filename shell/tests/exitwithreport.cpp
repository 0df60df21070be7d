// File > Exit with a report window open, through the program's own end: the
// main window unloaded, the databases closed, the windows destroyed. On a
// desktop the window system tells the font size box that it lost the focus
// when it gets to it, which may be after the databases have closed; the
// program then ends without a box all the same.

#include "shell/tests/shellfixture.h"

#include "foundation/options/options.h"
#include "platform/printer/pdfprinter.h"
#include "platform/printer/printer.h"
#include "reports/datereports/datereportwindows.h"
#include "reports/designs/designinstances.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class ExitWithReport : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installPrinters({std::make_shared<PdfPrinter>()});
        registerDateReports();
        registerAddressBookRoom();
    }

    void TearDown() override
    {
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        installPrinters({});
        forgetDesignInstances();
        ShellTest::TearDown();
    }
};

TEST_P(ExitWithReport, EndsWithoutABox)
{
    useEdition(GetParam());
    // The menu entries of the six report windows.
    const char* const reports[] = {"mnuAddress",    "mnuPhone",      "mnuDetails",
                                   "mnuCustom",     "mnuBirthDates", "mnu_Reminders"};
    for (const char* report : reports) {
        SCOPED_TRACE(report);
        frmMDI* main = start();
        ASSERT_TRUE(main && main->isFormLoaded());
        // The one-time hints are off and the reminders on, so that each
        // report opens at once.
        for (int hint : {903, 904, 905})
            SetNOption(hint, 0);
        SetNOption(160, 1);
        main->menuItem(QString::fromLatin1(report))->trigger();
        // The user typed a size into the box and left it there.
        QLineEdit* size = main->cmbFontSize->lineEdit();
        ASSERT_TRUE(size->isEnabled());
        size->setText(u"12"_s);

        scriptedPrompts().asked.clear();
        try {
            main->menuItem(u"mnuExitProgram"_s)->trigger();
            ADD_FAILURE() << "the program went on";
        } catch (const ProgramEnd&) {
        }
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_FALSE(OptionsDatabase.isOpen());
        // The window system's word that the box lost the focus, then the
        // windows' end.
        QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(size, &lost);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const auto& asked : scriptedPrompts().asked)
            ADD_FAILURE() << "a box at exit: " << asked.text.toStdString();

        // The next start, as the user starts the program again.
        setProgramEnding(false);
        ShuttingDown = false;
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, ExitWithReport, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

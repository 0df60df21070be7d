// Long steps keep their windows painted: the refill after a change of the
// address types shown, the start's writes over every household, the fill
// of the label selection, the address report and File > Back Up, each
// through the program as main wires it, on a book large enough that its
// statements run a while. Every chance to paint is taken (the interval
// between paints set to nothing) and the window asks for a paint again after
// each one, so that the paints inside the step show whatever the machine's
// speed. A search of Find runs beside the event loop instead: its window
// paints and takes keys as a ready window does.

#include "shell/tests/shellfixture.h"
#include "shell/tests/findwait.h"

#include "platform/forms/keeppainting.h"
#include "platform/printer/printer.h"
#include "reports/designs/designinstances.h"
#include "shell/programwiring.h"
#include "shell/startuprepair.h"
#include "tests/support/letterprinter.h"
#include "tests/support/ownscreen.h"
#include "tests/support/realuser.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The paints of a window's controls that KeepPainting let through while it
// lives; after each, the window asks to be painted again.
class PaintsInStep : public QObject
{
public:
    explicit PaintsInStep(QWidget* window) : mWindow(window) { qApp->installEventFilter(this); }
    ~PaintsInStep() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !receiver->isWidgetType() || !mWindow)
            return false;
        if (static_cast<QWidget*>(receiver)->window() != mWindow)
            return false;
        if (insideKeepPainting())
            ++count;
        if (!mAgainAsked) {
            mAgainAsked = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    mAgainAsked = false;
                    if (mWindow)
                        mWindow->update();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    int count = 0;

private:
    QPointer<QWidget> mWindow;
    bool mAgainAsked = false;
};

class LongSteps : public ShellTest
{
protected:
    static constexpr int kHouseholds = 3000;

    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        installLetterPrinter();
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        addHouseholds(1000, kHouseholds);
        setKeepPaintingInterval(0);
        scriptedPrompts().asked.clear();
    }

    void TearDown() override
    {
        setKeepPaintingInterval(100);
        shutDown();
        installPrinters({});
        forgetDesignInstances();
        ShellTest::TearDown();
    }

    // The window asks for a paint as the step begins.
    static void needsPaint(QWidget* window)
    {
        window->update();
        QApplication::processEvents();
    }

    frmMDI* main = nullptr;
};

TEST_F(LongSteps, TheRefillForAnotherAddressTypeKeepsTheBookPainted)
{
    // The listing is read beside the event loop: a book large enough that
    // the read outlasts the first look for its end.
    addHouseholds(1000 + kHouseholds, 40000);
    Form* book = Forms::find(u"AddressBook"_s);
    ASSERT_NE(book, nullptr);
    auto* types = book->findChild<QComboBox*>(u"cmbShowTypes"_s);
    ASSERT_NE(types, nullptr);
    ASSERT_GT(types->count(), 2) << "every type, the book's own types and the editor";
    // The households are of the type with number 0, the first after "All".
    ASSERT_EQ(types->currentIndex(), 0);
    needsPaint(main);
    const PaintsInStep paints(main);
    types->setCurrentIndex(1);
    EXPECT_GT(paints.count, 0);
    auto* listing = book->findChild<QListView*>(u"lstAddressBook"_s);
    ASSERT_NE(listing, nullptr);
    EXPECT_GT(listing->model()->rowCount(), 0) << "the refill went on to its end";
}

// The start's statements over every household (the links of the address
// types put right, the report selections refilled).
TEST_F(LongSteps, TheStartsWritesOverEveryHouseholdKeepTheMainWindowPainted)
{
    const struct
    {
        const char* name;
        void (*write)();
    } writes[] = {{"FixRoofTypes", FixRoofTypes}, {"LoadSelections", LoadSelections}};
    for (const auto& w : writes) {
        const PaintsInStep paints(main);
        main->update();   // uncovered as the write begins
        w.write();
        EXPECT_GT(paints.count, 0) << w.name;
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Find searches beside the event loop: its window paints as a ready window
// does while the search runs, and the list ends with every hit.
TEST_F(LongSteps, TheSearchOfFindLeavesItsWindowPainting)
{
    main->mnuSearch_Click();
    auto* find = qobject_cast<FindWindow*>(Forms::find(u"frmSearch"_s));
    ASSERT_NE(find, nullptr);
    find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"House"_s);
    for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s})
        if (auto* tick = find->findChild<QCheckBox*>(box))
            tick->setChecked(true);
    QApplication::processEvents();
    struct PaintsWhileSearching : QObject
    {
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && receiver->isWidgetType()
                && static_cast<QWidget*>(receiver)->window() == find && find->searching())
                ++count;
            return false;
        }
        explicit PaintsWhileSearching(FindWindow* window) : find(window) {}
        FindWindow* find;
        int count = 0;
    } paints(find);
    qApp->installEventFilter(&paints);
    find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
    EXPECT_TRUE(waitForFind(find));
    qApp->removeEventFilter(&paints);
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(find->findChild<QListWidget*>(u"lstFind"_s)->count(), kHouseholds);
}

TEST_F(LongSteps, TheLabelSelectionKeepsTheMainWindowPaintedAsItFills)
{
    scriptedPrompts().answer(u"OK"_s, false);   // the labels hint
    needsPaint(main);
    const PaintsInStep paints(main);
    main->mnuLabels_Click();
    EXPECT_GT(paints.count, 0);
    EXPECT_NE(Forms::find(u"frmLabels"_s), nullptr);
}

TEST_F(LongSteps, TheAddressReportKeepsTheMainWindowPaintedAsItIsMade)
{
    needsPaint(main);
    const PaintsInStep paints(main);
    ASSERT_TRUE(main->LoadReport(u"A"_s, 3));
    EXPECT_GT(paints.count, 0);
    EXPECT_NE(Forms::find(u"frmAddressRpt"_s), nullptr);
}

TEST_F(LongSteps, TheBackUpKeepsTheMainWindowPaintedAsItCopiesAndChecks)
{
    scriptedPrompts().answerFile(DataFolder + u"Backup/Saved.pnd"_s);
    scriptedPrompts().answer(vbNo);   // the backup's data not shown
    needsPaint(main);
    const PaintsInStep paints(main);
    main->menuItem(u"mnuBackUp"_s)->trigger();
    EXPECT_GT(paints.count, 0);
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.back().title, u"Back Up Complete"_s);
}

// Keys typed through a real keyboard while Find searches reach its search
// box at once, in the order typed: the search runs beside the event loop.
TEST(LongStepsOnAScreen, KeysTypedDuringASearchReachItsBoxAtOnce)
{
    runOnOwnScreen(u"LongSteps.KeysDuringASearchOnAScreen"_s);
}

TEST_F(LongSteps, KeysDuringASearchOnAScreen)
{
    if (!onOwnScreen())
        GTEST_SKIP() << "run by the real keyboard's test";
    ASSERT_NO_FATAL_FAILURE(waitForTheWindowManager());
    // Enough households that the search lasts well beyond the typing.
    constexpr int kMore = 200000;
    MainDatabase.execute(u"with recursive n(i) as (select 1 union all select i + 1 from n "
                         "where i < %1) insert into Roof (RoofNumber, RoofName, SortName, "
                         "FirstName, LastName) select 100000 + i, 'House ' || i, 'House ' || i, "
                         "i, 'House' from n"_s.arg(kMore));
    main->mnuSearch_Click();
    auto* find = qobject_cast<FindWindow*>(Forms::find(u"frmSearch"_s));
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(find, 60000));
    auto* text = find->findChild<QLineEdit*>(u"txtSearchText"_s);
    text->setText(u"House"_s);
    text->setFocus();
    for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s})
        if (auto* tick = find->findChild<QCheckBox*>(box))
            tick->setChecked(true);
    QApplication::processEvents();

    // The user types once the search has begun.
    RealUser user;
    ASSERT_TRUE(user.failure.isEmpty()) << qPrintable(user.failure);
    std::atomic<bool> begun{false};
    user.waitFor(begun, std::chrono::seconds(60)).type(u"xyz"_s);
    user.go();
    find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
    begun = find->searching();
    ASSERT_TRUE(begun);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text->text() == u"Housexyz"_s || !find->searching(); }, 60000));
    EXPECT_EQ(text->text(), u"Housexyz"_s);
    EXPECT_TRUE(find->searching()) << "the keys reached the box only after the search";
    ASSERT_TRUE(waitForFind(find));
    EXPECT_EQ(find->findChild<QListWidget*>(u"lstFind"_s)->count(), kHouseholds + kMore);
}

} // namespace
} // namespace pendrel::test

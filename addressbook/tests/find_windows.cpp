// Both Find windows driven offscreen through their controls: the refusals,
// the result list and Select, Select and double-click handing the hit to the
// address book, Close, All and Clear, the search text box, and a search
// that fills the list beside the event loop, stopped by a new search or by
// closing the window.

#include "addressbook/find/findtarget.h"
#include "addressbook/find/frmsearch.h"
#include "addressbook/find/frmsearchoe.h"
#include "data/startup/messagestyles.h"
#include "find_fixture.h"
#include "foundation/shellstate.h"
#include "platform/forms/forms.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {

// Without this GoogleTest would print a row as raw bytes; with it a failed list comparison shows
// entries such as "Smith, John" 1.
void PrintTo(const FindRow& row, std::ostream* out)
{
    *out << '"' << row.text.toStdString() << "\" " << row.itemData;
}

namespace {

using test::scriptedPrompts;

// The address book as the Find windows reach it: records each hand-over.
struct FakeAddressBook : FindTarget
{
    // One hand-over as the address book would see it. The defaulted comparison lets whole lists of
    // hits be compared.
    struct Hit
    {
        qint32 roofNumber;
        QString personName;
        bool operator==(const Hit&) const = default;
    };
    QList<Hit> found;
    int shown = 0;
    // Reads the two globals at the moment of the call, so a window has to set them before it calls
    // SearchFound.
    void SearchFound() override { found.append({FoundRoofNumber, FoundPersonName}); }
    void showAddressBook() override { ++shown; }
};

// Stands in the unnamed namespace because Hit is declared there, and GoogleTest looks for the
// printer in the type's own namespace.
void PrintTo(const FakeAddressBook::Hit& hit, std::ostream* out)
{
    *out << hit.roofNumber << " \"" << hit.personName.toStdString() << '"';
}

// Each TEST_P below runs once per edition, with GetParam() choosing the window, the expected lines
// and the messages.
class FindWindows : public test::FindDatabase, public ::testing::WithParamInterface<FindEdition>
{
protected:
    void SetUp() override
    {
        FindDatabase::SetUp();
        CachedOfficeEdition = office();
        // A value other than 0 lets the refusal tests tell a message shown with StyleWarning from
        // one shown with style 0. TearDown puts 0 back.
        StyleWarning = 48;
        // A start value that tells the two ways out apart: Close changes it to a blank, Select
        // leaves it as it is.
        CurrentActivity = u"L"_s;
        ReturnToAddressBook = false;
        // This function and the menu hook capture the fixture, so TearDown must unset both before
        // the fixture object goes.
        setFindTarget(GetParam(), [this] { return &mBook; });
        setFindMenuHook([this](const QString& mode) { mMenus.append(mode); });

        addHousehold(1, {{u"RoofName"_s, u"The Smith Family"_s}, {u"sortName"_s, u"Smith"_s},
                         {u"LastName"_s, u"Smith"_s}, {u"FirstName"_s, u"John"_s}});
        addHousehold(2, {{u"RoofName"_s, u"Acme"_s}, {u"sortName"_s, u"Acme"_s},
                         {u"Company"_s, u"Acme"_s}});
        addIndividual(1, 10, {{u"FirstName"_s, u"Mary"_s}, {u"LastName"_s, u"Smith"_s}});
        // Household 77 does not exist, which gives a line with item data 0. The name also shows
        // that "smith" matches the start of a longer word.
        addIndividual(77, 11, {{u"FirstName"_s, u"Ann"_s}, {u"LastName"_s, u"Smithers"_s}});
    }
    void TearDown() override
    {
        setFindTarget(GetParam(), {});
        setFindMenuHook({});
        StyleWarning = 0;
        FindDatabase::TearDown();
    }

    bool office() const { return GetParam() == FindEdition::Office; }
    QString windowName() const { return office() ? u"frmSearchOE"_s : u"frmSearch"_s; }

    FindWindow* open()
    {
        // The two window classes are different types, so one branch is cast to the common base to
        // give the conditional a single type.
        FindWindow* window = office() ? static_cast<FindWindow*>(Forms::create<frmSearchOE>())
                                      : Forms::create<frmSearch>();
        window->show();
        return window;
    }

    template <class T = QWidget>
    T* control(FindWindow* window, const QString& name)
    {
        // Looks the control up by its object name. ASSERT_NE cannot be used in a function that
        // returns a value, so a missing control is recorded as a failure and null is returned.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    void tick(FindWindow* window, const QString& name, bool on = true)
    {
        control<QCheckBox>(window, name)->setChecked(on);
    }

    // Types the text, ticks Name and both levels, presses Find Now and
    // waits for the search to end.
    void searchNames(FindWindow* window, const QString& text)
    {
        control<QLineEdit>(window, u"txtSearchText"_s)->setText(text);
        tick(window, u"chkName"_s);
        tick(window, u"chkHouseholds"_s);
        tick(window, u"chkIndividuals"_s);
        // Clicks the real button, so its connection to the search is tested as well; other tests
        // call cmdSearch_Click directly.
        control<QPushButton>(window, u"cmdSearch"_s)->click();
        waitForSearch(window);
    }

    static void waitForSearch(FindWindow* window)
    {
        // qWaitFor runs the event loop, which the window needs to take lines from the search. When
        // no search is running, as after a refusal, it returns at once.
        EXPECT_TRUE(QTest::qWaitFor([window] { return !window->searching(); }, 60000));
    }

    QListWidget* list(FindWindow* window) { return control<QListWidget>(window, u"lstFind"_s); }
    bool selectEnabled(FindWindow* window)
    {
        return control<QPushButton>(window, u"cmdSelect"_s)->isEnabled();
    }
    bool isOpen() const { return Forms::find(windowName()) != nullptr; }

    // The Smith lines of the fixture as the edition lists them.
    QList<FindRow> smithRows() const
    {
        // The order differs because the texts do: the Home edition writes first name first, so
        // "Ann Smithers" leads there, while "Smithers, Ann" comes last in the Office list.
        if (office())
            return {{u"Smith, John"_s, 1}, {u"Smith, John ... Smith, Mary"_s, 1},
                    {u"Smithers, Ann"_s, 0}};
        return {{u"Ann Smithers"_s, 0}, {u"Smith...The Smith Family"_s, 1},
                {u"Smith...The Smith Family.......Mary Smith"_s, -1}};
    }

    // Households "Many n" (with "Many" as their last name in the Office
    // edition), each with one individual of that name.
    static void addManyHouseholds(int count)
    {
        // The argument counts lines, not households: 20000 gives 10000 households with one
        // individual each. Keys start at 1001, clear of the fixture's 1, 2 and 77.
        MainDatabase.execute(
            u"with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into Roof (RoofNumber, RoofName, sortName, LastName, FirstName) "
            "select 1000 + i, 'Many ' || i, 'Many ' || i, 'Many', 'No' || i from n"_s.arg(
                count / 2));
        MainDatabase.execute(
            u"with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
            "insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
            "select 1000 + i, 1000 + i, 'Pat', 'Many' from n"_s.arg(count / 2));
    }

    // The same request that searchNames sets up through the controls, for comparing the window's
    // list with a direct read.
    static FindRequest request(const QString& text)
    {
        return {true, true, {u"chkName"_s}, text};
    }

    FakeAddressBook mBook;
    QStringList mMenus;
};

TEST_P(FindWindows, LoadResetsTheHandOver)
{
    // Leftovers of an earlier hit. Opening the window must clear them, or they could pass for the
    // result of this one.
    FoundRoofNumber = 5;
    FoundPersonName = u"Someone"_s;
    FindWindow* window = open();
    EXPECT_EQ(FoundRoofNumber, 0);
    EXPECT_TRUE(FoundPersonName.isEmpty());
    EXPECT_FALSE(selectEnabled(window));
    EXPECT_EQ(window->windowTitle(), u"Find"_s);
    EXPECT_EQ(control<QLineEdit>(window, u"txtSearchText"_s)->maxLength(), 20);
    for (const FindBox& box : findBoxes(GetParam()))
        EXPECT_FALSE(control<QCheckBox>(window, box.name)->isChecked()) << box.name.toStdString();
}

TEST_P(FindWindows, ResultsSortedWithSelectEnabled)
{
    FindWindow* window = open();
    // The blanks around the word must be dropped; none of the names has "smith" between two
    // blanks.
    searchNames(window, u" smith "_s);
    EXPECT_EQ(window->resultRows(), smithRows());
    EXPECT_TRUE(selectEnabled(window));

    // A search without hits leaves "Nothing Found" alone and Select disabled.
    searchNames(window, u"nobody"_s);
    // The placeholder is an ordinary list line with item data 0, so the disabled Select button is
    // what sets it apart from a hit.
    EXPECT_EQ(window->resultRows(), (QList<FindRow>{{u"Nothing Found"_s, 0}}));
    EXPECT_FALSE(selectEnabled(window));
}

// Each case first runs a good search, so the list and Select have something to lose, and then
// presses Find Now with one input missing. A refusal must leave both as they were. Only the Office
// edition accepts a search without fields.
TEST_P(FindWindows, RefusalsLeaveListAndSelect)
{
    struct Case
    {
        const char* what;
        QString text;
        bool levels;
        bool fields;
        QString message;   // empty: the search runs
        QString title;
    };
    QList<Case> cases{
        {"blank text", u"   "_s, true, true, u"Must enter search text!"_s,
         u"Search Text Not Entered"_s},
        {"no level", u"smith"_s, false, true, u"Must select search level!"_s,
         u"Search Level Not Selected"_s},
        {"no field", u"smith"_s, true, false,
         office() ? QString() : u"Must select search fields!"_s,
         office() ? QString() : u"Search Fields Not Selected"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FindWindow* window = open();
        searchNames(window, u"smith"_s);
        ASSERT_TRUE(selectEnabled(window));
        // Forgets earlier prompts, so the count below belongs to this one click.
        scriptedPrompts().asked.clear();

        control<QLineEdit>(window, u"txtSearchText"_s)->setText(c.text);
        tick(window, u"chkHouseholds"_s, c.levels);
        tick(window, u"chkIndividuals"_s, false);
        // Unticks the Name box left from the first search but not the levels set just before. The
        // cases with fields then tick City, so that just the input under test is missing.
        window->cmdClear_Click();
        if (c.fields)
            tick(window, u"chkCity"_s);
        // The answer has to be queued before the click, because the prompt is asked during it.
        if (!c.message.isEmpty())
            scriptedPrompts().answer(vbOK);
        window->cmdSearch_Click();
        waitForSearch(window);

        if (c.message.isEmpty()) {
            // The Office window searches with the placeholder alone.
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_EQ(window->resultRows(), (QList<FindRow>{{u"Nothing Found"_s, 0}}));
        } else {
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            EXPECT_EQ(scriptedPrompts().asked[0].text, c.message);
            EXPECT_EQ(scriptedPrompts().asked[0].title, c.title);
            EXPECT_EQ(scriptedPrompts().asked[0].style, 48);
            EXPECT_EQ(window->resultRows(), smithRows());
            EXPECT_TRUE(selectEnabled(window));
        }
        // The next case opens a fresh window with nothing ticked.
        Forms::unload(window);
    }
}

// Goes from a chosen line to the globals the address book reads. In the Home list a negative
// number marks an individual: the line of Mary Smith with -1 becomes household 1 and the name
// "Mary Smith". A positive number gives the household with an empty name, and 0 gives household 0
// with an empty name. The Office cases hand over a number without a name.
TEST_P(FindWindows, SelectAndDoubleClickHandOverTheHit)
{
    struct Case
    {
        const char* what;
        QString text;
        int line;
        bool doubleClick;
        FakeAddressBook::Hit home, office;
    };
    const Case cases[] = {
        // Office lines: "Smith, John" 1, "Smith, John ... Smith, Mary" 1,
        // "Smithers, Ann" 0; Home lines: "Ann Smithers" 0, the household 1,
        // its individual -1
        {"line 3", u"smith"_s, 2, false, {1, u"Mary Smith"_s}, {0, {}}},
        {"line 2", u"smith"_s, 1, true, {1, {}}, {1, {}}},
        {"line 1", u"smith"_s, 0, false, {0, {}}, {1, {}}},
        {"nothing found", u"nobody"_s, 0, true, {0, {}}, {0, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the record in place; the target function returns the address of mBook, so it
        // stays valid between cases.
        mBook = {};
        FindWindow* window = open();
        searchNames(window, c.text);
        QListWidget* lines = list(window);
        lines->setCurrentRow(c.line);
        // Select is disabled when nothing was found and click() does nothing on a disabled button,
        // so the double-click is the way to reach the placeholder line. It hands over 0 and an
        // empty name.
        if (c.doubleClick)
            emit lines->itemDoubleClicked(lines->item(c.line));
        else
            control<QPushButton>(window, u"cmdSelect"_s)->click();

        const FakeAddressBook::Hit expected = office() ? c.office : c.home;
        EXPECT_EQ(mBook.found, QList<FakeAddressBook::Hit>{expected});
        EXPECT_EQ(mBook.shown, 1);
        EXPECT_FALSE(isOpen());
        EXPECT_EQ(CurrentActivity, u"L"_s);   // Select leaves the activity alone
        EXPECT_TRUE(mMenus.isEmpty());
        // A closed window is deleted through a posted event. Sending those events here removes it
        // before the next case opens its own.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_P(FindWindows, SelectWithoutALineStays)
{
    FindWindow* window = open();
    // The search leaves Select enabled but no line current, so pressing it has to ask for a
    // choice, keep the window open and hand nothing over. This message uses style 0, not
    // StyleWarning.
    searchNames(window, u"smith"_s);
    scriptedPrompts().answer(vbOK);
    window->cmdSelect_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"You must select a name before pressing this button"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, 0);
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(mBook.found.isEmpty());
    EXPECT_EQ(window->resultRows(), smithRows());
}

TEST_P(FindWindows, CloseReturnsToTheAddressBook)
{
    FindWindow* window = open();
    control<QPushButton>(window, u"cmdClose"_s)->click();
    EXPECT_EQ(CurrentActivity, u" "_s);
    EXPECT_TRUE(ReturnToAddressBook);
    // Close reports "Select" to the menu hook once; after Select the hook is not called at all.
    EXPECT_EQ(mMenus, QStringList{u"Select"_s});
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(mBook.found.isEmpty());
    // The Home window shows the address book itself; the Office window
    // leaves that to the menus.
    EXPECT_EQ(mBook.shown, office() ? 0 : 1);
}

TEST_P(FindWindows, AllAndClearLeaveTheLevels)
{
    FindWindow* window = open();
    // One level is ticked and the other is not, so both mistakes would show: All ticking
    // Individuals, or Clear unticking Households.
    tick(window, u"chkHouseholds"_s);
    const QList<FindBox>& boxes = findBoxes(GetParam());
    EXPECT_EQ(boxes.size(), office() ? 22 : 12);
    // All comes first, so that Clear has ticks to remove.
    for (const auto& [button, ticked] : {std::pair{u"cmdAll"_s, true}, {u"cmdClear"_s, false}}) {
        control<QPushButton>(window, button)->click();
        for (const FindBox& box : boxes)
            EXPECT_EQ(control<QCheckBox>(window, box.name)->isChecked(), ticked)
                << box.name.toStdString();
        EXPECT_TRUE(control<QCheckBox>(window, u"chkHouseholds"_s)->isChecked());
        EXPECT_FALSE(control<QCheckBox>(window, u"chkIndividuals"_s)->isChecked());
    }
}

TEST_P(FindWindows, TabbingIntoTheTextSelectsIt)
{
    FindWindow* window = open();
    // Focus changes take effect in the active window, so it is activated before the focus is
    // moved.
    QApplication::setActiveWindow(window);
    auto* text = control<QLineEdit>(window, u"txtSearchText"_s);
    // The three trailing blanks must not be part of the selection that tabbing in makes.
    text->setText(u"smith   "_s);
    control<QCheckBox>(window, u"chkName"_s)->setFocus();
    text->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(text->selectedText(), u"smith"_s);

    // The focus has to leave the text box first, or setting it again would cause no focus event.
    // With the mouse as reason the cursor stays where it was put, at 2, and nothing is selected.
    control<QCheckBox>(window, u"chkName"_s)->setFocus();
    text->deselect();
    text->setCursorPosition(2);
    text->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(text->selectedText().isEmpty());
    EXPECT_EQ(text->cursorPosition(), 2);
}

// A search of a few thousand households: the list fills in pieces while the
// event loop runs, and ends sorted with the lines a search gives.
TEST_P(FindWindows, ListFillsWhileTheEventLoopRuns)
{
    addManyHouseholds(20000);
    FindWindow* window = open();
    QListWidget* lines = list(window);
    // What the list held at each turn of the event loop during the search.
    QList<int> counts;
    QTimer turns;
    // An interval of 0 fires on each turn of the event loop. If the search blocked the loop, no
    // count would be recorded.
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        if (window->searching())
            counts.append(lines->count());
    });
    turns.start();
    searchNames(window, u"many"_s);
    turns.stop();

    ASSERT_FALSE(counts.isEmpty()) << "no timer fired during the search";
    // A count strictly between 0 and 20000 shows that lines appeared before the search had ended.
    EXPECT_TRUE(std::any_of(counts.begin(), counts.end(),
                            [](int count) { return count > 0 && count < 20000; }))
        << "the list never showed part of the lines";
    const QList<FindRow> rows = window->resultRows();
    ASSERT_EQ(rows.size(), 20000);
    // A direct read, sorted, is the reference: filling in pieces must end with the same lines in
    // the same order.
    QList<FindRow> expected = findRows(MainDatabase, GetParam(), request(u"many"_s));
    sortFindRows(expected);
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(selectEnabled(window));
}

// While the list fills, its keys are its own: Down moves its current line.
TEST_P(FindWindows, ListTakesKeysWhileItFills)
{
    addManyHouseholds(20000);
    FindWindow* window = open();
    QListWidget* lines = list(window);
    // -1 means the key has not been sent yet, so it is sent once. If the search ended before that,
    // the final check would fail.
    int moved = -1;
    control<QLineEdit>(window, u"txtSearchText"_s)->setText(u"many"_s);
    tick(window, u"chkName"_s);
    tick(window, u"chkHouseholds"_s);
    tick(window, u"chkIndividuals"_s);
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        // Waits for more than two lines, so Down has a second line to move to.
        if (moved < 0 && window->searching() && lines->count() > 2) {
            lines->setCurrentRow(0);
            QTest::keyClick(lines, Qt::Key_Down);
            moved = lines->currentRow();
        }
    });
    turns.start();
    control<QPushButton>(window, u"cmdSearch"_s)->click();
    waitForSearch(window);
    turns.stop();
    EXPECT_EQ(moved, 1);
}

// A new search stops the one that runs; its lines do not join the new list.
TEST_P(FindWindows, NewSearchStopsTheOldOne)
{
    addManyHouseholds(20000);
    FindWindow* window = open();
    control<QLineEdit>(window, u"txtSearchText"_s)->setText(u"many"_s);
    tick(window, u"chkName"_s);
    tick(window, u"chkHouseholds"_s);
    tick(window, u"chkIndividuals"_s);
    control<QPushButton>(window, u"cmdSearch"_s)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list(window)->count() > 0; }, 60000));
    // The first search must still be running here, or the test would not show a search being
    // stopped.
    ASSERT_TRUE(window->searching());
    searchNames(window, u" smith "_s);
    EXPECT_EQ(window->resultRows(), smithRows());
    // Nothing of the first search comes later.
    QTest::qWait(50);
    EXPECT_EQ(window->resultRows(), smithRows());
}

// Closing the window while its search runs stops the search: the window
// goes at once, nothing is handed over, and nothing reaches it afterwards.
TEST_P(FindWindows, ClosedWhileItsSearchRuns)
{
    addManyHouseholds(20000);
    // Both ways out are tried; Escape is sent to the list, so the window must react to it while a
    // child has the focus.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Close");
        FindWindow* window = open();
        QApplication::setActiveWindow(window);
        // Becomes null when the window is deleted, which tells a deleted window from a hidden one.
        QPointer<FindWindow> alive(window);
        control<QLineEdit>(window, u"txtSearchText"_s)->setText(u"many"_s);
        tick(window, u"chkName"_s);
        tick(window, u"chkHouseholds"_s);
        bool searchingWhenClosed = false;
        // Set before the search starts, it fires on the first turn of the event loop after that.
        // With the window as context, the call is dropped if the window is already gone.
        QTimer::singleShot(0, window, [&, window] {
            searchingWhenClosed = window->searching();
            if (byEscape)
                QTest::keyClick(list(window), Qt::Key_Escape);
            else
                control<QPushButton>(window, u"cmdClose"_s)->click();
        });
        window->cmdSearch_Click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isOpen(); }, 60000));
        // Proves that the window closed in the middle of a search and not after it.
        EXPECT_TRUE(searchingWhenClosed);
        EXPECT_TRUE(mBook.found.isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        // Runs the event loop once more, so anything still on its way to the deleted window would
        // show up now.
        QTest::qWait(20);
    }
}

// A search that fails is reported, not shown as finding nothing: Retry
// searches again, Ignore goes on to the list as found.
TEST_P(FindWindows, FailedSearchIsReported)
{
    FindWindow* window = open();
    // The file is removed after the window has opened, so the failure arises in the search and not
    // while the window loads.
    ASSERT_TRUE(QFile::remove(MainDatabase.path()));
    scriptedPrompts().asked.clear();
    // Answers are used in the order queued: the first failure gets Retry, the second search fails
    // as well and gets Ignore. Two prompts therefore show that Retry did search again.
    scriptedPrompts().answer(u"Retry"_s);
    scriptedPrompts().answer(u"Ignore"_s);
    searchNames(window, u"smith"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    for (const auto& asked : scriptedPrompts().asked) {
        EXPECT_EQ(asked.title, u"Error 3024 in cmdSearch_Click"_s);
        EXPECT_TRUE(asked.text.contains(u"Module: "_s + windowName())) << asked.text.toStdString();
    }
    // After Ignore the list is finished with what was found, here no lines, so the placeholder
    // appears and Select stays disabled.
    EXPECT_EQ(window->resultRows(), (QList<FindRow>{{u"Nothing Found"_s, 0}}));
    EXPECT_FALSE(selectEnabled(window));
}

INSTANTIATE_TEST_SUITE_P(Editions, FindWindows,
                         ::testing::Values(FindEdition::Home, FindEdition::Office),
                         [](const ::testing::TestParamInfo<FindEdition>& info) {
                             // Becomes the last part of the test name, so a failure names the
                             // edition instead of an index.
                             return info.param == FindEdition::Office ? "Office" : "Home";
                         });

} // namespace
} // namespace pendrel

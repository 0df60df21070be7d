// The address book's return after Find is closed and after the toolbar's
// Home, in the program as it starts, in each edition: a listing whose
// households have not changed comes back without the database being read
// for it again, and one that did change (a household written, another
// user's commit, another order, a Find hit chosen) shows what a fresh fill
// would.

#include "shell/tests/shellfixture.h"
#include "shell/tests/findwait.h"

#include "shell/tests/listinglines.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officelisting.h"
#include "data/opening/mainopenoptions.h"
#include "foundation/options/options.h"
#include "platform/dao/connection.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"
#include "shell/programwiring.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <sqlite3.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 3000;

// Counts the rows of households the main database's connection hands out
// while it lives.
class RowsRead
{
public:
    RowsRead() : mHandle(MainDatabase.connection()->handle())
    {
        sqlite3_trace_v2(mHandle, SQLITE_TRACE_ROW, &RowsRead::row, this);
    }
    ~RowsRead() { sqlite3_trace_v2(mHandle, 0, nullptr, nullptr); }
    RowsRead(const RowsRead&) = delete;
    RowsRead& operator=(const RowsRead&) = delete;

    qint64 rows = 0;

private:
    static int row(unsigned, void* self, void* stmt, void*)
    {
        if (QByteArrayView(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).contains("Roof"))
            ++static_cast<RowsRead*>(self)->rows;
        return 0;
    }
    sqlite3* mHandle;
};

class ListingReturn : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(office());
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        removeEveryHousehold();
        addHouseholds(1, kHouseholds);
        // Started again on the households, as a user finds them.
        shutDown();
        clearEndedRun();
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        ASSERT_EQ(listing().count(), kHouseholds);
    }

    void TearDown() override
    {
        shutDown();
        FormCatalog::clear();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }

    static bool office() { return GetParam(); }

    static Form* book() { return loadedAddressBook(); }
    static const ListingModel& listing()
    {
        if (office())
            return *qobject_cast<AddressBookOE*>(book())->listing;
        return *qobject_cast<AddressBook*>(book())->listing;
    }
    static QListView* view() { return qobject_cast<QListView*>(lstAddressBook(book())); }

    static QStringList shownLines() { return listingLines(listing()); }

    // What a fresh fill of the book would show now.
    static QStringList freshLines()
    {
        return freshListingLines(office(),
                                 listingSortFields().value(int(GetNOption(525, DefaultSortIndex))));
    }

    Form* openFind()
    {
        main->mnuSearch_Click();
        QApplication::processEvents();
        Form* find = Forms::find(office() ? u"frmSearchOE"_s : u"frmSearch"_s);
        EXPECT_NE(find, nullptr);
        EXPECT_EQ(book(), nullptr) << "the book stays loaded under Find";
        return find;
    }

    static void press(Form* window, const char* button)
    {
        auto* pressed = window->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(pressed, nullptr) << button;
        QTest::mouseClick(pressed, Qt::LeftButton);
        QApplication::processEvents();
    }

    // The ways back to the book.
    void closeFind()
    {
        Form* find = openFind();
        ASSERT_NE(find, nullptr);
        press(find, "cmdClose");
    }
    // The window manager's close (Alt+F4, its title bar's menu).
    void closeFindFromTheTitleBar()
    {
        Form* find = openFind();
        ASSERT_NE(find, nullptr);
        find->close();
        QApplication::processEvents();
    }
    void home()
    {
        QTest::mouseClick(main->PNOToolbar->widgetForAction(main->button(u"Home"_s)),
                          Qt::LeftButton);
        QApplication::processEvents();
    }

    frmMDI* main = nullptr;
};

// Find closed, and Home, each twice over: no row of the book is read again
// and the listing is as it was, its first line current.
TEST_P(ListingReturn, AnUnchangedListingComesBackWithoutBeingRead)
{
    const QStringList before = shownLines();
    ASSERT_EQ(before, freshLines());
    struct Way
    {
        const char* name;
        std::function<void()> back;
    };
    for (const Way& way : {Way{"Find closed", [this] { closeFind(); }},
                           Way{"Find closed from its title bar", [this] { closeFindFromTheTitleBar(); }},
                           Way{"Home", [this] { home(); }}}) {
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(way.name);
            qint64 rows = 0;
            {
                const RowsRead read;
                way.back();
                rows = read.rows;
            }
            ASSERT_NE(book(), nullptr);
            EXPECT_LT(rows, kHouseholds / 10);
            EXPECT_EQ(shownLines(), before);
            EXPECT_EQ(view()->currentIndex().row(), 0);
            EXPECT_TRUE(book()->isVisible());
        }
    }
}

// What changed while Find was open, or before Home, shows once the book is
// back, as a fresh fill shows it.
TEST_P(ListingReturn, AChangedListingComesBackAsAFreshFillShowsIt)
{
    // Each made with a number of its own, so that a second round changes
    // the listing again.
    struct Change
    {
        const char* name;
        std::function<void(int)> make;
    };
    const QList<Change> changes{
        {"a household renamed",
         [](int n) {
             MainDatabase.execute(u"update Roof set RoofName = ?, SortName = ?, FirstName = 'Aaron', "
                                  "LastName = ? where RoofNumber = ?"_s,
                                  {u"Aaron Abbot%1"_s.arg(n), u"Abbot%1, Aaron"_s.arg(n),
                                   u"Abbot%1"_s.arg(n), 1500 + n});
         }},
        {"a household added",
         [](int n) {
             MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, SortName, FirstName, "
                                  "LastName) values (?, 'Zed Zulu', 'Zulu, Zed', 'Zed', 'Zulu')"_s,
                                  {9000 + n});
         }},
        {"a household deleted",
         [](int n) { MainDatabase.execute(u"delete from Roof where RoofNumber = ?"_s, {7 + n}); }},
        {"another user's commit",
         [](int n) {
             if (!office())
                 return;
             dao::Database other(MainDatabase.path(), mainDatabaseOpenOptions());
             other.execute(u"update Roof set LastName = ?, SortName = ? where RoofNumber = ?"_s,
                           {u"Bee%1"_s.arg(n), u"Bee%1"_s.arg(n), 20 + n});
         }},
    };
    struct Way
    {
        const char* name;
        bool find;
    };
    int n = 0;
    for (const Way way : {Way{"Find closed", true}, Way{"Home", false}}) {
        for (const Change& change : changes) {
            ++n;
            SCOPED_TRACE(std::string(way.name) + ": " + change.name);
            const QStringList before = shownLines();
            if (way.find) {
                Form* find = openFind();
                ASSERT_NE(find, nullptr);
                change.make(n);
                press(find, "cmdClose");
            } else {
                change.make(n);
                home();
            }
            ASSERT_NE(book(), nullptr);
            const QStringList fresh = freshLines();
            EXPECT_EQ(shownLines(), fresh);
            if (!office() && QString::fromLatin1(change.name) == u"another user's commit"_s)
                EXPECT_EQ(fresh, before);
            else
                EXPECT_NE(fresh, before);
        }
    }
}

// Another order chosen for the listing while it was away (the sort field in
// the Office edition, the type filter in the Home one): it comes back in
// that order.
TEST_P(ListingReturn, AnotherOrderComesBackInThatOrder)
{
    MainDatabase.execute(u"update Roof set City = 'Town' || (3000 - RoofNumber), "
                         "Address1 = RoofNumber || ' Elm'"_s);
    MainDatabase.execute(u"insert into RoofType (RoofTypeNumber, Description) values (905, 'Club')"_s);
    MainDatabase.execute(u"update RoofTypeAssignment set RoofType = 905 where RoofNumber % 3 = 0"_s);
    home();
    const QStringList before = shownLines();
    Form* find = openFind();
    ASSERT_NE(find, nullptr);
    SetNOption(office() ? 525 : 517, office() ? 1 : 905);   // City; "Club"
    press(find, "cmdClose");
    ASSERT_NE(book(), nullptr);
    const QStringList expected = freshListingLines(office(), listingSortFields().value(1), 905);
    if (!office()) {
        EXPECT_EQ(expected.size(), kHouseholds / 3);
    }
    EXPECT_NE(expected, before);
    EXPECT_EQ(shownLines(), expected);
}

// A Find hit chosen with Select: the book comes back on the hit's line,
// without the listing being read again.
TEST_P(ListingReturn, AFindHitComesBackSelectedWithoutAReading)
{
    const QStringList before = shownLines();
    Form* find = openFind();
    ASSERT_NE(find, nullptr);
    find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"2345"_s);
    for (QCheckBox* box : find->findChildren<QCheckBox*>())
        box->setChecked(box->objectName() == u"chkHouseholds"_s || box->objectName() == u"chkName"_s);
    press(find, "cmdSearch");
    ASSERT_TRUE(waitForFind(find));
    auto* results = find->findChild<QListWidget*>(u"lstFind"_s);
    ASSERT_EQ(results->count(), 1);
    results->setCurrentRow(0);
    qint64 rows = 0;
    {
        const RowsRead read;
        press(find, "cmdSelect");
        QApplication::processEvents();
        rows = read.rows;
    }
    ASSERT_NE(book(), nullptr);
    EXPECT_LT(rows, kHouseholds / 10);
    EXPECT_EQ(shownLines(), before);
    const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(listing().entry(selected.first().row()).roofNumber, 2345);
}

INSTANTIATE_TEST_SUITE_P(Editions, ListingReturn, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// The start-up of each edition with its real address-book window: shown in
// the main window, listing the households, and a picture of the screen.

#include "shell/tests/shellfixture.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "foundation/windows/mainwindowservices.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class EditionBook : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBook(true, {
            [] { return static_cast<Form*>(createOfficeAddressBook()); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBookOE*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBookOE*>(w)->lstAddressBook; },
        });
        registerAddressBook(false, {
            [] { return static_cast<Form*>(createHomeAddressBook()); },
            [](Form* w) { static_cast<AddressBook*>(w)->InitializePage(); },
            [](Form* w) { static_cast<AddressBook*>(w)->LoadListings(); },
            [](Form* w) -> QWidget* { return static_cast<AddressBook*>(w)->lstAddressBook; },
        });
    }

    void TearDown() override
    {
        shutDown();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        ShellTest::TearDown();
    }
};

TEST_P(EditionBook, StartUpShowsTheAddressBookInsideTheMainWindow)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    Form* book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(book->parentWidget()), nullptr);
    EXPECT_TRUE(book->parentWidget()->isVisible());
    EXPECT_TRUE(main->mdiArea()->isAncestorOf(book));

    // The report mode hides it; the Home button brings it back.
    CurrentActivity = u"A"_s;
    main->SetMenuOptions(u"Report"_s);
    main->PNOToolbar_ButtonClick(u"Home"_s);
    // Home unloads every working window and loads the address book afresh.
    book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    EXPECT_TRUE(book->parentWidget()->isVisible());

    const QString picture = at(u"frmMDI.png"_s);
    EXPECT_TRUE(main->grab().save(picture));
    EXPECT_FALSE(QPixmap(picture).isNull());
}

// Each time the address book is loaded again (Home after a report, here ten
// times) and after a restart, its frame has the place and size it had when
// it was unloaded: the size it stores is the one it is put back at.
TEST_P(EditionBook, ReopenedAddressBookKeepsItsSize)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    main->showNormal();
    main->resize(1200, 900);
    auto frameOf = [&] {
        Form* book = Forms::find(name);
        auto* sub = book ? qobject_cast<QMdiSubWindow*>(book->parentWidget()) : nullptr;
        return sub ? sub->geometry() : QRect();
    };
    auto* sub = qobject_cast<QMdiSubWindow*>(Forms::find(name)->parentWidget());
    ASSERT_NE(sub, nullptr);
    sub->showNormal();
    sub->setGeometry(30, 20, 800, 600);
    QCoreApplication::processEvents();
    const QRect placed = frameOf();
    ASSERT_EQ(placed, QRect(30, 20, 800, 600));

    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        CurrentActivity = u"A"_s;
        main->SetMenuOptions(u"Report"_s);
        main->PNOToolbar_ButtonClick(u"Home"_s);
        QCoreApplication::processEvents();
        ASSERT_EQ(frameOf(), placed);
    }

    EXPECT_TRUE(shutDown());
    setProgramEnding(false);
    ShuttingDown = false;
    Forms::clear();
    ASSERT_TRUE(start()->isFormLoaded());
    QCoreApplication::processEvents();
    EXPECT_EQ(frameOf(), placed);
}

// Find, then Select on a result: the address book comes back inside the
// main window, on the household chosen, and stays there when the main window
// is clicked.
TEST_P(EditionBook, FindSelectShowsTheChosenHouseholdInsideTheMainWindow)
{
    const bool office = GetParam();
    const QString name = office ? u"AddressBookOE"_s : u"AddressBook"_s;
    useEdition(office);
    registerAddressBookRoom();   // the Find command and its hand-over
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, LastName, SortName) "
                         "values (77, 'Zed Household', 'Zed', 'Zed')"_s);
    mainwindow::addressBookLoadListings();

    main->mnuSearch_Click();
    Form* find = Forms::find(office ? u"frmSearchOE"_s : u"frmSearch"_s);
    ASSERT_NE(find, nullptr);
    find->findChild<QLineEdit*>(u"txtSearchText"_s)->setText(u"Zed"_s);
    for (const QString& box : {u"chkName"_s, u"chkHouseholds"_s})
        if (auto* tick = find->findChild<QCheckBox*>(box))
            tick->setChecked(true);
    find->findChild<QPushButton*>(u"cmdSearch"_s)->click();
    auto* results = find->findChild<QListWidget*>(u"lstFind"_s);
    ASSERT_NE(results, nullptr);
    int row = -1;
    for (int i = 0; i < results->count(); ++i)
        if (results->item(i)->data(Qt::UserRole).toInt() == 77)
            row = i;
    ASSERT_GE(row, 0);
    results->setCurrentRow(row);
    find->findChild<QPushButton*>(u"cmdSelect"_s)->click();
    QCoreApplication::processEvents();

    Form* book = Forms::find(name);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    ASSERT_NE(qobject_cast<QMdiSubWindow*>(book->parentWidget()), nullptr)
        << "the address book left the main window";
    EXPECT_TRUE(main->mdiArea()->isAncestorOf(book));
    auto* listing = book->findChild<QListView*>(u"lstAddressBook"_s);
    ASSERT_NE(listing, nullptr);
    EXPECT_EQ(listing->currentIndex().data(Qt::UserRole).toInt(), 77);
    main->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(book->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Editions, EditionBook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// The start-up of each edition with its real address-book window: shown in
// the main window, listing the households, and a picture of the screen.

#include "shell/tests/shellfixture.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/office/addressbookoe.h"
#include "shell/addressbookhost.h"

#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>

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

INSTANTIATE_TEST_SUITE_P(Editions, EditionBook, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

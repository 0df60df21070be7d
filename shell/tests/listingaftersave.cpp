// A household changed in the address book of the program as it starts, in
// each edition, with the mouse and the keyboard: after OK the listing reads
// as a fresh fill would, the saved household is the current line, and the
// lines the user was looking at stay in view where they were.

#include "shell/tests/shellfixture.h"

#include "shell/tests/listinglines.h"

#include "addressbook/home/addressbook.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officelisting.h"
#include "foundation/options/options.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"
#include "shell/programwiring.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// Far more households than the listing shows at once.
constexpr int kHouseholds = 400;

class ListingAfterSave : public ShellTest, public ::testing::WithParamInterface<bool>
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
        // The Home save does not ask for a List By.
        SetNOption(51, 1);
        // Shown again as the windows that change households behind it do.
        if (office()) {
            officeBook()->LoadListings();
            officeBook()->InitializePage();
        } else {
            homeBook()->InitializePage();
        }
        QApplication::processEvents();
        view = office() ? officeBook()->lstAddressBook : homeBook()->lstAddressBook;
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->model()->rowCount(), kHouseholds);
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

    static AddressBookOE* officeBook()
    {
        return qobject_cast<AddressBookOE*>(Forms::find(u"AddressBookOE"_s));
    }
    static AddressBook* homeBook()
    {
        return qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s));
    }

    const ListingModel& listing() const
    {
        return office() ? *officeBook()->listing : *homeBook()->listing;
    }

    QWidget* control(const QString& name) const
    {
        return office() ? officeBook()->control(name) : homeBook()->control(name);
    }

    // The household of a listing line.
    int32_t roofAt(int row) const { return listing().entry(row).roofNumber; }

    // The lines the listing would show if it were filled afresh.
    static QStringList freshLines()
    {
        return freshListingLines(office(), office() ? officeBook()->cmbSortBy->currentText()
                                                    : QString());
    }

    QStringList shownLines() const { return listingLines(listing()); }

    // Clicks a line, brought into view first as the user scrolls to it.
    void clickLine(int row)
    {
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index, QAbstractItemView::PositionAtTop);
        QApplication::processEvents();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QApplication::processEvents();
    }

    // Change, a box's text replaced by typing, and OK, each as the user
    // does them.
    void changeBox(const QString& box, const QString& text)
    {
        QTest::mouseClick(control(office() ? u"cmdChange(0)"_s : u"cmdChange"_s), Qt::LeftButton);
        QApplication::processEvents();
        auto* edit = qobject_cast<QLineEdit*>(control(box));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
        QTest::mouseClick(control(office() ? u"cmdOK(0)"_s : u"cmdOK"_s), Qt::LeftButton);
        QApplication::processEvents();
    }

    // The current line's household, when it is the only one selected.
    int32_t currentSelectedRoof() const
    {
        const QModelIndexList selected = view->selectionModel()->selectedIndexes();
        if (selected.size() != 1 || selected.first() != view->currentIndex())
            return -1;
        return roofAt(view->currentIndex().row());
    }

    frmMDI* main = nullptr;
    QListView* view = nullptr;
};

TEST_P(ListingAfterSave, ShowsTheSavedLineInPlaceAndKeepsTheViewWhereItWas)
{
    clickLine(200);
    const int32_t roof = roofAt(200);
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    ASSERT_EQ(view->indexAt(QPoint(2, 2)).row(), 200);

    // A change that leaves the line where it was: the view stays put.
    changeBox(u"txtCity"_s, u"Salem"_s);
    EXPECT_EQ(shownLines(), freshLines());
    EXPECT_EQ(currentSelectedRoof(), roof);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view->indexAt(QPoint(2, 2)).row(), 200);
    EXPECT_EQ(qobject_cast<QLineEdit*>(control(u"txtCity"_s))->text(), u"Salem"_s);

    // A new name that moves the line to the top: it is current and in view.
    changeBox(office() ? u"txtLast"_s : u"txtName"_s, u"Aardvark"_s);
    EXPECT_EQ(shownLines(), freshLines());
    EXPECT_EQ(currentSelectedRoof(), roof);
    EXPECT_EQ(view->currentIndex().row(), 0);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));
    EXPECT_EQ(qobject_cast<QLabel*>(control(u"lblAddressListings"_s))->text(),
              u"%1 Total Listings"_s.arg(kHouseholds));
}

INSTANTIATE_TEST_SUITE_P(Editions, ListingAfterSave, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

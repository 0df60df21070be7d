// The report selection's lines of every household, in both editions: read
// afresh, or taken from the address book's listing at hand, they are the
// same lines in the same order; a save since the listing was read shows.

#include "addressbook/home/homelistingsource.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/office/officelisting.h"
#include "reports/selection/reportselection.h"
#include "tests/support/addressbookfixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

template <class Base>
class SelectionLines : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        Base::addType(1, u"Family"_s);
        Base::addType(2, u"Work"_s);
        const auto row = [](dao::Value last, dao::Value first, dao::Value company,
                            dao::Value sort, dao::Value roof) {
            return Columns{{u"LastName"_s, last},
                           {u"FirstName"_s, first},
                           {u"Company"_s, company},
                           {u"sortName"_s, sort},
                           {u"RoofName"_s, roof}};
        };
        const dao::Value none;
        Base::addRoof(1, row(Base::text("Smith"), Base::text("John"), none, Base::text("Smith"),
                             Base::text("The Smiths")),
                      {1, 2});
        Base::addRoof(2, row(Base::text("Émile"), Base::text("Zoe"), none, Base::text("Émile"),
                             Base::text("Émile")));
        // A company alone; names of spaces; a missing List By.
        Base::addRoof(3, row(none, none, Base::text("Acme"), Base::text("Acme"),
                             Base::text("Acme")),
                      {2});
        Base::addRoof(4, row(Base::text("  "), none, Base::text("Blanks Inc"), none,
                             Base::text("Blanks")));
        // Equal lines, told apart by their numbers.
        Base::addRoof(6, row(Base::text("adams"), Base::text("al"), none, Base::text("adams"),
                             Base::text("adams")),
                      {1});
        Base::addRoof(5, row(Base::text("Adams"), Base::text("Al"), none, Base::text("Adams"),
                             Base::text("Adams")));
    }

    // The address book's listing of every household by name, read as its
    // window reads it.
    static void readListing()
    {
        if (IsThisOfficeEdition())
            officeListingSource().entries(MainDatabase, AllAddressTypes, u"Name"_s);
        else
            homeListingSource().entries(HomeAllTypes);
    }

    static QStringList lines(const QList<ListingEntry>& entries)
    {
        QStringList made;
        for (const ListingEntry& entry : entries)
            made.append(entry.text + u'#' + QString::number(entry.roofNumber));
        return made;
    }

    void checkLines()
    {
        const QList<int32_t> every{0, 1, 2};
        // No listing at hand: this connection has written since any was read.
        MainDatabase.execute(u"update Roof set Notes = 'seen' where RoofNumber = 1"_s);
        const QStringList fresh = lines(selectionEntries(every, false));
        ASSERT_EQ(fresh.size(), 6);
        readListing();
        EXPECT_EQ(lines(selectionEntries(every, false)), fresh);

        MainDatabase.execute(u"update Roof set LastName = 'Zed', sortName = 'Zed', RoofName = "
                             "'Zed' where RoofNumber = 2"_s);
        const QList<ListingEntry> saved = selectionEntries(every, false);
        ASSERT_EQ(saved.size(), 6);
        EXPECT_EQ(saved.last().roofNumber, 2);
        EXPECT_TRUE(saved.last().text.startsWith(u"Zed"_s)) << saved.last().text.toStdString();
    }
};

using HomeLines = SelectionLines<HomeDatabase>;
using OfficeLines = SelectionLines<OfficeDatabase>;

TEST_F(HomeLines, ReadAfreshOrFromTheListingTheyAreTheSame)
{
    checkLines();
}

TEST_F(OfficeLines, ReadAfreshOrFromTheListingTheyAreTheSame)
{
    checkLines();
}

} // namespace
} // namespace pendrel::test

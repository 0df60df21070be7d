// What the Home address book reads and writes without a screen: listing
// lines and queries, display values, household and individual saves,
// deletes, and the window's placement arithmetic.

#include "tests/support/addressbookfixture.h"

#include "addressbook/home/homelayout.h"
#include "addressbook/home/homerecords.h"
#include "platform/dao/recordset.h"

#include <QMap>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// The helpers open a new snapshot on each call, so the tests compare what is stored in
// MainDatabase after a save and not what the tested functions returned.
class HomeRecords : public test::HomeDatabase
{
protected:
    static qint64 count(const QString& sql, const QList<dao::Value>& params = {})
    {
        dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot, params);
        qint64 n = 0;
        while (!rs.eof()) {
            ++n;
            rs.moveNext();
        }
        return n;
    }

    // Ordered by type number, so an expected list does not depend on the order in which the links
    // were written: links added as 7, 3 read back as 3, 7.
    static QList<int> typesOf(int roof)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofType from RoofTypeAssignment where RoofNumber = ? order by RoofType"_s,
            dao::RecordsetType::Snapshot, {roof});
        QList<int> types;
        for (; !rs.eof(); rs.moveNext())
            types.append(int(rs.field(u"RoofType"_s).toLongLong()));
        return types;
    }

    // Returns an empty value when no row has the key, so a missing row looks like a Null column.
    // Where that matters, a test has to count the rows as well.
    static dao::Value field(const QString& table, const QString& key, int number,
                            const QString& column)
    {
        // Table and column names cannot be bound as parameters, so they are put into the text; the
        // number is bound.
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select * from %1 where %2 = ?"_s.arg(table, key), dao::RecordsetType::Snapshot,
            {number});
        return rs.eof() ? dao::Value() : rs.field(column);
    }
};

TEST_F(HomeRecords, ListingLineTexts)
{
    // The comparison is letter for letter: "smith" and "Smith" give both parts with the dots
    // between, while two equal texts give one. A Null on either side leaves its part empty but
    // keeps the dots.
    const struct
    {
        dao::Value sortName, roofName;
        QString line;
    } cases[] = {
        {text("Smith"), text("John and Mary Smith"), u"Smith...John and Mary Smith"_s},
        {text("Smith"), text("Smith"), u"Smith"_s},
        {text("smith"), text("Smith"), u"smith...Smith"_s},
        {dao::Value(), text("Ann"), u"...Ann"_s},
        {text("Ann"), dao::Value(), u"Ann..."_s},
        {dao::Value(u"M\u00FCller"_s), dao::Value(u"J\u00FCrgen M\u00FCller"_s),
         u"M\u00FCller...J\u00FCrgen M\u00FCller"_s},
        {dao::Value(u"Zo\u00EB"_s), dao::Value(u"Zo\u00EB"_s), u"Zo\u00EB"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(homeListingLineText(c.sortName, c.roofName), c.line) << c.line.toStdString();

    // The listing read from the database makes each line the same way.
    int number = 0;
    // The households are numbered from 1 in table order, so roofNumber - 1 finds the case below
    // whatever order the listing comes in.
    for (const auto& c : cases)
        addRoof(++number, {{u"RoofName"_s, c.roofName}, {u"sortName"_s, c.sortName}}, {0});
    const QList<ListingEntry> entries = readHomeListing(HomeAllTypes);
    ASSERT_EQ(entries.size(), number);
    for (const ListingEntry& entry : entries)
        EXPECT_EQ(entry.text, cases[entry.roofNumber - 1].line) << entry.roofNumber;
}

TEST_F(HomeRecords, ListingUnderEachFilter)
{
    // Household 1 has two types, 2 has one, and 3 has the link to type 0 that stands for no type.
    // No type 9 is stored.
    addType(3, u"Friends"_s);
    addType(7, u"Work"_s);
    addRoof(1, {{u"RoofName"_s, text("Young")}, {u"sortName"_s, text("Young")}}, {3, 7});
    addRoof(2, {{u"RoofName"_s, text("Anne Brown")}, {u"sortName"_s, text("Brown")}}, {3});
    addRoof(3, {{u"RoofName"_s, text("adams")}, {u"sortName"_s, text("adams")}}, {0});

    // The listing is sorted here because reading and sorting are separate steps. The key is added
    // to each text so that a line is tied to its household.
    auto lines = [](int32_t filter) {
        QList<ListingEntry> entries = readHomeListing(filter);
        sortListing(entries);
        QStringList texts;
        for (const ListingEntry& entry : entries)
            texts.append(u"%1=%2"_s.arg(entry.text).arg(entry.roofNumber));
        return texts;
    };
    // Two things show here: "adams" comes before "Brown", so case does not decide the order, and
    // household 1 appears once although it has two types.
    EXPECT_EQ(lines(HomeAllTypes),
              (QStringList{u"adams=3"_s, u"Brown...Anne Brown=2"_s, u"Young=1"_s}));
    EXPECT_EQ(lines(0), QStringList{u"adams=3"_s});
    EXPECT_EQ(lines(3), (QStringList{u"Brown...Anne Brown=2"_s, u"Young=1"_s}));
    EXPECT_EQ(lines(7), QStringList{u"Young=1"_s});
    EXPECT_TRUE(lines(9).isEmpty());

    // A household whose links all lead to types no longer stored has none.
    addRoof(4, {{u"RoofName"_s, text("Zeta")}, {u"sortName"_s, text("Zeta")}}, {9});
    // No links at all. Filter 0 must find this household too, along with the one linked to type 0
    // and the one linked only to the unknown type 9.
    addRoof(5, {{u"RoofName"_s, text("Omega")}, {u"sortName"_s, text("Omega")}}, {});
    EXPECT_EQ(lines(0), (QStringList{u"adams=3"_s, u"Omega=5"_s, u"Zeta=4"_s}));
    EXPECT_EQ(lines(3), (QStringList{u"Brown...Anne Brown=2"_s, u"Young=1"_s}));
}

TEST_F(HomeRecords, DisplayValues)
{
    // The year 3964 marks a date entered without a year, so only month and day are shown.
    EXPECT_EQ(shownDate(date(3964, 3, 7)), u"3/7"_s);
    EXPECT_EQ(shownDate(date(3964, 12, 25)), u"12/25"_s);
    EXPECT_EQ(shownDate(date(1990, 3, 7)), u"3/7/1990"_s);
    EXPECT_EQ(shownDate(dao::Value()), QString());

    // Today is 4 July 2026.
    EXPECT_EQ(ageCaption(date(1984, 7, 4)), u"Age 42"_s);
    // The birthday is tomorrow, so the 42nd year is not complete: 2026 - 1984 - 1 = 41. A date
    // without a year gives no age at all.
    EXPECT_EQ(ageCaption(date(1984, 7, 5)), u"Age 41"_s);
    EXPECT_EQ(ageCaption(date(3964, 7, 5)), QString());
    EXPECT_EQ(ageCaption(dao::Value()), QString());

    // A List By equal to the name is shown as blank. The comparison is exact, so "smith" beside
    // "Smith" stays visible.
    EXPECT_EQ(shownSortName(text("Smith"), text("Smith")), QString());
    EXPECT_EQ(shownSortName(text("smith"), text("Smith")), u"smith"_s);
    EXPECT_EQ(personLineText(text("Ann"), dao::Value()), u"Ann"_s);
    EXPECT_EQ(personLineText(dao::Value(), dao::Value()), QString());
    // Only the ends of the joined line are trimmed. The space after Ann and the joining space both
    // remain, which makes the two spaces in the middle.
    EXPECT_EQ(personLineText(text(" Ann "), text("Lee ")), u"Ann  Lee"_s);

    // The first number that is not blank wins, in the order phone, cell, fax. Spaces alone count
    // as blank, but the chosen number keeps its own spaces.
    const struct
    {
        QString phone, cell, fax, dial;
    } numbers[] = {
        {u" 555-1 "_s, u"555-2"_s, u""_s, u" 555-1 "_s},
        {u""_s, u"555-2"_s, u"555-3"_s, u"555-2"_s},
        {u"   "_s, u""_s, u"555-3"_s, u"555-3"_s},
        {u" "_s, u" "_s, u"  "_s, u""_s},
    };
    for (const auto& n : numbers)
        EXPECT_EQ(dialNumberFor(n.phone, n.cell, n.fax), n.dial);

    EXPECT_EQ(invalidDateMessage(u"Important Date"_s),
              u"Important Date must be in valid date format or blank.  For example:\r\n"
              " Aug 19, 2026 or 8/19/2026.  Year is optional"_s);
}

TEST_F(HomeRecords, StoredTypesCountAndDescriptions)
{
    addType(3, u"Friends"_s);
    addType(7, u"Family"_s);
    addRoof(1, {{u"RoofName"_s, text("A")}}, {7, 3});
    addRoof(2, {{u"RoofName"_s, text("B")}}, {0});
    addRoof(3, {{u"RoofName"_s, text("C")}}, {});

    const StoredTypes two = readStoredTypes(1, true);
    EXPECT_EQ(two.count, 2);
    // The last type is 3 and not the highest number 7, which agrees with the order of the
    // descriptions: Family (7), then Friends (3).
    EXPECT_EQ(two.lastType, 3);
    EXPECT_EQ(two.descriptions, u"Family, Friends"_s);
    // Type 0 has no RoofType row: it counts only when rows are read alone.
    EXPECT_EQ(readStoredTypes(2, true).count, 0);
    // Read without the descriptions, the link to type 0 is a row like the others and counts as
    // one.
    EXPECT_EQ(readStoredTypes(2, false).count, 1);
    EXPECT_EQ(readStoredTypes(3, false).lastType, 0);
}

TEST_F(HomeRecords, NewHouseholdTakesKeyWithRowAndTypes)
{
    addRoof(4, {{u"RoofName"_s, text("Old")}});
    HouseholdInput in;
    in.name = u"  The Lees "_s;
    in.city = u" Boston "_s;
    in.anniversary = u"8/19"_s;
    // Key 0 asks for a new household. The highest key stored is 4, so the new one gets 5, and the
    // name and city are stored trimmed.
    const int32_t key = storeHousehold(0, in, {3, 7});
    EXPECT_EQ(key, 5);
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 5, u"RoofName"_s).toString(), u"The Lees"_s);
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 5, u"City"_s).toString(), u"Boston"_s);
    // An empty List By stores the name.
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 5, u"sortName"_s).toString(), u"The Lees"_s);
    // "8/19" has no year and is stored under the year 3964, which shownDate later leaves out.
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 5, u"Anniversary"_s).toDateTime().date(),
              QDate(3964, 8, 19));
    EXPECT_EQ(typesOf(5), (QList<int>{3, 7}));
    EXPECT_EQ(count(u"select * from Roof where RoofNumber = 0"_s), 0);
}

TEST_F(HomeRecords, ChangedHouseholdReplacesTypesAndComesBackWhenGone)
{
    addRoof(8, {{u"RoofName"_s, text("Old")}, {u"sortName"_s, text("Old")}}, {3, 7});
    HouseholdInput in;
    in.name = u"New"_s;
    in.sortName = u"Lee"_s;
    // The new list replaces the old links: 3 goes, 7 stays as a single row and 9 is added.
    EXPECT_EQ(storeHousehold(8, in, {7, 9}), 8);
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 8, u"sortName"_s).toString(), u"Lee"_s);
    EXPECT_EQ(typesOf(8), (QList<int>{7, 9}));
    // An empty list is stored as one link to type 0, so a saved household still has a row in
    // RoofTypeAssignment.
    EXPECT_EQ(storeHousehold(8, in, {}), 8);
    EXPECT_EQ(typesOf(8), QList<int>{0});

    // Only the Roof row is removed. Saving under key 8 must then create the row again with that
    // same number.
    MainDatabase.execute(u"delete from Roof"_s);
    EXPECT_EQ(storeHousehold(8, in, {}), 8);
    EXPECT_EQ(count(u"select * from Roof where RoofNumber = 8"_s), 1);
}

TEST_F(HomeRecords, FailedHouseholdWriteLeavesNothing)
{
    addRoof(2, {{u"RoofName"_s, text("Kept")}}, {3});
    HouseholdInput in;
    in.name = QString(60, u'x');  // longer than RoofName holds
    // A failed change throws to the caller. The old name and the old type link must both survive,
    // so the row and its links are written together or not at all.
    EXPECT_ANY_THROW(storeHousehold(2, in, {7}));
    EXPECT_EQ(field(u"Roof"_s, u"RoofNumber"_s, 2, u"RoofName"_s).toString(), u"Kept"_s);
    EXPECT_EQ(typesOf(2), QList<int>{3});

    // A failed add takes another way out than a failed change: it is reported by a prompt, and
    // after Ignore the result is 0 for no key.
    test::scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(storeHousehold(0, in, {7}), 0);
    EXPECT_EQ(count(u"select * from Roof"_s), 1);
    EXPECT_EQ(count(u"select * from RoofTypeAssignment"_s), 1);
}

TEST_F(HomeRecords, PersonAddChangeAndMissingRow)
{
    addRoof(1, {{u"RoofName"_s, text("Lee")}});
    addPerson(1, 6, {{u"FirstName"_s, text("Ann")}});
    PersonInput in;
    in.firstName = u" Bob "_s;
    in.birthDate = u"8/19"_s;
    // Key 0 adds. Person 6 is the highest stored, so Bob becomes 7, and the month and day of
    // "8/19" also go into columns of their own.
    const int32_t added = storePerson(1, 0, in);
    EXPECT_EQ(added, 7);
    EXPECT_EQ(field(u"Person"_s, u"PersonNumber"_s, 7, u"FirstName"_s).toString(), u"Bob"_s);
    EXPECT_EQ(field(u"Person"_s, u"PersonNumber"_s, 7, u"BirthMonthNumber"_s).toLongLong(), 8);
    EXPECT_EQ(field(u"Person"_s, u"PersonNumber"_s, 7, u"BirthDayNumber"_s).toLongLong(), 19);

    // An empty date on a change must clear what is derived from it too: BirthDate becomes Null and
    // the month number 0.
    in.birthDate = QString();
    EXPECT_EQ(storePerson(1, 6, in), 6);
    EXPECT_EQ(field(u"Person"_s, u"PersonNumber"_s, 6, u"FirstName"_s).toString(), u"Bob"_s);
    EXPECT_TRUE(field(u"Person"_s, u"PersonNumber"_s, 6, u"BirthDate"_s).isNull());
    EXPECT_EQ(field(u"Person"_s, u"PersonNumber"_s, 6, u"BirthMonthNumber"_s).toLongLong(), 0);

    // A stale individual key adds a new row under the household.
    EXPECT_EQ(storePerson(1, 40, in), 8);
    // Persons 6, 7 and 8: the stale key 40 led to one more row and changed none of the others.
    EXPECT_EQ(readPersonLines(1).size(), 3);
}

TEST_F(HomeRecords, HouseholdDeleteTakesEverythingInOneGo)
{
    addRoof(1, {{u"RoofName"_s, text("A")}}, {3, 7});
    addRoof(2, {{u"RoofName"_s, text("B")}}, {3});
    addPerson(1, 1, {{u"FirstName"_s, text("Ann")}});
    addPerson(1, 2, {{u"FirstName"_s, text("Bob")}});
    addPerson(2, 3, {{u"FirstName"_s, text("Cy")}});
    EXPECT_TRUE(deleteHousehold(1));
    EXPECT_EQ(count(u"select * from Roof where RoofNumber = 1"_s), 0);
    EXPECT_EQ(count(u"select * from RoofTypeAssignment where RoofNumber = 1"_s), 0);
    EXPECT_EQ(count(u"select * from Person where RoofNumber = 1"_s), 0);
    EXPECT_EQ(count(u"select * from Person"_s), 1);
    // The household is already gone, so a second delete reports false.
    EXPECT_FALSE(deleteHousehold(1));

    deletePersons({3});
    EXPECT_EQ(count(u"select * from Person"_s), 0);
}

TEST(HomeLayout, LetterButtonsFillTheListingHeight)
{
    // Thirteen buttons share 5100: 5100 / 13 is 392 in whole numbers, and each button is 10 less
    // than that step, 382. The last one starts at 1200 + 4704 = 5904 and ends at 6286, just inside
    // the listing's end at 6300.
    const LetterButtonLayout layout = letterButtonLayout(1200, 5100);
    EXPECT_EQ(layout.height, 382);
    ASSERT_EQ(layout.tops.size(), 13);
    EXPECT_EQ(layout.tops.first(), 1200);
    EXPECT_EQ(layout.tops.at(1), 1200 + 392);
    EXPECT_EQ(layout.tops.last(), 1200 + 12 * 392);
}

TEST(HomeLayout, PlacementFromOptions)
{
    QMap<int, double> stored;
    auto option = [&](int32_t number, int32_t fallback) {
        return stored.contains(number) ? stored.value(number) : double(fallback);
    };
    // With nothing stored the window takes nine tenths of the area and is centred: 0.9 * 15000 =
    // 13500, and the 1500 left over puts 750 on each side.
    WindowPlacement p = homeWindowPlacement(15000, 10000, option);
    EXPECT_EQ(p.width, 13500);
    EXPECT_EQ(p.height, 9000);
    EXPECT_EQ(p.left, 750);
    EXPECT_EQ(p.top, 500);
    EXPECT_EQ(p.state, 0);

    // Negative positions become 0. Halves round to the even number, so 8000.5 gives 8000 and
    // 6001.5 gives 6002. State 1 is not restored and becomes 0, while state 2 below is kept.
    stored = {{700, -300}, {701, -5}, {702, 8000.5}, {703, 6001.5}, {710, 1}};
    p = homeWindowPlacement(15000, 10000, option);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.width, 8000);
    EXPECT_EQ(p.height, 6002);
    EXPECT_EQ(p.state, 0);
    stored[710] = 2;
    EXPECT_EQ(homeWindowPlacement(15000, 10000, option).state, 2);
}

} // namespace
} // namespace pendrel

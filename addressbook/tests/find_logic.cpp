// The Find windows' logic without a screen: the wildcard patterns, the
// columns each field box searches per edition and level, the result lines
// read from a database, and what a chosen line hands to the address book.

#include "addressbook/find/findpattern.h"
#include "addressbook/find/findresults.h"
#include "addressbook/find/findterms.h"
#include "find_fixture.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {

// gtest finds PrintTo through the namespace of its argument, so both printers stand in pendrel
// itself; inside the unnamed namespace below they would not be found and a failure would print raw
// bytes.
void PrintTo(const FindRow& row, std::ostream* out)
{
    *out << '"' << row.text.toStdString() << "\" " << row.itemData;
}

void PrintTo(const FoundHit& hit, std::ostream* out)
{
    *out << hit.roofNumber << " \"" << hit.personName.toStdString() << '"';
}

namespace {

using test::FindDatabase;

// ---------------------------------------------------------------- patterns

struct PatternCase
{
    const char16_t* searchText;   // as typed, found anywhere in the value
    const char16_t* value;
    bool found;
};

class Wildcards : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Wildcards, SearchTextFindsValue)
{
    const PatternCase& c = GetParam();
    const FindPattern pattern(FindPattern::containing(QString::fromUtf16(c.searchText)));
    EXPECT_EQ(pattern.matches(QString::fromUtf16(c.value)), c.found)
        << QString::fromUtf16(c.searchText).toStdString() << " in "
        << QString::fromUtf16(c.value).toStdString();
    // The UTF-8 path has to give the same answer as the UTF-16 one. Its length counts bytes, not
    // characters: "ÉMILE Zola" has 10 characters but 11 bytes.
    const QByteArray utf8 = QString::fromUtf16(c.value).toUtf8();
    EXPECT_EQ(pattern.matchesUtf8(utf8.constData(), int(utf8.size())), c.found);
}

// Lists and ranges ignore case, so [a-c] takes the B of MBX and [!a] refuses the A of Ann, while
// Jenny Lynn matches at "enn". A "-" last in a list stands for itself. ß counts as two letters,
// which is why "Strase" with one s is not found in Straße but "Str*sse" is. Two apostrophes are
// looked for as two and not read as one escaped quote. The Kelvin sign U+212A folds to k, so "kim"
// is found.
INSTANTIATE_TEST_SUITE_P(
    Find, Wildcards,
    ::testing::Values(
        // plain text anywhere, without regard to case
        PatternCase{u"smith", u"The SMITH Family", true},
        PatternCase{u"smith", u"Smyth", false},
        PatternCase{u"émile", u"ÉMILE Zola", true},
        // "*" any run, "?" one character, "#" one digit
        PatternCase{u"Sm*th", u"Smooth", true},
        PatternCase{u"J?n", u"Jon", true},
        PatternCase{u"J?n", u"Jn", false},
        PatternCase{u"555-##", u"555-12", true},
        PatternCase{u"555-##", u"555-1a", false},
        // lists, ranges and their negation
        PatternCase{u"[bc]ob", u"Cob", true},
        PatternCase{u"[bc]ob", u"Rob", false},
        PatternCase{u"M[a-c]x", u"MBX", true},
        PatternCase{u"M[a-c]x", u"Mdx", false},
        PatternCase{u"[!a]nn", u"Ann", false},
        PatternCase{u"[!a]nn", u"Jenny Lynn", true},
        PatternCase{u"x[a-]y", u"x-y", true},
        PatternCase{u"[*]", u"a*b", true},
        PatternCase{u"[*]", u"ab", false},
        // a "[" without its "]" and a lone "]" stand for themselves
        PatternCase{u"a[b", u"xa[bx", true},
        PatternCase{u"a[b", u"ab", false},
        PatternCase{u"[", u"[draft]", true},
        PatternCase{u"]", u"no brackets", false},
        PatternCase{u"b]", u"[b]", true},
        // an apostrophe is an ordinary character
        PatternCase{u"O'Brien", u"Pat O'Brien", true},
        PatternCase{u"O'Brien", u"OBrien", false},
        PatternCase{u"'", u"it's", true},
        PatternCase{u"''", u"it's", false},
        // "%" and "_" of SQL mean nothing here
        PatternCase{u"100%", u"1000", false},
        PatternCase{u"a_b", u"axb", false},
        PatternCase{u"a_b", u"a_b", true},
        // plain text after false starts in either case, at the very end, longer
        // than the value, led by a character that is no letter
        PatternCase{u"doe", u"Dd dO DoE", true},
        PatternCase{u"doe", u"Dodo Dove", false},
        PatternCase{u"lee", u"Ashley Lee", true},
        PatternCase{u"leeann", u"Lee", false},
        PatternCase{u"-12", u"555-0100 555-12", true},
        // a letter beyond ASCII far into the value, and one that folds to ASCII
        PatternCase{u"zola", u"abcdefghij \u00C9mile ZOLA", true},
        PatternCase{u"kim", u"Dr. \u212Aim Lee", true},
        // letters as the listing orders them: by their base letters, ß as "ss"
        PatternCase{u"Strasse", u"Hauptstra\u00DFe 5", true},
        PatternCase{u"stra\u00DFe", u"HAUPTSTRASSE 5", true},
        PatternCase{u"Stra\u00DFe", u"Stra\u00DFe", true},
        PatternCase{u"Strase", u"Stra\u00DFe", false},
        PatternCase{u"lukasz", u"\u0141ukasz Nowak", true},
        PatternCase{u"orsted", u"\u00D8rsted", true},
        PatternCase{u"Str*sse", u"Stra\u00DFe", true}));

// ---------------------------------------------------------------- terms

struct TermCase
{
    const char* what;
    FindEdition edition;
    FindLevel level;
    QStringList ticked;
    QStringList columns;         // columns searched, in order
    bool placeholderFirst;       // first term looks for the placeholder
};

// Read from findBoxes, so the "all" cases also take in a box added to the table later and fail if
// it searches a column not listed.
QStringList allBoxes(FindEdition edition)
{
    QStringList names;
    for (const FindBox& box : findBoxes(edition))
        names.append(box.name);
    return names;
}

TEST(FindTerms, ColumnsPerBoxAndLevel)
{
    const FindEdition home = FindEdition::Home;
    const FindEdition office = FindEdition::Office;
    const FindLevel roof = FindLevel::Households;
    const FindLevel person = FindLevel::Individuals;
    // The name column heads each list, even with Name unticked: RoofName for households, FirstName
    // for individuals. Unticked, it looks for the placeholder instead of the text, so a box with
    // no column at that level, such as Work for Home households, still leaves one term. The Phone
    // box searches WorkPhone for Home individuals, and the Name box of Office covers RoofName and
    // the three name parts of a household.
    const TermCase cases[] = {
        {"home roof all", home, roof, allBoxes(home),
         {u"RoofName"_s, u"Address1"_s, u"Address2"_s, u"City"_s, u"State"_s, u"Zip"_s,
          u"Country"_s, u"Phone"_s, u"Cell"_s, u"Fax"_s, u"Email"_s, u"Notes"_s},
         false},
        {"home person all", home, person, allBoxes(home),
         {u"FirstName"_s, u"LastName"_s, u"Work"_s, u"WorkPhone"_s, u"Email"_s, u"Notes"_s},
         false},
        {"home roof work only", home, roof, {u"chkWork"_s}, {u"RoofName"_s}, true},
        {"home person no name", home, person, {u"chkPhone"_s, u"chkCity"_s},
         {u"FirstName"_s, u"WorkPhone"_s}, true},
        {"home roof name city", home, roof, {u"chkName"_s, u"chkCity"_s},
         {u"RoofName"_s, u"City"_s}, false},
        {"office roof all", office, roof, allBoxes(office),
         {u"RoofName"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s, u"Address1"_s,
          u"Address2"_s, u"City"_s, u"State"_s, u"Zip"_s, u"Country"_s, u"Phone"_s, u"Office"_s,
          u"Cell"_s, u"Fax"_s, u"Email"_s, u"Email2"_s, u"Notes"_s, u"JobTitle"_s, u"Company"_s,
          u"Pager"_s, u"OtherPhone"_s, u"Website"_s, u"Custom1"_s, u"Custom2"_s, u"Custom3"_s,
          u"Custom4"_s, u"Custom5"_s},
         false},
        {"office person all", office, person, allBoxes(office),
         {u"FirstName"_s, u"LastName"_s, u"Phone"_s, u"Office"_s, u"WorkPhone"_s, u"Cell"_s,
          u"Fax"_s, u"Email"_s, u"Email2"_s, u"Notes"_s, u"JobTitle"_s, u"Pager"_s,
          u"OtherPhone"_s, u"Website"_s, u"Custom1"_s, u"Custom2"_s, u"Custom3"_s, u"Custom4"_s,
          u"Custom5"_s},
         false},
        {"office roof city no name", office, roof, {u"chkCity"_s}, {u"RoofName"_s, u"City"_s},
         true},
        {"office person household-only boxes", office, person,
         {u"chkCompany"_s, u"chkAddress"_s, u"chkCountry"_s}, {u"FirstName"_s}, true},
        {"office person name", office, person, {u"chkName"_s},
         {u"FirstName"_s, u"LastName"_s}, false},
    };
    for (const TermCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes go in as a set, which has no order, so the order of the terms can't depend on
        // the order of ticking.
        const QList<SearchTerm> terms = searchTerms(
            c.edition, c.level, QSet<QString>(c.ticked.begin(), c.ticked.end()), u"ann"_s);
        QStringList columns;
        for (const SearchTerm& term : terms)
            columns.append(term.column);
        EXPECT_EQ(columns, c.columns);
        ASSERT_FALSE(terms.isEmpty());
        // Only the first term may carry the placeholder; the loop after it expects the typed text
        // between two stars in every other one.
        EXPECT_EQ(terms.first().pattern,
                  c.placeholderFirst ? u"*zz69zwo6oz*"_s : u"*ann*"_s);
        for (qsizetype i = 1; i < terms.size(); ++i)
            EXPECT_EQ(terms[i].pattern, u"*ann*"_s);
    }
}

TEST(FindTerms, StatementBindsTheTextAsParameters)
{
    const QList<SearchTerm> terms =
        searchTerms(FindEdition::Office, FindLevel::Households, {u"chkCity"_s}, u"O'Neil"_s);
    const SearchStatement statement = searchStatement(FindLevel::Households, terms);
    // One findlike per term, joined by "or", with the pattern as a "?" before its column. Since
    // the text never becomes part of the SQL, the apostrophe in O'Neil needs no doubling.
    EXPECT_EQ(statement.sql,
              u"select * from Roof where findlike(?, [RoofName]) or findlike(?, [City])"_s);
    ASSERT_EQ(statement.params.size(), 2);
    EXPECT_EQ(statement.params[0].toString(), u"*zz69zwo6oz*"_s);
    EXPECT_EQ(statement.params[1].toString(), u"*O'Neil*"_s);
}

// ---------------------------------------------------------------- results

class FindResults : public FindDatabase
{
protected:
    void SetUp() override
    {
        // Opens MainDatabase, which the rows below are written to, so it has to come first.
        FindDatabase::SetUp();
        addHousehold(1, {{u"RoofName"_s, u"The Smith Family"_s}, {u"sortName"_s, u"Smith"_s},
                         {u"LastName"_s, u"Smith"_s}, {u"FirstName"_s, u"John"_s},
                         {u"MiddleName"_s, u"Q"_s}, {u"City"_s, u"Boston"_s},
                         {u"Office"_s, u"555-1000"_s}});
        // Has a company but no first or last name, which makes Office list it by the company.
        addHousehold(2, {{u"RoofName"_s, u"Acme"_s}, {u"sortName"_s, u"Acme"_s},
                         {u"Company"_s, u"Acme Tools"_s}, {u"City"_s, u"Austin"_s}});
        addHousehold(3, {{u"RoofName"_s, u"Pat O'Brien"_s}, {u"LastName"_s, u"O'Brien"_s},
                         {u"FirstName"_s, u"Pat"_s}});
        addIndividual(1, 10, {{u"FirstName"_s, u"Mary"_s}, {u"LastName"_s, u"Smith"_s},
                              {u"WorkPhone"_s, u"555-2000"_s}, {u"work"_s, u"Boston Bank"_s}});
        addIndividual(1, 11, {{u"FirstName"_s, u"Tom"_s}, {u"LastName"_s, u"Jones"_s}});
        // Household 99 is never added, so this individual has no household to be listed under or
        // to lead to.
        addIndividual(99, 12, {{u"FirstName"_s, u"Ann"_s}, {u"LastName"_s, u"Smithers"_s}});
    }

    // Sorted results let the tests compare whole lists. The caller sets CachedOfficeEdition to
    // match the edition it passes; this helper does not, and the fixture's TearDown turns it back
    // off.
    static QList<FindRow> search(FindEdition edition, bool households, bool individuals,
                                 const QStringList& ticked, const QString& text)
    {
        FindRequest request{households, individuals,
                            QSet<QString>(ticked.begin(), ticked.end()), text};
        QList<FindRow> rows = findRows(MainDatabase, edition, request);
        sortFindRows(rows);
        return rows;
    }
};

TEST_F(FindResults, HomeLinesAndKeys)
{
    CachedOfficeEdition = false;
    // The outer spaces of the text have to be dropped, as no row holds them around the name.
    const QList<FindRow> rows =
        search(FindEdition::Home, true, true, {u"chkName"_s}, u"  smith "_s);
    // A Home line is sort name, three dots and household name; an individual adds seven dots and
    // their own name. The key is the household's number, negative for an individual: Mary has
    // person number 10 but gets -1. Without a household the line is the bare name and the key 0.
    const QList<FindRow> expected{
        {u"Ann Smithers"_s, 0},                                  // household missing
        {u"Smith...The Smith Family"_s, 1},
        {u"Smith...The Smith Family.......Mary Smith"_s, -1},
    };
    EXPECT_EQ(rows, expected);

    // sortName equal to the name, and a missing sort name
    addHousehold(4, {{u"RoofName"_s, u"Nameless"_s}});
    // Household 2 has Acme as both sort name and name, so it is shown once instead of as
    // "Acme...Acme".
    EXPECT_EQ(search(FindEdition::Home, true, false, {u"chkName"_s}, u"acme"_s),
              (QList<FindRow>{{u"Acme"_s, 2}}));
    // A missing sort name leaves its place empty and the three dots stay in front.
    EXPECT_EQ(search(FindEdition::Home, true, false, {u"chkName"_s}, u"nameless"_s),
              (QList<FindRow>{{u"...Nameless"_s, 4}}));
}

TEST_F(FindResults, OfficeLinesAndKeys)
{
    CachedOfficeEdition = true;
    const QList<FindRow> rows =
        search(FindEdition::Office, true, true, {u"chkName"_s}, u"smith"_s);
    // Office lines start with "Last, First Middle", and an individual follows after " ... ".
    // Mary's key is 1, the plain household number, and not -1 as in Home.
    const QList<FindRow> expected{
        {u"Smith, John Q"_s, 1},
        {u"Smith, John Q ... Smith, Mary"_s, 1},
        {u"Smithers, Ann"_s, 0},                                  // household missing
    };
    EXPECT_EQ(rows, expected);
    // A household without a name part is listed by its company.
    EXPECT_EQ(search(FindEdition::Office, true, false, {u"chkCity"_s}, u"austin"_s),
              (QList<FindRow>{{u"Acme Tools"_s, 2}}));
}

TEST_F(FindResults, LettersAreFoundAsTheListingOrdersThem)
{
    addHousehold(4, {{u"RoofName"_s, u"Anna Groß"_s}, {u"sortName"_s, u"Groß"_s},
                     {u"LastName"_s, u"Groß"_s}, {u"FirstName"_s, u"Anna"_s},
                     {u"Address1"_s, u"Hauptstraße 5"_s}});
    addHousehold(5, {{u"RoofName"_s, u"Sam Gross"_s}, {u"sortName"_s, u"Gross"_s},
                     {u"LastName"_s, u"Gross"_s}, {u"FirstName"_s, u"Sam"_s},
                     {u"Address1"_s, u"Main Street"_s}});
    CachedOfficeEdition = false;
    // "strasse" has to match the "straße" of Hauptstraße 5, while Main Street of household 5 stays
    // out.
    EXPECT_EQ(search(FindEdition::Home, true, false, {u"chkAddress"_s}, u"strasse"_s),
              (QList<FindRow>{{u"Groß...Anna Groß"_s, 4}}));
    CachedOfficeEdition = true;
    // ß equals ss in sorting too, so the first names decide: Anna comes before Sam.
    EXPECT_EQ(search(FindEdition::Office, true, false, {u"chkName"_s}, u"Groß"_s),
              (QList<FindRow>{{u"Groß, Anna"_s, 4}, {u"Gross, Sam"_s, 5}}));
}

TEST_F(FindResults, FieldsDifferBetweenEditionsAndLevels)
{
    struct Case
    {
        const char* what;
        FindEdition edition;
        bool households, individuals;
        QStringList ticked;
        QString text;
        QList<qint32> keys;   // item data of the lines, sorted
    };
    // With Name unticked the placeholder is searched for as well, but no row here contains it, so
    // the keys come from the ticked box alone. "office work" gives 1 twice: household 1 through
    // Office 555-1000 and Mary through WorkPhone 555-2000. "555-#0" matches the start of 555-1000,
    // the # taking the 1. "Smith[" looks for a real bracket, which no name has.
    const Case cases[] = {
        // Work: Home individuals by their work; Office households by Office
        // and individuals by WorkPhone
        {"home work", FindEdition::Home, true, true, {u"chkWork"_s}, u"boston bank"_s, {-1}},
        {"home work roof", FindEdition::Home, true, false, {u"chkWork"_s}, u"555"_s, {}},
        {"office work", FindEdition::Office, true, true, {u"chkWork"_s}, u"555-"_s, {1, 1}},
        // Home phone searches an individual's work phone
        {"home phone", FindEdition::Home, false, true, {u"chkPhone"_s}, u"555-2"_s, {-1}},
        // Office Name finds households by their first, middle and last name
        {"office name roof", FindEdition::Office, true, false, {u"chkName"_s}, u"john"_s, {1}},
        {"home name roof", FindEdition::Home, true, false, {u"chkName"_s}, u"john"_s, {}},
        // City finds households only
        {"office city", FindEdition::Office, true, true, {u"chkCity"_s}, u"bost"_s, {1}},
        // apostrophe and wildcards through the database
        {"apostrophe", FindEdition::Office, true, false, {u"chkName"_s}, u"O'Brien"_s, {3}},
        {"list", FindEdition::Office, true, false, {u"chkCity"_s}, u"[ab]ust"_s, {2}},
        {"digit", FindEdition::Office, true, false, {u"chkWork"_s}, u"555-#0"_s, {1}},
        {"open bracket", FindEdition::Office, true, false, {u"chkName"_s}, u"Smith["_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CachedOfficeEdition = c.edition == FindEdition::Office;
        QList<qint32> keys;
        for (const FindRow& row : search(c.edition, c.households, c.individuals, c.ticked, c.text))
            keys.append(row.itemData);
        EXPECT_EQ(keys, c.keys);
    }
}

TEST_F(FindResults, PlaceholderFindsItsOwnText)
{
    // With Name unticked the placeholder is looked for in the name column, so rows that contain it
    // come up although nobody typed it. The individual's capitals and leading x show that it is
    // matched anywhere and without regard to case.
    addHousehold(5, {{u"RoofName"_s, u"zz69zwo6oz club"_s}, {u"City"_s, u"Nowhere"_s}});
    addIndividual(5, 20, {{u"FirstName"_s, u"xZZ69ZWO6OZ"_s}, {u"LastName"_s, u"Doe"_s}});
    for (FindEdition edition : {FindEdition::Home, FindEdition::Office}) {
        CachedOfficeEdition = edition == FindEdition::Office;
        const QList<FindRow> rows = search(edition, true, true, {u"chkCity"_s}, u"boston"_s);
        QList<qint32> keys;
        // Home marks individuals with a negative key and Office does not; dropping the sign lets
        // one expected list serve both.
        for (const FindRow& row : rows)
            keys.append(row.itemData < 0 ? -row.itemData : row.itemData);
        std::sort(keys.begin(), keys.end());
        // Boston by City (Office households), the placeholder household and
        // individual
        EXPECT_EQ(keys, (QList<qint32>{1, 5, 5})) << int(edition);
    }
}

TEST_F(FindResults, SortIgnoresCaseAndKeepsEqualLinesInOrder)
{
    QList<FindRow> rows{{u"beta"_s, 1}, {u"Alpha"_s, 2}, {u"alpha"_s, 3}, {u"ALPHA"_s, 4}};
    sortFindRows(rows);
    // The three spellings of alpha count as equal and keep their order 2, 3, 4 from the input,
    // while beta moves behind them; an unstable sort could mix them.
    EXPECT_EQ(rows, (QList<FindRow>{{u"Alpha"_s, 2}, {u"alpha"_s, 3}, {u"ALPHA"_s, 4},
                                    {u"beta"_s, 1}}));
}

// ---------------------------------------------------------------- hand-over

TEST(FindHandOver, HomeAndOffice)
{
    struct Case
    {
        FindRow row;
        FoundHit home;
    };
    // Home splits at the first run of seven dots and takes all that follows as the person's name;
    // the number loses its sign. Three dots do not split. The split does not depend on the sign:
    // key 7 with "Wait.......Co...Wait.......Co" still yields the name "Co...Wait.......Co".
    const Case cases[] = {
        {{u"Smith...The Smith Family"_s, 1}, {1, {}}},
        {{u"Smith...The Smith Family.......Mary Smith"_s, -1}, {1, u"Mary Smith"_s}},
        {{u"Ann Smithers"_s, 0}, {0, {}}},
        {{u"Nothing Found"_s, 0}, {0, {}}},
        // seven dots inside the household's own line come first
        {{u"Wait.......Co...Wait.......Co"_s, 7}, {7, u"Co...Wait.......Co"_s}},
        {{u"Wait.......Co.......Al Bo"_s, -7}, {7, u"Co.......Al Bo"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.text.toStdString());
        EXPECT_EQ(homeHandOver(c.row), c.home);
        // Office passes the item data on as it is, so -1 stays -1, and leaves the name empty
        // whatever the line says.
        EXPECT_EQ(officeHandOver(c.row), (FoundHit{c.row.itemData, {}}));
    }
}

} // namespace
} // namespace pendrel

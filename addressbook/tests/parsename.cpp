// Splitting typed names into title, first, middle and last name and suffix.

#include "foundation/names/parsename.h"

#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pendrel {

// Kept in the namespace of ParsedName because GoogleTest finds PrintTo by argument-dependent
// lookup; anywhere else a failed comparison would not print the seven parts. They appear in the
// order the expected rows list them, so both sides can be read across.
void PrintTo(const ParsedName& n, std::ostream* os)
{
    *os << '[' << n.title.toStdString() << " | " << n.firstName.toStdString() << " | "
        << n.middleName.toStdString() << " | " << n.lastName.toStdString() << " | "
        << n.suffix.toStdString() << " | " << n.afterComma.toStdString() << " | "
        << n.storedLastName.toStdString() << ']';
}

} // namespace pendrel

using namespace pendrel;

namespace {

// One row for the two cutting functions: the text passed in, the word that should come back and
// what should be left in the remainder variable.
struct WordCase
{
    const char* text;
    const char* word;
    const char* remainder;
};

struct NameCase
{
    const char* name;
    // title / first / middle / last alone / suffix / after comma / stored last
    ParsedName expected;
};

// Shows a failing parameter as its quoted input, so leading and trailing spaces stay visible.
// Without it GoogleTest would fall back to dumping the bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

// An empty literal gives an empty QString, and Qt treats null and empty strings as equal, so a ""
// in a table matches either kind of result.
QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The arguments follow the field order of ParsedName. All seven have the same type, so two swapped
// values still compile and show up only as a failing row.
ParsedName parts(const char* title, const char* first, const char* middle, const char* last,
                 const char* suffix, const char* afterComma, const char* stored)
{
    return {s(title), s(first), s(middle), s(last), s(suffix), s(afterComma), s(stored)};
}

} // namespace

TEST(CutWord, SplitsAtFirstSpaceOnly)
{
    // Outer spaces and the whole run after the first word go, but spacing further on is kept: "
    // John   Q  Smith  " leaves "Q  Smith" with its double space. A single word leaves an empty
    // remainder.
    const WordCase cases[] = {
        {"John Q Smith", "John", "Q Smith"},
        {"   John   Q  Smith  ", "John", "Q  Smith"},
        {"Cher", "Cher", ""},
        {"", "", ""},
        {"    ", "", ""},
        {"John\tSmith Jones", "John\tSmith", "Jones"},  // only spaces separate
    };
    // The EXPECT checks do not stop the loop, so the streamed text is what tells which row failed.
    for (const WordCase& c : cases) {
        // Starts non-empty to prove that the call overwrites the remainder even when nothing is
        // left, as for "Cher" or blank input.
        QString rest = QStringLiteral("stale");
        EXPECT_EQ(CutWord(s(c.text), rest), s(c.word)) << c.text;
        EXPECT_EQ(rest, s(c.remainder)) << c.text;
    }
}

TEST(CutLastWord, SplitsAtLastSpaceOnly)
{
    // The mirror case: the run of spaces before the last word is dropped and earlier spacing
    // survives, so "  John  Q   Smith  " gives "Smith" and "John  Q". A lone word counts as the
    // last word.
    const WordCase cases[] = {
        {"John Q Smith", "Smith", "John Q"},
        {"  John  Q   Smith  ", "Smith", "John  Q"},
        {"Cher", "Cher", ""},
        {"", "", ""},
        {"   ", "", ""},
        {"John Smith\tJones", "Smith\tJones", "John"},
    };
    for (const WordCase& c : cases) {
        QString rest = QStringLiteral("stale");
        EXPECT_EQ(CutLastWord(s(c.text), rest), s(c.word)) << c.text;
        EXPECT_EQ(rest, s(c.remainder)) << c.text;
    }
}

// Callers may peel words off one string in place, so writing the remainder must not spoil the word
// being returned.
TEST(CutWord, TextAndRemainderMayBeOneVariable)
{
    QString work = QStringLiteral("John Q Smith");
    EXPECT_EQ(CutWord(work, work), u"John");
    EXPECT_EQ(work, u"Q Smith");
    // Continues from the "Q Smith" left by the first cut, so these steps depend on their order.
    EXPECT_EQ(CutLastWord(work, work), u"Smith");
    EXPECT_EQ(work, u"Q");
}

// Holds no state; it ties the parameter type to the one test body that the named tables below
// share.
class ParseNameTable : public ::testing::TestWithParam<NameCase>
{
};

// Each table row runs as its own numbered test, so one failing row does not hide the others.
// Inserting a row shifts the numbers of those after it.
TEST_P(ParseNameTable, Parts)
{
    // Compares all the parts at once, so a row also fails when text lands in a field that should
    // be empty.
    EXPECT_EQ(ParseName(s(GetParam().name)), GetParam().expected) << GetParam().name;
}

// The last word becomes the last name, the first word the first name, and what lies between the
// middle name. A lone word is therefore a last name, and a tab does not split words.
INSTANTIATE_TEST_SUITE_P(
    PlainNames, ParseNameTable,
    ::testing::Values(
        NameCase{"John Smith", parts("", "John", "", "Smith", "", "", "Smith")},
        NameCase{"  John   Q  Smith ", parts("", "John", "Q", "Smith", "", "", "Smith")},
        NameCase{"Cher", parts("", "", "", "Cher", "", "", "Cher")},
        NameCase{"", parts("", "", "", "", "", "", "")},
        NameCase{"     ", parts("", "", "", "", "", "", "")},
        NameCase{"J. R. Smith", parts("", "J.", "R.", "Smith", "", "", "Smith")},
        NameCase{"John\tSmith", parts("", "", "", "John\tSmith", "", "", "John\tSmith")}));

// A couple form at the start is stored as its table spells it, whatever was
// typed; the "&" form needs its final period.
INSTANTIATE_TEST_SUITE_P(
    CoupleTitles, ParseNameTable,
    ::testing::Values(
        NameCase{"Mr. and Mrs. John Smith", parts("Mr. and Mrs.", "John", "", "Smith", "", "", "Smith")},
        NameCase{"MR. AND MRS. JOHN SMITH", parts("Mr. and Mrs.", "JOHN", "", "SMITH", "", "", "SMITH")},
        NameCase{"Mr. and Mrs John Smith", parts("Mr. and Mrs", "John", "", "Smith", "", "", "Smith")},
        NameCase{"mr and mrs. John Smith", parts("Mr and Mrs.", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Mr. & Mrs. John Smith", parts("Mr. & Mrs.", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Mr and Mrs John Smith", parts("Mr and Mrs", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Mr & Mrs John Smith", parts("Mr & Mrs", "John", "", "Smith", "", "", "Smith")},
        NameCase{"MR&MRS John Smith", parts("Mr&Mrs", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Mr. and Mrs.", parts("Mr. and Mrs.", "", "", "", "", "", "")},
        NameCase{"Mr. & Mrs John Smith", parts("", "Mr. & Mrs", "John", "Smith", "", "", "Smith")},
        NameCase{"John Mr and Mrs Smith", parts("", "John", "Mr and Mrs", "Smith", "", "", "Smith")},
        // A title word after the couple form replaces it.
        NameCase{"Mr. and Mrs. Dr. Smith", parts("Dr.", "", "", "Smith", "", "", "Smith")}));

// Title words are found anywhere in the title list text, pieces of it too.
INSTANTIATE_TEST_SUITE_P(
    TitleWords, ParseNameTable,
    ::testing::Values(
        NameCase{"Dr. John Q. Public Jr.", parts("Dr.", "John", "Q.", "Public", "Jr.", "", "Public Jr.")},
        NameCase{"DR. Jane Doe", parts("DR.", "Jane", "", "Doe", "", "", "Doe")},
        NameCase{"Rev John Smith", parts("Rev", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Sir Smith", parts("Sir", "", "", "Smith", "", "", "Smith")},
        NameCase{"Ev Smith", parts("Ev", "", "", "Smith", "", "", "Smith")},
        NameCase{"Mi Smith", parts("Mi", "", "", "Smith", "", "", "Smith")},
        NameCase{"M. Smith", parts("", "M.", "", "Smith", "", "", "Smith")},  // an initial
        NameCase{"M Smith", parts("", "M", "", "Smith", "", "", "Smith")}));

// Particles join the word after them, and case matters: "De La Cruz" is one last name, while "de
// la" stays a middle name. "and" or "&" between first names keeps both in the first name, whereas
// a closing "Family" joins the word before it.
INSTANTIATE_TEST_SUITE_P(
    ParticlesAndPhrases, ParseNameTable,
    ::testing::Values(
        NameCase{"Maria De La Cruz", parts("", "Maria", "", "De La Cruz", "", "", "De La Cruz")},
        NameCase{"Juan de la Cruz", parts("", "Juan", "de la", "Cruz", "", "", "Cruz")},
        NameCase{"Pieter Van De Berg", parts("", "Pieter", "", "Van De Berg", "", "", "Van De Berg")},
        NameCase{"Mary O' Brien", parts("", "Mary", "", "O' Brien", "", "", "O' Brien")},
        NameCase{"Jean St. Pierre", parts("", "Jean", "", "St. Pierre", "", "", "St. Pierre")},
        NameCase{"John and Mary Smith", parts("", "John and Mary", "", "Smith", "", "", "Smith")},
        NameCase{"John & Mary Smith", parts("", "John & Mary", "", "Smith", "", "", "Smith")},
        NameCase{"John Smith and family", parts("", "John", "", "Smith and family", "", "", "Smith and family")},
        NameCase{"John Smith & Family", parts("", "John", "", "Smith & Family", "", "", "Smith & Family")},
        NameCase{"The Smith Family", parts("", "The", "", "Smith Family", "", "", "Smith Family")},
        // Particles are found inside words too.
        NameCase{"JoLa Smith", parts("", "", "", "JoLa Smith", "", "", "JoLa Smith")}));

// With one word before the first comma, the rest is the first name, later commas included. With
// more words, the rest goes after the comma and back into the stored last name: "Smith" + " III" +
// ", Esq." gives "Smith III, Esq.". For "A" the last name is empty, so the stored form keeps the
// joining space.
INSTANTIATE_TEST_SUITE_P(
    CommasAndSuffixes, ParseNameTable,
    ::testing::Values(
        NameCase{"Smith, John", parts("", "John", "", "Smith", "", "", "Smith")},
        NameCase{"Smith, John, Jr.", parts("", "John, Jr.", "", "Smith", "", "", "Smith")},
        NameCase{"Ms. Jane Doe, PhD", parts("Ms.", "Jane", "", "Doe", "", "PhD", "Doe, PhD")},
        NameCase{"Acme Widgets, Inc.", parts("", "Acme", "", "Widgets", "", "Inc.", "Widgets, Inc.")},
        NameCase{"John Smith III, Esq.", parts("", "John", "", "Smith", "III", "Esq.", "Smith III, Esq.")},
        NameCase{"John Smith junior", parts("", "John", "", "Smith", "junior", "", "Smith junior")},
        // Suffixes are found anywhere in the suffix list text.
        NameCase{"Jane Ly", parts("", "", "", "Jane", "Ly", "", "Jane Ly")},
        NameCase{"John Smith VI", parts("", "John", "", "Smith", "VI", "", "Smith VI")},
        NameCase{"A", parts("", "", "", "", "A", "", " A")}));

// The joining marker is reserved: typed, it becomes a space as well.
INSTANTIATE_TEST_SUITE_P(
    JoiningMarker, ParseNameTable,
    ::testing::Values(
        NameCase{"John Smith#$Jones", parts("", "John", "", "Smith Jones", "", "", "Smith Jones")},
        NameCase{"Ann#$Marie Smith, Dr#$X", parts("", "Ann Marie", "", "Smith", "", "Dr X", "Smith, Dr X")}));

// Also expects the scripted prompts to have recorded no question, so a long name must not lead to
// one.
TEST(ParseName, VeryLongNamesHaveNoLengthLimit)
{
    const QString longWord(40000, u'x');
    // Two words stand before the comma, so "Jr." is text after the comma: lastName is the bare
    // 40000 characters, and storedLastName has ", Jr." added, 40005 in all.
    const ParsedName parsed = ParseName(QStringLiteral("Bo ") + longWord + QStringLiteral(", Jr."));
    EXPECT_EQ(parsed.firstName, u"Bo");
    EXPECT_EQ(parsed.lastName, longWord);
    EXPECT_EQ(parsed.storedLastName, longWord + QStringLiteral(", Jr."));
    EXPECT_TRUE(pendrel::test::scriptedPrompts().asked.isEmpty());
}

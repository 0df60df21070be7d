// The postal-address lines of a household in the three layouts.

#include "addressbook/names/addressblock.h"
#include "addressbook/records/row.h"

#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pendrel;

namespace {

// A default-constructed QVariant is invalid, which isNullValue() counts as Null. It differs from
// v(""), a valid value holding empty text, and the cases use both as blanks.
const QVariant Null;

QVariant v(const char* text)
{
    return QString::fromUtf8(text);
}

// A household row as stored, with the columns the block must never show.
RecordRow roof(const QVariant& address1, const QVariant& address2, const QVariant& address3,
               const QVariant& city, const QVariant& state, const QVariant& zip)
{
    return RecordRow{{QStringLiteral("RoofNumber"), 1},
                     {QStringLiteral("COMPANY"), v("Acme")},
                     {QStringLiteral("Address1"), address1},
                     {QStringLiteral("Address2"), address2},
                     {QStringLiteral("Address3"), address3},
                     {QStringLiteral("City"), city},
                     {QStringLiteral("State"), state},
                     {QStringLiteral("Zip"), zip},
                     {QStringLiteral("Country"), v("USA")}};
}

RecordRow cityLine(const QVariant& city, const QVariant& state, const QVariant& zip)
{
    // Address1 and Address3 are Null and Address2 is empty text, so both kinds of blank must leave
    // no street line before the city line.
    return roof(Null, v(""), Null, city, state, zip);
}

// One bit for each switch, so that a case can combine them with |; check() splits them again.
enum Flags : unsigned {
    None = 0,
    ThirdLine = 1,
    Usps = 2,
    SeparateLines = 4,
    PostalCodeFirst = 8,
};

struct BlockCase
{
    const char* what;
    unsigned flags;
    RecordRow row;
    const char* expected;  // "\r" ends every line
};

void check(const std::vector<BlockCase>& cases)
{
    for (const BlockCase& c : cases) {
        // Each masked bit converts to one bool argument. PostalCodeFirst | Usps is 10, which
        // passes false, true, false, true.
        const QString block = BuildRoofAddress(c.row, c.flags & ThirdLine, c.flags & Usps,
                                               c.flags & SeparateLines, c.flags & PostalCodeFirst);
        EXPECT_EQ(block, QString::fromUtf8(c.expected)) << c.what;
    }
    // A failed column read asks a question, so an empty list shows that no case in the table met a
    // missing column.
    EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
}

// Must stay below Null: objects at namespace scope in one file are initialized in the order they
// are defined, and this row copies Null.
const RecordRow Springfield =
    roof(v("12 Oak St"), Null, Null, v("Springfield"), v("IL"), v("62704"));

} // namespace

// The comma stands only between a city and a state that are both filled in, and the Usps switch
// drops it; a single space precedes the postal code. The city line is trimmed as a whole, and one
// that ends up empty, such as a city of three spaces, adds no line and no "\r".
TEST(BuildRoofAddress, StandardLayout)
{
    check({
        {"full address", None, Springfield, "12 Oak St\rSpringfield, IL 62704\r"},
        {"postal-service separator", Usps, Springfield, "12 Oak St\rSpringfield IL 62704\r"},
        {"no state", None, cityLine(v("Springfield"), Null, v("62704")), "Springfield 62704\r"},
        {"no state, postal service", Usps, cityLine(v("Springfield"), v(""), v("62704")),
         "Springfield 62704\r"},
        {"postal code alone", None, cityLine(Null, Null, v("62704")), "62704\r"},
        {"state alone", None, cityLine(v(""), v("IL"), Null), "IL\r"},
        {"state and postal code", None, cityLine(Null, v("IL"), v("62704")), "IL 62704\r"},
        {"city alone", None, cityLine(v("Springfield"), Null, Null), "Springfield\r"},
        {"city of spaces alone", None, cityLine(v("   "), Null, Null), ""},
        {"city line trimmed", None, cityLine(v(" Springfield"), v("IL"), v("62704 ")),
         "Springfield, IL 62704\r"},
        {"nothing filled in", None, cityLine(Null, Null, Null), ""},
        {"empty texts", None, roof(v(""), v(""), v(""), v(""), v(""), v("")), ""},
    });
}

// Street lines are tested for emptiness but not trimmed: three spaces still give a line, unlike a
// city line of spaces. The row named three has Address3 filled in for both of its cases, so the
// ThirdLine switch alone makes the difference.
TEST(BuildRoofAddress, StreetLines)
{
    const RecordRow three = roof(v("Acme Widgets"), v("12 Oak St"), v("Suite 4"), v("Springfield"),
                                 v("IL"), v("62704"));
    check({
        {"third line left out", None, three, "Acme Widgets\r12 Oak St\rSpringfield, IL 62704\r"},
        {"third line included", ThirdLine, three,
         "Acme Widgets\r12 Oak St\rSuite 4\rSpringfield, IL 62704\r"},
        {"blank lines leave no line", ThirdLine,
         roof(Null, v("12 Oak St"), v(""), Null, Null, Null), "12 Oak St\r"},
        {"spaces are a line", None, roof(v("   "), Null, Null, Null, Null, Null), "   \r"},
        {"values kept as stored", None, roof(v(" 12 Oak St "), Null, Null, Null, Null, Null),
         " 12 Oak St \r"},
    });
}

// Here the last line is not trimmed and ends with "\r" even when empty, so a street line followed
// by blanks gives "12 Oak St\r\r". In the last case "62704", the separating space and the city of
// one space make "62704" with two spaces after it.
TEST(BuildRoofAddress, PostalCodeFirstLayout)
{
    check({
        {"full address", PostalCodeFirst, Springfield, "12 Oak St\r62704 Springfield IL\r"},
        {"no separator switch here", PostalCodeFirst | Usps, Springfield,
         "12 Oak St\r62704 Springfield IL\r"},
        {"no postal code", PostalCodeFirst, cityLine(v("Springfield"), v("IL"), Null),
         "Springfield IL\r"},
        {"state alone", PostalCodeFirst, cityLine(Null, v("IL"), v("")), "IL\r"},
        {"empty city line still ends", PostalCodeFirst,
         roof(v("12 Oak St"), Null, Null, Null, v(""), Null), "12 Oak St\r\r"},
        {"nothing filled in", PostalCodeFirst, cityLine(Null, Null, Null), "\r"},
        {"spaces kept", PostalCodeFirst, cityLine(v(" "), Null, v("62704")), "62704  \r"},
    });
}

// City, state and postal code follow the street-line rule: an empty one leaves no line, one of
// spaces does. With SeparateLines set, the other layout switch and Usps change nothing.
TEST(BuildRoofAddress, SeparateLinesLayout)
{
    check({
        {"full address", SeparateLines, Springfield, "12 Oak St\rSpringfield\rIL\r62704\r"},
        {"blank state leaves no line", SeparateLines, cityLine(v("Springfield"), v(""), v("62704")),
         "Springfield\r62704\r"},
        {"takes precedence", SeparateLines | PostalCodeFirst | Usps, Springfield,
         "12 Oak St\rSpringfield\rIL\r62704\r"},
        {"nothing filled in", SeparateLines, cityLine(Null, Null, Null), ""},
        {"spaces are a line", SeparateLines, cityLine(Null, v("  "), Null), "  \r"},
    });
}

TEST(BuildRoofAddress, ColumnNamesIgnoreCase)
{
    // Address3 is absent altogether, so reading it would raise error 3265 and bring up a question,
    // which check() would report as a failure.
    const RecordRow row{{QStringLiteral("ADDRESS1"), v("12 Oak St")},
                        {QStringLiteral("address2"), Null},
                        {QStringLiteral("CiTy"), v("Springfield")},
                        {QStringLiteral("STATE"), v("IL")},
                        {QStringLiteral("zip"), v("62704")}};
    // The third street line is read only when it is asked for.
    check({{"mixed case", None, row, "12 Oak St\rSpringfield, IL 62704\r"}});
}

TEST(BuildRoofAddress, MissingColumnGoesToErrorProc)
{
    auto& prompts = test::scriptedPrompts();
    // A copy, so that taking columns out leaves the shared Springfield row whole for the other
    // tests.
    RecordRow row = Springfield;
    row.remove(u"State");

    // Ignore skips the read and goes on.
    prompts.answer(QStringLiteral("Ignore"));
    // With the read ignored the state counts as blank, and the city line takes the same form as in
    // the "no state" case.
    EXPECT_EQ(BuildRoofAddress(row, false, false, false, false), u"12 Oak St\rSpringfield 62704\r");
    // ASSERT rather than EXPECT, because the next lines index asked[0] and must not run on an
    // empty list.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, u"Error 3265 in BuildRoofAddress");
    EXPECT_TRUE(prompts.asked[0].text.contains(u"Module: MISC"));

    // Retry reads again; a missing third line asked for is reported too.
    prompts.answer(QStringLiteral("Retry"));
    // Both answers are queued before the call. Address3 is still missing on the second read, so
    // Retry leads to a second question, which Ignore settles.
    prompts.answer(QStringLiteral("Ignore"));
    row.remove(u"Address3");
    // State comes back at the end of the row, after Country; lookups go by name, so its new place
    // does not matter.
    row.set(QStringLiteral("State"), v("IL"));
    EXPECT_EQ(BuildRoofAddress(row, true, false, false, false), u"12 Oak St\rSpringfield, IL 62704\r");
    // One question from the first call and two from this one, since the list is not cleared in
    // between.
    EXPECT_EQ(prompts.asked.size(), 3);
}

// Filling item texts from a piece's substitution list, splitting delimited
// lists, the delimiter helpers and the number parsers.

#include "labelctl/support/misc.h"
#include "labelctl/support/strlib.h"
#include "tests/support/outcomes.h"
#include "tests/support/printers.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace vulbl;

namespace {

// Numbers read under a locale for the length of a test.
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(mSaved); }

private:
    QLocale mSaved;
};

struct Substitution
{
    const char* text;
    const char* list;
    const char* expected;
};

TEST(SubstituteFields, FillsPlaceholdersByTheListsRules)
{
    const Substitution cases[] = {
        {"To: <<thedata>>", "thedata^Ann Lee", "To: Ann Lee"},
        {"To: <<thedata>>", "thedata^", "To: "},
        {"<<TheData>>", "thedata^x", "<<TheData>>"},             // names match case and all
        {"<<thedata>>|<< thedata>>", " thedata^x", "<<thedata>>|x"},  // a leading space is part of the name
        {"<<a>> and <<a>>", "a^1|a^2", "1 and 1"},               // the first entry of a name wins
        {"<<A>>", "A^<<B>>|B^x", "x"},                           // later entries fill earlier values
        {"<<A>>", "B^x|A^<<B>>", "<<B>>"},                       // earlier ones do not
        {"<<thedata>>", "thedata^one|two", "one"},               // an entry without ^ carries nothing
        {"<<k>>", "k^a^b", "a^b"},
        {"<<Item1>>", "thedata^x", "<<Item1>>"},
        {"<<a>>", "|a^1|", "1"},                                 // empty entries are skipped
        {"<<a>>", "", "<<a>>"},
        {"<<a>>", "   ", "<<a>>"},
        {"<<a>><<b>>", "a^\r\nline|b^>", "\r\nline>"},
        // A value holding its own placeholder is put in once per placeholder
        // and not searched again.
        {"[<<a>>] [<<a>>]", "a^x<<a>>y", "[x<<a>>y] [x<<a>>y]"},
        {"<<a>>", "a^<<b>><<a>>|b^x", "x<<a>>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteFields(QString::fromUtf8(c.text), QString::fromUtf8(c.list),
                                   QStringLiteral("^"), QStringLiteral("|")),
                  QString::fromUtf8(c.expected))
            << c.text << " with " << c.list;
}

TEST(SubstituteFields, EndsWhenAValueKeepsRemakingItsPlaceholder)
{
    // "<<a" put in front of ">>>>" makes "<<a>>" again every time without
    // ever holding it itself.
    const QString result = SubstituteFields(QStringLiteral("<<a>>>>"), QStringLiteral("a^<<a"),
                                             QStringLiteral("^"), QStringLiteral("|"));
    EXPECT_FALSE(result.isEmpty());
}

TEST(SubstituteFields, WorksPastTheOldSixteenBitPositions)
{
    const QString text = QString(40000, u'x') + QStringLiteral("<<thedata>>");
    const QString result = SubstituteFields(text, QStringLiteral("thedata^Ann"),
                                            QStringLiteral("^"), QStringLiteral("|"));
    EXPECT_TRUE(result.endsWith(u"xAnn"));
    EXPECT_EQ(CountOccurrences(QString(40000, u'|'), QStringLiteral("|")), 40000);
}

TEST(SplitList, CutsAtTheDelimiterWithoutATrailingEmptyPiece)
{
    const struct
    {
        const char* text;
        QStringList pieces;
    } cases[] = {
        {"L|S|P", {u"L"_qs, u"S"_qs, u"P"_qs}},
        {"a|b|", {u"a"_qs, u"b"_qs}},
        {"a||b", {u"a"_qs, QString(), u"b"_qs}},
        {"|a", {QString(), u"a"_qs}},
        {"|", {QString()}},
        {"", {QString()}},
        {"abc", {u"abc"_qs}},
    };
    for (const auto& c : cases) {
        QStringList pieces{u"old"_qs};
        QString delimiter = QStringLiteral("|");
        SplitList(QString::fromUtf8(c.text), pieces, delimiter);
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
}

TEST(SplitList, GuessesAnEmptyDelimiterAndHandsItBack)
{
    QStringList pieces;
    QString delimiter;
    SplitList(QStringLiteral("a/b/c"), pieces, delimiter);
    EXPECT_EQ(delimiter, u"/");
    EXPECT_EQ(pieces.size(), 3);

    delimiter.clear();
    // An empty text has no delimiter to guess.
    EXPECT_EQ(test::raisedBy([&] { SplitList(QString(), pieces, delimiter); }), 5);
}

TEST(GuessDelimiter, PrefersTheLastCharacterThenTheMostFrequent)
{
    const struct
    {
        const char* text;
        const char* delimiter;
    } cases[] = {
        {"a,b,c|", "|"}, {"a,b/c/d", "/"}, {"a,b/c", "/"}, {"a b c", " "},
        {"x~y^z^", "^"}, {"a\\b`c`d", "`"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GuessDelimiter(QString::fromUtf8(c.text)), QString::fromUtf8(c.delimiter)) << c.text;
}

TEST(DelimiterHelpers, CutBeforeAfterAndAfterTheLast)
{
    EXPECT_EQ(StrBefore(u"8.5x11"_qs, u"x"_qs), u"8.5");
    EXPECT_EQ(StrAfter(u"8.5x11"_qs, u"x"_qs), u"11");
    EXPECT_EQ(StrBefore(u"abc"_qs, u","_qs), u"abc");
    EXPECT_EQ(StrAfter(u"abc"_qs, u","_qs), u"");
    EXPECT_EQ(StrAfterLast(u"Address - Shipping - 2 up"_qs, u" - "_qs), u"2 up");
    EXPECT_EQ(StrAfterLast(u"abc"_qs, u","_qs), u"abc");
    EXPECT_EQ(StrAfterLast(u"a,b,"_qs, u","_qs), u"");
    EXPECT_EQ(StrAfterLast(u"a,,,b"_qs, u",,"_qs), u",b");  // cut at the first, again and again
    EXPECT_EQ(CountOccurrences(u"aaa"_qs, u"aa"_qs), 2);   // overlapping ones count

    // A record walked field by field gives empty fields once used up.
    QString rest = u"Envelopes,9.5"_qs;
    QStringList fields;
    for (int i = 0; i < 3; ++i) {
        fields << StrBefore(rest, u","_qs);
        rest = StrAfter(rest, u","_qs);
    }
    EXPECT_EQ(fields, (QStringList{u"Envelopes"_qs, u"9.5"_qs, QString()}));
}

TEST(NumberParsers, ReadDotsAsTheDecimalPointInEveryLocale)
{
    const struct
    {
        const char* text;
        double us;
        double german;
    } cases[] = {
        {"8.5", 8.5, 8.5}, {"11", 11, 11}, {".", 0, 0}, {"", 0, 0}, {"   ", 0, 0},
        {"abc", 0, 0}, {" 2.25 ", 2.25, 2.25}, {"-0.5", -0.5, -0.5},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(StrToDouble(QString::fromUtf8(c.text)), c.us) << c.text;
        EXPECT_DOUBLE_EQ(StrToSingle(QString::fromUtf8(c.text)), c.us) << c.text;
    }
    LocaleScope german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(GetDecimalSeparator(), u",");
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StrToDouble(QString::fromUtf8(c.text)), c.german) << c.text;
    EXPECT_DOUBLE_EQ(StrToDouble(u","_qs), 0);
}

TEST(NumberParsers, WholeNumbersRoundHalfToEvenAndOverflowPastSixteenBits)
{
    EXPECT_EQ(GetDecimalSeparator(), u".");
    const struct
    {
        const char* text;
        int value;
    } cases[] = {{"3", 3}, {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"abc", 0}, {"", 0},
                 {" 7 ", 7}, {"32767", 32767}, {"-32768", -32768}};
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(QString::fromUtf8(c.text)), c.value) << c.text;
    for (const char* tooBig : {"32768", "-32769", "1e9"}) {
        EXPECT_EQ(test::raisedBy([&] { StrToInt(QString::fromUtf8(tooBig)); }), 6) << tooBig;
    }
}

} // namespace

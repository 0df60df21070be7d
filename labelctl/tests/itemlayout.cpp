// An item's text layout: substitution, lines broken at spaces and by
// characters, explicit line breaks, the 200-line table, and the layout
// without a printer.

#include "itemtesting.h"
#include "labelctl/engine/imagedevice.h"
#include "labelctl/engine/vuitem.h"
#include "labelctl/engine/vumetacls.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace vulbl;
using vulbl::test::FixedMeasurer;
using namespace Qt::StringLiterals;
using pendrel::test::scriptedPrompts;

namespace {

// An item of that width, tall enough for every line, drawn left-aligned from
// the top, measured at 100 twips a character and 200 a line.
std::unique_ptr<vuItem> itemOfWidth(float width, float height = 1800)
{
    auto item = std::make_unique<vuItem>();
    item->InitProperties();
    item->setDontPaint(true);
    item->setMeasurers(std::make_shared<FixedMeasurer>(), std::make_shared<FixedMeasurer>());
    item->setBorderStyle(0);
    item->setAlignVertical(0);
    item->setWidth(width);
    item->setHeight(height);
    return item;
}

QStringList texts(const std::vector<const char*>& lines)
{
    QStringList made;
    for (const char* line : lines)
        made.append(QString::fromUtf8(line));
    return made;
}

// The lines the item draws at (0, 0) on a surface of 1 twip to the pixel.
QStringList drawnLines(vuItem& item)
{
    ImageDevice device(QSize(200, 200), 1440);
    vuMetaCls surface;
    EXPECT_TRUE(surface.CreateMetaObject(&device));
    int32_t left = 0, top = 0;
    item.MFRender(surface, left, top);
    return vulbl::test::linesOf(*surface.RecordingDC());
}

TEST(ItemLayout, SubstitutesAndBreaksLinesAsTheyPrint)
{
    const struct Case
    {
        const char* what;
        const char* text;
        const char* list;
        float width;
        std::vector<const char*> lines;
    } cases[] = {
        {"a placeholder from the piece's list", "<<thedata>>", "thedata^Jane Doe|city^Rome",
         2000, {"Jane Doe"}},
        {"two placeholders", "<<name>>, <<city>>", "name^Ann|city^Rome", 2000, {"Ann, Rome"}},
        {"a word that does not fit starts the next line", "The quick brown fox", "", 1000,
         {"The quick", "brown fox"}},
        {"three words overflowing on the third", "ab cd ef", "", 500, {"ab cd", "ef"}},
        {"a line exactly as wide as the box", "abcde", "", 500, {"abcde"}},
        {"two words overflowing on the second are broken by characters", "Hello Wonderful", "",
         1050, {"Hello Wond", "erful"}},
        {"the last broken piece takes the next words", "Hello Wonderful day", "", 1050,
         {"Hello Wond", "erful day"}},
        {"the first word kept with the broken second", "ab cdefghijkl", "", 500,
         {"ab cd", "efghi", "jkl"}},
        {"a piece after a break may begin with a space", "abcd efgh", "", 450,
         {"abcd", " efg", "h"}},
        {"one long word, broken into pieces that fit", "Abcdefghij", "", 350,
         {"Abc", "def", "ghi", "j"}},
        {"a box narrower than a character", "abc", "", 50, {"a", "b", "c"}},
        {"leading spaces stay", "  ab", "", 1000, {"  ab"}},
        {"leading spaces of a line after a break stay", "x\r\n   y", "", 1000, {"x", "   y"}},
        {"CR LF, a blank line kept", "Line one\r\n\r\nLine three", "", 2000,
         {"Line one", "", "Line three"}},
        {"a lone CR ends the line", "one\rtwo", "", 2000, {"one", "two"}},
        {"a lone LF joins its two sides", "one\ntwo", "", 2000, {"onetwo"}},
        {"a closing line break adds no line", "one\r\n", "", 2000, {"one"}},
        {"trailing spaces are dropped", "one   \r\ntwo  ", "", 2000, {"one", "two"}},
        {"text that yields no line", "", "", 2000, {}},
    };
    for (const Case& c : cases) {
        auto item = itemOfWidth(c.width);
        item->setTextControl(QString::fromUtf8(c.text));
        item->setTextSubstitute(QString::fromUtf8(c.list));
        EXPECT_EQ(drawnLines(*item), texts(c.lines)) << c.what;
    }
}

// The texts that would not show whole in a box: a word broken by
// characters, or a line that drawing leaves out at the box's bottom (its top
// not more than 0.8 line heights above it). At 100 twips a character and
// 200 a line.
TEST(ItemLayout, TellsTheTextsThatWouldNotShowWhole)
{
    const struct Case
    {
        const char* what;
        const char* text;
        int32_t width, height;
        int alignVertical;
        bool whole;
    } cases[] = {
        {"two words exactly as wide as the box", "Ann Abbott", 1000, 400, 0, true},
        {"the second of two words broken", "Ann Abbott", 900, 400, 0, false},
        {"one word wider than the box", "Georgetown", 900, 400, 0, false},
        {"a third word wrapped whole", "Ann Abbott Jr", 1000, 400, 0, true},
        {"the second line's top 0.8 lines and a twip above the bottom", "Ann\rElm St", 1000,
         361, 0, true},
        {"the second line's top 0.8 lines above the bottom", "Ann\rElm St", 1000, 360, 0, false},
        {"a third line left out", "Ann\rElm St\rDayton, OH", 1000, 400, 0, false},
        {"wrapping that adds the line left out", "Ann\rElm St Dayton, OH", 1000, 400, 0, false},
        {"lines taller than a bottom-aligned box", "Ann\rElm St\rDayton", 1000, 400, 2, false},
        {"a middle line wrapped into the room below it", "Ann\rElm St Dayton\rOH", 1000, 800, 0,
         true},
        {"a word broken on a line after those left out", "Ann\rElm\rSt\rAbbottsford", 1000, 400,
         0, false},
        {"a word broken between lines that fit", "Ann\rAbbottsford\rElm", 1000, 800, 0, false},
        {"no text", "", 1000, 400, 0, true},
    };
    FixedMeasurer printer, screen;
    for (const Case& c : cases) {
        const QList<int> cut =
            textsNotShownWhole(printer, screen, QFont(), c.width, c.height, c.alignVertical,
                               {QStringLiteral("Ann"), QString::fromUtf8(c.text)});
        EXPECT_EQ(cut, c.whole ? QList<int>() : QList<int>{1}) << c.what;
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The lines a box shows of a text: those the layout makes, without those
// drawing leaves out at the box's bottom. At 100 twips a character and 200
// a line, in a box 1000 wide.
TEST(ItemLayout, TellsTheLinesABoxShows)
{
    const struct Case
    {
        const char* what;
        const char* text;
        int32_t height;
        int alignVertical;
        QStringList shown;
    } cases[] = {
        {"lines that fit", "Ann\rElm St", 400, 0, {u"Ann"_s, u"Elm St"_s}},
        {"a third line left out", "Ann\rElm St\rDayton", 400, 0, {u"Ann"_s, u"Elm St"_s}},
        {"a line wrapped whole", "Ann Abbott Jr\rElm", 800, 0, {u"Ann Abbott"_s, u"Jr"_s, u"Elm"_s}},
        {"the second of two words broken into pieces", "Georgetown Abbotsford\rElm", 800, 0,
         {u"Georgetown"_s, u" Abbotsfor"_s, u"d"_s, u"Elm"_s}},
        {"pieces of a word too wide", "Aberystwyth", 800, 0, {u"Aberystwyt"_s, u"h"_s}},
        {"lines below a bottom-aligned box's top left out", "Ann\rElm St\rDayton", 400, 2,
         {u"Ann"_s, u"Elm St"_s}},
        {"no text", "", 400, 0, {}},
    };
    FixedMeasurer printer, screen;
    for (const Case& c : cases) {
        const QList<QStringList> shown = textsShown(printer, screen, QFont(), 1000, c.height,
                                                    c.alignVertical, {QString::fromUtf8(c.text)});
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_EQ(shown[0], c.shown) << c.what;
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST(ItemLayout, LineSpacingAndWrapTakeNoPart)
{
    auto item = itemOfWidth(1000);
    item->setLineSpacing(500);
    item->setWrap(false);
    item->setTextControl(QStringLiteral("The quick brown fox"));
    ImageDevice device(QSize(200, 200), 1440);
    vuMetaCls surface;
    ASSERT_TRUE(surface.CreateMetaObject(&device));
    int32_t left = 0, top = 0;
    item->MFRender(surface, left, top);
    const auto texts = vulbl::test::textsOf(*surface.RecordingDC());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[1].at.y() - texts[0].at.y(), 200);
}

// A table of 200 lines is full: further lines are not kept, and the
// routine's box is shown once per job.
class LineTableTest : public ::testing::Test
{
protected:
    FixedMeasurer measurer;
    LineTable lines;
};

QString linesOfText(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QString::number(i));
    return lines.join(u"\r\n");
}

TEST_F(LineTableTest, ParseTextAsksOnceForTheLinesBeyondTheTwoHundredth)
{
    scriptedPrompts().answer(pendrel::vbYes);
    ParseText(measurer, 1000, linesOfText(250), lines);
    EXPECT_EQ(lines.count(), 200);
    EXPECT_EQ(lines.lines().back(), u"200");
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error Handler");
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Location: ParseText\r\n"));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u"Subscript out of range"));
}

TEST_F(LineTableTest, NoLeavesWithTheLinesMade)
{
    scriptedPrompts().answer(pendrel::vbNo);
    ParseText(measurer, 1000, linesOfText(205), lines);
    EXPECT_EQ(lines.count(), 200);
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
}

TEST_F(LineTableTest, BreakWordAsksOnceForThePiecesItCannotStore)
{
    // 198 lines, then a word broken into four pieces of three characters.
    const QString text = linesOfText(198) + QStringLiteral("\r\nabcdefghijkl");
    scriptedPrompts().answer(pendrel::vbYes);
    ParseText(measurer, 300, text, lines);
    EXPECT_EQ(lines.count(), 200);
    EXPECT_EQ(lines.lines().mid(197), texts({"198", "abc", "def"}));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(u" Location: BreakWord\r\n"));
}

// 250 lines that a narrow box makes by breaking words: one box for the item.
TEST_F(LineTableTest, ANarrowItemOfTwoHundredAndFiftyLinesAsksOnce)
{
    auto item = itemOfWidth(300, 1000);
    QStringList words;
    for (int i = 0; i < 125; ++i)
        words.append(QStringLiteral("abcdef"));
    item->setTextControl(words.join(u' '));
    scriptedPrompts().answer(pendrel::vbYes);
    drawnLines(*item);
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
}

// Within one job every layout takes the first answer; the next job asks
// again.
TEST_F(LineTableTest, TheAnswerHoldsForTheRestOfTheJob)
{
    for (const int answer : {pendrel::vbYes, pendrel::vbNo}) {
        SCOPED_TRACE(answer);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(answer);
        {
            const LayoutJob job;
            for (int piece = 0; piece < 3; ++piece) {
                LineTable table;
                ParseText(measurer, 300, linesOfText(198) + QStringLiteral("\r\nabcdefghijkl\r\n1"),
                          table);
                EXPECT_EQ(table.count(), 200);
                EXPECT_EQ(table.lines().mid(197), texts({"198", "abc", "def"}));
            }
        }
        EXPECT_EQ(scriptedPrompts().asked.size(), 1);
        scriptedPrompts().answer(pendrel::vbYes);
        ParseText(measurer, 1000, linesOfText(201), lines);
        EXPECT_EQ(scriptedPrompts().asked.size(), 2) << "a new job asks again";
    }
}

TEST_F(LineTableTest, EveryLayoutOfSuchATextAsksAgain)
{
    auto item = itemOfWidth(1000, 1000);
    item->setTextControl(linesOfText(201));
    scriptedPrompts().answer(pendrel::vbYes);
    scriptedPrompts().answer(pendrel::vbYes);
    drawnLines(*item);
    drawnLines(*item);
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
}

// An item narrower than its border leaves a box of negative width: leading
// spaces give nothing to break, and each character, a space between words
// too, stands alone, without an error box.
TEST_F(LineTableTest, ABoxOfNegativeWidthGivesACharacterALine)
{
    ParseText(measurer, -6, QStringLiteral("  ab c"), lines);
    EXPECT_EQ(lines.lines(), texts({"a", "b", " ", "c"}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// Without a usable printer nothing wraps: lines end at line breaks only,
// and the line height comes from the screen.
TEST(ItemLayoutWithoutPrinter, LinesEndOnlyAtLineBreaks)
{
    auto device = std::make_shared<pendrel::RecordingPrinter>();
    device->usable = false;
    pendrel::installPrinters({device});
    auto item = std::make_unique<vuItem>();
    item->InitProperties();
    item->setDontPaint(true);
    item->setMeasurers(nullptr, std::make_shared<FixedMeasurer>(100, 300));
    item->setBorderStyle(0);
    item->setAlignVertical(0);
    item->setAlignHorizontal(2);
    item->setWidth(1000);
    item->setHeight(1800);
    item->setTextControl(QStringLiteral("The quick brown fox jumps\r\nover"));

    ImageDevice screen(QSize(200, 200), 1440);
    vuMetaCls surface;
    ASSERT_TRUE(surface.CreateMetaObject(&screen));
    int32_t left = 0, top = 0;
    item->MFRender(surface, left, top);
    const auto texts = vulbl::test::textsOf(*surface.RecordingDC());
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].text, u"The quick brown fox jumps");
    EXPECT_EQ(texts[1].text, u"over");
    EXPECT_EQ(texts[0].at.y(), 0);
    EXPECT_EQ(texts[1].at.y(), 300);
    // Centred by the screen's measure; a line wider than the box starts at
    // its left edge.
    EXPECT_EQ(texts[0].at.x(), 0);
    EXPECT_EQ(texts[1].at.x(), 300);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    pendrel::installPrinters({});
}

} // namespace

// The layout editor's arithmetic: scale, inches and twips, the position
// boxes' checks, spin steps, dragging, the eight handles and the opening pass.

#include "labelctl/editor/layoutmath.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace vulbl::editor;
using namespace Qt::StringLiterals;

namespace {

TEST(EditorScale, FitsThePieceToTheScreen)
{
    struct Case
    {
        float width, height;
        double screenWidth, screenHeight;
        float scale;
    };
    const Case cases[] = {
        {2, 1, 12000, 9000, 1.0f},          // fits: one inch is 1440 twips
        {4, 11, 19200, 11520, 0.62f},       // 1 - 7200/18720, height only
        {30, 1, 28800, 15600, 0.66f},       // 1 - (14400 + 360)/43200, width only
        {3.5f, 100, 28800, 15600, 0.11f},   // a long continuous stock is drawn smaller
        {25, 2, 36000, 15600, 1.0f},        // beyond 16-bit twips, but it fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_FLOAT_EQ(ComputeEditorScale(c.width, c.height, c.screenWidth, c.screenHeight),
                        c.scale);
    }
}

TEST(EditorScale, APieceTooLargeBothWaysStillGetsAPositiveScaleThatFits)
{
    // The two reductions one after the other would overshoot below zero.
    const float scale = ComputeEditorScale(50, 50, 28800, 15600);
    EXPECT_FLOAT_EQ(scale, 0.17f);
    EXPECT_LE(50 * 1440 * scale + 2880, 15600);
    EXPECT_LE(50 * 1440 * scale + 360, 28800);
}

TEST(InchesAndTwips, FormatAndRoundTrip)
{
    struct Case
    {
        double twips;
        float scale;
        const char* text;
    };
    const Case cases[] = {
        {2880, 1, "2."},  {2448, 1, "1.7"},     {0, 1, "0."},    {720, 1, "0.5"},
        {2256.48, 1, "1.57"}, {1000, 0.5f, "1.39"}, {5940, 1, "4.13"}, {1785.6, 0.62f, "2."},
        {1441, 1, "1."},  {-720, 1, "-0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwipsToInchesText(c.twips, c.scale), QString::fromLatin1(c.text)) << c.twips;

    for (float scale : {1.0f, 0.62f, 0.11f})
        for (float inches : {0.25f, 1.7f, 3.85f, 0.07f, 8.15f}) {
            const QString text = TwipsToInchesText(InchesToTwips(inches, scale), scale);
            EXPECT_FLOAT_EQ(float(ReadInches(text)), inches) << scale << " " << inches;
        }
    EXPECT_FLOAT_EQ(InchesToTwips(2, 1), 2880);
    EXPECT_FLOAT_EQ(InchesToTwips(1, 0.5f), 720);
}

TEST(InchesAndTwips, ReadsOnlyNumbers)
{
    bool ok = true;
    EXPECT_EQ(ReadInches(u"2."_s, &ok), 2);
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadInches(u".5"_s, &ok), 0.5);
    EXPECT_TRUE(ok);
    for (const QString& text : {u""_s, u"1.2.3"_s, u"a"_s, u"."_s, u"1,5"_s}) {
        EXPECT_EQ(ReadInches(text, &ok), 0) << text.toStdString();
        EXPECT_FALSE(ok) << text.toStdString();
    }
}

TEST(Alignment, OnlyLeftAndCentreKeepTheirValue)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 1}, {-1, 1}, {3, 1}};
    for (auto [in, out] : cases)
        EXPECT_EQ(NormalizeAlignment(in), out) << in;
}

TEST(PositionBox, KeyReleaseClampsAndReformats)
{
    struct Case
    {
        const char* typed;
        double minimum, maximum;
        const char* shown;
    };
    const Case cases[] = {
        {"3", 0, 2, "2."},           // beyond the room: the maximum, with its point
        {"1.567", 0, 5, "1.57"},     // rounded to hundredths
        {"0.5", 1, 3, "1."},         // below the minimum
        {"", 0, 2, ""},              // empty stays empty
        {"1.2.3", 0, 5, "1.23"},     // not a number: shown as what it scans to
        {"3.7.5", 0, 5, "3.75"},
        {"9.9.9", 0, 2, "2."},       // scans as 9.99: clamped
        {"2", 0, 2, "2."},           // a whole number shows with its point
        {"0", 0, 2, "0."},
        {"1.", 0, 2, "1."},          // a number being typed with its point
        {"0.0", 0, 2, "0.0"},        // keeps its form, a zero before the next digit too
        {".", 0, 2, "."},
        {".25", 0, 2, ".25"},
        {"1.50", 0, 2, "1.50"},
        {"007", 0, 9, "7."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValidateBox(QString::fromLatin1(c.typed), c.minimum, c.maximum),
                  QString::fromLatin1(c.shown))
            << c.typed;
    EXPECT_FLOAT_EQ(ScanBoxValue(u"1,25x"_s), 1.25f);
    EXPECT_FLOAT_EQ(ScanBoxValue(u"1.2.3"_s), 1.23f);
}

TEST(SpinBar, StepsHundredthsAndStopsAtBothEnds)
{
    struct Case
    {
        double value;
        int delta;
        double minimum, maximum;
        const char* text;
        bool clamped;
    };
    const Case cases[] = {
        {1.0, 50, 0, 2, "1.03", false},   // 50 twips is 0.03 inch
        {1.0, -50, 0, 2, "0.97", false},
        {1.99, 50, 0, 2, "2.", true},     // the upper end
        {0.01, -50, 0, 2, "0.", true},    // the lower end
        {1.0, 0, 0, 0.5, "0.5", true},    // a step of 0 clamps to the room
        {0.3, 0, 0, 2, "0.3", false},
    };
    for (const Case& c : cases) {
        const StepResult result = StepBoxValue(c.value, c.delta, c.minimum, c.maximum);
        EXPECT_EQ(result.text, QString::fromLatin1(c.text)) << c.value << " " << c.delta;
        EXPECT_EQ(result.clamped, c.clamped) << c.value << " " << c.delta;
    }
}

TEST(PositionBox, FarEdgeFixUp)
{
    struct Case
    {
        double position, size, piece;
        double newPosition, newSize;
    };
    const Case cases[] = {
        {0, 2000, 3000, 0, 2000},       // inside: unchanged
        {2000, 2000, 3000, 1000, 2000}, // moves back until it ends on the edge
        {500, 3000, 3000, 0, 3000},
        {5000, 1000, 3000, 0, 3000},    // the overhang is the whole piece: fill it
    };
    for (const Case& c : cases) {
        double position = c.position;
        double size = c.size;
        FixFarEdge(position, size, c.piece);
        EXPECT_EQ(position, c.newPosition) << c.position << " " << c.size;
        EXPECT_EQ(size, c.newSize) << c.position << " " << c.size;
    }
}

TEST(Dragging, KeepsTheBox50TwipsInside)
{
    const BoxGeometry box{1000, 1000, 1000, 500};
    struct Case
    {
        double left, top, newLeft, newTop;
    };
    const Case cases[] = {
        {-100, -100, 50, 50},      // towards the top-left corner
        {2500, 1800, 1950, 1450},  // beyond the piece: 50 twips from the far edges
        {500.4, 700.6, 500, 701},  // whole twips
    };
    for (const Case& c : cases) {
        double left = c.left;
        double top = c.top;
        ClampMove(left, top, box, 3000, 2000);
        EXPECT_EQ(left, c.newLeft);
        EXPECT_EQ(top, c.newTop);
    }
    // A box too large for both margins stays on the piece: one that fills
    // it sits at its corner, one a little smaller ends 50 twips from the far
    // edge as far as that keeps it on.
    struct Large
    {
        BoxGeometry box;
        double left, top, newLeft, newTop;
    };
    const Large large[] = {
        {{0, 0, 3000, 2000}, 100, 100, 0, 0},
        {{0, 0, 3000, 2000}, -300, 400, 0, 0},
        {{0, 0, 3000, 1990}, 100, 100, 0, 0},
        {{0, 0, 2940, 1930}, 100, 100, 10, 20},
    };
    for (const Large& c : large) {
        double left = c.left;
        double top = c.top;
        ClampMove(left, top, c.box, 3000, 2000);
        EXPECT_EQ(left, c.newLeft) << c.box.width;
        EXPECT_EQ(top, c.newTop) << c.box.height;
    }
}

// A drag moves a box only the way the pointer went: a box filling the
// piece's height or width keeps its place across a small jitter of the
// pointer, and one nearer an edge than the room never jumps away from the
// pointer towards the room.
TEST(Dragging, MovesTheBoxOnlyTheWayThePointerWent)
{
    struct Case
    {
        const char* what;
        BoxGeometry box;
        double dx, dy, newLeft, newTop;
    };
    const Case cases[] = {
        {"a free drag", {1000, 1000, 500, 300}, 150, -150, 1150, 850},
        {"far towards the corner", {1000, 1000, 500, 300}, -5000, -5000, 50, 50},
        {"one pixel down, filling the height", {100, 14.4, 500, 1985.6}, 0, 15, 100, 14.4},
        {"one pixel up, filling the height", {100, 14.4, 500, 1985.6}, 0, -15, 100, 14.4},
        {"sideways and a pixel down, filling the height", {100, 14.4, 500, 1985.6}, 150, 15,
         250, 14.4},
        {"one pixel left, filling the width", {14.4, 100, 2985.6, 300}, -15, 0, 14.4, 100},
        {"up, nearer the top than the room", {100, 20, 500, 300}, 0, -15, 100, 20},
        {"down, nearer the top than the room", {100, 20, 500, 300}, 0, 15, 100, 50},
        {"right, nearer the far edge than the room", {2480, 100, 500, 300}, 15, 0, 2480, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double left = 0;
        double top = 0;
        DragMove(left, top, c.box, c.dx, c.dy, 3000, 2000);
        EXPECT_EQ(left, c.newLeft);
        EXPECT_EQ(top, c.newTop);
    }
}

TEST(PositionBox, TakesDigitsAndOneDecimalPoint)
{
    struct Case
    {
        char16_t key;
        const char* kept;
        bool taken;
    };
    const Case cases[] = {
        {u'7', "1.2", true},  {u'.', "12", true},   {u'.', "", true},
        {u'.', "3.75", false}, {u'.', ".", false},  {u',', "1", false},
        {u'-', "", false},    {u'a', "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PositionBoxTakes(QChar(c.key), QString::fromLatin1(c.kept)), c.taken)
            << char(c.key) << " after " << c.kept;
}

TEST(Handles, ResizeRulesOfAllEight)
{
    const BoxGeometry box{1000, 1000, 1000, 500};  // left, top, width, height
    struct Case
    {
        int handle;
        double x, y;
        BoxGeometry result;
    };
    const Case cases[] = {
        {1, 30, 20, {1030, 1020, 970, 480}},
        {2, 30, -900, {1000, 100, 1000, 1400}},
        {3, 30, 20, {1000, 1020, 1030, 480}},
        {4, -500, 20, {500, 1000, 1500, 500}},
        {5, 30, 20, {1000, 1000, 1030, 500}},
        {6, 30, 20, {1030, 1000, 970, 520}},
        {7, 30, 20, {1000, 1000, 1000, 520}},
        {8, 30, 20, {1000, 1000, 1030, 520}},
        // Past the opposite edge: the box would keep 50 twips or less.
        {1, 960, 460, box},
        {8, -960, -460, box},
        {2, 0, 450, box},
        {5, -950, 0, box},
        // Past the piece (4000 x 3000): within 50 twips of its edge.
        {4, -960, 0, box},
        {2, 0, -960, box},
        {8, 1960, 1460, box},
        {7, 0, 1450, box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << c.handle << " by " << c.x << ", " << c.y);
        const BoxGeometry g = ResizeStep(c.handle, box, c.x, c.y, 4000, 3000);
        EXPECT_EQ(g.left, c.result.left);
        EXPECT_EQ(g.top, c.result.top);
        EXPECT_EQ(g.width, c.result.width);
        EXPECT_EQ(g.height, c.result.height);
    }
}

TEST(Opening, EveryBoxEndsInsideThePieceRoundedToHundredths)
{
    struct Case
    {
        BoxGeometry box, result;
    };
    const Case cases[] = {
        // Larger than the piece: shrunk to it and moved in.
        {{100, 100, 4000, 2000}, {0, 0, 2880, 1440}},
        // Partly outside: moved in, not shrunk.
        {{2000, 1000, 1440, 720}, {1440, 720, 1440, 720}},
        // Inside: snapped to hundredths of an inch.
        {{101, 99, 1000, 500}, {InchesToTwips(0.07f, 1), InchesToTwips(0.07f, 1),
                                InchesToTwips(0.69f, 1), InchesToTwips(0.35f, 1)}},
    };
    for (const Case& c : cases) {
        const BoxGeometry g = NormalizeBox(c.box, 2880, 1440, 1);
        EXPECT_FLOAT_EQ(g.left, c.result.left);
        EXPECT_FLOAT_EQ(g.top, c.result.top);
        EXPECT_FLOAT_EQ(g.width, c.result.width);
        EXPECT_FLOAT_EQ(g.height, c.result.height);
    }
}

// On a piece whose size is no whole number of hundredths, the opening pass
// leaves every box on it: a size is rounded down to the hundredths the
// piece holds, and a place never rounded past the room the size leaves.
TEST(Opening, BoxesStayOnAPieceOfUnevenSize)
{
    const float scales[] = {1, 0.62f};
    const float pieces[] = {2.625f, 3.333f, 1.005f};
    const BoxGeometry boxes[] = {
        {100, 100, 9000, 9000}, {2000, 1000, 3779, 1439}, {3000, 0, 720, 720}, {7, 7, 3774, 1435},
    };
    for (float scale : scales)
        for (float inches : pieces)
            for (const BoxGeometry& box : boxes) {
                const double piece = InchesToTwips(inches, scale);
                const BoxGeometry g = NormalizeBox(box, piece, piece / 2, scale);
                SCOPED_TRACE(testing::Message() << inches << " at " << scale << ", box "
                                                << box.left << "," << box.width);
                EXPECT_GE(g.left, 0);
                EXPECT_GE(g.top, 0);
                EXPECT_LE(g.left + g.width, piece + 0.01);
                EXPECT_LE(g.top + g.height, piece / 2 + 0.01);
            }
}

} // namespace

// Rounding conversions, Val, IsNumeric and twips: the number rules that the
// rest of the program relies on.

#include "platform/errors/apperror.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/twips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pendrel;

namespace {

// The error number a call raises, or 0 when it returns.
template <class F>
int errorOf(F&& call)
{
    // Only AppError becomes a number; any other exception passes through and fails the test. The
    // call's result is dropped, so values need a check of their own.
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

// Serves both rounding tests; `expected` is a double so that it can hold results beyond 32 bits.
struct RoundCase
{
    double value;
    double expected;
};

TEST(RuntimeNumbers, RoundsHalvesToTheEvenNumber)
{
    // The edge values catch rounding done by adding 0.5 and cutting off: 0.49999999999999994 + 0.5
    // becomes 1.0 in a double, and 4503599627370497 + 0.5 becomes 4503599627370498. A result of
    // -0.0 passes too, as it compares equal to 0.
    const RoundCase cases[] = {
        {0.5, 0},   {1.5, 2},   {2.5, 2},   {3.5, 4},   {-0.5, 0},  {-1.5, -2},
        {-2.5, -2}, {-3.5, -4}, {2.4, 2},   {2.6, 3},   {-2.6, -3}, {-2.4, -2},
        {0, 0},     {7, 7},     {-7, -7},
        // Just under a half must not be pushed over it.
        {0.49999999999999994, 0},
        {-0.49999999999999994, 0},
        // Tiny negatives round to zero, not to -1.
        {-1e-20, 0},
        {4503599627370497.0, 4503599627370497.0},
    };
    for (const RoundCase& c : cases)
        EXPECT_EQ(roundHalfEven(c.value), c.expected) << "value " << c.value;
}

TEST(RuntimeNumbers, CLngAndCIntRoundHalfToEven)
{
    // Values that fit 16 bits, so one table serves both conversions.
    const RoundCase cases[] = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {10.49, 10}, {-10.51, -11},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(CLng(c.value), static_cast<int32_t>(c.expected)) << "CLng " << c.value;
        EXPECT_EQ(CInt(c.value), static_cast<int16_t>(c.expected)) << "CInt " << c.value;
    }
}

// `overflows` stands for error number 6; otherwise the call must return without an error.
struct RangeCase
{
    double value;
    bool overflows;
};

TEST(RuntimeNumbers, CLngRaisesOverflowOutOfRange)
{
    // The range is tested after rounding, not before: a value a little outside still passes if it
    // rounds back in. Infinities and NaN raise the same overflow as numbers that are too large.
    const RangeCase cases[] = {
        {2147483647.0, false},
        {2147483646.5, false},  // rounds down to the even 2147483646
        {2147483647.4, false},
        {2147483647.5, true},   // rounds up to 2147483648
        {2147483648.0, true},
        {-2147483648.0, false},
        {-2147483648.5, false}, // rounds to the even -2147483648
        {-2147483649.0, true},
        {1e300, true},
        {std::numeric_limits<double>::infinity(), true},
        {-std::numeric_limits<double>::infinity(), true},
        {std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(errorOf([&] { CLng(c.value); }), c.overflows ? 6 : 0) << "value " << c.value;
    // The table shows just that no error is raised; this checks the value at the lower limit as
    // well.
    EXPECT_EQ(CLng(-2147483648.5), std::numeric_limits<int32_t>::min());
}

TEST(RuntimeNumbers, CIntRaisesOverflowOutOfRange)
{
    // The same rule at 16 bits: 32766.5 rounds to 32766 and fits, 32767.5 rounds to 32768 and does
    // not. 70000 must raise the error, not wrap round to 4464.
    const RangeCase cases[] = {
        {32767.0, false},  {32766.5, false}, {32767.4, false}, {32767.5, true},
        {32768.0, true},   {-32768.0, false}, {-32768.5, false}, {-32769.0, true},
        {70000.0, true},   {std::numeric_limits<double>::quiet_NaN(), true},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(errorOf([&] { CInt(c.value); }), c.overflows ? 6 : 0) << "value " << c.value;
}

TEST(RuntimeNumbers, OverflowCarriesTheRuntimeDescription)
{
    try {
        // Without an error FAIL ends the test here, so it cannot pass by skipping the checks in
        // the handler.
        CInt(40000);
        FAIL() << "no error raised";
    } catch (const AppError& error) {
        EXPECT_EQ(error.number(), 6);
        EXPECT_EQ(error.description(), QStringLiteral("Overflow"));
    }
}

// The text ends at its first null character, since it is converted without a length.
struct ValCase
{
    const char16_t* text;
    double expected;
};

TEST(RuntimeNumbers, ValReadsTheLeadingNumber)
{
    // Blanks, tabs and line breaks are skipped even between digits, and reading stops at the first
    // character that does not fit. Hex values up to &HFFFF are read as signed 16-bit numbers, so
    // &HFFFF is 65535 - 65536 = -1, while &H10000 is 65536; longer ones wrap at 32 bits. An
    // exponent without digits is dropped: "1e+" gives 1.
    const ValCase cases[] = {
        {u"12abc", 12},
        {u" 1 2 3", 123},
        {u"\t1\n2", 12},
        {u"&H10", 16},
        {u"&h1f", 31},
        {u"&HFFFF", -1},
        {u"&H8000", -32768},
        {u"&H7FFF", 32767},
        {u"&H10000", 65536},
        {u"&HFFFFFFFF", -1},
        {u"&O17", 15},
        {u"&O8", 0},
        {u"&H", 0},
        {u"1e3", 1000},
        {u"1E-2", 0.01},
        {u"2d2", 200},
        {u"1e", 1},
        {u"1e+", 1},
        {u"1ex", 1},
        {u"abc", 0},
        {u"", 0},
        {u"-", 0},
        {u".", 0},
        {u"-3.5x", -3.5},
        {u"- 3", -3},
        {u"+7", 7},
        {u"+-7", 0},
        {u"1.2.3", 1.2},
        {u".5", 0.5},
        {u"3-4", 3},
        {u"1,000", 1},
        {u"$5", 0},
        {u"e5", 0},
        // Only ASCII digits count.
        {u"\u0661\u0662", 0},
        {u"&H\u0661\u0660", 0},
        {u"7\u0661", 7},
    };
    for (const ValCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_DOUBLE_EQ(Val(text), c.expected) << "Val(\"" << text.toStdString() << "\")";
    }
}

struct NumericCase
{
    const char16_t* text;
    bool expected;
};

TEST(RuntimeNumbers, IsNumericAcceptsWholeNumbersOnly)
{
    // The whole text must be a number, fractions included, so "12abc" fails although Val reads 12
    // from it; "$5" passes although Val gives 0. One sign is allowed, before or after the number
    // or on either side of the "$". Octal 37777777777 is the largest 32-bit value, and 40000000000
    // is one more.
    const NumericCase cases[] = {
        {u"1,000", true},   {u"1,000.50", true}, {u"$5", true},    {u"-$5", true},
        {u"$-5", true},     {u"5-", true},       {u"5+", true},    {u"-5", true},
        {u"+5", true},      {u"1e5", true},      {u"1E-5", true},  {u"1d5", true},
        {u"  12  ", true},  {u"1.", true},       {u".5", true},    {u"0", true},
        {u"&H1F", true},    {u"&O17", true},     {u"&HFFFFFFFF", true},
        {u"&o37777777777", true},

        {u"", false},       {u"   ", false},     {u"abc", false},   {u"1,,0", false},
        {u"e5", false},     {u"1e", false},      {u"1e+", false},   {u".", false},
        {u"$", false},      {u"-", false},       {u"-5-", false},   {u"--5", false},
        {u"1.2.3", false},  {u"12abc", false},
        // Only ASCII digits count.
        {u"\u0661\u0662", false}, {u"1\u0662", false},
        // "&H" and "&O" take digits of their base alone, up to 32 bits.
        {u"&H", false},     {u"&HG", false},     {u"&O8", false},   {u"&H-1", false},
        {u"&H+1F", false},  {u"&H0x1F", false},  {u"&O-7", false},
        {u"&H100000000", false}, {u"&O40000000000", false},
    };
    for (const NumericCase& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(IsNumeric(text), c.expected) << "IsNumeric(\"" << text.toStdString() << "\")";
    }
}

// Used in both directions: `from` may be a fraction, the result is a whole number.
struct TwipsCase
{
    double from;
    int expected;
};

TEST(RuntimeNumbers, TwipsToPixelsRoundsHalfToEven)
{
    // A pixel is 15 twips, so odd multiples of 7.5 are the ties: 22.5 / 15 = 1.5 and 37.5 / 15 =
    // 2.5 both give 2, and 52.5 / 15 = 3.5 gives 4.
    const TwipsCase cases[] = {
        {0, 0},    {15, 1},     {1440, 96}, {7.5, 0},   {22.5, 2},  {37.5, 2},
        {52.5, 4}, {7.4, 0},    {7.6, 1},   {-7.5, 0},  {-22.5, -2}, {-15, -1},
        {3375, 225}, {4320, 288},
    };
    for (const TwipsCase& c : cases)
        EXPECT_EQ(twipsToPixels(c.from), c.expected) << "twips " << c.from;
}

TEST(RuntimeNumbers, PixelsToTwipsRoundsHalfToEven)
{
    // Fractions of a pixel make the ties here: 0.5 * 15 = 7.5 gives 8, 1.5 * 15 = 22.5 gives 22,
    // and 0.1 * 15 = 1.5 gives 2.
    const TwipsCase cases[] = {
        {0, 0}, {1, 15}, {96, 1440}, {-2, -30}, {0.5, 8}, {1.5, 22}, {2.5, 38}, {0.1, 2},
    };
    for (const TwipsCase& c : cases)
        EXPECT_EQ(pixelsToTwips(c.from), c.expected) << "pixels " << c.from;

    // Ties the two constants to 96 pixels an inch, which the tables above assume, as in 1440 twips
    // to 96 pixels.
    EXPECT_EQ(TwipsPerInch / TwipsPerPixel, 96);
    EXPECT_EQ(roundTwips(1024.5), 1024);
    EXPECT_EQ(roundTwips(1025.5), 1026);
}

} // namespace

// Typed dates to stored values and back, ages, check boxes and Null fields.

#include "foundation/dates/dates.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/runtime/clock.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

// Prints the type before the value, because a short and an int of -1 would otherwise look the same
// in a failure.
inline void PrintTo(const QVariant& value, std::ostream* out)
{
    *out << value.metaType().name() << ' ' << value.toString().toStdString();
}

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Gives each test an empty debug log and a clock stopped at 11:00 on 12 December 2026, which the
// ages measured to now are counted from.
class DateValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DebugLog::setText(QString());
        setFixedNow(QDateTime(QDate(2026, 12, 12), QTime(11, 0)));
    }
    // Lets the clock run again, or tests of other fixtures would still see the fixed time.
    void TearDown() override { setFixedNow(std::nullopt); }
};

// A date as MakeDate stores it: at midnight.
QVariant stored(int year, int month, int day)
{
    // A QDateTime and not a QDate, since the tests compare the type as well as the value.
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

struct Typed
{
    const char* text;
    // Either a date at midnight or a 16-bit -1, the result for text that is not a date.
    QVariant expected;
};

TEST_F(DateValues, MakeDateStoresTypedText)
{
    // The marker year 3964 divides by 4 and not by 100, so it is a leap year and "2/29" can be
    // stored. 2001 is not one, so "2/29/2001" gives -1.
    const Typed cases[] = {
        {"8/19", stored(3964, 8, 19)},  // month and day only: the marker year
        {"8-19", stored(3964, 8, 19)},
        {"Aug 19", stored(3964, 8, 19)},
        {"2/29", stored(3964, 2, 29)},  // a leap day without year is kept
        {"8/19/1961", stored(1961, 8, 19)},  // a year typed is kept
        {"August 19, 1961", stored(1961, 8, 19)},
        {"8/19/3964", stored(3964, 8, 19)},
        {"2/29/2001", QVariant::fromValue(int16_t(-1))},
        {"abc", QVariant::fromValue(int16_t(-1))},
        {"8/19/", QVariant::fromValue(int16_t(-1))},
    };
    for (const Typed& c : cases) {
        const QVariant value = MakeDate(QString::fromUtf8(c.text));
        // Checked apart from the value because QVariant compares numbers across types: an int of
        // -1 would equal the 16-bit one.
        EXPECT_EQ(value.metaType(), c.expected.metaType()) << c.text;
        EXPECT_EQ(value, c.expected) << c.text;
    }
    // Refused text shows no box; the caller learns of it from the -1 alone.
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(DateValues, MakeDateOfBlankTextIsNull)
{
    for (const QString& blank : {QString(), QStringLiteral("    "), QStringLiteral("\t ")}) {
        const QVariant stored = MakeDate(blank);
        EXPECT_TRUE(stored.isNull());
        // Blank text and refused text must stay distinct: Null means no date was given, -1 that
        // the text was not one.
        EXPECT_NE(stored, QVariant::fromValue(int16_t(-1)));
    }
}

TEST_F(DateValues, FormatDateHidesTheMarkerYear)
{
    // The marker year hides the time along with the year: 14:05:09 is shown for 1961 but not for
    // 3964. Midnight is not shown either, so a stored date reads as a plain date.
    const struct
    {
        QVariant value;
        const char* shown;
    } cases[] = {
        {QDate(3964, 8, 19), "8/19"},
        {QDate(1961, 8, 19), "8/19/1961"},                    // four-digit year
        {QDate(2005, 1, 2), "1/2/2005"},
        {QDateTime(QDate(1961, 8, 19), QTime(0, 0)), "8/19/1961"},
        {QDateTime(QDate(1961, 8, 19), QTime(14, 5, 9)), "8/19/1961 2:05:09 PM"},
        {QDateTime(QDate(3964, 8, 19), QTime(14, 5, 9)), "8/19"},
        {QStringLiteral("Aug 19, 1961"), "8/19/1961"},        // text converts as typed
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDate(c.value), QString::fromUtf8(c.shown)) << c.shown;
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(DateValues, FormatDateInOtherShortFormats)
{
    // FormatDate takes no locale and follows the default one, so the test changes that. In German
    // the year goes with the dot before it, leaving "19.08"; in Swedish "3964-08-19" loses
    // "3964-".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatDate(QDate(3964, 8, 19)), QStringLiteral("19.08"));
    EXPECT_EQ(FormatDate(QDate(1961, 8, 19)), QStringLiteral("19.08.1961"));
    // year first: the year goes with the separator that follows it
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    EXPECT_EQ(FormatDate(QDate(3964, 8, 19)), QStringLiteral("08-19"));
    // Puts the US format back for the tests that follow. The checks above are EXPECTs, which do
    // not end the test, so a failure there still gets here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(DateValues, FormatDateOfNullOrTextReportsAndGivesEmptyText)
{
    // The answer is queued before the call, because the error box comes up during it. After
    // "Ignore" the call still returns, with empty text.
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    EXPECT_EQ(FormatDate(QVariant()), QString());
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    EXPECT_EQ(FormatDate(QStringLiteral("abc")), QString());
    // An ASSERT, since the lines below index into the list. Null is reported as error 94 and text
    // that is no date as error 13.
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[0].title, QStringLiteral("Error 94 in FormatDate"));
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(QStringLiteral("Module: MISC")));
    EXPECT_EQ(scriptedPrompts().asked[1].title, QStringLiteral("Error 13 in FormatDate"));
}

TEST_F(DateValues, AgeCountsWholeYears)
{
    // All the rows fit one rule: the difference of the years, less one if the second date's month
    // and day come before the first's. From 19 August 1961 to 18 August 2011 that is 50 - 1 = 49.
    // 28 February comes before 29 February, so a leap-day birthday counts from 1 March in other
    // years. The wrong way round, 19 August to 1 January 2011 gives 0 - 1 = -1.
    const struct
    {
        QDate from;
        QDate to;
        int years;
    } cases[] = {
        {QDate(1961, 8, 19), QDate(2011, 8, 18), 49},
        {QDate(1961, 8, 19), QDate(2011, 8, 19), 50},   // up on the day itself
        {QDate(1961, 8, 19), QDate(2011, 7, 31), 49},
        {QDate(1961, 8, 19), QDate(2011, 9, 1), 50},
        {QDate(2000, 2, 29), QDate(2001, 2, 28), 0},    // a leap-day birthday
        {QDate(2000, 2, 29), QDate(2001, 3, 1), 1},
        {QDate(2000, 2, 29), QDate(2004, 2, 29), 4},
        {QDate(2011, 8, 19), QDate(1961, 8, 19), -50},  // the wrong way round
        {QDate(2011, 8, 19), QDate(2011, 1, 1), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Age(c.from, c.to), c.years)
            << c.from.toString(Qt::ISODate).toStdString() << " to "
            << c.to.toString(Qt::ISODate).toStdString();
}

TEST_F(DateValues, AgeMeasuresToNowWhenNoSecondDate)
{
    // Against the stopped clock, 2026 - 1961 = 65 on the birthday itself; born one day later, the
    // year is not yet complete.
    EXPECT_EQ(Age(QDate(1961, 12, 12)), 65);
    EXPECT_EQ(Age(QDate(1961, 12, 13)), 64);
    // 23:59 is later than the clock's 11:00, yet the year counts: the time of day plays no part.
    EXPECT_EQ(Age(QDateTime(QDate(1961, 12, 12), QTime(23, 59))), 65);
}

TEST_F(DateValues, AgeOfNullIsReportedAndGivesZero)
{
    // Null is tried as the first date and bad text as the second, so both arguments are covered.
    // Each failure brings up one box and gives 0.
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    EXPECT_EQ(Age(QVariant(), QDate(2011, 8, 19)), 0);
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    EXPECT_EQ(Age(QDate(1961, 8, 19), QStringLiteral("abc")), 0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[0].title, QStringLiteral("Error 94 in Age"));
    EXPECT_EQ(scriptedPrompts().asked[1].title, QStringLiteral("Error 13 in Age"));
    // a date typed as text converts as it would be typed
    EXPECT_EQ(Age(QStringLiteral("8/19/1961"), QStringLiteral("Aug 19, 2011")), 50);
}

TEST_F(DateValues, CheckValTicksOnlyForOne)
{
    // -1, which the numeric options store for true, does not tick the box; neither does 2 or the
    // smallest 32-bit number.
    const std::pair<int32_t, int32_t> cases[] = {{1, 1}, {0, 0}, {-1, 0}, {2, 0}, {INT32_MIN, 0}};
    for (auto [value, ticked] : cases)
        EXPECT_EQ(CheckVal(value), ticked) << value;
}

TEST_F(DateValues, NullToEmptyTurnsOnlyNullIntoText)
{
    EXPECT_EQ(NullToEmpty(QVariant()), QVariant(QStringLiteral("")));
    // The type is checked as well, so that the result is known to be text and not merely equal to
    // it.
    EXPECT_EQ(NullToEmpty(QVariant()).typeId(), QMetaType::QString);
    // a Null field read from a database carries its column's type
    EXPECT_EQ(NullToEmpty(QVariant(QMetaType::fromType<QString>())), QVariant(QStringLiteral("")));
    // A Null of a number column becomes empty text too, not 0.
    EXPECT_EQ(NullToEmpty(QVariant(QMetaType::fromType<int>())), QVariant(QStringLiteral("")));
    const QVariant zero(0);
    EXPECT_EQ(NullToEmpty(zero), zero);
    // A real 0 is not taken for Null and keeps its type.
    EXPECT_EQ(NullToEmpty(zero).typeId(), QMetaType::Int);
    EXPECT_EQ(NullToEmpty(QDate(1961, 8, 19)), QVariant(QDate(1961, 8, 19)));
    EXPECT_EQ(NullToEmpty(QStringLiteral("")), QVariant(QStringLiteral("")));
}

} // namespace
} // namespace pendrel

// The grammar of typed dates, one table per locale order.

#include "foundation/dates/daterecognition.h"

#include "tests/support/printers.h"

#include <gtest/gtest.h>

// Stands outside the namespace because QDate does: GoogleTest finds PrintTo through the namespace
// of the argument's type.
inline void PrintTo(const QDate& date, std::ostream* out)
{
    *out << date.toString(Qt::ISODate).toStdString();
}

namespace pendrel {
namespace {

struct Typed
{
    const char* text;
    QDate expected;  // invalid: not a date
};

// Names a failing case by its typed text instead of a dump of the struct's bytes.
void PrintTo(const Typed& typed, std::ostream* os)
{
    *os << '"' << typed.text << '"';
}

// Given to recogniseDate for texts without a year, so that results do not depend on today's date.
// 2026 is not a leap year, which is why "2/29" is expected to fail in the table below.
constexpr int MissingYear = 2026;

// Empty, but a type of its own, so that its table runs under the US order only.
class MonthFirst : public ::testing::TestWithParam<Typed>
{
};

TEST_P(MonthFirst, RecognisesInUsOrder)
{
    const Typed& typed = GetParam();
    const auto date = recogniseDate(QString::fromUtf8(typed.text),
                                    QLocale(QLocale::English, QLocale::UnitedStates), MissingYear);
    if (typed.expected.isValid()) {
        // Stops the test here when there is no date, because the next line dereferences it.
        ASSERT_TRUE(date.has_value());
        EXPECT_EQ(*date, typed.expected);
    } else {
        // The streamed text is evaluated only when the check fails, and then there is a date to
        // print.
        EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
    }
}

// The two-digit window turns between 29 and 30: 29 gives 2029 and 30 gives 1930. Three digits
// stand as typed, so 961 is the year 961, but "061" with its leading zero is refused. "19/8/1961"
// is refused too, since there is no month 19 and the order is not swapped to make it fit.
INSTANTIATE_TEST_SUITE_P(
    Grammar, MonthFirst,
    ::testing::Values(
        // numeric, month before day, optional year
        Typed{"8/19/1961", QDate(1961, 8, 19)}, Typed{"8-19-1961", QDate(1961, 8, 19)},
        Typed{"08.19.1961", QDate(1961, 8, 19)}, Typed{"8/19-3964", QDate(3964, 8, 19)},
        Typed{" 8 / 19 / 1961 ", QDate(1961, 8, 19)}, Typed{"8/19", QDate(MissingYear, 8, 19)},
        Typed{"1961-08-19", QDate(1961, 8, 19)},
        // two-digit years are windowed, three and four digits taken as they are
        Typed{"8/19/61", QDate(1961, 8, 19)}, Typed{"8/19/29", QDate(2029, 8, 19)},
        Typed{"8/19/30", QDate(1930, 8, 19)}, Typed{"8/19/0", QDate(2000, 8, 19)},
        Typed{"8/19/961", QDate(961, 8, 19)}, Typed{"8/19/061", QDate()},
        // month names, full or short, before or after the day
        Typed{"Aug 19", QDate(MissingYear, 8, 19)}, Typed{"aug 19/3964", QDate(3964, 8, 19)},
        Typed{"August 19, 1961", QDate(1961, 8, 19)}, Typed{"Aug. 19 1961", QDate(1961, 8, 19)},
        Typed{"19 Aug 1961", QDate(1961, 8, 19)}, Typed{"19-AUG-1961", QDate(1961, 8, 19)},
        // leap days exist only in leap years; the marker year is one
        Typed{"2/29/3964", QDate(3964, 2, 29)}, Typed{"2/29/2000", QDate(2000, 2, 29)},
        Typed{"2/29/1900", QDate()}, Typed{"2/29", QDate()},
        // not dates
        Typed{"", QDate()}, Typed{"   ", QDate()}, Typed{"abc", QDate()},
        Typed{"19/8/1961", QDate()}, Typed{"8/19/", QDate()}, Typed{"8//19", QDate()},
        Typed{"8/19/1961 10:30", QDate()}, Typed{"8 19 1961", QDate()},
        Typed{"8,19,1961", QDate()}, Typed{"8/19/1961x", QDate()}, Typed{"Aug19", QDate()},
        Typed{"Aug 1961", QDate()}, Typed{"Aug Sep 19", QDate()}, Typed{"8/19/12345", QDate()},
        Typed{"123/4/5/6", QDate()}, Typed{"13/1/2000", QDate()}, Typed{"0/1/2000", QDate()},
        Typed{"1/32/2000", QDate()}, Typed{"Foo 19", QDate()}, Typed{"19", QDate()}));

class DayFirst : public ::testing::TestWithParam<Typed>
{
};

TEST_P(DayFirst, RecognisesInBritishOrder)
{
    const Typed& typed = GetParam();
    const auto date = recogniseDate(QString::fromUtf8(typed.text),
                                    QLocale(QLocale::English, QLocale::UnitedKingdom), MissingYear);
    // Covers both outcomes at once: a date must be found exactly when one is expected. The value
    // is compared only if there is one.
    ASSERT_EQ(date.has_value(), typed.expected.isValid());
    if (date) {
        EXPECT_EQ(*date, typed.expected);
    }
}

// The mirror of the US table: "19/8/1961" is now a date and "8/19/1961" is not. The year-first
// form and "Aug 19" read the same in both orders, since four leading digits or a month name settle
// which part is which.
INSTANTIATE_TEST_SUITE_P(Grammar, DayFirst,
                         ::testing::Values(Typed{"19/8/1961", QDate(1961, 8, 19)},
                                           Typed{"19/8/3964", QDate(3964, 8, 19)},
                                           Typed{"8/19/1961", QDate()},
                                           Typed{"1961-08-19", QDate(1961, 8, 19)},
                                           Typed{"Aug 19", QDate(MissingYear, 8, 19)}));

TEST(DateOrder, FollowsTheLocalesShortFormat)
{
    // The order comes from the locale passed in, not from the program's default locale.
    EXPECT_FALSE(dayBeforeMonth(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(dayBeforeMonth(QLocale(QLocale::German, QLocale::Germany)));
    // German names and dotted dates
    EXPECT_EQ(recogniseDate(u"19.8.1961", QLocale(QLocale::German, QLocale::Germany), 2026),
              QDate(1961, 8, 19));
    // The month name is German and holds a letter outside ASCII, and the day carries a dot. An
    // empty result would compare unequal to the date, so nothing needs to be dereferenced first.
    EXPECT_EQ(recogniseDate(u"19. März 1961", QLocale(QLocale::German, QLocale::Germany), 2026),
              QDate(1961, 3, 19));
}

} // namespace
} // namespace pendrel

// What the Office address book shows and decides without a screen: the
// change test of the address types, dates with
// their tool tips, the modes, the help topics and the stored headings.

#include "addressbook/office/officedisplay.h"
#include "foundation/edition/edition.h"
#include "foundation/programstate.h"
#include "tests/support/printers.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

// The ticked keys are compared with the tag as whole numbers in a comma list, so neither joined
// digits nor a partial match may pass for equality.
TEST(OfficeTypes, ChangeTestOfTheTicks)
{
    struct Case
    {
        QList<int32_t> ticked;
        QString tag;
        int32_t chosen;
        bool changed;
    };
    // {1, 2} against "12" catches a join without commas, and {1, 2} against "12,2" catches a
    // search for 1 inside 12. With nothing ticked, the chosen type 12 stands in and equals the
    // tag, so there is no change.
    const Case cases[] = {
        {{3, 7, 12}, u"3,7,12"_s, 0, false}, {{3, 7}, u"3,7,12"_s, 0, true},
        {{3, 7, 13}, u"3,7,12"_s, 0, true},  {{1, 2}, u"12"_s, 0, true},
        {{}, u"12"_s, 12, false},            {{12}, u"1,2"_s, 12, true},
        {{1, 12}, u"1,12"_s, 0, false},      {{1, 2}, u"12,2"_s, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typesChanged(c.ticked, c.tag, c.chosen), c.changed) << c.tag.toStdString();
}

TEST(OfficeDates, TextAndToolTip)
{
    // Today is passed in, so the expected ages don't depend on the day the test runs.
    const QDate today(2026, 7, 4);
    struct Case
    {
        QVariant value;
        QString text;
        QString tip;
    };
    // The age counts full years: born 7/4/1980 gives 2026 - 1980 = 46, born a day later still 45.
    // Year 3964 marks a date typed without a year, so neither a year nor an age is shown.
    const Case cases[] = {
        {QDate(1980, 7, 4).startOfDay(), u"7/4/1980"_s, u"Age: 46"_s},    // on the day
        {QDate(1980, 7, 5).startOfDay(), u"7/5/1980"_s, u"Age: 45"_s},    // the day before
        {QDate(2027, 7, 4).startOfDay(), u"7/4/2027"_s, u"Age: -1"_s},    // later than today
        {QDate(3964, 7, 4).startOfDay(), u"7/4"_s, QString()},            // no year
        {QVariant(), QString(), QString()},                               // missing
        {QVariant(u"soon"_s), QString(), QString()},                      // not a date
    };
    for (const Case& c : cases) {
        const ShownDate shown = shownDate(c.value, u"Age: "_s, today);
        EXPECT_EQ(shown.text, c.text) << c.value.toString().toStdString();
        EXPECT_EQ(shown.toolTip, c.tip) << c.value.toString().toStdString();
    }
    EXPECT_EQ(shownDate(QDate(2000, 1, 1).startOfDay(), u"Years: "_s, today).toolTip,
              u"Years: 26"_s);
}

TEST(OfficeModes, OnlyTheFourWordsAndTheirLooks)
{
    // The words are matched with their case, so "normal" and "DETAIL" give no look at all.
    for (const QString& word : {u"normal"_s, u"DETAIL"_s, u"Edit"_s, QString()})
        EXPECT_FALSE(modeLook(word)) << word.toStdString();
    const ModeLook normal = *modeLook(u"Normal"_s);
    EXPECT_TRUE(normal.listingShown);
    EXPECT_FALSE(normal.okCancelShown);
    EXPECT_EQ(normal.personsEnabled, true);
    const ModeLook detail = *modeLook(u"Detail"_s);
    EXPECT_TRUE(detail.okCancelShown);
    EXPECT_TRUE(detail.defaultAndCancelOnOk);
    EXPECT_EQ(detail.helpContextId, 2095);
    const ModeLook add = *modeLook(u"AddRoof"_s);
    EXPECT_FALSE(add.defaultAndCancelOnOk);
    EXPECT_FALSE(add.personsEnabled);
    EXPECT_EQ(modeLook(u"Individual"_s)->personsEnabled, false);
}

TEST(OfficeHelp, TopicPerStateAndTab)
{
    // The first argument decides before the tab does: the same tab gives 2090 with true and 2100
    // with false.
    EXPECT_EQ(listingsHelpId(true, u"Individuals"_s), 2090);
    EXPECT_EQ(listingsHelpId(false, u"Individuals"_s), 2100);
    // The tab captions carry padding spaces, and the lookup must still work with them.
    EXPECT_EQ(listingsHelpId(false, u"   Main   "_s), 2095);
    EXPECT_EQ(listingsHelpId(false, u"  Details  "_s), 2095);
}

TEST(OfficeHeadings, BlankBoxesGetTheirPlaceName)
{
    // Only spaces count as blanks: a pasted tab is kept.
    const QStringList boxes{u""_s,  u"  "_s, u" Since"_s, u"Dues"_s, u"\t"_s,
                            u"Nick"_s, u""_s, u"   "_s, u"x"_s, u""_s};
    // Numbering starts again after five boxes: the seventh box is blank and becomes "Custom 2",
    // the tenth "Custom 5". A box with other text keeps its leading space.
    EXPECT_EQ(headingsToStore(boxes),
              (QStringList{u"Custom 1"_s, u"Custom 2"_s, u" Since"_s, u"Dues"_s, u"\t"_s,
                           u"Nick"_s, u"Custom 2"_s, u"Custom 3"_s, u"x"_s, u"Custom 5"_s}));
    // Ten options in two runs of five, like the two groups of headings.
    EXPECT_EQ(customHeadingOptions(),
              (QList<int>{500, 501, 502, 503, 504, 510, 511, 512, 513, 514}));
}

} // namespace
} // namespace pendrel

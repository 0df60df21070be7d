// The report helpers on the option store: titles by kind and edition (with
// the stored automatic title of the date report), the age heading, the five
// name and title flags, TFString and the margins.

#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "platform/dao/schemaeditor.h"
#include "reports/margins.h"
#include "reports/reportoptions.h"
#include "tests/support/printers.h"

#include <QTemporaryDir>

#include "tests/support/optionsdatabase.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;

using test::makeOptionsDatabase;

// Every test gets two new option databases in a temporary folder, opened as the global
// MainDatabase and OptionsDatabase. A test stores options, picks the report kind through
// CurrentActivity and, for the date titles, the edition through CachedOfficeEdition, and then
// calls the helpers, which take no such context as arguments. Because all of this is global,
// teardown resets it, and table rows that depend on an absent number delete the stored ones first.
class ReportHelpers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainDatabase = makeOptionsDatabase(mDir.filePath(u"qlnpnd.mdb"_s));
        OptionsDatabase = makeOptionsDatabase(mDir.filePath(u"options.mdb"_s));
        CachedOfficeEdition = false;
    }
    void TearDown() override
    {
        // The databases are closed here because mDir deletes its folder when the fixture is
        // destroyed, which happens after TearDown.
        MainDatabase.close();
        OptionsDatabase.close();
        CachedOfficeEdition = false;
        // A blank is the code of no report: the title test expects an empty title for it.
        CurrentActivity = u" "_s;
    }

    QTemporaryDir mDir;
};

TEST_F(ReportHelpers, TitlesByKindWithDefaultsAndQuotesMadeApostrophes)
{
    struct Row
    {
        QString code;
        int option;
        QString stored;
        QString expected;
    };
    // The options run 5 for A, 6 for P, 7 for D, 8 for C and 10 for R, and an empty stored title
    // falls back to the default of its kind. The blank code gives no title although option 5 holds
    // one.
    const Row rows[] = {
        {u"A"_s, 5, QString(), u"Address Report"_s},
        {u"A"_s, 5, u"The \"Big\" List"_s, u"The 'Big' List"_s},
        {u"P"_s, 6, QString(), u"Phone Report"_s},
        {u"D"_s, 7, u"Details"_s, u"Details"_s},
        {u"C"_s, 8, QString(), u"Custom Report"_s},
        {u"R"_s, 10, QString(), u"Reminder Report"_s},
        {u" "_s, 5, u"Ignored"_s, QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code.toStdString() + " " + row.stored.toStdString());
        SetSOption(int16_t(row.option), row.stored);
        CurrentActivity = row.code;
        EXPECT_EQ(GetReportTitle(), row.expected);
        // The stored title keeps its quotes, and an empty one stays empty.
        EXPECT_EQ(GetSOption(row.option), row.stored);
    }
}

TEST_F(ReportHelpers, DateReportTitleFollowsKindAndIsStored)
{
    struct Row
    {
        bool office;
        QString stored;
        // No value means that option 145 is absent, which gives the combined title.
        std::optional<int> kind;
        QString expected;
    };
    // A stored title that equals one of the edition's automatic titles is replaced when the kind
    // differs: Office with "Birthday Report" and kind 1 becomes "Anniversary Report". Any other
    // text is kept.
    const Row rows[] = {
        {true, u"Birthday Report"_s, 1, u"Anniversary Report"_s},
        {true, QString(), std::nullopt, u"Anniversary and Birthday Report"_s},
        {false, QString(), std::nullopt, u"Important Date and Birthday Report"_s},
        {false, u"Important Date Report"_s, 0, u"Birthday Report"_s},
        // The other edition's wording is the user's own title.
        {false, u"Anniversary Report"_s, 0, u"Anniversary Report"_s},
        {true, u"Family \"Days\""_s, 0, u"Family 'Days'"_s},
        {true, u"Anniversary and Birthday Report"_s, 2, u"Anniversary and Birthday Report"_s},
    };
    CurrentActivity = u"B"_s;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored.toStdString());
        CachedOfficeEdition = row.office;
        SetSOption(9, row.stored);
        // Both databases are emptied, or the second row, which stores no kind, could still read
        // the 1 of the first.
        MainDatabase.execute(u"delete from NumberOptions"_s);
        OptionsDatabase.execute(u"delete from NumberOptions"_s);
        if (row.kind)
            SetNOption(145, *row.kind);
        EXPECT_EQ(GetReportTitle(), row.expected);
        // What is shown is also what is stored, except for a title with quotes: Family "Days"
        // stays so in the store while the helper returns it with apostrophes.
        QString stored = row.expected;
        if (row.stored.contains(u'"'))
            stored = row.stored;
        EXPECT_EQ(GetSOption(9), stored);
    }
}

TEST_F(ReportHelpers, AgeHeadingByDateKind)
{
    EXPECT_EQ(GetAgeYearHeading(), u"Age/ Years"_s);
    // A kind outside 0 to 2, such as 7, gets the combined heading, the same as when no kind has
    // been stored.
    const std::pair<int, QString> rows[] = {
        {0, u"Age"_s}, {1, u"Years"_s}, {2, u"Age/ Years"_s}, {7, u"Age/ Years"_s}};
    for (const auto& [kind, heading] : rows) {
        SetNOption(145, kind);
        EXPECT_EQ(GetAgeYearHeading(), heading) << kind;
    }
}

TEST_F(ReportHelpers, NameOrderAndTitleFlagsByKind)
{
    // Flags in the order: last name first, title, job title, person title,
    // person job title.
    auto flags = [] {
        return std::array<bool, 5>{GetLastNameFirstValue(), GetTitleValue(), GetJobTitleValue(),
                                   GetPersonTitleValue(), GetPersonJobTitleValue()};
    };
    using F = std::array<bool, 5>;
    struct Row
    {
        QString code;
        QList<std::pair<int, double>> options;
        F expected;
    };
    // Last name first is the reverse of its option: a stored 0 gives true, a 1 or no value gives
    // false. Title flags need a value that rounds to 1, so 1.4 counts while 0.4 and 2 do not, and
    // halves go to the even number: 0.5 becomes 0 and 1.5 becomes 2. The D rows have all four
    // titles on without any title option. B and the blank code ignore options 70 and 74.
    const Row rows[] = {
        {u"A"_s, {}, F{false, false, false, false, false}},
        {u"A"_s, {{70, 0}, {74, 1}, {75, 1.4}}, F{true, true, true, false, false}},
        {u"A"_s, {{70, 1}, {74, 2}, {75, 0.4}}, F{false, false, false, false, false}},
        {u"P"_s, {{71, 0}, {81, 1}, {82, 0}}, F{true, true, false, false, false}},
        {u"D"_s, {}, F{false, true, true, true, true}},
        {u"D"_s, {{72, 0}}, F{true, true, true, true, true}},
        {u"C"_s, {{73, 0}, {34, 1}, {28, 0}, {38, 1}, {36, 1}}, F{true, true, false, true, true}},
        {u"C"_s, {{34, 0.5}, {28, 1.5}}, F{false, false, false, false, false}},
        {u"B"_s, {{70, 0}, {74, 1}}, F{false, false, false, false, false}},
        {u" "_s, {{70, 0}, {74, 1}}, F{false, false, false, false, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code.toStdString() + " options " + std::to_string(row.options.size()));
        // Without this the second C row would inherit 73, 38 and 36 from the first and report
        // three flags as true.
        MainDatabase.execute(u"delete from NumberOptions"_s);
        for (const auto& [number, value] : row.options)
            SetNOption(number, value);
        CurrentActivity = row.code;
        EXPECT_EQ(flags(), row.expected);
    }
}

TEST_F(ReportHelpers, TFStringWritesFormulaBooleans)
{
    EXPECT_EQ(TFString(true), u"True"_s);
    EXPECT_EQ(TFString(false), u"False"_s);
}

TEST_F(ReportHelpers, MarginsAreClampedThousandths)
{
    struct Read
    {
        std::optional<double> stored;
        double inches;
    };
    // Stored values are thousandths of an inch, so 750 reads as 0.75. A missing or negative value
    // gives 1 inch, zero is a valid margin, and anything above 3000 reads as 3.
    const Read reads[] = {{std::nullopt, 1}, {-250, 1}, {0, 0}, {750, 0.75},
                          {3000, 3},         {3500, 3}};
    for (const Read& read : reads) {
        MainDatabase.execute(u"delete from NumberOptions"_s);
        if (read.stored)
            SetNOption(LeftMarginOption, *read.stored);
        EXPECT_DOUBLE_EQ(GetMargin(LeftMarginOption), read.inches)
            << (read.stored ? *read.stored : -999);
    }

    struct Write
    {
        double inches;
        double stored;
        double readBack;
    };
    // Writing does not clamp, reading does: 5 inches are stored as 5000 and read back as 3, and -1
    // is stored as -1000 and read back as 1. Halves round to even, so 1062.5 and 1061.5 both
    // become 1062.
    const Write writes[] = {{0.75, 750, 0.75}, {1.0625, 1062, 1.062}, {1.0615, 1062, 1.062},
                            {5, 5000, 3},      {-1, -1000, 1},        {0, 0, 0}};
    for (const Write& write : writes) {
        SetMargin(TopMarginOption, write.inches);
        // The default of -1 equals none of the expected values, so a write that never happened
        // cannot pass.
        EXPECT_EQ(GetNOption(TopMarginOption, -1), write.stored) << write.inches;
        EXPECT_DOUBLE_EQ(GetMargin(TopMarginOption), write.readBack) << write.inches;
    }
}

} // namespace
} // namespace pendrel

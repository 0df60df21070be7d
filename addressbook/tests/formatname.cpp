// Display and sort names of households and individuals in both editions.

#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"

#include "foundation/edition/edition.h"
#include "platform/shellfolders/shellfolders.h"
#include "foundation/programstate.h"
#include "platform/errors/apperror.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pendrel;

namespace {

// An invalid QVariant plays the part of a database Null. A Null column, an empty one and a missing
// one can give different results, so the tables try each of them.
const QVariant Null;

QVariant v(const char* text)
{
    return QString::fromUtf8(text);
}

// Decides the edition as start-up does.
void startEdition(bool office)
{
    // The folder lives only until this function returns. FormatName runs afterwards, so it depends
    // on the edition settled here and not on the marker file, which is gone by then.
    QTemporaryDir folder;
    // An ASSERT returns from this helper alone, not from the test that called it. If one fails
    // half way, StartupInProgress may still be true; TearDown puts it back.
    ASSERT_TRUE(folder.isValid());
    if (office) {
        // A file named oe.INI in the program folder makes the edition Office. It is created empty:
        // its presence is enough, and without it the check must answer Home.
        QFile marker(QDir(folder.path()).filePath(QStringLiteral("oe.INI")));
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    }
    setProgramFolder(folder.path());
    // The flag is up only while the edition is asked for, so the answer is made under start-up
    // conditions and the later formatting runs without them.
    StartupInProgress = true;
    ASSERT_EQ(IsThisOfficeEdition(), office);
    StartupInProgress = false;
    setProgramFolder(QString());
}

// An Office household row.
RecordRow officeRoof(const QVariant& last, const QVariant& first, const QVariant& middle,
                     const QVariant& company)
{
    return RecordRow{{QStringLiteral("RoofNumber"), 7},
                     {QStringLiteral("LastName"), last},
                     {QStringLiteral("FirstName"), first},
                     {QStringLiteral("MiddleName"), middle},
                     {QStringLiteral("COMPANY"), company}};
}

// An Office individual row: no company column.
RecordRow officePerson(const QVariant& last, const QVariant& first, const QVariant& middle)
{
    // With the company column left out, rather than Null, mode 3 meets a row that has none: Smith,
    // Ann and B then give "Smith, Ann B".
    return RecordRow{{QStringLiteral("PersonNumber"), 3},
                     {QStringLiteral("LastName"), last},
                     {QStringLiteral("FirstName"), first},
                     {QStringLiteral("MiddleName"), middle}};
}

// A Home household row.
RecordRow homeRoof(const QVariant& name, const QVariant& listBy)
{
    return RecordRow{{QStringLiteral("RoofName"), name}, {QStringLiteral("sortName"), listBy}};
}

// A Home individual joined with its household.
RecordRow homePerson(const QVariant& first, const QVariant& last, const QVariant& roofName,
                     const QVariant& listBy)
{
    // The first name comes before the last name here, while officeRoof and officePerson take the
    // last name first. Swapped arguments still compile, as both are QVariants.
    return RecordRow{{QStringLiteral("FirstName"), first},
                     {QStringLiteral("LastName"), last},
                     {QStringLiteral("RoofName"), roofName},
                     {QStringLiteral("sortName"), listBy}};
}

// One line of a table. The row is held by value, so a case may build it in place or copy a named
// one.
struct FormatCase
{
    const char* what;
    // Matched exactly. "roof" means a household; "Roof" with a capital gets the individual's
    // treatment, which has no company fallback in Office and gives "Ann Smith" in Home.
    const char* kind;
    // In Office 1 is the sort form, 2 the display form and 3 the company; the other values tried
    // give an empty text. In Home a household gives its bare name for 2 and the listing form
    // otherwise, while an individual knows 1, 2 and 4.
    long mode;
    RecordRow row;
    const char* expected;
};

class FormatName_ : public ::testing::Test
{
protected:
    // Both flags are program-wide. Without this a test that ran as Office would hand its edition
    // on to the next one.
    void TearDown() override
    {
        StartupInProgress = false;
        CachedOfficeEdition = false;
    }

    // Runs every case in the edition; no case may ask the user anything.
    void check(bool office, const std::vector<FormatCase>& cases)
    {
        startEdition(office);
        // EXPECT lets the loop go on after a mismatch, so one run reports all the wrong cases,
        // each named by its text, kind and mode.
        for (const FormatCase& c : cases) {
            EXPECT_EQ(FormatName(c.row, c.mode, QString::fromUtf8(c.kind)), QString::fromUtf8(c.expected))
                << c.what << " (kind " << c.kind << ", mode " << c.mode << ')';
        }
        // A failure inside FormatName comes up as a prompt, as OtherFailuresGoToErrorProc shows,
        // so an empty list means that the odd rows and modes were handled quietly.
        EXPECT_TRUE(test::scriptedPrompts().asked.isEmpty());
    }
};

} // namespace

TEST_F(FormatName_, OfficeModes)
{
    const RecordRow john = officeRoof(v("Smith"), v("John"), v("Q"), v("Acme"));
    const RecordRow noCompany = officeRoof(v("Smith"), v("John"), v("Q"), Null);
    // The comma stands only between a last and a first name: Smith, John and Q give "Smith, John
    // Q", but Smith and Q give "Smith Q". Mode 3 turns to the sort form when the company is Null
    // or empty, while a company of two spaces comes back as it is.
    check(true, {
        {"sort form", "roof", 1, john, "Smith, John Q"},
        {"display form", "roof", 2, john, "John Q Smith"},
        {"company form", "roof", 3, john, "Acme"},
        {"company form, Null company", "roof", 3, noCompany, "Smith, John Q"},
        {"company form, empty company", "roof", 3, officeRoof(v("Smith"), v("John"), v("Q"), v("")),
         "Smith, John Q"},
        {"company of spaces is not blank", "roof", 3, officeRoof(v("Smith"), v("John"), v(""), v("  ")),
         "  "},
        {"company form, any kind", "person", 3, john, "Acme"},
        {"no last name", "roof", 1, officeRoof(Null, v("John"), v("Q"), Null), "John Q"},
        {"no first name", "roof", 1, officeRoof(v("Smith"), Null, v("Q"), Null), "Smith Q"},
        {"no first name, display", "roof", 2, officeRoof(v("Smith"), v(""), v("Q"), Null), "Q Smith"},
        {"parts not trimmed", "roof", 2, officeRoof(v("Smith "), v(" John"), Null, Null), " John Smith "},
        {"mode 4", "roof", 4, john, ""},
        {"mode 4, individual", "person", 4, john, ""},
        {"mode 0", "roof", 0, john, ""},
        {"mode 5", "roof", 5, john, ""},
    });
}

TEST_F(FormatName_, OfficeCompanyFallback)
{
    const RecordRow noNames = officeRoof(Null, v(""), Null, v("Acme"));
    // The fallback to the company belongs to kind "roof" in modes 1 and 2. The test for blank
    // trims the finished name, so a last name of two spaces gives "Acme"; with Ann behind it the
    // untrimmed "  , Ann" is returned.
    check(true, {
        {"sort form without names", "roof", 1, noNames, "Acme"},
        {"display form without names", "roof", 2, noNames, "Acme"},
        {"individual has no fallback", "person", 1, noNames, ""},
        {"kind is exact", "Roof", 1, noNames, ""},
        {"fallback trims the name", "roof", 1, officeRoof(v("  "), Null, Null, v("Acme")), "Acme"},
        {"spaces before a first name", "roof", 1, officeRoof(v("  "), v("Ann"), Null, v("Acme")),
         "  , Ann"},
        {"Null company in the fallback", "roof", 1, officeRoof(Null, Null, Null, Null), ""},
    });
}

TEST_F(FormatName_, OfficeMissingColumnsAddNothing)
{
    RecordRow noMiddle = officeRoof(v("Smith"), v("John"), v("Q"), v("Acme"));
    // This takes the column away altogether, which is not the same as a Null in it. Reading it
    // must add nothing and raise no prompt.
    noMiddle.remove(u"MiddleName");
    // The fallback runs, because the only name is empty, and then finds no company column either.
    RecordRow noNamesNoCompany = RecordRow{{QStringLiteral("FirstName"), v("")}};
    check(true, {
        {"individual row in company form", "person", 3, officePerson(v("Smith"), v("Ann"), v("B")),
         "Smith, Ann B"},
        {"individual row, household kind", "roof", 3, officePerson(v("Smith"), v("Ann"), Null),
         "Smith, Ann"},
        {"no middle name column", "roof", 2, noMiddle, "John Smith"},
        {"fallback without company column", "roof", 1, noNamesNoCompany, ""},
        {"empty row", "roof", 2, RecordRow{}, ""},
    });
}

TEST_F(FormatName_, OfficeColumnNamesIgnoreCase)
{
    // No spelling here is the one officeRoof uses, and there is no middle name column, so the
    // lookup must ignore case and pass over the gap to reach "Smith, Ann".
    const RecordRow row{{QStringLiteral("lastname"), v("Smith")},
                        {QStringLiteral("FIRSTNAME"), v("Ann")},
                        {QStringLiteral("company"), v("Acme")}};
    check(true, {
        {"sort form", "person", 1, row, "Smith, Ann"},
        {"company form", "person", 3, row, "Acme"},
    });
}

TEST_F(FormatName_, HomeHouseholds)
{
    const RecordRow smiths = homeRoof(v("John and Mary Smith"), v("Smith"));
    const RecordRow acme = homeRoof(v("Acme"), v("Acme"));
    RecordRow noListBy = homeRoof(v("Acme"), Null);
    // A missing sortName and a Null one part ways in mode 1: without the column the result is
    // "Acme", with a Null in it "...Acme".
    noListBy.remove(u"sortName");
    // The listing form is List By, three dots and the name, cut to the name alone when both are
    // the same letter for letter. ACME and Acme differ, so they give "ACME...Acme"; two Nulls are
    // not equal either and leave just the dots.
    check(false, {
        {"name", "roof", 2, smiths, "John and Mary Smith"},
        {"listing form", "roof", 1, smiths, "Smith...John and Mary Smith"},
        {"listing form with key", "roof", 4, smiths, "Smith...John and Mary Smith"},
        {"mode 3 as the listing", "roof", 3, smiths, "Smith...John and Mary Smith"},
        {"other mode as the listing", "roof", 9, smiths, "Smith...John and Mary Smith"},
        {"List By equals name", "roof", 1, acme, "Acme"},
        {"List By equals name, mode 4", "roof", 4, acme, "Acme"},
        {"comparison is exact", "roof", 1, homeRoof(v("Acme"), v("ACME")), "ACME...Acme"},
        {"Null List By never equals", "roof", 1, homeRoof(v("Acme"), Null), "...Acme"},
        {"both Null", "roof", 1, homeRoof(Null, Null), "..."},
        {"Null name taken whole", "roof", 2, homeRoof(Null, v("Smith")), ""},
        {"no List By column", "roof", 1, noListBy, "Acme"},
    });
}

TEST_F(FormatName_, HomeIndividuals)
{
    const RecordRow ann = homePerson(v("Ann"), v("Smith"), v("The Smiths"), v("Smith"));
    // Ann has no last name of her own and borrows the household's List By, because it differs from
    // the household name: "The Smiths" against "Smith" gives "Smith, Ann".
    const RecordRow annNoLast = homePerson(v("Ann"), v(""), v("The Smiths"), v("Smith"));
    // Household name and List By are the same text here, so nothing is borrowed and Ann stands
    // alone in modes 1, 2 and 4.
    const RecordRow annSameKey = homePerson(v("Ann"), Null, v("Smith"), v("Smith"));
    // Mode 4 puts the key and three dots before the display form. A first name of " Ann " is
    // trimmed in mode 2 but not in mode 1, where the separator's space and its own make the two
    // spaces in "Smith,  Ann ".
    check(false, {
        {"sort form", "person", 1, ann, "Smith, Ann"},
        {"display form", "person", 2, ann, "Ann Smith"},
        {"listing form", "person", 4, ann, "Smith...Ann Smith"},
        {"mode 3", "person", 3, ann, ""},
        {"other mode", "person", 0, ann, ""},
        {"household key, sort", "person", 1, annNoLast, "Smith, Ann"},
        {"household key, display", "person", 2, annNoLast, "Ann Smith"},
        {"household key, listing", "person", 4, annNoLast, "Smith...Ann Smith"},
        {"name equals key, sort", "person", 1, annSameKey, "Ann"},
        {"name equals key, display", "person", 2, annSameKey, "Ann"},
        {"name equals key, listing", "person", 4, annSameKey, "Ann"},
        {"first name trimmed in display only", "person", 2,
         homePerson(v(" Ann "), v("Smith"), v("x"), v("y")), "Ann Smith"},
        {"first name kept in sort form", "person", 1,
         homePerson(v(" Ann "), v("Smith"), v("x"), v("y")), "Smith,  Ann "},
        {"kind is exact", "Roof", 2, ann, "Ann Smith"},
    });
}

TEST_F(FormatName_, HomeIndividualsBlankAndNull)
{
    // In mode 2 the joining space and the two of the last name add up to the three spaces behind
    // "Ann". Modes 1 and 4 borrow Smith instead.
    const RecordRow spacesLast = homePerson(v("Ann"), v("  "), v("The Smiths"), v("Smith"));
    // The comparison with a Null household name has no answer, and the modes then go different
    // ways: 1 and 4 borrow Smith, 2 leaves "Ann" alone.
    const RecordRow nullRoofName = homePerson(v("Ann"), Null, Null, v("Smith"));
    RecordRow noHousehold = homePerson(v("Ann"), v(""), Null, Null);
    noHousehold.remove(u"RoofName");
    noHousehold.remove(u"sortName");
    const RecordRow nullFirst = homePerson(Null, Null, v("Smith"), v("Smith"));
    check(false, {
        // Spaces only: no last name in the sort forms, a last name in the display form.
        {"spaces-only last name, sort", "person", 1, spacesLast, "Smith, Ann"},
        {"spaces-only last name, listing", "person", 4, spacesLast, "Smith...Ann Smith"},
        {"spaces-only last name, display", "person", 2, spacesLast, "Ann   "},
        // Null on either side is neither equal nor different.
        {"Null household name, sort", "person", 1, nullRoofName, "Smith, Ann"},
        {"Null household name, display", "person", 2, nullRoofName, "Ann"},
        {"Null household name, listing", "person", 4, nullRoofName, "Smith...Ann Smith"},
        {"no household columns, sort", "person", 1, noHousehold, "Ann"},
        {"no household columns, display", "person", 2, noHousehold, "Ann"},
        {"no household columns, listing", "person", 4, noHousehold, "Ann"},
        // A Null first name taken whole reads as empty.
        {"Null first name alone, sort", "person", 1, nullFirst, ""},
        {"Null first name alone, display", "person", 2, nullFirst, ""},
        {"Null first name with last name", "person", 2,
         homePerson(Null, v("Smith"), v("x"), v("y")), " Smith"},
    });
}

namespace {

// A row whose reads of one column fail as a broken recordset's would.
class FailingRow : public Row
{
public:
    FailingRow(RecordRow row, QString failing) : mRow(std::move(row)), mFailing(std::move(failing)) {}

    std::optional<QVariant> column(QStringView name) const override
    {
        // The name is compared without case, in line with the rows' own lookup, and the error
        // comes before the inner row is asked. Other columns pass straight through.
        if (name.compare(mFailing, Qt::CaseInsensitive) == 0)
            raiseError(3021, QStringLiteral("No current record."));
        return mRow.column(name);
    }

private:
    RecordRow mRow;
    QString mFailing;
};

} // namespace

TEST_F(FormatName_, OtherFailuresGoToErrorProc)
{
    startEdition(true);
    auto& prompts = test::scriptedPrompts();
    const FailingRow row(officeRoof(v("Smith"), v("John"), v("Q"), Null), QStringLiteral("FirstName"));

    // The answer is queued before the call, because the prompt comes up inside FormatName.
    prompts.answer(QStringLiteral("Ignore"));
    // Ignore carries on past the failed read: the first name adds nothing, and the middle and last
    // names are still joined.
    EXPECT_EQ(FormatName(row, 2, QStringLiteral("person")), u"Q Smith");
    // ASSERT rather than EXPECT, because the next lines index the first prompt.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].title, u"Error 3021 in FormatName");
    EXPECT_TRUE(prompts.asked[0].text.contains(u"Module: MISC"));
}

// The comma-delimited export: columns of each edition, quoting, dates, the
// households chosen by type, individuals, the count and what a failure
// leaves behind.

#include "exchange/export/csvexport.h"
#include "exchange/tests/exportfixture.h"

#include <QDir>

#include <utility>

using namespace pendrel;
using namespace pendrel::test;
using namespace Qt::StringLiterals;

namespace {

// Household and individual lines share these twenty columns. Listby carries the household's
// sortName and ImportantDate its Anniversary, so a new column needs a value in both kinds of line
// and in the expected bytes of the first test.
const QByteArray kHomeHeader =
    "ListingIndex,Roofname,Listby,Address1,Address2,City,State,Zip,Country,Cell,Phone,Fax,"
    "Email,ImportantDate,Firstname,Lastname,Work,WorkPhone,BirthDate,Notes\r\n";
// Thirty-one columns. The Office field stands under WorkPhone, the sixteenth, and an individual's
// own Anniversary has a place here that the home layout lacks.
const QByteArray kOfficeHeader =
    "ListingIndex,Title,FirstName,MiddleName,LastName,Company,Address1,Address2,Address3,City,"
    "State,Zip,Country,JobTitle,Cell,WorkPhone,HomePhone,Fax,Pager,OtherPhone,Email,Email2,"
    "Website,Birthdate,Anniversary,Notes,Custom1,Custom2,Custom3,Custom4,Custom5\r\n";

// The data lines of a file, header left out (lines end with CR LF, which a
// quoted value may also hold; the fixtures here hold none where this is
// used).
QList<QByteArray> dataLines(const QByteArray& file)
{
    // "h\r\na\r\n" splits into "h\r", "a\r" and an empty piece. The empty piece and the header go,
    // then each line loses its CR, which leaves "a".
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QByteArray& line : lines)
        line.chop(1);   // the CR
    return lines;
}

} // namespace

// Compares the whole file, so column order, quoting, date form and line ends are all pinned at
// once. Household 2 is added before household 1, yet the file is expected in order of number.
TEST_F(HomeExport, WritesHeaderHouseholdsAndIndividualsByteForByte)
{
    addType(7, u"Friends"_s);
    // Cell is an empty text and Address2 is not given at all; both come out as "". The quotes
    // around Bob are doubled inside the quoted value, and the line break in Notes stays as it is.
    addRoof(2, {{u"RoofName"_s, text("Smith, \"Bob\"")}, {u"sortName"_s, text("Smith")},
                {u"Address1"_s, text("1 Elm St")}, {u"City"_s, text("Springfield")},
                {u"Cell"_s, text("")}, {u"Anniversary"_s, date(3964, 5, 6)},
                {u"Notes"_s, text("line one\r\nline two")}},
            {7});
    // A date with a time of day is written with it, 12/24/2001 2:30:00 PM, while the plain dates
    // of this test show the day alone.
    addRoof(1, {{u"RoofName"_s, text("Jones")},
                {u"Anniversary"_s, dao::Value(QDateTime(QDate(2001, 12, 24), QTime(14, 30)))}},
            {7});
    // No address is given for Bob. His line takes "1 Elm St" and "Springfield" from household 2,
    // while Roofname, Listby and ImportantDate stay empty on it.
    addPerson(2, 11, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("Smith")},
                      {u"BirthDate"_s, date(1970, 1, 2)}, {u"Email"_s, text("bob@example.com")},
                      {u"work"_s, text("Acme")}});

    int32_t count = 0;
    // Answers are queued before the call, because the export asks its box before it returns.
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportCSV(target(u"names.csv"_s), {7}, true, count));

    const QByteArray expected =
        kHomeHeader
        + "\"1\",\"Jones\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
          "\"12/24/2001 2:30:00 PM\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"
          "\"2\",\"Smith, \"\"Bob\"\"\",\"Smith\",\"1 Elm St\",\"\",\"Springfield\",\"\",\"\","
          "\"\",\"\",\"\",\"\",\"\",\"5/6/3964\",\"\",\"\",\"\",\"\",\"\","
          "\"line one\r\nline two\"\r\n"
          "\"2\",\"\",\"\",\"1 Elm St\",\"\",\"Springfield\",\"\",\"\",\"\",\"\",\"\",\"\","
          "\"bob@example.com\",\"\",\"Bob\",\"Smith\",\"Acme\",\"\",\"1/2/1970\",\"\"\r\n";
    EXPECT_EQ(fileBytes(target(u"names.csv"_s)), expected);
    // Two households and one individual: the count is of lines written after the header, not of
    // households.
    EXPECT_EQ(count, 3);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Export Successful"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, int(vbInformation));
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"3 records successfully exported to: \r\n\r\n"_s + target(u"names.csv"_s));
}

// Shows which values an individual inherits: Company and Address3 come from the household, but the
// office number is the person's own and Custom5 "gold" stays on the household's line.
TEST_F(OfficeExport, HeaderNamesTheAnniversaryAndIndividualsCarryTheirCompany)
{
    addType(7, u"Clients"_s);
    addRoof(5, {{u"Company"_s, text("Acme")}, {u"Address3"_s, text("Suite 9")},
                {u"Office"_s, text("555-1000")}, {u"Custom5"_s, text("gold")}},
            {7});
    addPerson(5, 50, {{u"FirstName"_s, text("Ann")}, {u"Office"_s, text("555-1001")},
                      {u"Anniversary"_s, date(1999, 6, 1)}});

    int32_t count = 0;
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportCSV(target(u"office.csv"_s), {7}, true, count));
    const QByteArray file = fileBytes(target(u"office.csv"_s));
    // Must hold before dataLines, which drops the first line without looking at what it says.
    ASSERT_TRUE(file.startsWith(kOfficeHeader));
    const QList<QByteArray> lines = dataLines(file);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "\"5\",\"\",\"\",\"\",\"\",\"Acme\",\"\",\"\",\"Suite 9\",\"\",\"\",\"\","
                        "\"\",\"\",\"\",\"555-1000\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                        "\"\",\"\",\"\",\"\",\"\",\"\",\"gold\"");
    EXPECT_EQ(lines[1], "\"5\",\"\",\"Ann\",\"\",\"\",\"Acme\",\"\",\"\",\"Suite 9\",\"\",\"\","
                        "\"\",\"\",\"\",\"\",\"555-1001\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                        "\"\",\"6/1/1999\",\"\",\"\",\"\",\"\",\"\",\"\"");
}

// Type 0 stands for households without a type. A link to a type that no longer exists counts as
// none, so household 5 is found under 0, whereas household 6 is found under 3 only.
TEST_F(HomeExport, ChoosesHouseholdsByTickedTypesOnceEach)
{
    addFourHouseholds();
    // Links to a type deleted since (9): household 5 has no other, and so no
    // type; household 6 keeps Work.
    addRoof(5, {{u"RoofName"_s, text("Ellis")}}, {9});
    addRoof(6, {{u"RoofName"_s, text("Fry")}}, {9, 3});
    struct Case
    {
        QList<int32_t> types;
        QList<QByteArray> numbers;
    };
    // The numbers are listed in the order the lines must have. {3, 0} joins 2, 4 and 6 from type 3
    // with 3 and 5 from type 0, and they still come sorted by number rather than grouped by type.
    const Case cases[] = {
        {{7}, {"1", "2"}},
        {{7, 3}, {"1", "2", "4", "6"}},   // household 2 carries both: one line
        {{0}, {"3", "5"}},
        {{3, 0}, {"2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        const QString path = target(u"types.csv"_s);
        // Each round writes to the same path. Without the removal, a round that wrote nothing
        // could pass on the file of the one before.
        QFile::remove(path);
        int32_t count = 0;
        scriptedPrompts().answer(vbOK);
        ASSERT_TRUE(ExportCSV(path, c.types, false, count));
        QList<QByteArray> numbers;
        for (const QByteArray& line : dataLines(fileBytes(path)))
            numbers.append(line.split(',').first().replace('"', ""));
        EXPECT_EQ(numbers, c.numbers) << c.types.size();
        EXPECT_EQ(count, c.numbers.size());
    }
}

// Three households and six individuals would make nine lines, but persons 31 and 32 of household 3
// have equal values and share one line. That gives 8 with individuals and 3 without.
TEST_F(HomeExport, CountsHouseholdAndIndividualLines)
{
    addType(7, u"Friends"_s);
    for (int roof = 1; roof <= 3; ++roof)
        addRoof(roof, {{u"RoofName"_s, dao::Value(u"Roof %1"_s.arg(roof))}}, {7});
    const int people[][2] = {{1, 10}, {1, 11}, {2, 20}, {3, 30}, {3, 31}};
    for (const auto& [roof, person] : people)
        addPerson(roof, person, {{u"FirstName"_s, dao::Value(u"P%1"_s.arg(person))}});
    addPerson(3, 32, {{u"FirstName"_s, text("P31")}});   // the same values as 31 twice
    MainDatabase.execute(u"update Person set FirstName = 'P31' where PersonNumber = 31"_s);

    for (const auto& [individuals, expected] : {std::pair{true, 8}, std::pair{false, 3}}) {
        const QString path = target(u"count.csv"_s);
        QFile::remove(path);
        // Cleared in each round so that the last box asked can only come from this round's export.
        scriptedPrompts().asked.clear();
        int32_t count = 0;
        scriptedPrompts().answer(vbOK);
        ASSERT_TRUE(ExportCSV(path, {7}, individuals, count));
        EXPECT_EQ(count, expected);
        EXPECT_EQ(dataLines(fileBytes(path)).size(), expected);
        EXPECT_EQ(scriptedPrompts().asked.last().text,
                  QString::number(expected) + u" records successfully exported to: \r\n\r\n"_s
                      + path);
    }
}

// The expected value is built from the same text by the one change the format needs, doubling the
// quotes: a,"b" becomes a,""b"". Anything else altered on the way, such as a line break or a
// letter outside ASCII, makes the comparison fail.
TEST_F(HomeExport, KeepsQuotesCommasLineBreaksAndControlCharactersInOneValue)
{
    addType(7, u"Friends"_s);
    const QString awkward = u"a,\"b\"\r\nc\td\x01e \u00e9\u4e2d"_s;
    addRoof(1, {{u"Notes"_s, dao::Value(awkward)}}, {7});
    int32_t count = 0;
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportCSV(target(u"awkward.csv"_s), {7}, false, count));
    const QByteArray file = fileBytes(target(u"awkward.csv"_s));
    QByteArray quoted = awkward.toUtf8();
    quoted.replace("\"", "\"\"");
    // Notes is the last column of the home layout, so the file must end with this value, its
    // closing quote and CR LF.
    EXPECT_TRUE(file.endsWith(",\"" + quoted + "\"\r\n")) << file.constData();
}

// Type 9 exists but no household carries it. The export still succeeds and says so, yet not even a
// file with the header alone is written.
TEST_F(HomeExport, NoHouseholdWritesNoFileAndReportsZero)
{
    addFourHouseholds();
    addType(9, u"Empty"_s);
    int32_t count = 0;
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportCSV(target(u"none.csv"_s), {9}, true, count));
    EXPECT_TRUE(filesIn(mTargets).isEmpty());
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"0 records successfully exported to: \r\n\r\n"_s + target(u"none.csv"_s));
}

// The folder in the path does not exist. Ignore ends the export with false after a single report,
// and the busy state must be over by then.
TEST_F(HomeExport, AFailedWriteLeavesNoFileAndNoSuccess)
{
    addFourHouseholds();
    const QString path = mTargets + u"/missing folder/names.csv"_s;
    int32_t count = 0;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_FALSE(ExportCSV(path, {7}, true, count));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 76 in SavetoCSV"_s);
    EXPECT_FALSE(titlesAsked().contains(u"Export Successful"_s));
    EXPECT_TRUE(filesIn(mTargets).isEmpty());
    EXPECT_FALSE(mMainWindow.busy);
}

// Unlike the missing folder, this failure comes when part of the output already exists, so it
// shows that the partial file is removed as well.
TEST_F(HomeExport, AFailingReadLeavesNoFile)
{
    addFourHouseholds();
    addPerson(1, 10, {{u"FirstName"_s, text("Al")}});
    // The individuals' pass fails after the households were written.
    MainDatabase.execute(u"alter table Person rename to PersonGone"_s);
    int32_t count = 0;
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_FALSE(ExportCSV(target(u"names.csv"_s), {7}, true, count));
    EXPECT_TRUE(filesIn(mTargets).isEmpty());
    EXPECT_FALSE(titlesAsked().contains(u"Export Successful"_s));
}

// Retry must start the output afresh. Households 1 and 2 and one individual make three lines;
// adding to the lines of the failed attempt would give five.
TEST_F(HomeExport, RetryAfterAFailureWritesEachLineOnce)
{
    addFourHouseholds();
    addPerson(1, 10, {{u"FirstName"_s, text("Al")}});
    MainDatabase.execute(u"alter table Person rename to PersonAway"_s);
    bool mended = false;
    // Runs at each box asked. The exchange lets only the first one, the error report, rename the
    // table back; the success box that follows finds mended already true and must not try the
    // rename again.
    scriptedPrompts().onAsk = [&mended] {
        if (!std::exchange(mended, true))
            MainDatabase.execute(u"alter table PersonAway rename to Person"_s);
    };
    int32_t count = 0;
    scriptedPrompts().answer(u"Retry"_s);
    scriptedPrompts().answer(vbOK);
    ASSERT_TRUE(ExportCSV(target(u"names.csv"_s), {7}, true, count));
    // The callback holds a reference to the local mended, so it has to be gone before this test
    // returns.
    scriptedPrompts().onAsk = {};
    EXPECT_EQ(dataLines(fileBytes(target(u"names.csv"_s))).size(), 3);
    EXPECT_EQ(count, 3);
}

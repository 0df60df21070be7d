// Importing another database of this program: the version gates, address
// types matched or created, individuals with their namesakes, Null fields,
// the Office edition's name-type question and the progress.

#include "exchange/import/databasereaders.h"
#include "data/keys/newkeys.h"
#include "exchange/tests/dbimportfixture.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::Columns;
using test::insertRow;
using test::mainColumn;
using test::mainCount;
using test::scriptedPrompts;

// Checks what ImportPND makes of another database of the program, in the Home and the Office
// edition. A test fills a source file inside a block of its own, so that its handle is gone before
// the import opens the same path. It then queues the answers to the prompts, runs the import, and
// reads the result back from the main database with SQL. The fixture's seams hold the duplicate
// answers and the progress, and its question list holds the listings asked about. Prompt answers
// are used up in the order they were queued, so they must be queued before the run and in the
// order the prompts appear.
dao::Value text(const char* value)
{
    return dao::Value(QString::fromUtf8(value));
}

// Templated over the database fixture so that both editions share one helper and differ only in
// the base class that sets up the main database.
template <class Base>
class OwnImport : public Base
{
public:
    // The base depends on the template argument, so mFolder is found only through this->; the bare
    // name would not compile.
    QString sourcePath() const { return this->mFolder.filePath(u"source.pnd"_s); }

    // Runs the import; the summary is answered and the questions recorded.
    void import(const QList<NameTypeAnswer>& answers = {})
    {
        // Queued behind whatever the test has queued already. A test that expects an earlier
        // prompt, such as the warning about long fields, queues that answer first and then calls
        // import().
        scriptedPrompts().answer(vbOK);
        QList<NameTypeAnswer> queue = answers;
        ImportPND(sourcePath(), types, seams.make(), [&](const QString& listing) {
            questions.append(listing);
            // Once the scripted answers run out the reply is cancel, so an unexpected question
            // ends the run and shows up in the stored counts and the final prompt.
            return queue.isEmpty() ? NameTypeAnswer{u"cancel"_s} : queue.takeFirst();
        });
    }

    // Handed to ImportPND, which appends the address types it creates. The list therefore carries
    // over when a test imports more than once.
    QList<ImportTypeChoice> types;
    test::ReaderSeams seams;
    QStringList questions;
};

using OwnImportHome = OwnImport<test::HomeDatabase>;
using OwnImportOffice = OwnImport<test::OfficeDatabase>;

// --- Version gates -----------------------------------------------------------

struct GateCase
{
    // The first two fields shape the source file, the rest are what the main database must hold
    // afterwards. An empty string stands for Null or empty, because the queries coalesce the two.
    double version;
    bool baseLayout;
    const char* cell;
    const char* types;      // of the imported household
    const char* company;
    const char* birthdate;  // year, or "null"
};

class VersionGates : public OwnImportHome, public ::testing::WithParamInterface<GateCase>
{
};

// Apart from the base layout, the source has the same content at each version, so a difference in
// the result comes from the version number alone. For example, Company is written at 3.1 as well
// as at 5.0, but is expected only from 5.0.
TEST_P(VersionGates, ColumnsAndTypesByTheStoredVersion)
{
    const GateCase c = GetParam();
    addType(3, u"Friends"_s);
    types = {{u"Friends"_s, 3}};
    {
        dao::Database source = test::ownDatabase(sourcePath(), c.version, c.baseLayout);
        Columns roof{{u"RoofNumber"_s, dao::Value(40)}, {u"RoofName"_s, text("Jones")},
                     {u"sortName"_s, text("Jones")}, {u"City"_s, text("Leeds")}};
        // The base layout is filled without Cell, Company, Birthdate and address types; only the
        // number, the names and the city are written.
        if (!c.baseLayout) {
            roof += Columns{{u"Cell"_s, text("555-0101")}, {u"Company"_s, text("Acme")},
                            {u"Birthdate"_s, date(1970, 2, 3)}};
            // The source numbers this type 8 while the main database has it as 3. An expected type
            // of 3 thus proves a match by name, whatever the case and the surrounding blanks, and
            // not a copied number.
            insertRow(source, u"RoofType"_s,
                      {{u"RoofTypeNumber"_s, dao::Value(8)}, {u"Description"_s, text(" FRIENDS ")}});
            insertRow(source, u"RoofTypeAssignment"_s,
                      {{u"RoofNumber"_s, dao::Value(40)}, {u"RoofType"_s, dao::Value(8)}});
        }
        insertRow(source, u"Roof"_s, roof);
    }
    import();
    EXPECT_EQ(mainColumn(u"select City from Roof"_s), QStringList{u"Leeds"_s});
    EXPECT_EQ(mainColumn(u"select coalesce(Cell, '') from Roof"_s).value(0),
              QString::fromUtf8(c.cell));
    // A household without a type of its own still gets an assignment row, with type 0. That is why
    // the expected text is "0" for versions 1.5 and 2.0, although the 2.0 source does hold an
    // assignment.
    EXPECT_EQ(mainColumn(u"select group_concat(RoofType) from RoofTypeAssignment"_s).value(0),
              QString::fromUtf8(c.types));
    EXPECT_EQ(mainColumn(u"select coalesce(Company, '') from Roof"_s).value(0),
              QString::fromUtf8(c.company));
    EXPECT_EQ(mainColumn(u"select coalesce(strftime('%Y', Birthdate), 'null') from Roof"_s).value(0),
              QString::fromUtf8(c.birthdate));
    EXPECT_EQ(mainCount(u"RoofType"_s), 1) << "the source type matched by its trimmed name";
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionGates,
    ::testing::Values(GateCase{1.5, true, "", "0", "", "null"},
                      GateCase{2.0, false, "555-0101", "0", "", "null"},
                      GateCase{3.0, false, "555-0101", "3", "", "null"},
                      // Exactly 3.1 in single precision is not above 3.1.
                      GateCase{3.1, false, "555-0101", "3", "", "null"},
                      GateCase{5.0, false, "555-0101", "3", "Acme", "1970"}));

// --- Address types -----------------------------------------------------------

TEST_F(OwnImportHome, TypesAreMatchedByNameOrCreatedOnce)
{
    addType(3, u"Friends"_s);
    types = {{u"Friends"_s, 3}};
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        // Type 10 matches the existing Friends (3) despite blanks and case. Types 11 and 12 are
        // unknown and take the next free numbers, 4 and 5. The apostrophe in the last one would
        // break SQL that pasted the name between quotes.
        const QList<std::pair<int, const char*>> sourceTypes{
            {10, "  friends"}, {11, "Bridge Club"}, {12, "O'Brien's"}};
        for (const auto& [number, description] : sourceTypes)
            insertRow(source, u"RoofType"_s,
                      {{u"RoofTypeNumber"_s, dao::Value(number)},
                       {u"Description"_s, text(description)}});
        const QList<std::pair<const char*, QList<int>>> listings{
            {"Adams", {10, 11}}, {"Baker", {11}}, {"Clark", {}}, {"Dunn", {12}}};
        int key = 100;
        for (const auto& [name, assigned] : listings) {
            // Raised before use, so the households get the keys 101 to 104.
            ++key;
            insertRow(source, u"Roof"_s,
                      {{u"RoofNumber"_s, dao::Value(key)}, {u"RoofName"_s, text(name)},
                       {u"sortName"_s, text(name)}});
            for (int type : assigned)
                insertRow(source, u"RoofTypeAssignment"_s,
                          {{u"RoofNumber"_s, dao::Value(key)}, {u"RoofType"_s, dao::Value(type)}});
        }
    }
    import();
    const auto typesOf = [](const char* name) {
        return mainColumn(u"select a.RoofType from RoofTypeAssignment a join Roof r "
                          u"on r.RoofNumber = a.RoofNumber where r.RoofName = ? "
                          u"order by a.RoofType"_s,
                          {text(name)});
    };
    // Adams had 10 and 11 in the source, which become 3 by the match and 4 by creation. Baker's 11
    // must find that same 4 again.
    EXPECT_EQ(typesOf("Adams"), (QStringList{u"3"_s, u"4"_s}));
    EXPECT_EQ(typesOf("Baker"), QStringList{u"4"_s}) << "created once, then matched";
    EXPECT_EQ(typesOf("Clark"), QStringList{u"0"_s});
    EXPECT_EQ(typesOf("Dunn"), QStringList{u"5"_s});
    EXPECT_EQ(mainColumn(u"select Description from RoofType order by RoofTypeNumber"_s),
              (QStringList{u"Friends"_s, u"Bridge Club"_s, u"O'Brien's"_s}));
    // The list started with one entry and gains one for each created type, in order: Friends 3,
    // Bridge Club 4, O'Brien's 5.
    ASSERT_EQ(types.size(), 3) << "the window's list gains the new types";
    EXPECT_EQ(types.at(2).number, 5);
}

TEST_F(OwnImportHome, ASecondSessionNeverTakesTheNumberOfANewType)
{
    addType(3, u"Friends"_s);
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        insertRow(source, u"RoofType"_s,
                  {{u"RoofTypeNumber"_s, dao::Value(9)}, {u"Description"_s, text("Bridge Club")}});
        // Two households share the new type, so the first one creates it and the run is still
        // going when the second is reported.
        for (int key : {1, 2}) {
            insertRow(source, u"Roof"_s,
                      {{u"RoofNumber"_s, dao::Value(key)},
                       {u"RoofName"_s, dao::Value(u"Player %1"_s.arg(key))}});
            insertRow(source, u"RoofTypeAssignment"_s,
                      {{u"RoofNumber"_s, dao::Value(key)}, {u"RoofType"_s, dao::Value(9)}});
        }
    }
    // While the run holds the new type, uncommitted, another session of the
    // program asks for a type number of its own.
    int32_t otherNumber = -1;
    // Taken from the seams and then given a progress function of its own, which is why this test
    // calls ImportPND directly instead of through import().
    ImportSeams runSeams = seams.make();
    runSeams.progress = [&](int32_t row, int32_t) {
        if (row != 2)
            return;
        dao::OpenOptions options;
        // Kept short because the import cannot go on, and so cannot release its lock, until this
        // callback returns. The second session is bound to wait the full time.
        options.busyTimeoutMs = 50;
        dao::Database other(MainDatabase.path(), options);
        // The routine that hands out numbers and the insert below both work on the global
        // MainDatabase. Swapping puts them on the second connection, as if another session ran
        // them.
        std::swap(MainDatabase, other);
        otherNumber = NextRoofTypeNumber([](int32_t key) {
            MainDatabase.execute(
                u"insert into RoofType (RoofTypeNumber, Description) values (?, ?)"_s,
                {dao::Value(key), dao::Value(u"Bridge Club"_s)});
        });
        // The import goes on as soon as the callback returns, and must find its own connection in
        // MainDatabase again.
        std::swap(MainDatabase, other);
    };
    scriptedPrompts().answer(u""_s);   // the other session's error report: leave
    scriptedPrompts().answer(vbOK);
    ImportPND(sourcePath(), types, runSeams, {});
    EXPECT_EQ(otherNumber, 0) << "the other session waits for the run's lock and gives up";
    // Only the run's own Bridge Club is stored. Had the other session got through, there would be
    // a second row of that name or a clash over number 4.
    EXPECT_EQ(mainColumn(u"select RoofTypeNumber || ':' || Description from RoofType "
                         u"order by RoofTypeNumber"_s),
              (QStringList{u"3:Friends"_s, u"4:Bridge Club"_s}));
    EXPECT_EQ(mainColumn(u"select distinct RoofType from RoofTypeAssignment"_s),
              QStringList{u"4"_s});
}

// --- Individuals ---------------------------------------------------------------

TEST_F(OwnImportHome, IndividualsUpdateTheirNamesakesAndAddTheOthers)
{
    // Household 1 is the duplicate the import will find: the source has the same name in capitals,
    // under key 7.
    addRoof(1, {{u"RoofName"_s, text("Smith")}, {u"sortName"_s, text("Smith")}});
    addPerson(1, 1, {{u"FirstName"_s, text("John")}, {u"LastName"_s, text("Smith")},
                     {u"Custom1"_s, text("Old work")}, {u"Office"_s, text("Old office")}});
    // An individual with no first name must still be matched by its last name alone. The source
    // has its counterpart, where the first name is Null as well.
    addPerson(1, 2, {{u"LastName"_s, text("Smith")}, {u"Notes"_s, text("no first name")}});
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(7)}, {u"RoofName"_s, text("SMITH")},
                   {u"sortName"_s, text("Smith")}});
        // Matches John Smith regardless of case. Its work value is expected in Custom1, while the
        // WorkPhone of blanks must not wipe out the Office text already stored.
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(7)}, {u"PersonNumber"_s, dao::Value(1)},
                   {u"FirstName"_s, text("JOHN")}, {u"LastName"_s, text("smith")},
                   {u"work"_s, text("Acme")}, {u"WorkPhone"_s, text("   ")}});
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(7)}, {u"PersonNumber"_s, dao::Value(2)},
                   {u"LastName"_s, text("Smith")},
                   {u"Notes"_s, text("matched")}});
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(7)}, {u"PersonNumber"_s, dao::Value(3)},
                   {u"FirstName"_s, text("D'Arcy")}, {u"LastName"_s, text("Smith")}});
        // Another household's individual stays out.
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(8)}, {u"PersonNumber"_s, dao::Value(4)},
                   {u"FirstName"_s, text("Eve")}, {u"LastName"_s, text("Other")}});
    }
    // The second run meets its own result. D'Arcy is by then a namesake to update, so the count
    // stays at 3 instead of growing to 4.
    for (int run = 0; run < 2; ++run) {
        // Set anew for each run, because the household is found as a duplicate both times.
        seams.duplicateAnswers = {u"replace"_s};
        import();
        EXPECT_EQ(mainColumn(u"select FirstName || '/' || coalesce(Custom1, '-') || '/' || "
                             u"coalesce(Office, '-') from Person where PersonNumber = 1"_s),
                  QStringList{u"JOHN/Acme/Old office"_s})
            << "run " << run;
        EXPECT_EQ(mainColumn(u"select Notes from Person where PersonNumber = 2"_s),
                  QStringList{u"matched"_s});
        // The doubled quote is SQL's way of writing one apostrophe inside a literal. The name
        // itself has a single one.
        EXPECT_EQ(mainColumn(u"select PersonNumber || ',' || PersonListed || ',' || PersonSelected "
                             u"from Person where FirstName = 'D''Arcy'"_s),
                  QStringList{u"3,0,0"_s})
            << "added once, neither listed nor selected";
        EXPECT_EQ(mainCount(u"Person"_s), 3);
    }
}

TEST_F(OwnImportHome, NullFieldsReadAsEmpty)
{
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        // Every other column of the listing and of its individual is Null.
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"RoofName"_s, text("Nulls")}});
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"PersonNumber"_s, dao::Value(1)}});
    }
    import();
    // One prompt means the run reached its summary; a Null that could not be read would have added
    // an error report in front of it.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1) << "the summary, and no error report";
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Successful"_s);
    EXPECT_EQ(mainCount(u"Roof"_s), 1);
    EXPECT_EQ(mainCount(u"Person"_s), 1);
}

TEST_F(OwnImportHome, FieldsLongerThanOursAreToldBeforeAndCountedAfterTheImport)
{
    // 71 characters against a limit of 50. The address in the next line has 76 + 12 = 88, so its
    // cut form is fifty times the letter e.
    const QString street = u"203 North Riverside Park Boulevard East Building 4 Road Apartment 1203B"_s;
    const QString email = QString(76, u'e') + u"@example.org"_s;
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        // A database whose fields take longer texts than ours.
        dao::SchemaEditor(source).removeChecks(u"Roof"_s);
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"RoofName"_s, text("Public")},
                   {u"Address1"_s, dao::Value(street)}, {u"Email"_s, dao::Value(email)}});
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(2)}, {u"RoofName"_s, text("Doe")},
                   {u"Address1"_s, text("2 Lane")}, {u"Email"_s, dao::Value(email)}});
    }
    // The warning has one line for each column that is too long and counts the rows affected: one
    // long street, but the long address in both households.
    const QString question =
        u"Some values in the database you are trying to import are longer than the fields they "
        u"go into.  Only the first characters of each will be imported:\r\n"
        u"\r\nAddress1 (50 characters): 1 row"
        u"\r\nEmail (50 characters): 2 rows"
        u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can correct "
        u"the database first (No)?"_s;

    // No: nothing is imported.
    scriptedPrompts().answer(vbNo);
    ImportPND(sourcePath(), types, seams.make(), {});
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Warning"_s);
    EXPECT_EQ(scriptedPrompts().asked.first().text, question);
    EXPECT_EQ(mainCount(u"Roof"_s), 0);

    // The first answer is for the warning, the second for the summary that follows the run.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    ImportPND(sourcePath(), types, seams.make(), {});
    // The record of prompts was not cleared after the refused run, so it holds the first warning,
    // the second warning and the summary.
    ASSERT_EQ(scriptedPrompts().asked.size(), 3);
    EXPECT_EQ(scriptedPrompts().asked.at(1).text, question);
    // The summary counts single values and not rows: one street plus two addresses makes 3.
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Import Finished Successfully.\r\n\r\nRecords Imported: 2\r\nRecords Skipped: 0"
              u"\r\nRecords Replaced: 0\r\nDuplicate Records Added: 0\r\n"
              u"Values Cut to Fit Their Fields: 3"_s);
    EXPECT_EQ(mainColumn(u"select Address1 || '|' || Email from Roof order by RoofNumber"_s),
              (QStringList{street.left(50) + u'|' + email.left(50),
                           u"2 Lane|"_s + email.left(50)}));
}

// A source whose individuals' texts are longer than ours: the question
// names them before the run, No copies nothing, and Yes stores them cut and
// counts them.
template <class Fixture>
void individualsLongerThanOurs(Fixture& fixture)
{
    // 32 characters against a limit of 20, which leaves "Bartholomew-Alexande".
    const QString first = u"Bartholomew-Alexander Maximilian"_s;
    const QString email = QString(76, u'e') + u"@example.org"_s;
    {
        dao::Database source = test::ownDatabase(fixture.sourcePath(), 5.0);
        dao::SchemaEditor(source).removeChecks(u"Person"_s);
        // The household has a last name, so the Office edition has no reason to ask for its name
        // type. Without it, import() would answer cancel, and the run would stop.
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"RoofName"_s, text("Public")},
                   {u"LastName"_s, text("Public")}});
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"PersonNumber"_s, dao::Value(1)},
                   {u"FirstName"_s, dao::Value(first)}, {u"LastName"_s, text("Public")},
                   {u"Email"_s, dao::Value(email)}});
        insertRow(source, u"Person"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"PersonNumber"_s, dao::Value(2)},
                   {u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Public")},
                   {u"Email"_s, dao::Value(email)}});
    }
    const QString question =
        u"Some values in the database you are trying to import are longer than the fields they "
        u"go into.  Only the first characters of each will be imported:\r\n"
        u"\r\nIndividual's FirstName (20 characters): 1 row"
        u"\r\nIndividual's Email (50 characters): 2 rows"
        u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can "
          u"correct the database first (No)?"_s;

    scriptedPrompts().answer(vbNo);
    ImportPND(fixture.sourcePath(), fixture.types, fixture.seams.make(), {});
    // A failed ASSERT returns from this helper only, so the steps below are skipped but the
    // calling test goes on after the call.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().text, question);
    EXPECT_EQ(mainCount(u"Roof"_s), 0);
    EXPECT_EQ(mainCount(u"Person"_s), 0);

    // Cleared so that the count of 2 below covers the second run alone: the warning and the
    // summary.
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbYes);
    fixture.import();
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Import Finished Successfully.\r\n\r\nRecords Imported: 1\r\nRecords Skipped: 0"
              u"\r\nRecords Replaced: 0\r\nDuplicate Records Added: 0\r\n"
              u"Values Cut to Fit Their Fields: 3"_s);
    EXPECT_EQ(mainColumn(u"select FirstName || '|' || Email from Person order by PersonNumber"_s),
              (QStringList{first.left(20) + u'|' + email.left(50), u"Ann|"_s + email.left(50)}));
}

TEST_F(OwnImportHome, IndividualsLongerThanOursAreToldBeforeAndCountedAfterTheImport)
{
    individualsLongerThanOurs(*this);
}

TEST_F(OwnImportOffice, IndividualsLongerThanOursAreToldBeforeAndCountedAfterTheImport)
{
    individualsLongerThanOurs(*this);
}

// --- Progress and the name-type question ------------------------------------

void threeListings(const QString& path, double version)
{
    // None of the listings gets a first or last name, which is what makes the Office edition ask
    // about them. All three have the same address, so they differ by name alone.
    dao::Database source = test::ownDatabase(path, version);
    const char* names[] = {"Mr. John Q. Public Jr.", "Acme & Sons", "Third Listing"};
    for (int i = 0; i < 3; ++i)
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(i + 1)}, {u"RoofName"_s, text(names[i])},
                   {u"sortName"_s, text(names[i])}, {u"Address1"_s, text("1 Road")},
                   {u"City"_s, text("York")}, {u"Zip"_s, text("Y1")}});
}

// The source has no names, just as in the Office tests below, yet the Home edition asks nothing
// and reports each listing as its row and the total.
TEST_F(OwnImportHome, ProgressWithoutQuestions)
{
    threeListings(sourcePath(), 3.1);
    import();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(seams.progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(mainCount(u"Roof"_s), 3);
}

TEST_F(OwnImportOffice, AnswersFillTheNamesAndCancelEndsTheRun)
{
    threeListings(sourcePath(), 3.1);
    import({{u"person"_s}, {u"business"_s}, {u"cancel"_s}});
    ASSERT_EQ(questions.size(), 3) << "a source up to 3.1 has no names: each is asked about";
    // The question shows the name, then the address, then city and zip, one under the other.
    EXPECT_EQ(questions.at(1), u"Acme & Sons\r\n1 Road\r\n\r\nYork Y1"_s);
    EXPECT_TRUE(seams.progress.isEmpty()) << "no progress while each listing is asked about";
    // In SQL, joining a text with Null gives Null. Company is coalesced because an individual has
    // none; the four name parts are not, so a part left Null would fail the test.
    EXPECT_EQ(mainColumn(u"select Title || '|' || FirstName || '|' || MiddleName || '|' || "
                         u"LastName || '|' || coalesce(Company, '') from Roof where RoofNumber = 1"_s),
              QStringList{u"Mr.|John|Q.|Public Jr.|"_s});
    EXPECT_EQ(mainColumn(u"select coalesce(FirstName, '') || '|' || Company from Roof "
                         u"where RoofName = 'Acme & Sons'"_s),
              QStringList{u"|Acme & Sons"_s});
    // Cancel ends the run without undoing it: the two listings answered before it stay, and the
    // final prompt counts them.
    EXPECT_EQ(mainCount(u"Roof"_s), 2) << "the cancelled listing is not imported";
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Stopped"_s);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.startsWith(u"The import was stopped."_s));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"Records Imported: 2"_s));
}

// The listings written before a name-type question are committed before it
// shows: no other user waits for the answer.
TEST_F(OwnImportOffice, NothingIsHeldWhileTheNameTypeQuestionWaits)
{
    threeListings(sourcePath(), 3.1);
    // With no waiting time, a write that meets a lock fails at once instead of hanging inside the
    // question, which the import itself is waiting on.
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    QList<bool> otherCouldWrite;
    scriptedPrompts().answer(vbOK);
    ImportPND(sourcePath(), types, seams.make(), [&](const QString&) {
        otherCouldWrite.append(test::raisedBy([&] {
            // Sets a value to itself: this needs the write lock like any update but leaves the
            // data unchanged for the running import.
            other.execute(u"update NumberOptions set Option = Option where OptionNumber = 64"_s);
        }) == 0);
        return NameTypeAnswer{u"person"_s};
    });
    // The second and third entries matter most, because by then the run has already written
    // listings.
    EXPECT_EQ(otherCouldWrite, (QList<bool>{true, true, true}));
    EXPECT_EQ(mainCount(u"Roof"_s), 3);
}

// A listing's name that either answer to the name-type question would store
// cut is named in the question before the run: as an individual its last
// name (30 characters), as a business its company (40).
TEST_F(OwnImportOffice, NamesCutByTheNameTypeAnswerAreToldBeforeTheRun)
{
    // The cut to 46 makes the full name exactly 50 with "Ann " in front. Its first 30 characters
    // end just after "Cholmondeley".
    const QString longLast = u"Featherstonehaugh-Cholmondeley-Worthingtonshire"_s.left(46);
    const QString person = u"Ann "_s + longLast;                              // 50
    const QString business = u"Northern Lights Holiday Cottages Partnership"_s;  // 44
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        const QStringList names = {person, business, u"Short Name"_s};
        for (int i = 0; i < names.size(); ++i)
            insertRow(source, u"Roof"_s,
                      {{u"RoofNumber"_s, dao::Value(i + 1)}, {u"RoofName"_s, dao::Value(names[i])},
                       {u"sortName"_s, dao::Value(names[i])}});
        // A listing with names of its own is not asked about.
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(4)}, {u"RoofName"_s, dao::Value(business + u" B"_s)},
                   {u"sortName"_s, text("Lee")}, {u"LastName"_s, text("Lee")}});
    }
    // Both answers are tried on each nameless listing. As a business, the names of 50 and 44
    // characters exceed 40, hence 2 rows; as an individual, only the 46-character last name
    // exceeds 30. The fourth listing's name is longer than 40 too, but is not counted.
    const QString question =
        u"Some values in the database you are trying to import are longer than the fields they "
        u"go into.  Only the first characters of each will be imported:\r\n"
        u"\r\nName as an individual → LastName (30 characters): 1 row"
        u"\r\nName as a business → Company (40 characters): 2 rows"
        u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can "
        u"correct the database first (No)?"_s;

    scriptedPrompts().answer(vbNo);
    ImportPND(sourcePath(), types, seams.make(), [](const QString&) {
        ADD_FAILURE() << "no listing is asked about after No";
        return NameTypeAnswer{u"cancel"_s};
    });
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Warning"_s);
    EXPECT_EQ(scriptedPrompts().asked.first().text, question);
    EXPECT_EQ(mainCount(u"Roof"_s), 0);

    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbYes);
    import({{u"person"_s}, {u"business"_s}, {u"business"_s}});
    // The summary reports 2 cut values although the warning counted 3 rows, because each listing
    // is stored one way only: the first loses part of its last name, the second part of its
    // company.
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.first().text, question);
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"Import Finished Successfully.\r\n\r\nRecords Imported: 4\r\nRecords Skipped: 0"
              u"\r\nRecords Replaced: 0\r\nDuplicate Records Added: 0\r\n"
              u"Values Cut to Fit Their Fields: 2"_s);
    EXPECT_EQ(mainColumn(u"select coalesce(LastName, '') || '|' || coalesce(Company, '') from Roof "
                         u"where RoofName in (?, ?) order by RoofName"_s,
                         {dao::Value(person), dao::Value(business)}),
              (QStringList{longLast.left(30) + u'|', u"|"_s + business.left(40)}));
}

// The second member of the answer is the tick. One ticked answer is applied to all three listings,
// even the one that reads like a person's name.
TEST_F(OwnImportOffice, TheTickAnswersTheRestAndShowsTheProgress)
{
    threeListings(sourcePath(), 3.1);
    import({{u"business"_s, true}});
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(seams.progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}))
        << "the progress counts from the listing whose answer set the tick";
    EXPECT_EQ(mainColumn(u"select Company from Roof order by RoofNumber"_s),
              (QStringList{u"Mr. John Q. Public Jr."_s, u"Acme & Sons"_s, u"Third Listing"_s}));
}

// Four nameless listings; the tick comes with the answer for the listing
// given, and the progress counts from that listing on.
class TickedListing : public OwnImportOffice, public ::testing::WithParamInterface<int>
{
};

TEST_P(TickedListing, TheProgressStartsAtTheTickedListing)
{
    {
        dao::Database source = test::ownDatabase(sourcePath(), 3.1);
        for (int i = 1; i <= 4; ++i)
            insertRow(source, u"Roof"_s,
                      {{u"RoofNumber"_s, dao::Value(i)},
                       {u"RoofName"_s, dao::Value(u"Listing %1"_s.arg(i))},
                       {u"sortName"_s, dao::Value(u"Listing %1"_s.arg(i))}});
    }
    const int ticked = GetParam();
    // Plain answers for the listings before the ticked one; the list is empty when the first
    // listing is ticked.
    QList<NameTypeAnswer> answers(ticked - 1, NameTypeAnswer{u"business"_s});
    answers.append({u"business"_s, true});
    import(answers);
    EXPECT_EQ(questions.size(), ticked);
    // With the tick on listing 2 the progress is 2, 3 and 4 of 4. The listing asked about before
    // it reports none, but the total still counts it.
    QList<std::pair<int, int>> expected;
    for (int listing = ticked; listing <= 4; ++listing)
        expected.append({listing, 4});
    EXPECT_EQ(seams.progress, expected);
    EXPECT_EQ(mainCount(u"Roof"_s), 4);
}

// Covers the first listing, one in the middle, and the last, where a single step of progress is
// left.
INSTANTIATE_TEST_SUITE_P(FirstToLast, TickedListing, ::testing::Values(1, 2, 4));

// At version 5.0 the names are read from the source, so the question depends on the listing and
// not on the file: only the one without names is asked about.
TEST_F(OwnImportOffice, ListingsWithNamesAreNotAskedAbout)
{
    {
        dao::Database source = test::ownDatabase(sourcePath(), 5.0);
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(1)}, {u"RoofName"_s, text("Ann Lee")},
                   {u"sortName"_s, text("Lee")}, {u"LastName"_s, text("Lee")}});
        insertRow(source, u"Roof"_s,
                  {{u"RoofNumber"_s, dao::Value(2)}, {u"RoofName"_s, text("Nameless")},
                   {u"sortName"_s, text("Nameless")}});
    }
    // Closed without an answer: imported with its names as read.
    import({{QString()}});
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(mainCount(u"Roof"_s), 2);
    // Listing 1 reports its progress as 1 of 2. Listing 2 is asked about and, with no tick set,
    // reports none.
    EXPECT_EQ(seams.progress, (QList<std::pair<int, int>>{{1, 2}}));
}

} // namespace
} // namespace pendrel

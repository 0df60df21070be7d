// The shared record importer: duplicates and the answers to them, what is
// written (cuts, dates, types), the counts, Cancel, and runs that end in an
// error.

#include "data/keys/newkeys.h"
#include "data/opening/mainopenoptions.h"
#include "exchange/import/recordimporter.h"
#include "foundation/dates/dates.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "platform/errors/apperror.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"

#include <sqlite3.h>
#include <QDir>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// The texts of a query's first column, row by row; "null" for Null.
QStringList column(const QString& sql, const QList<dao::Value>& params = {})
{
    // The query runs over the connection the importer itself uses, so a test also sees rows a run
    // has written and not yet committed: households() can be 2 in the middle of a Home run and 1
    // again once that run is rolled back.
    QStringList values;
    dao::Statement query(*MainDatabase.connection(), sql, dao::SqlContext::Read, params);
    while (query.step()) {
        const dao::Value value = query.value(0);
        values.append(value.isNull() ? u"null"_s : value.toString());
    }
    return values;
}

// A count(*) query gives one row even for an empty table, so value(0) has a text to convert and an
// empty address book reads as 0.
int households()
{
    return column(u"select count(*) from Roof"_s).value(0).toInt();
}

// The numbers come back as texts in ascending order, ready to compare with a QStringList. An empty
// list means that the household has no assignment rows at all, which differs from {"0"}, the
// single row the importer writes for a new household without types.
QStringList typesOf(int roofNumber)
{
    return column(u"select RoofType from RoofTypeAssignment where RoofNumber = ? order by RoofType"_s,
                  {dao::Value(roofNumber)});
}

// The default address differs from the "1 Old Road" of the fixture's household, so a replaced row
// can be told from one left alone. The sort name equals the name, so a name that is too long
// counts twice among the values cut.
ImportRecord listing(const QString& name, const QString& address = u"1 New Road"_s)
{
    ImportRecord record;
    record.RoofName = name;
    record.sortName = name;
    record.Address1 = address;
    return record;
}

// Seams that answer duplicates from a queue and record what was shown.
struct Seams
{
    // Taken from the front, one for each duplicate question. A test queues as many as it expects
    // questions; one question more gets "cancelimport" and shows up as a stopped run.
    QStringList answers;
    QStringList warnings;
    QList<std::pair<int, int>> progress;
    std::function<void(int)> onYield;   // with the number of records written so far
    // Counts the calls of yield, which the importer makes for a listing it has stored and not for
    // one it skipped. A test that reuses the object for several runs has to set this back to 0 if
    // its onYield waits for a certain number.
    int written = 0;

    // The lambdas hold a pointer to this object, so it must outlive the run that uses them. In
    // return, answers or an onYield set after make() still reach a run that is already under way.
    ImportSeams make()
    {
        ImportSeams seams;
        seams.askDuplicate = [this](const QString& warning) {
            warnings.append(warning);
            // An empty queue stops the run instead of handing out an empty answer, so a test that
            // meant to queue nothing ends soon and with a Status it can check.
            return answers.isEmpty() ? u"cancelimport"_s : answers.takeFirst();
        };
        seams.progress = [this](int row, int count) { progress.append({row, count}); };
        seams.yield = [this] {
            ++written;
            if (onYield)
                onYield(written);
        };
        return seams;
    }
};

// Home edition with one household already stored: number 1, "Smith", of type 3. Expected counts in
// the Home tests include it, and the first key a run hands out here is 2. A Home run is one
// transaction, so a failure takes back the whole run.
class ImporterHome : public test::HomeDatabase
{
protected:
    void SetUp() override
    {
        test::HomeDatabase::SetUp();
        // The cancel flag is global and outlives a test; left at -1 by an earlier one, it could
        // stop a run here before its first listing.
        ImportCancelled = 0;
        addRoof(1, {{u"RoofName"_s, text("Smith")}, {u"sortName"_s, text("Smith")},
                    {u"Address1"_s, text("1 Old Road")}, {u"City"_s, text("Oldtown")},
                    {u"Anniversary"_s, date(1980, 6, 1)}},
                {3});
    }
    Seams seams;
};

// Office edition with an empty address book, so a run's first household gets number 1. Here a run
// commits as it goes along, and what it has committed stays even when it ends in an error.
class ImporterOffice : public test::OfficeDatabase
{
protected:
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        ImportCancelled = 0;
    }
    Seams seams;
};

// --- Duplicates ------------------------------------------------------------

struct AnswerCase
{
    // Also serves as the name of the test instance, so it may hold only letters, digits and
    // underscores, as GoogleTest demands of such names.
    const char* answer;
    // The answers that hold for the rest of the run are remembered in Status under names of their
    // own. An answer for one listing leaves Status empty, and that is why the next duplicate is
    // asked about again.
    const char* statusAfter;
    int householdsAfter;       // after the first duplicate (one household before)
    // In the order Imported, DuplicatesAdded, Skipped, Replaced. An added or replaced duplicate
    // counts in Imported as well: "replace" gives {1, 0, 0, 1}, "add" gives {1, 1, 0, 0}, while
    // "skip" gives {0, 0, 1, 0}.
    ImportCounts counts;       // after the first duplicate
    bool asksAgain;            // is the second duplicate asked about?
    const char* firstAddress;  // household 1's Address1 afterwards
};

class DuplicateAnswers : public ImporterHome, public ::testing::WithParamInterface<AnswerCase>
{
};

// Sends two namesakes of household 1 through one run. The first shows what the answer does to the
// status, the counts and the stored rows; the second shows whether the answer was kept for later
// duplicates.
TEST_P(DuplicateAnswers, DecideStatusCountsAndWhatIsWritten)
{
    const AnswerCase& c = GetParam();
    // The "skip" is for the second question and is used only where the first answer was no lasting
    // one. If a lasting answer is in force it stays in the queue, and the number of warnings
    // remains 1.
    seams.answers = {QString::fromUtf8(c.answer), u"skip"_s};
    ImportRun run(seams.make());
    // Written in capitals on purpose: it must match the stored "Smith", and the warning must show
    // the name as the listing spells it, not as the address book does.
    ImportRecord record = listing(u"SMITH"_s);
    run.ImportPNDRecord(record, 1, 2);
    EXPECT_EQ(run.Status, QString::fromUtf8(c.statusAfter));
    EXPECT_EQ(households(), c.householdsAfter);
    EXPECT_EQ(run.Counts.Imported, c.counts.Imported);
    EXPECT_EQ(run.Counts.DuplicatesAdded, c.counts.DuplicatesAdded);
    EXPECT_EQ(run.Counts.Skipped, c.counts.Skipped);
    EXPECT_EQ(run.Counts.Replaced, c.counts.Replaced);
    EXPECT_EQ(column(u"select Address1 from Roof where RoofNumber = 1"_s).value(0),
              QString::fromUtf8(c.firstAddress));
    ASSERT_EQ(seams.warnings.size(), 1);
    EXPECT_EQ(seams.warnings.first(),
              u"An existing record has been found for SMITH\r\n\r\nYou may skip the record or "
              u"add an additional entry with the same name."_s);

    // After "cancelimport" the run takes no more listings, so there is no second question to look
    // for and asksAgain is not looked at.
    if (run.Status != importstatus::Cancel) {
        ImportRecord second = listing(u"smith"_s, u"2 Second Road"_s);
        run.ImportPNDRecord(second, 2, 2);
        EXPECT_EQ(seams.warnings.size(), c.asksAgain ? 2 : 1);
    }
    // A stop asked for by the user is no failure: finish() answers true for "cancelimport" too.
    EXPECT_TRUE(run.finish());
}

// One household exists beforehand, so the two adding answers end with 2 and the others with 1.
// Household 1 changes its address only under the two replacing answers.
INSTANTIATE_TEST_SUITE_P(
    Importer, DuplicateAnswers,
    ::testing::Values(
        AnswerCase{"add", "", 2, {1, 1, 0, 0}, true, "1 Old Road"},
        AnswerCase{"addall", "AddAllDuplicates", 2, {1, 1, 0, 0}, false, "1 Old Road"},
        AnswerCase{"replace", "", 1, {1, 0, 0, 1}, true, "1 New Road"},
        AnswerCase{"replaceall", "ReplaceAllDuplicates", 1, {1, 0, 0, 1}, false, "1 New Road"},
        AnswerCase{"skip", "", 1, {0, 0, 1, 0}, true, "1 Old Road"},
        AnswerCase{"skipall", "SkipAllDuplicates", 1, {0, 0, 1, 0}, false, "1 Old Road"},
        AnswerCase{"cancelimport", "Cancel", 1, {0, 0, 0, 0}, false, "1 Old Road"}),
    [](const auto& info) { return std::string(info.param.answer); });

TEST_F(ImporterHome, PoliciesApplyToEveryLaterDuplicateAndCountInImported)
{
    addRoof(2, {{u"RoofName"_s, text("Jones")}});
    addRoof(3, {{u"RoofName"_s, text("Brown")}});
    // A single answer for three duplicates: were the policy forgotten after Smith, the question
    // about Jones would find the queue empty and stop the run.
    seams.answers = {u"addall"_s};
    ImportRun run(seams.make());
    for (const QString& name : {u"Smith"_s, u"Jones"_s, u"Brown"_s, u"Green"_s}) {
        ImportRecord record = listing(name);
        run.ImportPNDRecord(record, 0, 0);
    }
    EXPECT_EQ(seams.warnings.size(), 1);
    // Smith, Jones and Brown are added as duplicates and Green as a new name, which makes 4
    // imported, 3 of them duplicates. With the 3 households there before, 3 + 4 = 7 are stored.
    EXPECT_EQ(run.Counts.Imported, 4);
    EXPECT_EQ(run.Counts.DuplicatesAdded, 3);
    EXPECT_EQ(households(), 7);
    EXPECT_TRUE(seams.progress.isEmpty()) << "row 0 shows no progress";
    EXPECT_TRUE(run.finish());
}

TEST_F(ImporterHome, NamesMatchWithoutCaseAccentsOrQuotingTrouble)
{
    // The apostrophe would end a quoted SQL text early if the name were pasted into a query as it
    // stands, so this row shows that the lookup copes with it.
    addRoof(2, {{u"RoofName"_s, text("O'Neil")}});
    // É and é differ only in case, but lie outside ASCII. A comparison that folds only A to Z, as
    // SQLite's built-in NOCASE does, would not find this row for "émile ZOLA".
    addRoof(3, {{u"RoofName"_s, text("Émile Zola")}});
    // Two answers for two expected matches. If "Emile Zola" matched as well, its question would be
    // answered "cancelimport" and Imported would stay 0.
    seams.answers = {u"skip"_s, u"skip"_s};
    ImportRun run(seams.make());
    ImportRecord quoted = listing(u"o'neil"_s);
    ImportRecord accented = listing(u"émile ZOLA"_s);
    ImportRecord other = listing(u"Emile Zola"_s);   // another letter, not another case
    run.ImportPNDRecord(quoted, 1, 3);
    run.ImportPNDRecord(accented, 2, 3);
    run.ImportPNDRecord(other, 3, 3);
    EXPECT_EQ(seams.warnings.size(), 2);
    EXPECT_EQ(run.Counts.Skipped, 2);
    EXPECT_EQ(run.Counts.Imported, 1);
    EXPECT_TRUE(run.finish());
}

TEST_F(ImporterHome, OnlyTheFirstOfSeveralNamesakesIsReplaced)
{
    addRoof(2, {{u"RoofName"_s, text("Smith")}, {u"Address1"_s, text("2 Old Road")}});
    seams.answers = {u"replace"_s};
    ImportRun run(seams.make());
    ImportRecord record = listing(u"Smith"_s);
    // A number that belongs to no household, to show that the importer overwrites whatever key the
    // caller left in the record: afterwards it holds 1, the key of the row that was replaced.
    record.RoofNumber = 77;
    run.ImportPNDRecord(record, 0, 0);
    EXPECT_EQ(record.RoofNumber, 1) << "the key of the row replaced";
    EXPECT_EQ(column(u"select Address1 from Roof order by RoofNumber"_s),
              (QStringList{u"1 New Road"_s, u"2 Old Road"_s}));
    EXPECT_TRUE(run.finish());
}

// --- What is written -------------------------------------------------------

TEST_F(ImporterHome, TextsAreCutToTheirColumnsAndTheUncutNameIsTested)
{
    // Longer than the name column by ten letters. listing() uses it for the sort name too, so this
    // one text accounts for two of the six values cut.
    const QString longName = QString(60, u'N');
    ImportRun run(seams.make());
    ImportRecord record = listing(longName);
    record.City = QString(35, u'c');
    record.State = QString(25, u's');
    record.Phone = QString(30, u'p');
    // Longer than the other texts, yet stored whole: the notes are not cut at this length, so they
    // add nothing to ValuesCut.
    record.Notes = QString(3000, u'n');
    record.Custom5 = QString(55, u'x');
    run.ImportPNDRecord(record, 0, 0);
    ASSERT_EQ(run.Counts.Imported, 1);
    // The lengths go from 60 to 50 for the name and the sort name, 35 to 30 for the city, 25 to 20
    // for the state, 30 to 25 for the phone and 55 to 50 for Custom5. The address fits and is not
    // counted.
    EXPECT_EQ(run.ValuesCut, 6) << "the name, sort name, city, state, phone and Custom5";
    const int key = record.RoofNumber;
    EXPECT_EQ(key, 2);
    EXPECT_EQ(column(u"select length(RoofName) || ',' || length(sortName) || ',' || length(City) "
                     u"|| ',' || length(State) || ',' || length(Phone) || ',' || length(Notes) "
                     u"|| ',' || length(Custom5) from Roof where RoofNumber = ?"_s,
                     {dao::Value(key)}),
              QStringList{u"50,50,30,20,25,3000,50"_s});

    // The same listing again: the stored name is shorter than the one tested.
    ImportRecord again = listing(longName);
    // The lookup takes the full 60 letters and finds only a stored name of 50, so the listing
    // counts as new: no question is asked, and the households go from 2 to 3.
    run.ImportPNDRecord(again, 0, 0);
    EXPECT_TRUE(seams.warnings.isEmpty());
    EXPECT_EQ(households(), 3);
    EXPECT_TRUE(run.finish());
}

TEST_F(ImporterHome, ReplaceEmptiesColumnsAndKeepsTheOldDateForTextThatIsNoDate)
{
    seams.answers = {u"replace"_s};
    ImportRun run(seams.make());
    // The empty address must be written as Null and not as an empty text. The city is not set at
    // all, and the old "Oldtown" is emptied just the same: a replace writes the listing's texts
    // whether or not they hold anything.
    ImportRecord record = listing(u"Smith"_s, QString());
    // Text that cannot be read as a date is treated unlike an empty text field: the stored 1 June
    // 1980 stays instead of being set to Null.
    record.Anniversary = u"sometime in June"_s;
    record.Birthdate = u"7/4/1976"_s;
    run.ImportPNDRecord(record, 0, 0);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(column(u"select Address1 from Roof"_s), QStringList{u"null"_s});
    EXPECT_EQ(column(u"select City from Roof"_s), QStringList{u"null"_s});
    EXPECT_EQ(column(u"select Anniversary from Roof"_s), QStringList{u"1980-06-01 00:00:00"_s});
    EXPECT_EQ(column(u"select Birthdate from Roof"_s), QStringList{u"1976-07-04 00:00:00"_s});
    // Types follow another rule than texts. An empty list leaves the assignments of a replaced
    // household alone, whereas a list with entries takes their place.
    EXPECT_EQ(typesOf(1), QStringList{u"3"_s}) << "no types given: the old ones stay";
}

TEST(ImportedDate, TakesTheDateOfEveryFormATypedDateTakes)
{
    // A default-constructed QLocale copies the current default. That default belongs to the whole
    // process, so it is put back at the end, or later tests would read their dates by the locale
    // set here.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const struct
    {
        const char* text;
        // A date typed without a year gets NoYearMarker as its year. A time after the date is
        // dropped, and the trailing Z shifts nothing, but a time by itself such as "14:30" is no
        // date; neither is a day the calendar lacks, such as 2/30.
        QDate expected;   // invalid: no date
    } cases[] = {
        {"5/17/2001", QDate(2001, 5, 17)},
        {"2001-05-17", QDate(2001, 5, 17)},
        {"May 17, 2001", QDate(2001, 5, 17)},
        {"17 May 2001", QDate(2001, 5, 17)},
        {"5/17", QDate(NoYearMarker, 5, 17)},
        {"May 17", QDate(NoYearMarker, 5, 17)},
        {"5/17/2001 2:30 PM", QDate(2001, 5, 17)},
        {"2001-05-17 14:30:00", QDate(2001, 5, 17)},
        {"2001-05-17T14:30:00Z", QDate(2001, 5, 17)},
        {"2/30/2001", QDate()},
        {"sometime", QDate()},
        {"14:30", QDate()},
        {"", QDate()},
        {"   ", QDate()},
    };
    for (const auto& c : cases) {
        const auto date = importedDate(QString::fromUtf8(c.text));
        if (c.expected.isValid()) {
            ASSERT_TRUE(date.has_value()) << c.text;
            // The result is midnight of the day whatever time the text held: "5/17/2001 2:30 PM"
            // gives 17 May 2001, 00:00.
            EXPECT_EQ(*date, QDateTime(c.expected, QTime(0, 0))) << c.text;
        } else {
            EXPECT_FALSE(date.has_value()) << c.text;
        }
    }
    QLocale::setDefault(saved);
}

TEST(ImportedDate, ReadsTheSameTextAnewInAnotherLocale)
{
    // Day and month trade places between these locales; a date read once
    // must not be given back in the other.
    const QLocale saved;
    // The same text is 6 September in the United States and 9 June in the United Kingdom. The
    // third case goes back to the first locale, so a result kept from the British reading would
    // show as well.
    const struct
    {
        QLocale locale;
        QDate expected;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QDate(1999, 9, 6)},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), QDate(1999, 6, 9)},
        {QLocale(QLocale::English, QLocale::UnitedStates), QDate(1999, 9, 6)},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(importedDate(u"09/06/1999"_s), QDateTime(c.expected, QTime(0, 0)))
            << c.locale.name().toStdString();
    }
    QLocale::setDefault(saved);
}

TEST_F(ImporterHome, TypesReplaceTheOldOnesOnceEachAndANewHouseholdWithoutTypesGetsNoType)
{
    seams.answers = {u"replace"_s};
    ImportRun run(seams.make());
    ImportRecord replaced = listing(u"Smith"_s);
    // Type 7 is given twice and must be stored once. The household's old type 3 is not in the list
    // and must go, which leaves 4, 7 and 9.
    replaced.RoofTypes = {4, 7, 9, 7};
    // A new household without types still gets one assignment row, with type 0, so that it does
    // not stand without any.
    ImportRecord fresh = listing(u"Green"_s);
    ImportRecord typed = listing(u"White"_s);
    typed.RoofTypes = {5};
    // The importer writes the key it used back into the record, so the two new records are kept
    // until the checks below, which look up their types by that number.
    run.ImportPNDRecord(replaced, 0, 0);
    run.ImportPNDRecord(fresh, 0, 0);
    run.ImportPNDRecord(typed, 0, 0);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(typesOf(1), (QStringList{u"4"_s, u"7"_s, u"9"_s}));
    EXPECT_EQ(typesOf(fresh.RoofNumber), QStringList{u"0"_s});
    EXPECT_EQ(typesOf(typed.RoofNumber), QStringList{u"5"_s});
}

TEST_F(ImporterOffice, AListingWithoutNameIsListedByItsCompany)
{
    ImportRun run(seams.make());
    ImportRecord record;
    record.Company = u"Acme"_s;
    record.City = u"Springfield"_s;
    run.ImportPNDRecord(record, 1, 1);
    // The company is copied into the caller's record itself, not just into the stored row, and it
    // fills both the name and the sort name.
    EXPECT_EQ(record.RoofName, u"Acme"_s);
    EXPECT_EQ(record.sortName, u"Acme"_s);
    EXPECT_TRUE(seams.warnings.isEmpty());
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(column(u"select RoofName || '/' || sortName || '/' || Company from Roof"_s),
              QStringList{u"Acme/Acme/Acme"_s});
}

// --- Counts, summary, Cancel ----------------------------------------------

TEST(ImportSummary, ReadsAsEveryReaderShowsIt)
{
    // The braces follow the order of ImportCounts, not that of the text: 3 is the duplicates added
    // and comes last in the message, after 4 skipped and 5 replaced. Without a second argument
    // there is no line about cut values.
    EXPECT_EQ(importSummaryText({12, 3, 4, 5}),
              u"Import Finished Successfully.\r\n\r\nRecords Imported: 12\r\nRecords Skipped: 4\r\n"
              u"Records Replaced: 5\r\nDuplicate Records Added: 3"_s);
    EXPECT_EQ(importSummaryText({12, 3, 4, 5}, 7),
              u"Import Finished Successfully.\r\n\r\nRecords Imported: 12\r\nRecords Skipped: 4\r\n"
              u"Records Replaced: 5\r\nDuplicate Records Added: 3\r\n"
              u"Values Cut to Fit Their Fields: 7"_s);
}

// The flag is set while the fifth listing is being written. That listing is completed, and the
// sixth call meets the flag and turns it into Status Cancel without storing anything: six calls,
// five imported.
TEST_F(ImporterHome, CancelConfirmedWhileARecordIsWrittenEndsTheRunAtTheNextAndKeepsTheWork)
{
    seams.onYield = [](int written) {
        if (written == 5)
            ImportCancelled = -1;
    };
    ImportRun run(seams.make());
    int calls = 0;
    for (int row = 1; row <= 10; ++row) {
        ImportRecord record = listing(u"New %1"_s.arg(row));
        run.ImportPNDRecord(record, row, 10);
        ++calls;
        if (run.Status == importstatus::Cancel)
            break;
    }
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(run.Counts.Imported, 5);
    // The closing message is answered from the queue, so its answer has to be there before
    // finishAndReport() shows it.
    scriptedPrompts().answer(vbOK);
    run.finishAndReport();
    // One household from the fixture and five from the run make 6. Stopping commits the work even
    // in a Home run, where a failure would have rolled it back.
    EXPECT_EQ(households(), 6) << "the five written are kept";
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Stopped"_s);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.startsWith(u"The import was stopped."_s));
    EXPECT_EQ(scriptedPrompts().asked.first().style, vbOKOnly);
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"Records Imported: 5"_s));

    // The next run starts afresh.
    seams.onYield = nullptr;
    // The callback left ImportCancelled at -1 and the test does not reset it. The empty Status and
    // the stored listing below show that an old cancel does not carry over into a new run.
    ImportRun next(seams.make());
    ImportRecord record = listing(u"After"_s);
    next.ImportPNDRecord(record, 0, 0);
    EXPECT_EQ(next.Status, QString());
    EXPECT_EQ(next.Counts.Imported, 1);
    EXPECT_TRUE(next.finish());
    EXPECT_EQ(households(), 7);
}

TEST_F(ImporterHome, StopImportingKeepsWhatWasImportedAndSaysItWasStopped)
{
    seams.answers = {u"cancelimport"_s};
    ImportRun run(seams.make());
    ImportRecord first = listing(u"Green"_s);
    ImportRecord second = listing(u"Smith"_s);
    run.ImportPNDRecord(first, 1, 2);
    run.ImportPNDRecord(second, 2, 2);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    scriptedPrompts().answer(vbOK);
    run.finishAndReport();
    EXPECT_EQ(households(), 2);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Import Stopped"_s);
    // The listing at which the user stopped appears in none of the counts: it was neither imported
    // nor skipped. Only "Green", written before it, is counted.
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"The import was stopped.\r\n\r\nRecords Imported: 1\r\nRecords Skipped: 0\r\n"
              u"Records Replaced: 0\r\nDuplicate Records Added: 0"_s);
}

// The Office edition stores each listing as it comes: a run the user stops,
// at the duplicate question or by Cancel Import, keeps what it wrote and
// says that it was stopped, with its counts.
TEST_F(ImporterOffice, AStoppedRunKeepsWhatItWroteAndSaysItWasStopped)
{
    // Both ways of stopping are arranged to leave the same rows and the same counts, so that one
    // set of checks serves for the two.
    const struct
    {
        const char* how;
        bool cancelImport;   // else Stop Importing at the duplicate question
    } cases[] = {{"Stop Importing", false}, {"Cancel Import", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        addRoof(1, {{u"RoofName"_s, text("Smith")}, {u"sortName"_s, text("Smith")}});
        scriptedPrompts().asked.clear();
        // The first "Smith" among the names uses up this answer. When nobody presses Cancel
        // Import, the second one finds the queue empty and gets "cancelimport", which is the Stop
        // Importing case.
        seams.answers = {u"skip"_s};
        // The callback waits for the second listing written, so the count must start anew in each
        // pass, or the second pass would go beyond 2 without meeting it.
        seams.written = 0;
        seams.onYield = [&](int written) {
            // The skipped "Smith" does not count as written, so the second one is "Baker". The
            // next listing is the second "Smith"; the run stops there before asking, and Skipped
            // stays at 1.
            if (c.cancelImport && written == 2)
                ImportCancelled = -1;
        };
        ImportRun run(seams.make());
        const QStringList names = {u"Ames"_s, u"Smith"_s, u"Baker"_s, u"Smith"_s, u"Cole"_s};
        for (int row = 1; row <= names.size() && run.Status != importstatus::Cancel; ++row) {
            ImportRecord record = listing(names.at(row - 1));
            run.ImportPNDRecord(record, row, int32_t(names.size()));
        }
        EXPECT_EQ(run.Status, importstatus::Cancel);
        scriptedPrompts().answer(vbOK);
        run.finishAndReport();
        // The stored household 1 comes first, then the two listings written. "Cole" must not
        // appear, as the run stopped at the listing before it.
        EXPECT_EQ(column(u"select RoofName from Roof order by RoofNumber"_s),
                  (QStringList{u"Smith"_s, u"Ames"_s, u"Baker"_s}));
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& closing = scriptedPrompts().asked.first();
        EXPECT_EQ(closing.title, u"Import Stopped"_s);
        EXPECT_EQ(closing.text,
                  u"The import was stopped.\r\n\r\nRecords Imported: 2\r\nRecords Skipped: 1\r\n"
                  u"Records Replaced: 0\r\nDuplicate Records Added: 0"_s);
        // The callback refers to this pass's loop variable, so it must not stay behind for a later
        // call.
        seams.onYield = nullptr;
        ImportCancelled = 0;
    }
}

// --- Runs that end in an error ----------------------------------------------

// A household named "Boom" cannot be written, neither added nor changed.
void refuseBoom()
{
    // SQLite's raise(abort) undoes the refused statement alone and leaves the transaction open.
    // Whether the rest of the run is kept or rolled back is therefore up to the importer, which is
    // what these tests look at.
    MainDatabase.execute(u"create trigger refuse_insert before insert on Roof "
                         u"when new.RoofName = 'Boom' begin select raise(abort, 'refused'); end"_s);
    MainDatabase.execute(u"create trigger refuse_update before update on Roof "
                         u"when new.RoofName = 'Boom' begin select raise(abort, 'refused'); end"_s);
}

struct FailureCase
{
    const char* name;
    bool duplicate;          // replace an existing "Boom" instead of adding one
    // Adding and replacing fail under different procedure names, so the title of the report tells
    // which of the two paths was taken.
    const char* procedure;   // named in the error report
};

class HomeFailures : public ImporterHome, public ::testing::WithParamInterface<FailureCase>
{
};

// Brings a replaced and an added household into the run before the failure, then compares the
// whole address book with a copy taken beforehand. A rollback that missed either kind of write
// would show.
TEST_P(HomeFailures, ALeftRunLeavesTheAddressBookAsItWas)
{
    const FailureCase& c = GetParam();
    if (c.duplicate)
        addRoof(2, {{u"RoofName"_s, text("Boom")}});
    // Must come after the "Boom" household has been added, as the insert trigger would refuse that
    // row too.
    refuseBoom();
    // ifnull is needed because joining a Null with || makes the whole text Null, and a household
    // without an address could then not be told from another.
    const QStringList before = column(u"select RoofNumber || RoofName || ifnull(Address1, '') from Roof"_s);
    const QStringList typesBefore = column(u"select RoofNumber || ':' || RoofType from RoofTypeAssignment"_s);
    // A lasting answer, because the question already comes up at "Smith". When "Boom" exists as
    // well, it is then replaced without a second question.
    seams.answers = {u"replaceall"_s};
    ImportRun run(seams.make());
    ImportRecord first = listing(u"Smith"_s);
    ImportRecord second = listing(u"Green"_s);
    ImportRecord failing = listing(u"Boom"_s);
    ImportRecord after = listing(u"After"_s);
    run.ImportPNDRecord(first, 1, 4);
    run.ImportPNDRecord(second, 2, 4);
    scriptedPrompts().answer(u""_s);   // the error report: leave
    run.ImportPNDRecord(failing, 3, 4);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    // Progress is noted for rows 1 to 3 only. A call after the failure returns before it reports
    // anything, so a reader that goes on for a while does no harm.
    run.ImportPNDRecord(after, 4, 4);
    EXPECT_EQ(seams.progress.size(), 3) << "nothing more once the run has failed";
    run.finishAndReport();
    EXPECT_TRUE(run.failed());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1) << "the error report, and no summary";
    EXPECT_TRUE(scriptedPrompts().asked.first().title.contains(QString::fromUtf8(c.procedure)))
        << scriptedPrompts().asked.first().title.toStdString();
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"MISC"_s));
    EXPECT_EQ(column(u"select RoofNumber || RoofName || ifnull(Address1, '') from Roof"_s), before);
    EXPECT_EQ(column(u"select RoofNumber || ':' || RoofType from RoofTypeAssignment"_s), typesBefore);
}

// A refused insert is reported under NextRoofNumber and a refused update under ImportPNDRecord.
INSTANTIATE_TEST_SUITE_P(Importer, HomeFailures,
                         ::testing::Values(FailureCase{"adding", false, "NextRoofNumber"},
                                           FailureCase{"replacing", true, "ImportPNDRecord"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImporterHome, ASourceThatFailsHalfWayRollsTheRunBack)
{
    ImportRun run(seams.make());
    ImportRecord first = listing(u"Green"_s);
    run.ImportPNDRecord(first, 1, 3);
    // The new household is already visible here, so the count of 1 after the run is the work of
    // the rollback and not of a listing that was never stored.
    ASSERT_EQ(households(), 2);
    // What a reader calls when its source gives out. It shows no message of its own, sets Status
    // to Cancel and dooms the run, so finishAndReport() rolls back and stays silent.
    run.fail();
    EXPECT_EQ(run.Status, importstatus::Cancel);
    ImportRecord second = listing(u"White"_s);
    run.ImportPNDRecord(second, 2, 3);
    run.finishAndReport();
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty()) << "no summary after a failed run";
    EXPECT_EQ(households(), 1);
    // The row left is type 3 of household 1. The type 0 row written for "Green" has to go along
    // with its household.
    EXPECT_EQ(column(u"select count(*) from RoofTypeAssignment"_s), QStringList{u"1"_s});
}

TEST_F(ImporterHome, AFullDiskRollsTheRunBackWithoutASummary)
{
    const QString small = mFolder.filePath(u"small"_s);
    ASSERT_TRUE(QDir().mkpath(small));
    // The body reports by number: 0 for the expected end, 1 if the run did not fail, 2 if the
    // boxes shown were not the single "Not Enough Room", 3 if households of the run remained. -1
    // is kept for a machine that cannot mount such a file system.
    const int outcome = test::runOnSmallFileSystem(small, 1024, [&] {
        MainDatabase.close();
        MainDatabase = dao::Database::create(small + u"/qlnpnd.mdb"_s);
        schema::createMainDatabase(MainDatabase);
        addRoof(1, {{u"RoofName"_s, text("Smith")}});
        scriptedPrompts().answer(vbOK);   // the full disk's box
        {
            ImportRun run(seams.make());
            for (int row = 1; row <= 2000 && run.Status != importstatus::Cancel; ++row) {
                ImportRecord record = listing(u"New %1"_s.arg(row));
                // With 2000 letters for each of up to 2000 listings the notes alone come to 4
                // million letters, so that the disk fills before the listings run out.
                record.Notes = QString(2000, u'n');
                run.ImportPNDRecord(record, row, 2000);
            }
            run.finishAndReport();
            if (!run.failed())
                return 1;
        }
        if (scriptedPrompts().asked.size() != 1
            || scriptedPrompts().asked.first().title != u"Not Enough Room"_s)
            return 2;
        return households() == 1 ? 0 : 3;
    });
    if (outcome == -1)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0);
}

// Ignore passes the failing listing over and the run goes on; its closing
// message does not call it a success, and counts the listing not imported.
TEST_F(ImporterHome, IgnoreSkipsTheFailingListingAndTheRunGoesOn)
{
    addRoof(2, {{u"RoofName"_s, text("Boom")}});
    refuseBoom();
    // "Boom" exists already, so the failure strikes while a household is being replaced. The
    // counts below show that such a replace is counted neither in Replaced nor in Imported, only
    // in NotImported.
    seams.answers = {u"replace"_s};
    ImportRun run(seams.make());
    ImportRecord failing = listing(u"Boom"_s);
    ImportRecord after = listing(u"After"_s);
    scriptedPrompts().answer(u"Ignore"_s);
    run.ImportPNDRecord(failing, 0, 0);
    run.ImportPNDRecord(after, 0, 0);
    EXPECT_EQ(run.Counts.Imported, 1);
    EXPECT_EQ(run.Counts.Replaced, 0);
    EXPECT_EQ(run.NotImported, 1);
    scriptedPrompts().answer(vbOK);
    run.finishAndReport();
    EXPECT_FALSE(run.failed());
    // Smith, the untouched Boom and the new After. Passing over the failing listing must not
    // remove the household it was meant to replace.
    EXPECT_EQ(households(), 3);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Import Incomplete"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().text,
              u"The import finished, but not every record could be imported.\r\n\r\n"
              u"Records Imported: 1\r\nRecords Skipped: 0\r\nRecords Replaced: 0\r\n"
              u"Duplicate Records Added: 0\r\nRecords Not Imported: 1"_s);
}

// Office: the records of a transaction that could not be committed (another
// user's long read held the file) are lost with it. A Retry goes on with the
// run, and its closing message tells how many were not imported instead of
// a success.
TEST_F(ImporterOffice, RecordsLostWithTheirTransactionAreToldAndNoSuccess)
{
    MainDatabase.close();
    const QString path = mFolder.filePath(u"shared.mdb"_s);
    dao::OpenOptions options = mainDatabaseOpenOptions();
    // The default would let SQLite wait for the reader's lock to go away; with 0 the commit fails
    // immediately and the test does not hang on it.
    options.busyTimeoutMs = 0;   // a lock is met at once
    MainDatabase = dao::Database::create(path, options);
    schema::createMainDatabase(MainDatabase);
    dao::Database reader(path, options);
    sqlite3* other = reader.connection()->handle();
    seams.onYield = [&](int written) {
        // BEGIN by itself locks nothing in SQLite. It is the SELECT that takes the read lock, and
        // the open transaction keeps it until COMMIT, so the run can still write but cannot
        // commit.
        if (written == 3) {
            ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM Roof;", nullptr, nullptr,
                                   nullptr),
                      SQLITE_OK);
        }
    };
    // The read ends while the error is reported; the answer is Retry.
    scriptedPrompts().onAsk = [other] { sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr); };
    // The answers are used in order: Retry for the error report, OK for the closing message. At
    // the second prompt the reader has no transaction left, and the error its COMMIT then gives is
    // ignored.
    scriptedPrompts().answer(u"Retry"_s);
    scriptedPrompts().answer(vbOK);
    ImportRun run(seams.make());
    for (int row = 1; row <= 5; ++row) {
        ImportRecord record = listing(u"New %1"_s.arg(row));
        run.ImportPNDRecord(record, row, 5);
    }
    run.finishAndReport();
    // The callback holds the reader's connection, which ends with this test, so it must not be
    // left in the shared prompts.
    scriptedPrompts().onAsk = nullptr;
    EXPECT_FALSE(run.failed());
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_TRUE(scriptedPrompts().asked.first().title.startsWith(u"Error 3218"_s))
        << scriptedPrompts().asked.first().title.toStdString();
    const auto& closing = scriptedPrompts().asked.last();
    EXPECT_EQ(closing.title, u"Import Incomplete"_s);
    // How many listings were lost depends on when the run tried to commit, so the test fixes no
    // number. It asks that fewer than five are stored and that the two counts in the message agree
    // with the table: with 2 stored they would be 2 and 3.
    const int stored = households();
    EXPECT_LT(stored, 5);
    EXPECT_TRUE(closing.text.contains(u"Records Imported: %1\r\n"_s.arg(stored)))
        << closing.text.toStdString();
    EXPECT_TRUE(closing.text.contains(u"Records Not Imported: %1"_s.arg(5 - stored)))
        << closing.text.toStdString();
}

TEST_F(ImporterOffice, AFailedRunKeepsWhatItWroteAndSaysHowMuch)
{
    refuseBoom();
    ImportRun run(seams.make());
    ImportRecord first = listing(u"Smith"_s);
    ImportRecord failing = listing(u"Boom"_s);
    run.ImportPNDRecord(first, 1, 2);
    // The error is reported with what was written committed: no other user
    // waits for the answer.
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    bool otherCouldWrite = false;
    // Runs while the error report is on the screen. The second connection does not wait for locks,
    // so its insert succeeds only if the run holds no write lock at that moment; raisedBy() gives
    // 0 when nothing was raised.
    scriptedPrompts().onAsk = [&] {
        otherCouldWrite = test::raisedBy([&] {
            other.execute(u"insert into Roof (RoofNumber, RoofName) values (50, 'Other')"_s);
        }) == 0;
        scriptedPrompts().onAsk = nullptr;
    };
    scriptedPrompts().answer(u""_s);
    run.ImportPNDRecord(failing, 2, 2);
    EXPECT_TRUE(otherCouldWrite);
    // The other user's household has served its purpose and would otherwise be counted among those
    // the run kept.
    other.execute(u"delete from Roof where RoofNumber = 50"_s);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    scriptedPrompts().answer(vbOK);
    run.finishAndReport();
    EXPECT_EQ(households(), 1);
    // The household was committed together with its type 0 row, so the failure did not leave it
    // half stored.
    EXPECT_EQ(typesOf(first.RoofNumber), QStringList{u"0"_s});
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    const auto& closing = scriptedPrompts().asked.last();
    EXPECT_EQ(closing.title, u"Import Stopped"_s);
    EXPECT_FALSE(closing.text.contains(u"Successfully"_s));
    EXPECT_TRUE(closing.text.contains(u"Records Imported: 1"_s));
}

// A full disk in the middle of an Office run loses what the run had not
// committed; the closing message counts what is stored.
TEST_F(ImporterOffice, AFullDiskLeavesTheClosingCountsToWhatIsStored)
{
    const QString small = mFolder.filePath(u"small"_s);
    ASSERT_TRUE(QDir().mkpath(small));
    // 1 means that the run did not fail, 2 a closing message with another title, 3 a count that is
    // not there or below 19, and 4 a count that differs from the households stored. As before, -1
    // means that there was no file system to try it on.
    const int outcome = test::runOnSmallFileSystem(small, 1024, [&] {
        MainDatabase.close();
        MainDatabase = dao::Database::create(small + u"/qlnpnd.mdb"_s, mainDatabaseOpenOptions());
        schema::createMainDatabase(MainDatabase);
        addRoof(1, {{u"RoofName"_s, text("Smith")}});
        // An error report is left, a message is answered OK.
        scriptedPrompts().onAsk = [] {
            if (scriptedPrompts().asked.last().isMsgBox2)
                scriptedPrompts().answer(u""_s);
            else
                scriptedPrompts().answer(vbOK);
        };
        // The question about the twentieth listing has the first nineteen
        // committed before it.
        seams.answers = {u"add"_s};
        {
            ImportRun run(seams.make());
            for (int row = 1; row <= 2000 && run.Status != importstatus::Cancel; ++row) {
                ImportRecord record = listing(row == 20 ? u"Smith"_s : u"New %1"_s.arg(row));
                record.Notes = QString(2000, u'n');
                run.ImportPNDRecord(record, row, 2000);
            }
            run.finishAndReport();
            if (!run.failed())
                return 1;
        }
        scriptedPrompts().onAsk = nullptr;
        const auto& closing = scriptedPrompts().asked.last();
        if (closing.title != u"Import Stopped"_s)
            return 2;
        const qsizetype at = closing.text.indexOf(u"Records Imported: "_s);
        if (at < 0)
            return 3;
        // "Records Imported: " is 18 characters long, and the number runs up to the carriage
        // return that ends its line.
        const int counted = closing.text.mid(at + 18).section(u'\r', 0, 0).toInt();
        if (counted < 19)
            return 3;
        // Opened anew so that the households are counted from the file as it stands on the disk
        // and not from anything the old connection still held.
        MainDatabase.close();
        MainDatabase = dao::Database(small + u"/qlnpnd.mdb"_s, mainDatabaseOpenOptions());
        // Household 1 was there before the run and is not among the imported, so 19 counted
        // listings would mean 20 households.
        return households() == counted + 1 ? 0 : 4;
    });
    if (outcome == -1)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(outcome, 0);
}

TEST_F(ImporterOffice, NoWriteLockIsHeldWhileADuplicateQuestionWaits)
{
    addRoof(1, {{u"RoofName"_s, text("Smith")}});
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    bool otherCouldWrite = false;
    // A local copy of the seams that hides the fixture's member, so that the question can be
    // answered by code that tries to write from a second connection.
    ImportSeams seams = this->seams.make();
    seams.askDuplicate = [&](const QString&) {
        otherCouldWrite = test::raisedBy([&] {
            other.execute(u"insert into Roof (RoofNumber, RoofName) values (50, 'Other')"_s);
        }) == 0;
        return u"add"_s;
    };
    ImportRun run(seams);
    ImportRecord record = listing(u"Smith"_s);
    run.ImportPNDRecord(record, 0, 0);
    EXPECT_TRUE(otherCouldWrite);
    EXPECT_TRUE(run.finish());
    // The other user's household 50 arrived while the question was waiting. The key is chosen
    // after the answer and counts on from the largest number then stored, so it is 51 and not 2.
    EXPECT_EQ(record.RoofNumber, 51);
}

// --- New keys ----------------------------------------------------------------

// A Home run counts its keys on from the largest and writes the counter once,
// as it commits; what the address book and its counter show afterwards is
// what one key at a time would have left.
TEST_F(ImporterHome, AWholeRunLeavesTheKeysAndTheCounterOfOneKeyAtATime)
{
    addRoof(7, {{u"RoofName"_s, text("Jones")}});
    // Puts the counter level with the largest household number, so that the run's keys must be 8,
    // 9 and 10, and the old value 7 can be recognised from outside while the run is open.
    SetNOption(kRoofNumberCounterOption, QVariant(7));
    ImportRun run(seams.make());
    QList<int32_t> keys;
    for (const QString& name : {u"Green"_s, u"White"_s, u"Black"_s}) {
        ImportRecord record = listing(name);
        run.ImportPNDRecord(record, 0, 0);
        keys.append(record.RoofNumber);
    }
    // Nobody else sees the run's keys before it commits.
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    // A second connection sees only what has been committed, so it must go on reading 7 until the
    // run finishes.
    dao::Statement counter(*other.connection(),
                           u"select Option from NumberOptions where OptionNumber = 64"_s,
                           dao::SqlContext::Read);
    ASSERT_TRUE(counter.step());
    EXPECT_EQ(counter.value(0).toLongLong(), 7);
    // Ends the read. A query left standing on a row keeps SQLite's read lock, and the commit in
    // finish() would run into it; the reset also makes the next step() read the value afresh.
    counter.reset({});
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(keys, (QList<int32_t>{8, 9, 10}));
    EXPECT_EQ(GetNOption(kRoofNumberCounterOption, -1), 10.0);
    ASSERT_TRUE(counter.step());
    EXPECT_EQ(counter.value(0).toLongLong(), 10);
    // The counter was written as 10 with the commit, so the ordinary way of taking a key carries
    // on without a gap and without giving a number twice.
    EXPECT_EQ(NextRoofNumber(), 11);
}

TEST_F(ImporterHome, ARolledBackRunLeavesTheCounterAndTheNextKeyAsTheyWere)
{
    SetNOption(kRoofNumberCounterOption, QVariant(1));
    refuseBoom();
    {
        ImportRun run(seams.make());
        ImportRecord first = listing(u"Green"_s);
        ImportRecord failing = listing(u"Boom"_s);
        run.ImportPNDRecord(first, 1, 2);
        // The key is in use within the run while the stored counter still stands at 1. After the
        // rollback NextRoofNumber() gives out the same 2 again.
        EXPECT_EQ(first.RoofNumber, 2);
        scriptedPrompts().answer(u""_s);   // the error report: leave
        run.ImportPNDRecord(failing, 2, 2);
        EXPECT_FALSE(run.finish());
    }
    EXPECT_EQ(GetNOption(kRoofNumberCounterOption, -1), 1.0);
    EXPECT_EQ(households(), 1);
    EXPECT_EQ(NextRoofNumber(), 2);
}

// A listing undone after it took its key (its types or its individuals could
// not be stored) leaves nothing behind and its key to the next listing, as
// one key at a time would; rows that referred to a key before the run stay.
TEST_F(ImporterHome, AListingUndoneAfterItTookItsKeyLeavesNothingAndItsKeyToTheNext)
{
    // An assignment left over for household 3, which does not exist yet.
    MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (3, 7)"_s);
    // Type 99 is refused after the household's own row has been written and its key taken, so the
    // importer has to take back a listing that is already partly stored.
    MainDatabase.execute(u"create trigger refuse_type before insert on RoofTypeAssignment "
                         u"when new.RoofType = 99 begin select raise(abort, 'refused'); end"_s);
    ImportSeams importSeams = seams.make();
    // Called once the household has its number. It stores a person before it raises the error for
    // "Grey", so the undo must remove that person too, not just the household and its types.
    importSeams.importIndividuals = [](int32_t, ImportRecord& record) {
        MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName) "
                             u"values (?, ?, 'Pat')"_s,
                             {dao::Value(record.RoofNumber), dao::Value(100 + record.RoofNumber)});
        if (record.RoofName == u"Grey"_s)
            raiseError(3022, u"refused"_s);
    };
    ImportRun run(importSeams);
    QList<int32_t> keys;
    // Adds a key for a refused listing as well, so the index in keys is the place in the order of
    // import: 0, 2 and 4 are the refused Green, Black and Grey; 1, 3 and 5 are White, Brown and
    // Blue.
    const auto import = [&](const QString& name, QList<int32_t> types) {
        ImportRecord record = listing(name);
        record.RoofTypes = types;
        run.ImportPNDRecord(record, 0, 0);
        keys.append(record.RoofNumber);
    };
    // Gives the table's name once for each of its rows that carries the number, so a failed
    // comparison names the table in which something was left behind.
    const auto rowsOf = [](int roofNumber) {
        QStringList rows;
        for (const QString& table : {u"Roof"_s, u"RoofTypeAssignment"_s, u"Person"_s})
            rows += column(u"select '%1' from %1 where RoofNumber = ?"_s.arg(table),
                           {dao::Value(roofNumber)});
        return rows;
    };
    scriptedPrompts().answer(u"Ignore"_s);
    import(u"Green"_s, {99});   // the run's first key
    EXPECT_EQ(rowsOf(2), QStringList());
    import(u"White"_s, {2});
    scriptedPrompts().answer(u"Ignore"_s);
    import(u"Black"_s, {2, 99});   // the key the left-over row refers to
    // "Black" had key 3, to which the left-over assignment already referred. The undo may remove
    // only what the listing wrote itself: clearing the types by number alone would take the old
    // type 7 with them.
    EXPECT_EQ(rowsOf(3), QStringList{u"RoofTypeAssignment"_s});
    EXPECT_EQ(typesOf(3), QStringList{u"7"_s});
    import(u"Brown"_s, {2});
    scriptedPrompts().answer(u"Ignore"_s);
    import(u"Grey"_s, {2});   // a key nothing referred to, its individuals refused
    EXPECT_EQ(rowsOf(4), QStringList());
    import(u"Blue"_s, {2});
    EXPECT_EQ(run.Counts.Imported, 3);
    EXPECT_TRUE(run.finish());
    // Each refused key passes to the listing after it: 2 from Green to White, 3 from Black to
    // Brown, 4 from Grey to Blue.
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(keys[3], 3);
    EXPECT_EQ(keys[5], 4);
    EXPECT_EQ(column(u"select RoofNumber || RoofName from Roof order by RoofNumber"_s),
              (QStringList{u"1Smith"_s, u"2White"_s, u"3Brown"_s, u"4Blue"_s}));
    // Household 3 now has type 2 only. The left-over type 7 survived the undo of "Black" but gave
    // way when "Brown" was stored under that number with types of its own.
    EXPECT_EQ(column(u"select RoofNumber || ':' || RoofType from RoofTypeAssignment "
                     u"order by RoofNumber, RoofType"_s),
              (QStringList{u"1:3"_s, u"2:2"_s, u"3:2"_s, u"4:2"_s}));
    // Person 104 is Blue's. Grey's person had the same number, so it could not be stored here if
    // the undo had left that one in place.
    EXPECT_EQ(column(u"select PersonNumber from Person order by PersonNumber"_s),
              (QStringList{u"102"_s, u"103"_s, u"104"_s}));
    EXPECT_EQ(GetNOption(kRoofNumberCounterOption, -1), 4.0);
}

// A failed undo leaves a half-written listing: the run cannot end whole.
TEST_F(ImporterHome, AListingThatCannotBeUndoneEndsTheRunRolledBack)
{
    MainDatabase.execute(u"create trigger refuse_type before insert on RoofTypeAssignment "
                         u"when new.RoofType = 99 begin select raise(abort, 'refused'); end"_s);
    // Refuses the very step by which the importer takes back a half-written household, so its undo
    // of "Black" fails after the type has been refused.
    MainDatabase.execute(u"create trigger refuse_delete before delete on Roof "
                         u"when old.RoofName = 'Black' begin select raise(abort, 'kept'); end"_s);
    ImportRun run(seams.make());
    ImportRecord first = listing(u"White"_s);
    run.ImportPNDRecord(first, 0, 0);
    ImportRecord failing = listing(u"Black"_s);
    failing.RoofTypes = {99};
    // Retry would normally let the run go on. Here Status turns to Cancel all the same, and
    // "White", which was stored without trouble, is rolled back along with the rest.
    scriptedPrompts().answer(u"Retry"_s);
    run.ImportPNDRecord(failing, 0, 0);
    EXPECT_EQ(run.Status, importstatus::Cancel);
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(households(), 1);
}

// A Home run writes its households and their types without the check
// triggers (it keeps their rules itself). Whatever else writes to those
// tables during the run is checked before the run commits, and the checks
// are in place again afterwards, whichever way the run ends.
TEST_F(ImporterHome, WritesFromElsewhereDuringARunAreCheckedBeforeItCommits)
{
    // Joins the name and the SQL text, so a trigger that came back with another body would be
    // noticed as well as one that did not come back.
    const auto checkTriggers = [] {
        return column(u"select name || sql from sqlite_schema where type = 'trigger' "
                      u"and name like 'pendrel_dao_%' order by name"_s);
    };
    const QStringList triggersBefore = checkTriggers();
    // With an empty list the comparison after each run would hold without proving anything.
    ASSERT_FALSE(triggersBefore.isEmpty());
    const struct
    {
        const char* name;
        QString sql;
        bool whole;   // the run commits
    } cases[] = {
        {"a valid household", u"insert into Roof (RoofNumber, RoofName) values (50, 'Valid')"_s,
         true},
        {"a name too long",
         u"insert into Roof (RoofNumber, RoofName) values (50, '%1')"_s.arg(QString(51, u'x')),
         false},
        {"an empty address", u"update Roof set Address1 = '' where RoofNumber = 1"_s, false},
        {"a type without household",
         u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (null, 2)"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPrompts().asked.clear();
        const QStringList before = column(u"select RoofNumber || RoofName || ifnull(Address1, '') "
                                          u"from Roof order by RoofNumber"_s);
        // New seams for each case, so that written starts at 0 and the statement runs after the
        // first listing of every run.
        Seams runSeams;
        runSeams.onYield = [&](int written) {
            // Goes through the same connection as the run and so into its open transaction, at a
            // time when the triggers are not there to refuse a faulty row on the spot.
            if (written == 1)
                MainDatabase.execute(c.sql);
        };
        {
            ImportRun run(runSeams.make());
            ImportRecord first = listing(u"Green"_s);
            ImportRecord second = listing(u"White"_s);
            // Stored as 50 letters. The run must cut the text itself, since a longer one would be
            // found by the check before the commit and turn the valid case into a failure.
            second.Address1 = QString(80, u'a');   // cut by the run itself
            run.ImportPNDRecord(first, 1, 2);
            run.ImportPNDRecord(second, 2, 2);
            if (!c.whole) {
                // Trying again finds the same fault; then leave.
                scriptedPrompts().answer(u"Retry"_s);
                scriptedPrompts().answer(u""_s);
            }
            // The check happens in here. The fault found is reported like an error of
            // ImportPNDRecord, Retry repeats the check, and leaving the second report rolls the
            // run back and makes the result false.
            EXPECT_EQ(run.finish(), c.whole);
        }
        EXPECT_EQ(checkTriggers(), triggersBefore);
        if (c.whole) {
            // Smith, Green, White and the household 50 written from elsewhere. They are removed
            // below, so that the next case starts again from household 1 alone.
            EXPECT_EQ(households(), 4);
            EXPECT_EQ(column(u"select length(Address1) from Roof where RoofName = 'White'"_s),
                      QStringList{u"50"_s});
            MainDatabase.execute(u"delete from Roof where RoofNumber > 1"_s);
            MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber > 1"_s);
        } else {
            ASSERT_EQ(scriptedPrompts().asked.size(), 2);
            EXPECT_TRUE(scriptedPrompts().asked.first().title.contains(u"ImportPNDRecord"_s));
            EXPECT_EQ(scriptedPrompts().asked.at(1).title, scriptedPrompts().asked.first().title);
            EXPECT_EQ(column(u"select RoofNumber || RoofName || ifnull(Address1, '') "
                             u"from Roof order by RoofNumber"_s),
                      before);
        }
    }
}

// A household field that the run may leave Null but that is Required keeps
// the checks on: the listing that breaks it is reported as it is written.
TEST_F(ImporterHome, ARequiredHouseholdFieldStopsTheListingThatLeavesItEmpty)
{
    // The importer knows nothing of this added column and leaves it Null, which the column does
    // not allow. The listing is refused as it is written, so the report comes from
    // ImportPNDRecord() and not only from finish().
    dao::SchemaEditor(MainDatabase)
        .addField(u"Roof"_s, {u"Code"_s, dao::FieldType::Text, 5, true, false});
    ImportRun run(seams.make());
    ImportRecord first = listing(u"Green"_s);
    scriptedPrompts().answer(u""_s);   // the error report: leave
    run.ImportPNDRecord(first, 1, 1);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked.first().title.startsWith(u"Error 3314"_s))
        << scriptedPrompts().asked.first().title.toStdString();
    EXPECT_EQ(run.Status, importstatus::Cancel);
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(households(), 1);
}

// The Office edition commits what a run wrote, keys and counter with it,
// before it asks a question: another user's key taken while the question
// waits is followed.
TEST_F(ImporterOffice, AnotherUsersKeyTakenWhileAQuestionWaitsIsFollowed)
{
    dao::Database other(MainDatabase.path(), {.busyTimeoutMs = 0});
    // The counter is kept in the shared database, where every user reads it.
    const auto counter = [&] {
        // Read through the second connection, so it gives the committed value alone; -1 stands for
        // a counter that has not been stored yet.
        dao::Recordset rs = other.openRecordset(
            u"select Option from NumberOptions where OptionNumber = 64"_s,
            dao::RecordsetType::Snapshot);
        return rs.eof() ? -1.0 : rs.field(u"Option"_s).toDouble();
    };
    double counterAsked = 0;
    ImportSeams seams = this->seams.make();
    // Takes the counter before it adds household 5, so the value shows what the run itself had
    // committed by the time of the question: 1, for the first "Green".
    seams.askDuplicate = [&](const QString&) {
        counterAsked = counter();
        other.execute(u"insert into Roof (RoofNumber, RoofName) values (5, 'Other')"_s);
        return u"add"_s;
    };
    ImportRun run(seams);
    ImportRecord first = listing(u"Green"_s);
    run.ImportPNDRecord(first, 0, 0);
    EXPECT_EQ(first.RoofNumber, 1);
    ImportRecord second = listing(u"Green"_s);
    run.ImportPNDRecord(second, 0, 0);
    EXPECT_EQ(counterAsked, 1.0);
    // Counting on from the run's own last key would give 2. The run looks at the table again after
    // the question, finds the other user's 5 and goes on with 6, which is also what the counter
    // holds at the end.
    EXPECT_EQ(second.RoofNumber, 6);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(counter(), 6.0);
    EXPECT_EQ(run.Counts.Imported, 2);
}

} // namespace
} // namespace pendrel

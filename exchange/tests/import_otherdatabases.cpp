// The source files of the database imports: the tournament and the
// sports-product readers' mappings, the legacy Jet samples through the source
// interface, and files that are no source at all.

#include "exchange/import/databasereaders.h"
#include "exchange/import/frmimportprogress.h"
#include "exchange/import/sourcedatabase.h"
#include "exchange/tests/dbimportfixture.h"
#include "platform/dao/transactionguard.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/scriptedprompts.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::Columns;
using test::insertRow;
using test::mainColumn;
using test::mainCount;
using test::scriptedPrompts;

// Builds small source files in the test's folder, runs ImportPND, ImportFX and ImportKorvex over
// them and looks at what reached the home database. Sources are written in a scope of their own,
// so that the handle is gone before a reader opens the file. Message boxes appear while a reader
// runs, so their answers are queued before the call and the boxes are examined afterwards.
// ReaderSeams stands in for the import windows, recording progress and supplying duplicate
// answers; the Jet samples are also read directly through SourceDatabase.
const QStringList kPlayerColumns{u"FirstName"_s, u"LastName"_s, u"Address1"_s, u"Address2"_s,
                                 u"City"_s,      u"State"_s,    u"Zip"_s,      u"Country"_s,
                                 u"Email"_s,     u"homephone"_s, u"WorkPhone"_s, u"dob"_s,
                                 u"Notes"_s};
// The same columns as for players, except that the mail address and the birth date go by other
// names.
const QStringList kPeopleColumns{u"FirstName"_s, u"LastName"_s,     u"Address1"_s, u"Address2"_s,
                                 u"City"_s,      u"State"_s,        u"Zip"_s,      u"Country"_s,
                                 u"emailaddress"_s, u"homephone"_s, u"WorkPhone"_s, u"BirthDate"_s,
                                 u"Notes"_s};

// Both makers below write to the one sourcePath(), so a test has a single made source at a time,
// apart from the home database it is imported into.
class OtherImport : public test::HomeDatabase
{
protected:
    QString sourcePath() const { return mFolder.filePath(u"source.fxt"_s); }

    // A tournament file with its version table (none when `versionTable` is
    // empty; no row when `version` is nullptr) and, when asked, its players.
    dao::Database tournament(const QString& versionTable, const char* version,
                             bool players = true)
    {
        dao::Database db = dao::Database::create(sourcePath());
        if (!versionTable.isEmpty()) {
            // The three shapes differ on purpose: no table at all, a table without a row, and a
            // row whose Version is Null.
            test::createTextTable(db, versionTable, {u"Version"_s});
            if (version)
                insertRow(db, versionTable,
                          {{u"Version"_s, *version ? text(version) : dao::Value()}});
        }
        // dob is listed a second time to set it apart from the text columns, as the tests store a
        // date in it.
        if (players)
            test::createTextTable(db, u"Player"_s, kPlayerColumns, {u"dob"_s});
        // The caller owns the open handle and has to let it go before the import starts.
        return db;
    }

    dao::Database sportsProduct()
    {
        dao::Database db = dao::Database::create(sourcePath());
        test::createTextTable(db, u"people"_s, kPeopleColumns, {u"BirthDate"_s});
        return db;
    }

    // Gives the titles in the order asked, so comparing the whole list also catches a box too many
    // or too few.
    QStringList titles() const
    {
        QStringList result;
        for (const auto& asked : scriptedPrompts().asked)
            result.append(asked.title);
        return result;
    }

    // Must live through the import: the seams from make() leave their progress calls here, and the
    // duplicate answers are set here beforehand.
    test::ReaderSeams seams;
};

// --- Tournament files ----------------------------------------------------------

struct VersionCase
{
    const char* table;      // "" for none
    const char* version;    // nullptr: no row; "": Null
    const char* message;    // "" when the players are imported
};

// Run as parameters and not in a loop, so each case starts with an empty home database and the
// counts of 0 or 1 hold.
class TournamentVersion : public OtherImport, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(TournamentVersion, OnlyVersionFourOrLaterIsRead)
{
    const VersionCase c = GetParam();
    {
        dao::Database db = tournament(QString::fromUtf8(c.table), c.version);
        insertRow(db, u"Player"_s, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Lee")}});
    }
    scriptedPrompts().answer(vbOK);
    ImportFX(sourcePath(), 0, seams.make());
    // Refused or imported, a run ends in exactly one box, which is why one queued answer is
    // enough.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& shown = scriptedPrompts().asked.first();
    if (*c.message) {
        EXPECT_EQ(shown.title, u"Import Error"_s);
        EXPECT_TRUE(shown.text.startsWith(QString::fromUtf8(c.message))) << qPrintable(shown.text);
        // A refused file must leave nothing behind, though it does hold a player.
        EXPECT_EQ(mainCount(u"Roof"_s), 0);
    } else {
        EXPECT_EQ(shown.title, u"Import Successful"_s);
        EXPECT_EQ(mainCount(u"Roof"_s), 1);
    }
}

// The version is text read as a number from its front. " 12" passes, though as text it would sort
// before "4"; "4.2a" passes with its tail ignored; "v4" has no number in front and "3.9" is not
// rounded up. The table may be called option or options, in capitals or not. A missing table gives
// a different message from a missing, Null or too low version.
INSTANTIATE_TEST_SUITE_P(
    Versions, TournamentVersion,
    ::testing::Values(VersionCase{"options", "4", ""}, VersionCase{"option", "4.2a", ""},
                      VersionCase{"OPTIONS", " 12", ""},
                      VersionCase{"options", "3.9", "Pendrel can only import"},
                      VersionCase{"options", "", "Pendrel can only import"},
                      VersionCase{"options", "v4", "Pendrel can only import"},
                      VersionCase{"option", nullptr, "Pendrel can only import"},
                      VersionCase{"", nullptr, "This file does not appear to be a valid Fixturon"}));

TEST_F(OtherImport, PlayersAreMappedWithTheChosenType)
{
    // The type must exist in the home database before the import can assign it.
    addType(6, u"Chess"_s);
    {
        dao::Database db = tournament(u"options"_s, "4");
        // This player has no first name, and a home phone of nothing but spaces.
        insertRow(db, u"Player"_s,
                  {{u"LastName"_s, text("Smith")}, {u"Address1"_s, text("1 Road")},
                   {u"homephone"_s, text("   ")}, {u"WorkPhone"_s, text("555-0101")},
                   {u"dob"_s, date(1990, 5, 17)}, {u"Email"_s, text("s@example.org")}});
        insertRow(db, u"Player"_s,
                  {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Lee")},
                   {u"homephone"_s, text("555-0202")}, {u"WorkPhone"_s, text("555-0303")}});
    }
    scriptedPrompts().answer(vbOK);
    ImportFX(sourcePath(), 6, seams.make());
    // With no first name the joined name keeps its space, " Smith", and the sort name its comma,
    // "Smith, ". The blank home phone gives way to the work phone. The source's dob lands in
    // Anniversary while Birthdate stays Null, and coalesce is needed because a single Null would
    // turn the whole joined string into Null.
    EXPECT_EQ(mainColumn(u"select RoofName || '|' || sortName || '|' || Phone || '|' || "
                         u"strftime('%Y-%m-%d', Anniversary) || '|' || Email || '|' || "
                         u"coalesce(Birthdate, 'none') from Roof where LastName = 'Smith'"_s),
              QStringList{u" Smith|Smith, |555-0101|1990-05-17|s@example.org|none"_s});
    // When both phones are filled in, the home phone wins.
    EXPECT_EQ(mainColumn(u"select Phone from Roof where LastName = 'Lee'"_s),
              QStringList{u"555-0202"_s});
    EXPECT_EQ(mainColumn(u"select distinct RoofType from RoofTypeAssignment"_s),
              QStringList{u"6"_s});
    // One assignment for each of the two players, both of the type chosen.
    EXPECT_EQ(mainCount(u"RoofTypeAssignment"_s), 2);
    EXPECT_EQ(seams.progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

TEST_F(OtherImport, TournamentFileWithoutPlayersIsRefused)
{
    // The returned handle is dropped at once, which closes the file. Version 4 is good enough, so
    // the refusal can only come from the missing Player table.
    tournament(u"options"_s, "4", false);
    scriptedPrompts().answer(vbOK);
    ImportFX(sourcePath(), 0, seams.make());
    EXPECT_EQ(titles(), QStringList{u"Import Error"_s});
    EXPECT_EQ(mainCount(u"Roof"_s), 0);
}

// --- Sports-product databases ------------------------------------------------

TEST_F(OtherImport, OpponentsAreLeftOutAndNotCounted)
{
    {
        dao::Database db = sportsProduct();
        // Ten rows, of which the two spelled exactly OPPONENTS are left out; that leaves 8.
        const char* firsts[] = {"Amy", "OPPONENTS", "Ben", "Cy", "Opponents",
                                "Dee", "OPPONENTS", "Eli", "Flo", "Gus"};
        for (const char* first : firsts)
            insertRow(db, u"people"_s, {{u"FirstName"_s, text(first)}, {u"LastName"_s, text("Team")}});
    }
    scriptedPrompts().answer(vbOK);
    seams.duplicateAnswers = {u"addall"_s};
    ImportKorvex(sourcePath(), 0, seams.make());
    EXPECT_EQ(mainCount(u"Roof"_s), 8) << "\"Opponents\" in other letters is a person";
    ASSERT_EQ(seams.progress.size(), 8);
    // The row number counts only the rows handled, while the total is that of the whole table, so
    // progress ends at 8 of 10.
    EXPECT_EQ(seams.progress.first(), (std::pair<int, int>{1, 10}));
    EXPECT_EQ(seams.progress.last(), (std::pair<int, int>{8, 10}));
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"Records Imported: 8"_s));
}

// Rows go by faster than the progress window is brought up to date; before
// the summary it shows the last row handled, though the count holds the rows
// passed over.
TEST_F(OtherImport, TheProgressWindowEndsOnTheLastRowHandled)
{
    {
        dao::Database db = sportsProduct();
        // The last row is one that is passed over, so the row number never reaches the total and
        // the window cannot rely on that to show the final row.
        for (const char* first :
             {"Amy", "OPPONENTS", "Ben", "Cy", "Dee", "Eli", "Flo", "Gus", "Hal", "OPPONENTS"})
            insertRow(db, u"people"_s, {{u"FirstName"_s, text(first)}, {u"LastName"_s, text("Team")}});
    }
    QString shownAtSummary;
    // The label is read while the summary box is being asked, the moment at which the user would
    // see the two together.
    scriptedPrompts().onAsk = [&] {
        if (auto* progress = static_cast<frmImportProgress*>(Forms::find(u"frmImportProgress"_s)))
            shownAtSummary = progress->LabelProgress->text();
    };
    scriptedPrompts().answer(vbOK);
    ImportKorvex(sourcePath(), 0, windowImportSeams());
    // The hook refers to a local of this test, and scriptedPrompts() is shared, so it must not
    // stay set.
    scriptedPrompts().onAsk = nullptr;
    EXPECT_EQ(mainCount(u"Roof"_s), 8);
    EXPECT_EQ(shownAtSummary, u"Importing record 8 of 10"_s);
}

TEST_F(OtherImport, SportsProductPhoneRuleAndBirthDate)
{
    struct PhoneCase
    {
        const char* name;
        std::optional<const char*> home;   // nullopt: Null
        const char* phone;
    };
    // Null and empty are not the same here. A Null home phone leaves Phone blank even though there
    // is a work phone; an empty or blank one is replaced by the work phone; any other is taken as
    // it is.
    const PhoneCase cases[] = {
        {"Null", std::nullopt, ""}, {"Empty", "", "555-0900"},
        {"Blank", "   ", "555-0900"}, {"Home", "555-0100", "555-0100"}};
    {
        dao::Database db = sportsProduct();
        for (const PhoneCase& c : cases)
            insertRow(db, u"people"_s,
                      {{u"FirstName"_s, text(c.name)}, {u"LastName"_s, text("Case")},
                       {u"homephone"_s, c.home ? text(*c.home) : dao::Value()},
                       {u"WorkPhone"_s, text("555-0900")}, {u"BirthDate"_s, date(1985, 1, 30)}});
    }
    scriptedPrompts().answer(vbOK);
    ImportKorvex(sourcePath(), 0, seams.make());
    ASSERT_EQ(titles(), QStringList{u"Import Successful"_s}) << "Null fields are no error";
    // The coalesce lets a Phone stored as Null and one stored as empty text both count as blank.
    for (const PhoneCase& c : cases)
        EXPECT_EQ(mainColumn(u"select coalesce(Phone, '') from Roof where FirstName = ?"_s,
                             {text(c.name)}),
                  QStringList{QString::fromUtf8(c.phone)})
            << c.name;
    // A single distinct value for four rows means that each of them got its date.
    EXPECT_EQ(mainColumn(u"select distinct strftime('%Y-%m-%d', Anniversary) from Roof"_s),
              QStringList{u"1985-01-30"_s});
}

TEST_F(OtherImport, LongNamesOfASportsProductAreToldByTheirSourceColumns)
{
    {
        dao::Database db = sportsProduct();
        // Joined with a space the name is 30 + 1 + 25 = 56 characters, and with a comma and space
        // the sort name is 25 + 2 + 30 = 57. Both exceed 50, though neither source value does so
        // by itself.
        insertRow(db, u"people"_s,
                  {{u"FirstName"_s, dao::Value(QString(30, u'f'))},
                   {u"LastName"_s, dao::Value(QString(25, u'l'))}});
        insertRow(db, u"people"_s, {{u"FirstName"_s, text("Amy")}, {u"LastName"_s, text("Team")}});
    }
    // No stops the import before anything is written, and no summary follows, so the warning is
    // the only box.
    scriptedPrompts().answer(vbNo);
    ImportKorvex(sourcePath(), 0, seams.make());
    ASSERT_EQ(titles(), QStringList{u"Import Warning"_s});
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"Some values in the database you are trying to import are longer than the fields "
              u"they go into.  Only the first characters of each will be imported:\r\n"
              u"\r\nFirstName + LastName → Name (50 characters): 1 row"
              u"\r\nLastName + FirstName → List By (50 characters): 1 row"
              u"\r\n\r\nDo you want to import them cut to fit (Yes) or stop so that you can "
              u"correct the database first (No)?"_s);
    EXPECT_EQ(mainCount(u"Roof"_s), 0);

    // The second run starts from the beginning and warns again: Yes answers the warning, OK the
    // summary.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    ImportKorvex(sourcePath(), 0, seams.make());
    // The count is of values and not of rows: the one long row had both its name and its sort name
    // cut.
    EXPECT_TRUE(scriptedPrompts().asked.last().text.endsWith(
        u"Duplicate Records Added: 0\r\nValues Cut to Fit Their Fields: 2"_s));
    // The cut values fill the 50 characters exactly. The short row is untouched: "Amy Team" has 8
    // characters and "Team, Amy" has 9.
    EXPECT_EQ(mainColumn(u"select length(RoofName) || '|' || length(sortName) from Roof "
                         u"order by RoofNumber"_s),
              (QStringList{u"50|50"_s, u"8|9"_s}));
}

TEST_F(OtherImport, SportsProductDatabaseWithoutPeopleIsRefused)
{
    {
        // A proper database that merely lacks the people table, so it gets the reader's own
        // refusal and not the report of a file that cannot be opened.
        dao::Database db = dao::Database::create(sourcePath());
        test::createTextTable(db, u"games"_s, {u"Opponent"_s});
    }
    scriptedPrompts().answer(vbOK);
    ImportKorvex(sourcePath(), 0, seams.make());
    EXPECT_EQ(titles(), QStringList{u"Import Error"_s});
    EXPECT_TRUE(scriptedPrompts().asked.first().text.contains(u"valid Korvex"_s));
}

// --- The legacy Jet samples ------------------------------------------------

TEST(SourceDatabase, Jet4SampleThroughTheInterface)
{
    const auto source = SourceDatabase::open(test::kJet4Sample);
    // Table and column names match in any mix of capitals; the calls below vary them deliberately.
    EXPECT_TRUE(source->hasTable(u"USERS"_s));
    EXPECT_FALSE(source->hasTable(u"Roof"_s));
    EXPECT_EQ(source->rowCount(u"users"_s), 3);
    QList<SourceRow> rows;
    source->readRows(u"Users"_s, [&](const SourceRow& row) {
        // The rows are used after readRows() has returned, so a copied SourceRow must keep its
        // values beyond the callback.
        rows.append(row);
        return true;
    });
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].text(u"username"_s), u"张三"_s);
    // The kind is checked as well as the date, since a birthday handed over as text would not do
    // for the readers.
    EXPECT_EQ(rows[2].value(u"UserBirthday"_s).kind(), dao::Value::Kind::DateTime);
    EXPECT_EQ(rows[2].value(u"UserBirthday"_s).toDateTime().date(), QDate(1986, 12, 18));
    EXPECT_TRUE(rows[0].value(u"UserMarried"_s).toBool());
    EXPECT_FALSE(rows[1].value(u"UserMarried"_s).toBool());
    // Names that are not there raise an error and do not pass as Null or zero: 3265 for an unknown
    // column, 3078 for an unknown table.
    EXPECT_EQ(test::raisedBy([&] { rows[0].value(u"Cell"_s); }), 3265);
    EXPECT_EQ(test::raisedBy([&] { source->rowCount(u"Roof"_s); }), 3078);
    const QList<SourceRow> second = source->rowsWhere(u"users"_s, u"USERID"_s, 2);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].text(u"UserName"_s), u"Angela"_s);

    int visited = 0;
    // The callback's result says whether to go on. The first row gives 1 < 2, true, and the second
    // 2 < 2, false, so the third row is not visited.
    source->readRows(u"Users"_s, [&](const SourceRow&) { return ++visited < 2; });
    EXPECT_EQ(visited, 2) << "reading stops when asked to";
}

TEST(SourceDatabase, Jet3SampleTypedValues)
{
    const auto source = SourceDatabase::open(test::kJet3Sample);
    QList<SourceRow> rows;
    source->readRows(u"table1"_s, [&](const SourceRow& row) {
        rows.append(row);
        return true;
    });
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].text(u"A"_s), u"abcdefg"_s);
    EXPECT_EQ(rows[1].value(u"E"_s).toLongLong(), 333333333);
    EXPECT_DOUBLE_EQ(rows[1].value(u"F"_s).toDouble(), 444.555);
    EXPECT_DOUBLE_EQ(rows[1].value(u"H"_s).toDouble(), 3.5);
    EXPECT_EQ(rows[1].value(u"G"_s).toDateTime().date(), QDate(1974, 9, 21));
    // An empty table counts 0 rows; only a missing one is an error.
    EXPECT_EQ(source->rowCount(u"Table2"_s), 0);
}

TEST_F(OtherImport, EachReaderRefusesTheJetSamples)
{
    // A record already in place shows both that nothing is added and that nothing is lost.
    addRoof(1, {{u"RoofName"_s, text("Kept")}});
    for (const QString& sample : {test::kJet4Sample, test::kJet3Sample}) {
        for (int reader = 0; reader < 3; ++reader) {
            // Cleared for each reader, as the title list is compared as a whole.
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(vbOK);
            QList<ImportTypeChoice> types;
            if (reader == 0)
                ImportPND(sample, types, seams.make(), {});
            else if (reader == 1)
                ImportFX(sample, 0, seams.make());
            else
                ImportKorvex(sample, 0, seams.make());
            // The samples do open as databases but lack the tables the readers look for, so the
            // answer is a refusal and not a numbered error.
            ASSERT_EQ(titles(), QStringList{u"Import Error"_s}) << qPrintable(sample) << reader;
            EXPECT_TRUE(scriptedPrompts().asked.first().text.startsWith(
                u"This file does not appear to be a valid"_s));
        }
    }
    EXPECT_EQ(mainCount(u"Roof"_s), 1);
}

// --- Files that are no source --------------------------------------------------

TEST_F(OtherImport, FilesThatAreNoDatabaseAreReported)
{
    addRoof(1, {{u"RoofName"_s, text("Kept")}});
    // Plain text, a few bytes under a picture's name, and a file with nothing in it.
    const QList<std::pair<const char*, QByteArray>> files{
        {"text.txt", "Name,Address\nSmith,1 Road\n"},
        {"picture.png", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")},
        {"empty.mdb", QByteArray()}};
    for (const auto& [name, bytes] : files) {
        const QString path = mFolder.filePath(QString::fromUtf8(name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        for (int reader = 0; reader < 3; ++reader) {
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(u""_s);   // the error report: leave
            QList<ImportTypeChoice> types;
            if (reader == 0)
                ImportPND(path, types, seams.make(), {});
            else if (reader == 1)
                ImportFX(path, 0, seams.make());
            else
                ImportKorvex(path, 0, seams.make());
            ASSERT_EQ(scriptedPrompts().asked.size(), 1) << name << reader;
            // The title goes on with the reader's name; the common beginning serves for all three.
            EXPECT_TRUE(scriptedPrompts().asked.first().title.startsWith(u"Error 3343 in Import"_s))
                << qPrintable(scriptedPrompts().asked.first().title);
        }
    }
    EXPECT_EQ(mainCount(u"Roof"_s), 1);
}

TEST_F(OtherImport, ATruncatedSourceChangesNothing)
{
    addRoof(1, {{u"RoofName"_s, text("Kept")}});
    const QString whole = mFolder.filePath(u"whole.pnd"_s);
    {
        dao::Database source = test::ownDatabase(whole, 5.0);
        // One transaction for all 2000 rows, so they are written out once and not row by row.
        dao::TransactionGuard transaction(source);
        for (int i = 1; i <= 2000; ++i)
            insertRow(source, u"Roof"_s,
                      {{u"RoofNumber"_s, dao::Value(i)},
                       {u"RoofName"_s, dao::Value(u"Listing %1"_s.arg(i))},
                       {u"Notes"_s, dao::Value(QString(200, u'x'))}});
        // Has to come before the block ends, where the guard and the database handle go away; the
        // file is read as bytes only after that.
        transaction.commit();
    }
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QFile cut(sourcePath());
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The rows hold some 400,000 characters of notes, so cutting the file in half takes away a
    // large part of its content while its beginning stays intact.
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();

    scriptedPrompts().answer(u""_s);
    QList<ImportTypeChoice> types;
    ImportPND(sourcePath(), types, seams.make(), {});
    ASSERT_FALSE(scriptedPrompts().asked.isEmpty());
    // Only a numbered error is required; which number it is depends on where the reader meets the
    // damage.
    EXPECT_TRUE(scriptedPrompts().asked.first().title.startsWith(u"Error "_s))
        << qPrintable(scriptedPrompts().asked.first().title);
    // The record from before is still the only one, so no row read ahead of the damage was kept.
    EXPECT_EQ(mainColumn(u"select RoofName from Roof"_s), QStringList{u"Kept"_s});
    EXPECT_EQ(mainCount(u"RoofTypeAssignment"_s), 1);
}

TEST_F(OtherImport, AnUnreadableFileIsReported)
{
    {
        dao::Database db = tournament(u"options"_s, "4");
        insertRow(db, u"Player"_s, {{u"FirstName"_s, text("Ann")}});
    }
    // Done after the block above, once the file is written. The owner may now write the file but
    // not read it.
    QFile::setPermissions(sourcePath(), QFile::WriteOwner);
    // File permissions do not hold back the superuser, so the import runs in a process of an
    // ordinary user. A failed expectation there would not reach this test, so the outcome comes
    // back as a number: 0 for the right report, 1 for a wrong number of boxes, 2 for a different
    // title.
    const int result = test::runAsOrdinaryUser(mFolder.path(), [&] {
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u""_s);
        ImportFX(sourcePath(), 0, seams.make());
        if (scriptedPrompts().asked.size() != 1)
            return 1;
        return scriptedPrompts().asked.first().title.startsWith(u"Error 3051 in ImportFX"_s) ? 0 : 2;
    });
    // A negative result means that the process could not be started, which says nothing about the
    // import, so the test is skipped and not failed.
    if (result < 0)
        GTEST_SKIP() << "no ordinary user's process can be started here";
    EXPECT_EQ(result, 0) << "1: not one report; 2: another report";
    EXPECT_EQ(mainCount(u"Roof"_s), 0);
}

} // namespace
} // namespace pendrel

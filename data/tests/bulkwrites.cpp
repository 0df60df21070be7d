// Procedures that write many rows, failing half way through: every answer
// that leaves the procedure (or ends the program) undoes all it had written,
// Ignore skips the failing row and keeps the others, Retry runs the failing
// row again. A failure that cost the procedure its transaction never lets it
// record the work as done.

#include "data/names/convertnames.h"
#include "data/schema/schema.h"
#include "data/upgrade/upgradesteps.h"
#include "foundation/edition/edition.h"
#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/programend.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// The row written third is the one that fails.
constexpr int kFailingRow = 3;

// A failure that strikes once: the call of injected_failure() whose number
// is failAt fails, every other returns null, so that a retry gets through.
struct Injection
{
    int calls = 0;
    int failAt = 0;
};
Injection gInjection;

void injectedFailure(sqlite3_context* context, int, sqlite3_value**)
{
    if (++gInjection.calls == gInjection.failAt)
        sqlite3_result_error(context, "injected failure", -1);
    else
        sqlite3_result_null(context);
}

// Makes every update of `table` on the main database call injected_failure().
void injectIntoUpdates(const QString& table)
{
    gInjection = {0, kFailingRow};
    sqlite3_create_function(MainDatabase.connection()->handle(), "injected_failure", 0,
                            SQLITE_UTF8, nullptr, &injectedFailure, nullptr, nullptr);
    MainDatabase.execute(u"create trigger inject before update on %1 "
                         u"begin select injected_failure(); end"_s.arg(table));
}

// The texts of a query's column v, row by row; "null" for a missing value.
QStringList rows(const QString& sql)
{
    QStringList values;
    dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
        const dao::Value value = rs.field(u"v"_s);
        values.append(value.isNull() ? u"null"_s : value.toString());
    }
    return values;
}

QString storedVersion()
{
    return rows(u"select ProgramVersion as v from ProgramVersion"_s).value(0);
}

bool hasTable(const QString& name)
{
    return dao::SchemaEditor(MainDatabase).tableExists(name);
}

void addHousehold(const dao::Value& number, const QString& roofName)
{
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (?, ?, ?)"_s,
                         {number, dao::Value(roofName), dao::Value(roofName)});
}

// --- The procedures -------------------------------------------------------

// Step 3.0 copies each household's address type into RoofTypeAssignment;
// the third household has no number, which the new table's required key
// refuses (a failure that stays, so Retry meets it again).
void arrangeAddressTypeCopy()
{
    schema::createBaseMainDatabase(MainDatabase);
    ASSERT_TRUE(ConvertDatabase());
    ASSERT_TRUE(ConvertDatabase12());
    ASSERT_TRUE(ConvertDatabase20());
    for (int i = 1; i <= 5; ++i)
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, RoofType) values (?, ?, ?)"_s,
                             {i == kFailingRow ? dao::Value() : dao::Value(i),
                              dao::Value(u"H%1"_s.arg(i)), dao::Value(10 * i)});
}

QStringList addressTypeCopyState()
{
    QStringList state{storedVersion()};
    if (!hasTable(u"RoofTypeAssignment"_s))
        return state << u"no RoofTypeAssignment"_s;
    return state + rows(u"select RoofNumber || ':' || RoofType as v from RoofTypeAssignment "
                        u"order by rowid"_s);
}

// The household pass of the name conversion names households one by one.
void arrangeHouseholdNaming()
{
    schema::createMainDatabase(MainDatabase);
    for (int i = 1; i <= 5; ++i)
        addHousehold(dao::Value(i), u"Ann%1 Lee"_s.arg(i));
    injectIntoUpdates(u"Roof"_s);
}

QStringList householdNamingState()
{
    return rows(u"select FirstName as v from Roof order by rowid"_s);
}

// The individual pass converts individuals one by one after the household
// pass has named a household: leaving undoes both passes.
void arrangeIndividualConversion()
{
    schema::createMainDatabase(MainDatabase);
    addHousehold(dao::Value(1), u"Bo Kim"_s);
    for (int i = 1; i <= 5; ++i)
        MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, LastName, work) "
                             u"values (1, ?, 'Kim', ?)"_s,
                             {dao::Value(i), dao::Value(u"W%1"_s.arg(i))});
    injectIntoUpdates(u"Person"_s);
}

QStringList individualConversionState()
{
    return rows(u"select FirstName as v from Roof"_s)
           + rows(u"select Custom1 as v from Person order by rowid"_s);
}

struct Procedure
{
    const char* name;
    void (*arrange)();
    bool (*run)();
    QStringList (*state)();
    const char* procedureName;   // as the error report names it
    int line;                    // the step that fails
    bool failureStays;           // Retry meets the failure again
    QStringList untouched;       // the state when nothing stands
    QStringList allButFailing;   // when the failing row was skipped
    QStringList complete;        // when every row was written
};

const Procedure kProcedures[] = {
    {"AddressTypeCopy", &arrangeAddressTypeCopy, &ConvertDatabase30, &addressTypeCopyState,
     "ConvertDatabase30", 40, true,
     {u"2"_s, u"no RoofTypeAssignment"_s},
     {u"3"_s, u"1:10"_s, u"2:20"_s, u"4:40"_s, u"5:50"_s},
     {}},
    {"HouseholdNaming", &arrangeHouseholdNaming,
     [] { return ConvertNamestoOE(NamePasses::HouseholdOnly); }, &householdNamingState,
     "ConvertNamestoOE", 60, false,
     {u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"null"_s},
     {u"Ann1"_s, u"Ann2"_s, u"null"_s, u"Ann4"_s, u"Ann5"_s},
     {u"Ann1"_s, u"Ann2"_s, u"Ann3"_s, u"Ann4"_s, u"Ann5"_s}},
    {"IndividualConversion", &arrangeIndividualConversion,
     [] { return ConvertNamestoOE(NamePasses::All); }, &individualConversionState,
     "ConvertNamestoOE", 110, false,
     {u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"null"_s},
     {u"Bo"_s, u"W1"_s, u"W2"_s, u"null"_s, u"W4"_s, u"W5"_s},
     {u"Bo"_s, u"W1"_s, u"W2"_s, u"W3"_s, u"W4"_s, u"W5"_s}},
};

enum class Answer { Leave, Abort, Ignore, Retry };

const char* answerName(Answer answer)
{
    switch (answer) {
    case Answer::Leave: return "Leave";
    case Answer::Abort: return "Abort";
    case Answer::Ignore: return "Ignore";
    case Answer::Retry: return "Retry";
    }
    return "";
}

// A main and an options database of the Home edition, open as the program's.
class BulkWriteFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        CachedOfficeEdition = false;
        PictureFont = FontRecord();
        MainDatabase = dao::Database::create(mFolder.filePath(u"qlnpnd.mdb"_s));
        OptionsDatabase = dao::Database::create(mFolder.filePath(u"options.mdb"_s));
        schema::createOptionsDatabase(OptionsDatabase);
    }
    void TearDown() override
    {
        MainDatabase.close();
        OptionsDatabase.close();
        ShuttingDown = false;
        setProgramEnding(false);
    }

    // Runs a procedure; false when it did not complete (or ended the program).
    static bool runToEnd(bool (*run)(), bool* ended = nullptr)
    {
        try {
            return run();
        } catch (const ProgramEnd&) {
            ShuttingDown = false;
            setProgramEnding(false);
            if (ended)
                *ended = true;
            return false;
        }
    }

    QTemporaryDir mFolder;
};

class HalfWay : public BulkWriteFixture,
                public ::testing::WithParamInterface<std::tuple<Procedure, Answer>>
{
};

TEST_P(HalfWay, LeftProcedureLeavesNoPartOfItsRowsIgnoreAndRetryGoOn)
{
    const auto& [procedure, answer] = GetParam();
    ASSERT_NO_FATAL_FAILURE(procedure.arrange());
    ASSERT_EQ(procedure.state(), procedure.untouched);

    // Retry against a failure that stays meets it again; the procedure is
    // then left.
    const bool retryMeetsItAgain = answer == Answer::Retry && procedure.failureStays;
    switch (answer) {
    case Answer::Leave: scriptedPrompts().answer(u""_s); break;
    case Answer::Abort: scriptedPrompts().answer(u"Abort"_s); break;
    case Answer::Ignore: scriptedPrompts().answer(u"Ignore"_s); break;
    case Answer::Retry:
        scriptedPrompts().answer(u"Retry"_s);
        if (retryMeetsItAgain)
            scriptedPrompts().answer(u""_s);
        break;
    }

    bool ended = false;
    const bool completed = runToEnd(procedure.run, &ended);

    EXPECT_EQ(ended, answer == Answer::Abort);
    EXPECT_EQ(MainDatabase.transactionDepth(), 0);
    ASSERT_EQ(scriptedPrompts().asked.size(), retryMeetsItAgain ? 2 : 1);
    for (const auto& asked : scriptedPrompts().asked) {
        EXPECT_TRUE(asked.title.endsWith(u" in "_s + QLatin1String(procedure.procedureName)))
            << asked.title.toStdString();
        EXPECT_TRUE(asked.text.contains(u"Line Number: %1"_s.arg(procedure.line)))
            << asked.text.toStdString();
    }

    const bool goesOn = answer == Answer::Ignore || (answer == Answer::Retry && !retryMeetsItAgain);
    EXPECT_EQ(completed, goesOn);
    if (!goesOn)
        EXPECT_EQ(procedure.state(), procedure.untouched) << "a half-written table was left";
    else if (answer == Answer::Ignore)
        EXPECT_EQ(procedure.state(), procedure.allButFailing);
    else
        EXPECT_EQ(procedure.state(), procedure.complete);
}

INSTANTIATE_TEST_SUITE_P(
    Procedures, HalfWay,
    ::testing::Combine(::testing::ValuesIn(kProcedures),
                       ::testing::Values(Answer::Leave, Answer::Abort, Answer::Ignore,
                                         Answer::Retry)),
    [](const ::testing::TestParamInfo<std::tuple<Procedure, Answer>>& info) {
        return std::string(std::get<0>(info.param).name) + "_"
               + answerName(std::get<1>(info.param));
    });

// --- A failure after which the engine rolled everything back --------------

// Makes the engine roll the whole transaction back, as it does itself on a
// full disk or an I/O error, when `table` gets a row matching `when`.
void rollBackOn(const QString& table, const QString& when)
{
    for (const char* event : {"insert", "update"})
        MainDatabase.execute(u"create trigger lose_%1 before %1 on %2 when %3 "
                             u"begin select raise(rollback, 'rolled back'); end"_s.arg(
                                 QLatin1String(event), table, when));
}

struct RolledBackCase
{
    const char* name;
    void (*arrange)();
    bool (*run)();
    QStringList (*state)();
    const char* procedureName;   // where the failure is reported
    QStringList untouched;
};

// Step 3.0 fails on its last setting, after its copy.
void arrangeLastSettingOfStep30()
{
    arrangeAddressTypeCopy();
    MainDatabase.execute(u"update Roof set RoofNumber = 3 where RoofNumber is null"_s);
    rollBackOn(u"NumberOptions"_s, u"new.OptionNumber = 145"_s);
}

// The household pass fails on its third household.
void arrangeThirdHousehold()
{
    schema::createMainDatabase(MainDatabase);
    for (int i = 1; i <= 5; ++i)
        addHousehold(dao::Value(i), u"Ann%1 Lee"_s.arg(i));
    rollBackOn(u"Roof"_s, u"new.FirstName = 'Ann3'"_s);
}

const RolledBackCase kRolledBackCases[] = {
    {"UpgradeStep", &arrangeLastSettingOfStep30, &ConvertDatabase30, &addressTypeCopyState,
     "SetNOption", {u"2"_s, u"no RoofTypeAssignment"_s}},
    {"NameConversion", &arrangeThirdHousehold,
     [] { return ConvertNamestoOE(NamePasses::HouseholdOnly); }, &householdNamingState,
     "ConvertNamestoOE", {u"null"_s, u"null"_s, u"null"_s, u"null"_s, u"null"_s}},
};

class RolledBack : public BulkWriteFixture, public ::testing::WithParamInterface<RolledBackCase>
{
};

// Ignore cannot keep what the engine has already undone: the procedure ends
// without writing the rest outside a transaction and without counting as
// done (an upgrade step does not write its version, so it runs again).
TEST_P(RolledBack, IgnoredFailureNeitherCompletesNorWritesTheRest)
{
    const RolledBackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.arrange());
    scriptedPrompts().answer(u"Ignore"_s);

    EXPECT_FALSE(runToEnd(c.run));
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.endsWith(u" in "_s
                                                          + QLatin1String(c.procedureName)))
        << scriptedPrompts().asked[0].title.toStdString();
    EXPECT_FALSE(MainDatabase.inTransaction());
    EXPECT_EQ(c.state(), c.untouched);
}

// Retry cannot bring back what the engine has undone either: the row is not
// written again on its own outside a transaction, and nothing is asked twice.
TEST_P(RolledBack, RetriedFailureLeavesWithoutWritingOutsideATransaction)
{
    const RolledBackCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(c.arrange());
    scriptedPrompts().answer(u"Retry"_s);

    EXPECT_FALSE(runToEnd(c.run));
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_FALSE(MainDatabase.inTransaction());
    EXPECT_EQ(c.state(), c.untouched);
}

INSTANTIATE_TEST_SUITE_P(Procedures, RolledBack, ::testing::ValuesIn(kRolledBackCases),
                         [](const ::testing::TestParamInfo<RolledBackCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace pendrel

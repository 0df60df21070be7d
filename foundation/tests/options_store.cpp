// The numeric and text options: defaults, one row per number, the values a
// setting takes, and which database holds an option in each edition.

#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/programend.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QTemporaryDir>

#include "tests/support/optionsdatabase.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using test::scriptedPrompts;

using test::makeOptionsDatabase;

// Exercises the option getters and setters against two real database files in a temporary folder,
// one for the main database and one for the options database. Tests write through SetNOption and
// SetSOption, then read back through the getters or look at the stored rows directly with plain
// SQL. The databases, the edition flag and the shutdown flag are globals, so the fixture puts them
// back after each test.
class OptionStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainDatabase = makeOptionsDatabase(mDir.filePath(u"qlnpnd.mdb"_s));
        OptionsDatabase = makeOptionsDatabase(mDir.filePath(u"options.mdb"_s));
        // Tests start outside the Office edition, where the options tried here live in
        // MainDatabase; that is why most of them look only there.
        CachedOfficeEdition = false;
    }
    void TearDown() override
    {
        MainDatabase.close();
        OptionsDatabase.close();
        CachedOfficeEdition = false;
        // NullValues sets this flag, and left on it would silence error prompts in later tests.
        ShuttingDown = false;
    }

    // The rows a table holds for a number: (Option, OptionDescription) as text,
    // Null shown as "<null>".
    static QStringList rows(dao::Database& db, const QString& table, int number)
    {
        QStringList found;
        dao::Recordset rs = db.openRecordset(u"select * from "_s + table
                                                 + u" where OptionNumber = ?"_s,
                                             dao::RecordsetType::Snapshot, {number});
        for (; !rs.eof(); rs.moveNext()) {
            auto shown = [&](const char* field) {
                const dao::Value v = rs.field(QString::fromLatin1(field));
                return v.isNull() ? u"<null>"_s : v.toString();
            };
            found.append(shown("Option") + u"|"_s + shown("OptionDescription"));
        }
        return found;
    }

    // As a member, the folder outlives TearDown, so both databases are closed before their files
    // are deleted.
    QTemporaryDir mDir;
};

TEST_F(OptionStore, ReadsTheDefaultUntilWrittenAndZeroWhileClosed)
{
    EXPECT_EQ(GetNOption(162, 30), 30);
    EXPECT_EQ(GetSOption(1), u""_s);
    MainDatabase.close();
    // A closed database gives 0, not the default of -1 passed in.
    EXPECT_EQ(GetNOption(162, -1), 0);
    SetNOption(162, 5);   // nothing written, nothing asked
    SetSOption(1, u"x"_s);
    EXPECT_EQ(GetSOption(1), u""_s);
}

TEST_F(OptionStore, WritingKeepsOneRowPerNumber)
{
    SetNOption(705, 1200);
    SetNOption(705, 2400.5);
    EXPECT_EQ(GetNOption(705, -1), 2400.5);
    // The second write replaced the first. A numeric write leaves OptionDescription Null, whereas
    // a text write, below, leaves it an empty string.
    EXPECT_EQ(rows(MainDatabase, u"NumberOptions"_s, 705), QStringList{u"2400.5|<null>"_s});

    SetSOption(13, u"/home/ann/Pictures"_s);
    SetSOption(13, u"/srv/images"_s);
    EXPECT_EQ(GetSOption(13), u"/srv/images"_s);
    EXPECT_EQ(rows(MainDatabase, u"StringOptions"_s, 13), QStringList{u"/srv/images|"_s});
}

TEST_F(OptionStore, FirstRowWinsAmongDuplicates)
{
    // Inserted by SQL because the setter would keep a single row. Reading gives 1 from the first
    // row, and writing 7 changes that row alone, leaving the second at 0.
    MainDatabase.execute(u"insert into NumberOptions (OptionNumber, Option) values (9, 1), (9, 0)"_s);
    EXPECT_EQ(GetNOption(9, -1), 1);
    SetNOption(9, 7);
    EXPECT_EQ(rows(MainDatabase, u"NumberOptions"_s, 9), (QStringList{u"7|<null>"_s, u"0|<null>"_s}));
}

TEST_F(OptionStore, SettingValuesThatReadAsNumbers)
{
    struct Case { QVariant value; double stored; };
    // True is stored as -1, but the number 1 stays 1. Text may carry blanks, a thousands comma, a
    // currency sign or a trailing minus, so "5-" becomes -5.
    const Case cases[] = {
        {QVariant(true), -1}, {QVariant(false), 0}, {QVariant(1), 1},
        {QVariant(u"1"_s), 1}, {QVariant(u" 2.5 "_s), 2.5}, {QVariant(u"1,000"_s), 1000},
        {QVariant(u"$5"_s), 5}, {QVariant(u"5-"_s), -5}, {QVariant(16777215.0), 16777215},
    };
    for (const Case& c : cases) {
        SetNOption(6, c.value);
        // The default of -99 matches no expected value, so a missing row could not pass for a
        // stored one.
        EXPECT_EQ(GetNOption(6, -99), c.stored) << c.value.toString().toStdString();
    }
}

TEST_F(OptionStore, NonNumbersAreRefusedWithAMessage)
{
    // A known value goes in first, so the last check can show that a refused write leaves it
    // untouched.
    SetNOption(6, 1);
    // Empty text and an invalid variant are refused just like "abc"; for these two the message
    // ends right after "Option Value: ".
    for (const QVariant& bad : {QVariant(u"abc"_s), QVariant(u""_s), QVariant()}) {
        scriptedPrompts().answer(1);
        SetNOption(6, bad);
        const auto& asked = scriptedPrompts().asked.last();
        EXPECT_FALSE(asked.isMsgBox2);
        EXPECT_EQ(asked.title, u"Error"_s);
        EXPECT_EQ(asked.text, u"Error setting option value.\r\n\r\nOption Number: 6\r\nOption Value: "_s
                                  + bad.toString());
        EXPECT_EQ(GetNOption(6, -1), 1);
    }
}

TEST_F(OptionStore, EachEditionReadsItsOwnDatabase)
{
    // Where each kind of option lands: (number, text?) -> Office database.
    struct Case { int number; bool text; bool officeInMain; };
    // In the Office edition 500, 503 and 514 stay in the main database, while 505 and 509 move to
    // the options database, so neighbouring numbers can part ways.
    const Case cases[] = {
        {162, false, false}, {12, true, false}, {1, true, false},
        {500, true, true}, {503, true, true}, {514, true, true}, {505, true, false}, {509, true, false},
    };
    for (const bool office : {false, true}) {
        CachedOfficeEdition = office;
        for (const Case& c : cases) {
            if (c.text)
                SetSOption(int16_t(c.number), u"v"_s);
            else
                SetNOption(c.number, 3);
            const QString table = c.text ? u"StringOptions"_s : u"NumberOptions"_s;
            // Outside the Office edition the main database holds everything, whatever the table
            // above says.
            const bool inMain = !office || c.officeInMain;
            dao::Database& expected = inMain ? MainDatabase : OptionsDatabase;
            dao::Database& other = inMain ? OptionsDatabase : MainDatabase;
            EXPECT_EQ(rows(expected, table, c.number).size(), 1) << c.number << office;
            EXPECT_EQ(rows(other, table, c.number).size(), 0) << c.number << office;
            if (c.text)
                EXPECT_EQ(GetSOption(c.number), u"v"_s);
            else
                EXPECT_EQ(GetNOption(c.number, -1), 3);
            // Without this, the row for 162 written to the main database in the first pass would
            // still be there in the Office pass, where that database must have none.
            expected.execute(u"delete from "_s + table);
        }
    }
}

TEST_F(OptionStore, NullValues)
{
    // The row exists but its Option is Null, which reads as empty text without a prompt.
    MainDatabase.execute(u"insert into StringOptions (OptionNumber) values (11)"_s);
    EXPECT_EQ(GetSOption(11), u""_s);

    // A Null numeric option is a failure like any other.
    MainDatabase.execute(u"insert into NumberOptions (OptionNumber) values (29)"_s);
    scriptedPrompts().answer(u"Ignore"_s);
    // After Ignore the result is 0, not the default of 5, which serves only when there is no row.
    EXPECT_EQ(GetNOption(29, 5), 0);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Error 94 in GetNOption"_s);

    // Once the program is ending it passes without a word.
    ShuttingDown = true;
    EXPECT_EQ(GetNOption(29, 5), 0);
    // With the table gone the write must fail, which shows that SetNOption also keeps quiet during
    // shutdown.
    MainDatabase.execute(u"drop table NumberOptions"_s);
    EXPECT_NO_THROW(SetNOption(29, 1));
    // The one prompt counted is the error 94 from before the flag was set.
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
    // Text options make no such test: the handler ends the program.
    MainDatabase.execute(u"drop table StringOptions"_s);
    // ShuttingDown is still true here, yet the failed read ends in ProgramEnd instead of returning
    // a value.
    EXPECT_THROW(GetSOption(11), ProgramEnd);
}

} // namespace
} // namespace pendrel

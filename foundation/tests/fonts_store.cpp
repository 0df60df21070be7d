// The stored fonts and long texts: tables made when missing, missing slots,
// the reset of bad font settings, older tables, and the long texts.

#include "foundation/fonts/fonts.h"
#include "foundation/options/databases.h"
#include "platform/dao/schemaeditor.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using test::scriptedPrompts;

// A slot's stored row as "Name|Size|Bold|Italic|Underline|StrikeThrough|Weight|Charset".
QString storedSlot(int id)
{
    // Table and column names match in any case, so "font" here finds the table created as "Font".
    dao::Recordset row = OptionsDatabase.openRecordset(u"select * from font where id = ?"_s,
                                                       dao::RecordsetType::Snapshot, {id});
    if (row.eof())
        return u"<none>"_s;
    QStringList values;
    for (const char* field : {"Name", "Size", "Bold", "Italic", "Underline", "StrikeThrough",
                              "Weight", "Charset"}) {
        const dao::Value v = row.field(QString::fromLatin1(field));
        values.append(v.isNull() ? u"<null>"_s : v.toString());
    }
    // Yes/No columns come out as -1 and 0. "Arial|10|0|-1|-1|0|400|0" is therefore Arial 10,
    // italic and underlined, with weight 400 and charset 0.
    return values.join(u'|');
}

// Counts the whole table when no condition is given. The condition goes into the SQL text as it
// stands, so callers pass literals only.
int rowCount(const QString& table, const QString& where = {})
{
    dao::Recordset rows = OptionsDatabase.openRecordset(
        u"select count(*) as n from "_s + table + (where.isEmpty() ? QString() : u" where "_s + where),
        dao::RecordsetType::Snapshot);
    return int(rows.field(u"n"_s).toLongLong());
}

// Leaves weight and charset unset. The rows expected below show that a bold font is then stored
// with weight 700, a plain one with 400, and both with charset 0.
FontRecord font(const QString& name, double size, bool bold = false, bool italic = false)
{
    FontRecord f;
    f.setName(name);
    f.setSize(size);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// OptionsDatabase and PictureFont are globals shared with the code under test, so each test gets a
// new database file and a default working font. The file starts without tables; the first load or
// save in a test makes them unless the test builds its own.
class FontStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        OptionsDatabase = dao::Database::create(mDir.filePath(u"options.mdb"_s));
        PictureFont = FontRecord();
    }
    void TearDown() override
    {
        // The database is closed here because mDir, which holds its file, is removed when the
        // fixture is destroyed after TearDown.
        OptionsDatabase.close();
        PictureFont = FontRecord();
    }

    QTemporaryDir mDir;
};

TEST_F(FontStore, MissingTableIsMadeWithSlotsOneToSixAsArialTen)
{
    // The working font's other attributes at that moment go into every slot.
    PictureFont = font(u"Courier New"_s, 14, false, true);
    PictureFont.setUnderline(true);
    FontRecord target = font(u"Times New Roman"_s, 8, true);

    // One load of slot 3 has to make the table, fill slots 1 to 6, rewrite the working font and
    // fill the target.
    LoadFont(3, target);

    const QList<dao::FieldDef> fields = dao::SchemaEditor(OptionsDatabase).fields(u"Font"_s);
    QStringList names;
    for (const dao::FieldDef& field : fields)
        names.append(field.name);
    // ID comes first and the other columns follow by name, so index 4 in the two checks below is
    // Name.
    EXPECT_EQ(names.join(u','), u"ID,Bold,Charset,Italic,Name,Size,StrikeThrough,Underline,Weight"_s);
    EXPECT_TRUE(fields[4].allowZeroLength);
    EXPECT_EQ(fields[4].size, 100);

    // Name and size of the working font, Courier New 14, give way to Arial 10, while its italic
    // and underline stay and show up as -1 in all six rows.
    for (int slot = 1; slot <= 6; ++slot)
        EXPECT_EQ(storedSlot(slot), u"Arial|10|0|-1|-1|0|400|0"_s) << slot;
    EXPECT_EQ(rowCount(u"font"_s), 6);
    EXPECT_EQ(target.name(), u"Arial"_s);
    EXPECT_EQ(target.size(), 10);
    EXPECT_FALSE(target.bold());
    EXPECT_TRUE(target.italic());
    // The working font itself is changed on the way, which callers that still need its old name or
    // size must allow for.
    EXPECT_EQ(PictureFont.name(), u"Arial"_s);
    EXPECT_EQ(PictureFont.size(), 10);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FontStore, SavingIntoAMissingTableKeepsTheFontAskedFor)
{
    PictureFont = font(u"Verdana"_s, 12, true);
    // The font passed in is the same object that making the table turns into Arial 10. Verdana 12
    // must be held before that happens, or slot 3 would store Arial.
    SaveFont(3, PictureFont);
    EXPECT_EQ(storedSlot(3), u"Verdana|12|-1|0|0|0|700|0"_s);
    // The remaining slots take only the bold of the working font, hence -1 and weight 700 beside
    // Arial 10.
    for (int slot : {1, 2, 4, 5, 6})
        EXPECT_EQ(storedSlot(slot), u"Arial|10|-1|0|0|0|700|0"_s) << slot;
    EXPECT_EQ(PictureFont.name(), u"Arial"_s);
}

TEST_F(FontStore, MissingSlotIsWrittenFromTheWorkingFontAndLoaded)
{
    FontRecord scratch;
    // Makes the table with slots 1 to 6 first, so that slot 9 below is a missing row and not a
    // missing table.
    LoadFont(1, scratch);
    SaveFont(7, font(u"Verdana"_s, 12));
    PictureFont = font(u"Georgia"_s, 16, true);

    FontRecord target = font(u"Verdana"_s, 9);
    LoadFont(9, target);

    // Georgia 16 bold was the working font. Its bold is kept with weight 700, but name and size
    // become Arial 10 before the row is written.
    EXPECT_EQ(storedSlot(9), u"Arial|10|-1|0|0|0|700|0"_s);
    EXPECT_EQ(target, PictureFont);
    EXPECT_EQ(PictureFont.name(), u"Arial"_s);
    EXPECT_EQ(PictureFont.size(), 10);
    // Filling one missing slot must leave the other rows alone; this is not the full reset that a
    // damaged font brings.
    EXPECT_EQ(storedSlot(7), u"Verdana|12|0|0|0|0|400|0"_s);
    // Slots 1 to 6, plus 7 and 9. Slot 8 is not filled in between.
    EXPECT_EQ(rowCount(u"font"_s), 8);
}

TEST_F(FontStore, SlotThatCannotBeWrittenIsTriedOnce)
{
    // A name column too small for "Arial": the write fails, the user leaves
    // the procedure, and the target gets the font that was to be stored.
    dao::SchemaEditor(OptionsDatabase)
        .createTable({u"Font"_s,
                      {{u"ID"_s, dao::FieldType::Long},
                       {u"Bold"_s, dao::FieldType::YesNo},
                       {u"Charset"_s, dao::FieldType::Long},
                       {u"Italic"_s, dao::FieldType::YesNo},
                       {u"Name"_s, dao::FieldType::Text, 3, false, true},
                       {u"Size"_s, dao::FieldType::Long},
                       {u"StrikeThrough"_s, dao::FieldType::YesNo},
                       {u"Underline"_s, dao::FieldType::YesNo},
                       {u"Weight"_s, dao::FieldType::Long}},
                      {}});
    scriptedPrompts().answer(u"Cancel"_s);
    FontRecord target = font(u"Verdana"_s, 9, true);

    LoadFont(5, target);

    // A load that went on retrying the failed write would ask again, so exactly one prompt shows
    // that it stopped.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"Error 3163 has been encountered in SaveFont"_s));
    // The failed write must not leave a partly filled row behind.
    EXPECT_EQ(storedSlot(5), u"<none>"_s);
    EXPECT_EQ(target.name(), u"Arial"_s);
    EXPECT_EQ(target.size(), 10);
}

TEST_F(FontStore, BadStoredFontResetsEverySlot)
{
    // Each case makes one column Null, and any one of the three must be enough to bring on the
    // reset.
    const struct { const char* damage; } cases[] = {
        {"name = null"}, {"size = null"}, {"charset = null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // Every case starts from a new file, so that the rows reset by the case before cannot hide
        // a failure. The old database is closed before its file is removed.
        OptionsDatabase.close();
        QFile::remove(mDir.filePath(u"options.mdb"_s));
        OptionsDatabase = dao::Database::create(mDir.filePath(u"options.mdb"_s));
        SaveFont(1, font(u"Arial"_s, 10));  // makes the table and slots 1 to 6
        // Slot 7 lies outside the six that come with the table, so the reset has to go through the
        // rows that exist and not stop at 6.
        for (int slot : {2, 4, 7}) {
            FontRecord f = font(u"Verdana"_s, 14, true, true);
            f.setUnderline(true);
            f.setStrikethrough(true);
            f.setCharset(2);
            SaveFont(slot, f);
        }
        // Only slot 4 is damaged. Slots 2 and 7 keep valid Verdana rows, yet they are expected to
        // be reset as well.
        OptionsDatabase.execute(u"update font set "_s + QString::fromLatin1(c.damage)
                                + u" where id = 4"_s);
        // The list of prompts carries over from the case before, and the count of one below holds
        // only if it is emptied here.
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        FontRecord target = font(u"Verdana"_s, 14, true, true);
        target.setUnderline(true);
        target.setCharset(2);

        LoadFont(4, target);

        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& asked = scriptedPrompts().asked[0];
        EXPECT_FALSE(asked.isMsgBox2);
        EXPECT_EQ(asked.style, vbOKOnly);
        EXPECT_EQ(asked.text, u"There appears to be an error in your font settings.  "
                              u"All fonts will be reset to default values."_s);
        for (int slot : {1, 2, 3, 4, 5, 6, 7})
            EXPECT_EQ(storedSlot(slot), u"Arial|10|0|0|0|0|400|0"_s) << slot;
        // The comparison takes in the whole record, so the bold, italic, underline and charset 2
        // set on the target must be gone too.
        EXPECT_EQ(target, font(u"Arial"_s, 10));
    }
}

TEST_F(FontStore, TableWithoutWeightLoadsSilently)
{
    dao::SchemaEditor(OptionsDatabase)
        .createTable({u"Font"_s,
                      {{u"ID"_s, dao::FieldType::Long},
                       {u"Bold"_s, dao::FieldType::YesNo},
                       {u"Charset"_s, dao::FieldType::Long},
                       {u"Italic"_s, dao::FieldType::YesNo},
                       {u"Name"_s, dao::FieldType::Text, 100, false, true},
                       {u"Size"_s, dao::FieldType::Long},
                       {u"StrikeThrough"_s, dao::FieldType::YesNo},
                       {u"Underline"_s, dao::FieldType::YesNo}},
                      {}});
    OptionsDatabase.execute(u"insert into font (id, bold, charset, italic, name, size, "
                            u"strikethrough, underline) values (3, -1, 177, -1, 'Tahoma', 13, -1, 0)"_s);
    FontRecord target;

    LoadFont(3, target);

    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_EQ(target.name(), u"Tahoma"_s);
    EXPECT_EQ(target.size(), 13);
    EXPECT_TRUE(target.bold());
    // There is no weight column to read, so 700 can only follow from the stored bold.
    EXPECT_EQ(target.weight(), 700);
    EXPECT_TRUE(target.italic());
    EXPECT_TRUE(target.strikethrough());
    EXPECT_FALSE(target.underline());
    EXPECT_EQ(target.charset(), 177);
}

TEST_F(FontStore, SavedFontReadsBackAndKeepsOneRowPerSlot)
{
    FontRecord first = font(u"Verdana"_s, 11.5, true, true);
    first.setUnderline(true);
    first.setStrikethrough(true);
    first.setCharset(238);
    SaveFont(3, first);
    FontRecord second = font(u"Georgia"_s, 10.5);
    second.setWeight(300);
    SaveFont(3, second);

    // The second save replaces the whole row: 10.5 becomes 10, and the bold, italic, underline,
    // strikeout and charset 238 of the first font are gone.
    EXPECT_EQ(storedSlot(3), u"Georgia|10|0|0|0|0|300|0"_s);  // whole points, a half to even
    EXPECT_EQ(rowCount(u"font"_s, u"id = 3"_s), 1);

    FontRecord loaded;
    LoadFont(3, loaded);
    EXPECT_EQ(loaded.name(), u"Georgia"_s);
    // Weight 300 has to survive beside a bold of 0, although a plain font otherwise has 400.
    // Applying bold after the weight could lose it.
    EXPECT_EQ(loaded.weight(), 300);

    // A widget's font goes to and from a slot as well.
    QLineEdit box;
    LoadFont(3, &box);
    EXPECT_EQ(box.font().family(), u"Georgia"_s);
    EXPECT_EQ(box.font().pointSizeF(), 10);
    SaveFont(2, first);
    LoadFont(2, &box);
    EXPECT_TRUE(box.font().bold());
    EXPECT_TRUE(box.font().strikeOut());
    SaveFont(8, &box);
    // The 11.5 of the first font was stored as 12 in slot 2, and the box hands on that 12. QFont
    // has no charset property, yet 238 must still come through the widget.
    EXPECT_EQ(storedSlot(8), u"Verdana|12|-1|-1|-1|-1|700|238"_s);
}

TEST_F(FontStore, SaveWithTheOptionsDatabaseClosedDoesNothing)
{
    OptionsDatabase.close();
    SaveFont(3, font(u"Verdana"_s, 12));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    // Opens the same file again, since a closed database cannot be asked whether the save left a
    // table behind.
    OptionsDatabase = dao::Database(mDir.filePath(u"options.mdb"_s));
    EXPECT_FALSE(dao::SchemaEditor(OptionsDatabase).tableExists(u"Font"_s));
}

// Adds nothing to the fixture; it gives the long text tests a suite name of their own.
class MemoStore : public FontStore
{
};

TEST_F(MemoStore, LongTextsAreStoredOncePerNumber)
{
    // The first load makes the missing table and returns empty text without a prompt, which the
    // last check of this test confirms.
    EXPECT_EQ(LoadMemo(1), u""_s);
    const QList<dao::FieldDef> fields = dao::SchemaEditor(OptionsDatabase).fields(u"MemoOptions"_s);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].name, u"OptionNumber"_s);
    EXPECT_EQ(fields[1].type, dao::FieldType::Memo);
    // Because the text column takes no zero-length value, saving an empty text is an error, as the
    // next test shows.
    EXPECT_FALSE(fields[1].allowZeroLength);
    EXPECT_EQ(fields[2].size, 25);
    EXPECT_TRUE(fields[2].allowZeroLength);

    SaveMemo(1, u"Pat Doe\r\n12 Elm St\r\nBoston"_s);
    // Saving under a number that is already there replaces its text, so the table still has one
    // row.
    SaveMemo(1, u"Lee Roe\r\n4 Oak Ave"_s);
    EXPECT_EQ(LoadMemo(1), u"Lee Roe\r\n4 Oak Ave"_s);
    EXPECT_EQ(rowCount(u"memooptions"_s), 1);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(MemoStore, EmptyTextIsRefusedAndReported)
{
    // A single blank counts as text and is stored. Only the truly empty string below is refused,
    // and the blank must still be there afterwards.
    SaveMemo(1, u" "_s);
    scriptedPrompts().answer(u"Ignore"_s);
    SaveMemo(1, QString());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"Error 3315 has been encountered in SaveMemo"_s));
    EXPECT_EQ(LoadMemo(1), u" "_s);

    // A Null text is an error of LoadMemo, which then returns "".
    OptionsDatabase.execute(u"insert into memooptions (optionnumber) values (2)"_s);
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(u"Ignore"_s);
    EXPECT_EQ(LoadMemo(2), u""_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(u"Error 94 has been encountered in LoadMemo"_s));
}

} // namespace
} // namespace pendrel

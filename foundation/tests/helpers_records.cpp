// Address types of households and type-ahead in the address fields, read
// from a small main database.

#include "foundation/edition/edition.h"
#include "foundation/helpers/getsinglerecord.h"
#include "foundation/helpers/rooftypes.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/dao/schemaeditor.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using namespace Qt::StringLiterals;
using dao::FieldType;
using test::scriptedPrompts;

// Every test gets a new database in its own temporary folder. It is opened as the global
// MainDatabase, because the functions under test take no database argument and read from there.
class AddressData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        StartupInProgress = false;
        CachedOfficeEdition = false;
        MainDatabase = dao::Database::create(mDir.filePath(u"qlnpnd.mdb"_s));
        dao::SchemaEditor schema(MainDatabase);
        schema.createTable({u"Roof"_s,
                            {{u"RoofNumber"_s, FieldType::Long},
                             {u"LastName"_s, FieldType::Text, 30, false, true},
                             {u"City"_s, FieldType::Text, 30, false, true},
                             {u"State"_s, FieldType::Text, 20, false, true}},
                            {{u"PrimaryKey"_s, {u"RoofNumber"_s}, true}}});
        // No index is declared here, so the order in which LoadRoofTypes lists the types cannot
        // come from a key.
        schema.createTable({u"RoofType"_s,
                            {{u"RoofTypeNumber"_s, FieldType::Long},
                             {u"Description"_s, FieldType::Text, 50, false, true}},
                            {}});
        schema.createTable({u"RoofTypeAssignment"_s,
                            {{u"RoofNumber"_s, FieldType::Long}, {u"RoofType"_s, FieldType::Long}},
                            {{u"RoofAssIndex"_s, {u"RoofNumber"_s, u"RoofType"_s}, true, true, true}}});
        // Both option tables have the same layout except for the value column: Double in
        // NumberOptions, Text in StringOptions. SetNOption in the type-ahead tests needs them.
        for (const char* table : {"NumberOptions", "StringOptions"}) {
            schema.createTable({QString::fromLatin1(table),
                                {{u"OptionNumber"_s, FieldType::Long},
                                 {u"Option"_s, table[0] == 'N' ? FieldType::Double : FieldType::Text,
                                  255, false, true},
                                 {u"OptionDescription"_s, FieldType::Text, 50, false, true}},
                                {}});
        }
    }
    // Closed here because the folder is removed later, when mDir is destroyed, and the file should
    // no longer be open by then.
    void TearDown() override { MainDatabase.close(); }

    // A null QString is stored as a database null, which is not the same as an empty text. Leaving
    // out lastName therefore stores null.
    void addRoof(int number, const QString& city, const QString& lastName = QString())
    {
        MainDatabase.execute(u"insert into Roof (RoofNumber, City, LastName) values (?, ?, ?)"_s,
                             {number, city.isNull() ? dao::Value() : dao::Value(city),
                              lastName.isNull() ? dao::Value() : dao::Value(lastName)});
    }
    void addType(int number, const QString& description)
    {
        MainDatabase.execute(u"insert into RoofType values (?, ?)"_s, {number, description});
    }
    void assign(int roof, int type)
    {
        MainDatabase.execute(u"insert into RoofTypeAssignment values (?, ?)"_s, {roof, type});
    }

    QTemporaryDir mDir;
};

// ---- address types --------------------------------------------------------

TEST_F(AddressData, GetTypesJoinsTheHouseholdsTypes)
{
    addType(1, u"Family"_s);
    addType(2, u"Friends"_s);
    addType(3, u"Work"_s);
    assign(10, 1);
    assign(10, 2);
    // Type 0 has no row in RoofType, so this household has an assignment but nothing to join it
    // with.
    assign(11, 0);
    assign(12, 3);

    const struct {
        int roof;
        const char* text;
        int count, lastType;
    } cases[] = {
        {10, "Family, Friends", 2 + 5, 2},
        {12, "Work", 1 + 5, 3},
        {11, "", 5, -7},   // type 0 alone: no type row joins
        {99, "", 5, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.roof);
        // Start values that no real result gives: GetTypes adds to count instead of setting it,
        // and leaves lastType alone when no type is found. Household 10 has two types, so count
        // goes from 5 to 7 and lastType becomes 2.
        int32_t lastType = -7;
        int32_t count = 5;
        EXPECT_EQ(GetTypes(c.roof, lastType, count), QString::fromLatin1(c.text));
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(lastType, c.lastType);
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(AddressData, LoadRoofTypesAppendsTheTypesByDescription)
{
    addType(4, u"Work"_s);
    addType(7, u"church"_s);
    addType(2, u"Family"_s);

    QListWidget list;
    // Needed for the check below, since a list with single selection could not hold several
    // selected entries at once.
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.addItem(u"kept"_s);
    // The first flag adds the "No Types Assigned" entry with number 0, the second selects the
    // entries being added. What was in the list before stays in front and unselected.
    LoadRoofTypes(&list, true, true);
    QStringList shown;
    for (int i = 0; i < list.count(); ++i) {
        const QListWidgetItem* item = list.item(i);
        // Written as "text=number", with a star when selected. "kept" carries no number, which
        // reads as 0.
        shown.append(QStringLiteral("%1=%2%3").arg(item->text()).arg(item->data(RoofTypeNumberRole).toInt())
                         .arg(item->isSelected() ? u"*"_s : QString()));
    }
    // Added as Work, church, Family but listed by description without regard to case; a comparison
    // by character code would put "church" last.
    EXPECT_EQ(shown, (QStringList{u"kept=0"_s, u"No Types Assigned=0*"_s, u"church=7*"_s,
                                  u"Family=2*"_s, u"Work=4*"_s}));

    QComboBox combo;
    LoadRoofTypes(&combo, false, true);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), u"church"_s);
    EXPECT_EQ(combo.itemData(2, RoofTypeNumberRole).toInt(), 4);

    // In a sorted list each new entry keeps its own data and selection.
    QListWidget sorted;
    sorted.setSortingEnabled(true);
    sorted.setSelectionMode(QAbstractItemView::MultiSelection);
    LoadRoofTypes(&sorted, true, false);
    // A map drops the order on purpose: what counts here is that each text still has its own
    // number after the list has moved entries while sorting.
    QMap<QString, int> numbers;
    for (int i = 0; i < sorted.count(); ++i)
        numbers[sorted.item(i)->text()] = sorted.item(i)->data(RoofTypeNumberRole).toInt();
    EXPECT_EQ(numbers, (QMap<QString, int>{{u"No Types Assigned"_s, 0}, {u"church"_s, 7},
                                           {u"Family"_s, 2}, {u"Work"_s, 4}}));
    EXPECT_TRUE(sorted.selectedItems().isEmpty());
}

// ---- type-ahead -------------------------------------------------------------

class TypeAhead : public AddressData
{
protected:
    void SetUp() override
    {
        // The base SetUp creates the tables, so it has to run before any row or option is written.
        AddressData::SetUp();
        int number = 1;
        for (const QString& city : {u"Boulder"_s, u"Boston"_s, u"boston"_s, u"O'Brien Falls"_s,
                                    u"100% Mile"_s, u"A_B Town"_s, u"[Test] City"_s, u"Star*Town"_s,
                                    u"AxB Town"_s, u"1000 Oaks"_s})
            addRoof(number++, city);
        addRoof(number++, QString());
        // Number option 150 switches the type-ahead on; 1 is the value that does so.
        SetNOption(150, 1);
    }

    // Types `text` and releases `key`.
    void type(const QString& text, int key)
    {
        // insert() replaces the selection as real typing does, so a "u" typed at "bo[ston]" gives
        // "bou". The key release is reported afterwards, when the text is already in the box.
        box.insert(text);
        GetSingleRecord(key, u"Roof"_s, u"City"_s, &box);
    }

    // The box as "typed[selected]".
    QString shown() const
    {
        if (!box.hasSelectedText())
            return box.text();
        // Shows nothing after the selection, which is enough because a proposal reaches to the end
        // of the text.
        return box.text().left(box.selectionStart()) + u'[' + box.selectedText() + u']';
    }

    QLineEdit box;
};

TEST_F(TypeAhead, CompletesFromTheFirstStoredValueInOrder)
{
    // Boulder, Boston and boston all begin with "bo". Boston sorts before Boulder although Boulder
    // was stored first, and the typed letters keep their own case.
    type(u"bo"_s, Qt::Key_O);
    EXPECT_EQ(shown(), u"bo[ston]"_s);
    type(u"u"_s, Qt::Key_U);
    EXPECT_EQ(shown(), u"bou[lder]"_s);
    // A key released while a proposal is still selected drops the proposal first.
    GetSingleRecord(Qt::Key_U, u"Roof"_s, u"City"_s, &box);
    EXPECT_EQ(shown(), u"bou[lder]"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(TypeAhead, MatchesTheTypedTextLiterally)
{
    // Case is ignored when matching, but the typed part stays as typed: "[t" finds "[Test] City"
    // and shows "[t[est] City]". A lone "*", "%" or backslash begins no stored city, so nothing is
    // proposed.
    const struct {
        const char* typed;
        int key;
        const char* shown;
    } cases[] = {
        {"o'b", Qt::Key_B, "o'b[rien Falls]"},
        {"100%", Qt::Key_5, "100%[ Mile]"},   // "%" is no wildcard: not "1000 Oaks"
        {"A_", Qt::Key_Space, "A_[B Town]"},  // "_" is no wildcard: not "AxB Town"
        {"Ax", Qt::Key_X, "Ax[B Town]"},
        {"[t", Qt::Key_T, "[t[est] City]"},
        {"Star*", Qt::Key_8, "Star*[Town]"},
        {"*", Qt::Key_8, "*"},
        {"%", Qt::Key_5, "%"},
        {"\\", Qt::Key_A, "\\"},
        {"zz", Qt::Key_Z, "zz"},
        {" ", Qt::Key_Space, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        box.clear();
        type(QString::fromLatin1(c.typed), c.key);
        EXPECT_EQ(shown(), QString::fromLatin1(c.shown));
    }
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(TypeAhead, OtherKeysLockedBoxesAndRecallOffChangeNothing)
{
    box.setText(u"bo"_s);
    // The first four rows are keys that must not start a lookup, the fifth is a locked box, and
    // the rest are option values other than 1, none of which turns the recall on.
    const struct {
        const char* what;
        int key;
        bool readOnly;
        double option;
    } cases[] = {
        {"backspace", Qt::Key_Backspace, false, 1},
        {"delete", Qt::Key_Delete, false, 1},
        {"left arrow", Qt::Key_Left, false, 1},
        {"comma", Qt::Key_Comma, false, 1},
        {"locked box", Qt::Key_O, true, 1},
        {"recall off", Qt::Key_O, false, 0},
        {"recall never set", Qt::Key_O, false, -1},
        {"recall 2", Qt::Key_O, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box.setText(u"bost"_s);
        // "st" is selected as if it were a proposal, so a call that merely dropped the selection
        // would be noticed as well.
        box.setSelection(2, 2);
        box.setReadOnly(c.readOnly);
        SetNOption(150, c.option);
        GetSingleRecord(c.key, u"Roof"_s, u"City"_s, &box);
        EXPECT_EQ(shown(), u"bo[st]"_s);
    }
}

TEST_F(TypeAhead, LeavesAnotherRecordsetsEditAlone)
{
    // Household 1 is Boulder. Its change to Boise is left pending, so the lookup must still find
    // the stored Boulder and must not end or save the open edit.
    dao::Recordset roof = MainDatabase.openRecordset(u"select * from Roof where RoofNumber = 1"_s);
    roof.edit();
    roof.setField(u"City"_s, u"Boise"_s);
    type(u"bou"_s, Qt::Key_U);
    EXPECT_EQ(shown(), u"bou[lder]"_s);
    EXPECT_EQ(roof.editMode(), dao::Recordset::EditMode::Edit);
    // Saving has to work after the lookup, and the new recordset then reads the value back from
    // the database.
    roof.update();
    dao::Recordset check = MainDatabase.openRecordset(u"select City from Roof where RoofNumber = 1"_s,
                                                      dao::RecordsetType::Snapshot);
    EXPECT_EQ(check.field(u"City"_s).toString(), u"Boise"_s);
}

} // namespace
} // namespace pendrel

// The address-type dialogs driven offscreen: the types editor, the type
// picker and the type maintenance dialog, the last two on a stand-in for the
// address-book window.

#include "types_fixture.h"

#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypemaintenance.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "foundation/helpers/rooftypes.h"
#include "platform/help/helpwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// The address-book window as the dialogs see it.
struct FakeHost : TypesHost
{
    // Households the maintenance dialog works on when OK is pressed. While it is empty OK stores
    // nothing, yet the window is still refreshed.
    QList<int32_t> selected;
    // Type number the picker ticks when it loads; -1 ticks nothing. It is read on loading, so a
    // test sets it before its first call of typesSelection().
    int32_t preset = -1;
    QList<int32_t> stored;   // the household's types that InitializeTypes ticks
    // These two counters record how often a dialog called back. Tests compare them with exact
    // numbers, so a doubled or a forgotten refresh shows.
    int initializeTypes = 0;
    int initializePage = 0;

    QList<int32_t> selectedRoofNumbers() const override { return selected; }
    // Adds ticks and clears none, so whatever the picker has ticked when it calls back stays
    // ticked beside the stored types.
    void InitializeTypes() override
    {
        ++initializeTypes;
        for (int32_t type : std::as_const(stored))
            typesSelection()->lstTypes->addTick(type);
    }
    void InitializePage() override { ++initializePage; }
    int32_t pickerPresetType() const override { return preset; }
};

// Runs the dialogs on a database with three types whose numbers and list order differ on purpose:
// the list shows Clients (9), Friends (3), work (7). A test that confused a row with a type number
// would therefore fail. Dialogs reach the window through the host function set here, never through
// a real address book.
class TypeDialogs : public test::TypesDatabase
{
protected:
    // The base opens the database first because addType writes to it. The host function captures
    // this fixture, so it must not outlive the test; TearDown resets it.
    void SetUp() override
    {
        TypesDatabase::SetUp();
        setTypesHost(true, [this] { return &host; });
        addType(3, u"Friends"_s);
        addType(7, u"work"_s);
        addType(9, u"Clients"_s);
    }
    // The host function goes before the base is torn down, so that nothing closed there can reach
    // the fixture through it, and the next test starts without a pointer to a destroyed object.
    void TearDown() override
    {
        setTypesHost(true, nullptr);
        TypesDatabase::TearDown();
    }

    static QStringList texts(const QListWidget* list)
    {
        QStringList result;
        for (int i = 0; i < list->count(); ++i)
            result.append(list->item(i)->text());
        return result;
    }
    // With no selection selectedRow() is -1 and the result is a null string, so a failed
    // expectation is reported instead of a null item being dereferenced.
    static QString selectedText(const frmNameYourOwn* editor)
    {
        const int row = editor->selectedRow();
        return row < 0 ? QString() : editor->lstRoofTypes->item(row)->text();
    }
    // Takes the first exact match, so of two types with one description the upper one is selected.
    // The assertion leaves this helper only, not the calling test, and it needs the void return
    // type.
    static void select(frmNameYourOwn* editor, const QString& text)
    {
        const QList<QListWidgetItem*> found = editor->lstRoofTypes->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << qPrintable(text);
        editor->lstRoofTypes->setCurrentItem(found.first());
    }
    // True when the list and Close are usable and the edit controls are put away. It asks
    // isHidden() and not isVisible(), because most tests never show the form, and the children of
    // an unshown form all count as not visible.
    static bool browsing(const frmNameYourOwn* editor)
    {
        return editor->lstRoofTypes->isEnabled() && editor->cmdClose->isEnabled()
               && !editor->cmdAdd->isHidden() && editor->txtRoofType->isHidden()
               && editor->cmdOK->isHidden();
    }

    FakeHost host;
};

// ---- Types editor ---------------------------------------------------------

TEST_F(TypeDialogs, EditorAsksForASelectionAndAText)
{
    auto* editor = Forms::create<frmNameYourOwn>();
    EXPECT_EQ(texts(editor->lstRoofTypes), (QStringList{u"Clients"_s, u"Friends"_s, u"work"_s}));
    EXPECT_EQ(editor->selectedRow(), -1);
    EXPECT_TRUE(browsing(editor));

    // Prompts return at once with the next queued answer, so the answers are queued before the
    // clicks. Change, double-click and Delete each use up one, as all three need a selected entry.
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    editor->cmdChange_Click();
    editor->lstRoofTypes_DblClick();
    editor->cmdDelete_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 3);
    for (const auto& asked : scriptedPrompts().asked) {
        EXPECT_EQ(asked.text, u"Must select address type!"_s);
        EXPECT_EQ(asked.title, u"Address Type Not Selected"_s);
        // 48 is the value the fixture's SetUp gives StyleWarning.
        EXPECT_EQ(asked.style, 48);
    }
    EXPECT_TRUE(browsing(editor));

    // A blank description is refused and the editing goes on.
    editor->cmdAdd_Click();
    EXPECT_FALSE(editor->cmdClose->isEnabled());
    editor->txtRoofType->setText(u"   "_s);
    scriptedPrompts().answer(vbOK);
    editor->cmdOK_Click();
    EXPECT_EQ(scriptedPrompts().asked.last().text, u"Address Type can not be blank!"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Address Type Invalid"_s);
    EXPECT_FALSE(browsing(editor));
    // No household exists in this test, so a refused description must not leave a row for type 0
    // either.
    EXPECT_EQ(countAssignments(MainDatabase, 0), 0);
    editor->cmdCancel_Click();
    EXPECT_TRUE(browsing(editor));
    EXPECT_EQ(editor->lstRoofTypes->count(), 3);
}

TEST_F(TypeDialogs, EditorAddsAndChangesTypes)
{
    auto* editor = Forms::create<frmNameYourOwn>();
    editor->cmdAdd_Click();
    EXPECT_EQ(editor->txtRoofType->maxLength(), 40);
    editor->txtRoofType->setText(u"  Holiday  cards  "_s);
    editor->cmdOK_Click();
    EXPECT_TRUE(browsing(editor));
    // The highest number so far is 9, so the new type gets 10 and the next one 11. Blanks at both
    // ends are cut off while the two in the middle stay.
    EXPECT_EQ(description(10), u"Holiday  cards"_s);
    EXPECT_EQ(selectedText(editor), u"Holiday  cards"_s);   // the new type, not the last

    // A description already there gives a second type.
    editor->cmdAdd_Click();
    editor->txtRoofType->setText(u"Friends"_s);
    editor->cmdOK_Click();
    EXPECT_EQ(description(11), u"Friends"_s);
    // Two entries now read Friends, so the text can't tell 3 from 11. The number kept in the
    // item's data shows that the new one is selected.
    EXPECT_EQ(editor->lstRoofTypes->item(editor->selectedRow())->data(RoofTypeNumberRole).toInt(),
              11);

    // A change keeps the number; the last entry is selected afterwards.
    addRoof(1, {}, {3});
    select(editor, u"Clients"_s);
    editor->cmdChange_Click();
    EXPECT_EQ(editor->txtRoofType->text(), u"Clients"_s);
    // Change notes the number of the type being edited here; OK then writes to that type. It is 9
    // for Clients although the entry stands in row 0.
    EXPECT_EQ(editor->TypeNumber, 9);
    editor->txtRoofType->setText(u"Buyers "_s);
    editor->cmdOK_Click();
    EXPECT_EQ(description(9), u"Buyers"_s);
    // After a change the selection doesn't follow the renamed type: Buyers is in the first row,
    // but the last entry, work, is selected.
    EXPECT_EQ(selectedText(editor), u"work"_s);
    EXPECT_EQ(texts(editor->lstRoofTypes),
              (QStringList{u"Buyers"_s, u"Friends"_s, u"Friends"_s, u"Holiday  cards"_s,
                           u"work"_s}));
    EXPECT_EQ(typesOf(1), QList<int32_t>{3});
}

// Guards against type numbers being squeezed into 16 bits. 70000 would become 70000 - 65536 = 4464
// there, so the change and the delete would miss the type and the household's row.
TEST_F(TypeDialogs, EditorChangesATypeNumberedAbove32767)
{
    addType(70000, u"Zoo"_s);
    addRoof(1, {}, {70000});
    auto* editor = Forms::create<frmNameYourOwn>();
    select(editor, u"Zoo"_s);
    editor->cmdChange_Click();
    editor->txtRoofType->setText(u"Zoos"_s);
    editor->cmdOK_Click();
    EXPECT_EQ(description(70000), u"Zoos"_s);

    select(editor, u"Zoos"_s);
    scriptedPrompts().answer(vbOK);
    editor->cmdDelete_Click();
    EXPECT_EQ(description(70000), QString());
    // Zoos was the household's one type. Deleting it puts a type 0 row in its place, so the
    // household is not left without a row.
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});
}

// Walks through the delete question: none for a type nobody carries, "entry" for one household,
// "entries" for several. A cancelled question must leave the type, its assignments and the
// selection as they were.
TEST_F(TypeDialogs, EditorDeletesWithTheRightQuestion)
{
    struct Case
    {
        const char* name;
        QString type;
        int carriers;
        int answer;           // 0: no question expected
        QString prompt;
        bool deleted;
        QString selectedAfter;
    };
    // The list reads Clients, Friends, work. Deleting Friends selects the entry that moves up,
    // work; deleting work, the last one, selects the new last entry, Friends. Cancelling leaves
    // Friends selected.
    const Case cases[] = {
        {"nobody carries it", u"Friends"_s, 0, 0, {}, true, u"work"_s},
        {"one household, cancelled", u"Friends"_s, 1, vbCancel,
         u"Are you sure?  1 database entry will have this address type removed!"_s, false,
         u"Friends"_s},
        {"twelve households", u"work"_s, 12, vbOK,
         u"Are you sure?  12 database entries will have this address type removed!"_s, true,
         u"Friends"_s},
    };
    for (const Case& c : cases) {
        // Each case starts from the same three types and no households, since the case before may
        // have deleted a type or left households behind.
        MainDatabase.execute(u"delete from RoofType"_s);
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        addType(3, u"Friends"_s);
        addType(7, u"work"_s);
        addType(9, u"Clients"_s);
        const int32_t number = c.type == u"work"_s ? 7 : 3;
        // Odd households carry just the type under test, even ones also type 9. With twelve
        // households, six lose their last type and need a type 0 row, and six keep 9 alone;
        // expectTypeRule() below checks both outcomes.
        for (int roof = 1; roof <= c.carriers; ++roof)
            addRoof(roof, {}, roof % 2 ? QList<int>{number} : QList<int>{9, number});
        auto* editor = Forms::create<frmNameYourOwn>();
        select(editor, c.type);
        // The list of asked prompts runs on through the whole test, so it is emptied to let the
        // size check count this case alone.
        scriptedPrompts().asked.clear();
        if (c.answer)
            scriptedPrompts().answer(c.answer);
        editor->cmdDelete_Click();
        if (c.answer) {
            ASSERT_EQ(scriptedPrompts().asked.size(), 1) << c.name;
            EXPECT_EQ(scriptedPrompts().asked.first().text, c.prompt) << c.name;
            EXPECT_EQ(scriptedPrompts().asked.first().title, u"Delete Address Type?"_s);
            // 305 is the value the fixture's SetUp gives StyleOkCancel.
            EXPECT_EQ(scriptedPrompts().asked.first().style, 305);
        } else {
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty()) << c.name;
        }
        EXPECT_EQ(description(number).isEmpty(), c.deleted) << c.name;
        // No rows may be left after a delete, and there were none to begin with when nobody
        // carried the type. In the cancelled case the one household must still have its row.
        EXPECT_EQ(countAssignments(MainDatabase, number) == 0, c.deleted || c.carriers == 0);
        EXPECT_EQ(selectedText(editor), c.selectedAfter) << c.name;
        EXPECT_TRUE(browsing(editor));
        expectTypeRule();
        Forms::unload(editor);
    }
}

// No household exists, so no delete asks and no answers are queued. Deleting work leaves Friends
// as the last entry; deleting Clients from the top row lets Friends move up into it; deleting
// Friends empties the list and selectedRow() becomes -1.
TEST_F(TypeDialogs, EditorSelectionAfterDeletingLastAndOnlyEntries)
{
    auto* editor = Forms::create<frmNameYourOwn>();
    select(editor, u"work"_s);   // the last entry
    editor->cmdDelete_Click();
    EXPECT_EQ(selectedText(editor), u"Friends"_s);
    select(editor, u"Clients"_s);
    editor->cmdDelete_Click();
    EXPECT_EQ(selectedText(editor), u"Friends"_s);
    editor->cmdDelete_Click();
    EXPECT_EQ(editor->lstRoofTypes->count(), 0);
    EXPECT_EQ(editor->selectedRow(), -1);
}

TEST_F(TypeDialogs, EditorEscCancelsTheEditThenClosesAndCloseUnloadsTheLabelWindow)
{
    auto* editor = Forms::create<frmNameYourOwn>();
    editor->show();

    // Esc while a type is added or changed cancels that edit, storing nothing.
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "Change" : "Add");
        if (change) {
            select(editor, u"Friends"_s);
            editor->cmdChange_Click();
        } else {
            editor->cmdAdd_Click();
        }
        ASSERT_FALSE(browsing(editor));
        editor->txtRoofType->setText(u"Neighbours"_s);
        // The key goes to the text box, where it would arrive while the user types, so this also
        // covers Esc passing from the box to the form.
        editor->txtRoofType->setFocus();
        QTest::keyClick(editor->txtRoofType, Qt::Key_Escape);
        EXPECT_EQ(helpWindow(), nullptr) << "Esc opens no help";
        EXPECT_TRUE(browsing(editor));
        EXPECT_TRUE(editor->isFormLoaded());
        EXPECT_EQ(texts(editor->lstRoofTypes), (QStringList{u"Clients"_s, u"Friends"_s, u"work"_s}));
    }
    // The table is asked directly, because a row stored by mistake would not show in a list that
    // was not reloaded.
    dao::Recordset stored = MainDatabase.openRecordset(
        u"select count(*) as n from RoofType where Description = 'Neighbours'"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(stored.field(u"n"_s).toLongLong(), 0) << "nothing stored";

    editor->cmdAdd_Click();
    // Tabbing into the box selects up to its last non-blank character.
    editor->txtRoofType->setText(u"Friends  "_s);
    // The argument tells whether Tab brought the focus. With false nothing is selected; with true
    // the selection covers the 7 characters of Friends and leaves out the two trailing blanks.
    editor->txtRoofType_GotFocus(false);
    EXPECT_FALSE(editor->txtRoofType->hasSelectedText());
    editor->txtRoofType_GotFocus(true);
    EXPECT_EQ(editor->txtRoofType->selectedText(), u"Friends"_s);
    editor->cmdCancel_Click();

    // Esc while browsing closes the editor as Close does.
    auto* labels = Forms::create<Form>(u"frmLabels"_s);
    (void)labels;
    // The same key that cancelled an edit above now closes the form, since no edit is going on.
    // Closing also unloads the form named frmLabels, so neither pointer may be used after this
    // line.
    QTest::keyClick(editor->lstRoofTypes, Qt::Key_Escape);
    EXPECT_EQ(helpWindow(), nullptr);
    EXPECT_EQ(Forms::find(u"frmNameYourOwn"_s), nullptr);
    EXPECT_EQ(Forms::find(u"frmLabels"_s), nullptr);
}

// ---- Type picker ----------------------------------------------------------

TEST_F(TypeDialogs, PickerTicksThePresetTypeAndAsksWhenNothingIsTicked)
{
    // Must come before typesSelection(), which loads the picker on its first call and ticks the
    // preset while doing so.
    host.preset = 7;
    frmTypesSelection* picker = typesSelection();
    EXPECT_EQ(picker->windowTitle(), u"Select Types"_s);
    EXPECT_EQ(texts(picker->lstTypes), (QStringList{u"Clients"_s, u"Friends"_s, u"work"_s}));
    EXPECT_EQ(picker->lstTypes->tickedTypes(), QList<int32_t>{7});
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(typesSelection(), picker);   // one instance

    // A tick box the user clicks is the entry's tick.
    picker->lstTypes->item(0)->setCheckState(Qt::Checked);
    // tickedTypes() follows the order of the list, not of the ticking or the numbers: Clients (9)
    // is in row 0 and work (7) in row 2.
    EXPECT_EQ(picker->lstTypes->tickedTypes(), (QList<int32_t>{9, 7}));
    picker->lstTypes->setAllTicked(false);
    EXPECT_EQ(picker->lstTypes->item(2)->checkState(), Qt::Unchecked);
    // A click on the box or on the text toggles the tick once.
    picker->show();
    QWidget* viewport = picker->lstTypes->viewport();
    const QRect first = picker->lstTypes->visualItemRect(picker->lstTypes->item(0));
    // A point 8 pixels from the left edge at half height hits the tick box, and the centre further
    // down hits the text. Were a click handled both by the item and by the list, the two toggles
    // would cancel out and the tick would not change.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.topLeft() + QPoint(8, first.height() / 2));
    EXPECT_EQ(picker->lstTypes->tickedTypes(), QList<int32_t>{9});
    EXPECT_EQ(picker->lstTypes->item(0)->checkState(), Qt::Checked);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, first.center());
    EXPECT_TRUE(picker->lstTypes->tickedTypes().isEmpty());
    picker->hide();

    // OK with nothing ticked asks; No keeps the picker open, Yes closes it.
    scriptedPrompts().answer(vbNo);
    scriptedPrompts().answer(vbYes);
    // showModal() blocks in its own event loop, so the presses of OK are queued beforehand and run
    // inside it. The second press has to close the picker, or showModal() would not return.
    QTimer::singleShot(0, picker, [picker] {
        picker->OKButton_Click();
        EXPECT_TRUE(picker->isVisible());
        picker->OKButton_Click();
    });
    picker->showModal();
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked.first().text,
              u"You have not selected any types. are you sure you wish to continue?"_s);
    EXPECT_EQ(scriptedPrompts().asked.first().style, vbYesNo);
    EXPECT_FALSE(picker->isVisible());
    // OK hides the picker and keeps it loaded, so its ticks can still be read afterwards.
    EXPECT_TRUE(picker->isFormLoaded());

    // loadedTypesSelection() reports a missing picker as null, while typesSelection() makes a new
    // one. The new one reads the preset again, now -1, and starts without ticks.
    unloadTypesSelection();
    EXPECT_EQ(loadedTypesSelection(), nullptr);
    host.preset = -1;
    EXPECT_TRUE(typesSelection()->lstTypes->tickedTypes().isEmpty());
}

// The reload after the editor drops the hand-made tick on 7. What comes back is the preset 3 and,
// through one call of the host's InitializeTypes(), the stored 9; in list order that reads {9, 3}.
TEST_F(TypeDialogs, PickerEditorButtonReloadsTheListAndTheStoredTicks)
{
    host.preset = 3;
    host.stored = {9};
    frmTypesSelection* picker = typesSelection();
    picker->lstTypes->tickOnly(7);   // a hand-made tick, replaced afterwards
    // The picker's button opens the editor modally, so the work in the editor is queued first and
    // finds the form by name once it is up. Close at the end lets the click return.
    QTimer::singleShot(0, picker, [] {
        auto* editor = qobject_cast<frmNameYourOwn*>(Forms::find(u"frmNameYourOwn"_s));
        ASSERT_NE(editor, nullptr);
        editor->cmdAdd_Click();
        editor->txtRoofType->setText(u"Aunts"_s);
        editor->cmdOK_Click();
        editor->cmdClose_Click();
    });
    picker->cmdEditTypes_Click();
    EXPECT_EQ(texts(picker->lstTypes),
              (QStringList{u"Aunts"_s, u"Clients"_s, u"Friends"_s, u"work"_s}));
    EXPECT_EQ(picker->lstTypes->tickedTypes(), (QList<int32_t>{9, 3}));
    EXPECT_EQ(host.initializeTypes, 1);
}

// ---- Type maintenance -----------------------------------------------------

class TypeMaintenance : public TypeDialogs
{
protected:
    // The households cover the starting points: type 0 alone, one type, two types, and a household
    // (4) that the assigning tests leave unselected to show that it isn't touched.
    void SetUp() override
    {
        TypeDialogs::SetUp();
        addRoof(1, {}, {0});
        addRoof(2, {}, {3});
        addRoof(3, {}, {3, 7});
        addRoof(4, {}, {9});
    }
    // Tag carries the mode, "add" or "remove", and has to be set before FormSetup(), which sets up
    // the title, the instructions and the "remove all" box from it.
    frmTypeMaintenance* open(const QString& mode)
    {
        auto* dialog = Forms::create<frmTypeMaintenance>();
        dialog->Tag = mode;
        dialog->FormSetup();
        return dialog;
    }
    // Finds entries by their text, so a text that is not in the list changes nothing.
    static void tick(frmTypeMaintenance* dialog, const QString& text, bool ticked = true)
    {
        for (int i = 0; i < dialog->lstAddressTypes->count(); ++i)
            if (dialog->lstAddressTypes->item(i)->text() == text)
                dialog->lstAddressTypes->setTicked(i, ticked);
    }
};

TEST_F(TypeMaintenance, SetupShowsTheMode)
{
    frmTypeMaintenance* assign = open(u"add"_s);
    EXPECT_EQ(assign->windowTitle(), u"Assign Address Types"_s);
    EXPECT_TRUE(assign->chkRemoveAll->isHidden());
    EXPECT_TRUE(assign->lblInstructions->text().startsWith(u"Click below to assign an Address Type"_s));
    EXPECT_EQ(texts(assign->lstAddressTypes), (QStringList{u"Clients"_s, u"Friends"_s, u"work"_s}));
    EXPECT_EQ(assign->lstAddressTypes->tickedCount(), 0);
    assign->cmdHelp_Click();
    // The help page depends on the mode: 2590 for assigning, 2595 for removing.
    EXPECT_EQ(helpWindow()->currentContext(), 2590);
    Forms::unload(assign);

    frmTypeMaintenance* remove = open(u"remove"_s);
    EXPECT_EQ(remove->windowTitle(), u"Remove Address Types"_s);
    EXPECT_FALSE(remove->chkRemoveAll->isHidden());
    EXPECT_EQ(remove->lblInstructions->text(),
              u"Click below to remove an Address Type from all selected entries (highlighted in "
              u"blue) on the Address Listings Screen."_s);
    remove->cmdHelp_Click();
    EXPECT_EQ(helpWindow()->currentContext(), 2595);
    EXPECT_TRUE(remove->isFormLoaded());
}

TEST_F(TypeMaintenance, AssignAddsTheMissingPairsAndRefreshesTheWindow)
{
    host.selected = {1, 2, 3};
    frmTypeMaintenance* dialog = open(u"add"_s);
    tick(dialog, u"Friends"_s);
    tick(dialog, u"work"_s);
    // Return goes to the dialog itself and acts as OK. Household 1 gains 3 and 7, household 2
    // gains only 7, and household 3 has both already and gets no second rows.
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(typesOf(1), (QList<int32_t>{0, 3, 7}));   // its type 0 stays beside them
    EXPECT_EQ(typesOf(2), (QList<int32_t>{3, 7}));
    EXPECT_EQ(typesOf(3), (QList<int32_t>{3, 7}));
    EXPECT_EQ(typesOf(4), QList<int32_t>{9});
    EXPECT_EQ(host.initializePage, 1);
    // OK unloads the dialog, so the pointer must not be used from here on.
    EXPECT_EQ(Forms::find(u"frmTypeMaintenance"_s), nullptr);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A ticked type that another user deletes before OK is assigned to no one;
// the others are, and the user is told once.
TEST_F(TypeMaintenance, AssignOfATypeDeletedMeanwhileStoresNoLinkToIt)
{
    host.selected = {1, 2};
    frmTypeMaintenance* dialog = open(u"add"_s);
    tick(dialog, u"Friends"_s);
    tick(dialog, u"work"_s);
    // Deleted straight from the table after the list was filled, so the entry and its tick are
    // still in the dialog when OK runs. That is how a delete by another user looks to it.
    MainDatabase.execute(u"delete from RoofType where RoofTypeNumber = 7"_s);
    scriptedPrompts().answer(vbOK);
    QTest::keyClick(dialog, Qt::Key_Return);
    EXPECT_EQ(typesOf(1), (QList<int32_t>{0, 3}));
    EXPECT_EQ(typesOf(2), QList<int32_t>{3});
    // Two selected households would have received type 7, yet one message is shown for the whole
    // run.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Deleted Address Type"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"An address type you ticked has been deleted by another user.\r\n\r\n"
              u"It has not been assigned."_s);
    EXPECT_EQ(host.initializePage, 1);
    EXPECT_EQ(Forms::find(u"frmTypeMaintenance"_s), nullptr);
}

TEST_F(TypeMaintenance, RemoveAllTypesAndOneKept)
{
    host.selected = {2, 3, 4};
    frmTypeMaintenance* dialog = open(u"remove"_s);
    tick(dialog, u"Friends"_s);
    dialog->chkRemoveAll->click();
    EXPECT_EQ(dialog->lstAddressTypes->tickedCount(), 3);
    dialog->chkRemoveAll->click();
    EXPECT_EQ(dialog->lstAddressTypes->tickedCount(), 0);   // hand-made ticks go too
    // Ticks all three, then unticks work, so that 3 and 9 are removed. Household 3 goes from {3,
    // 7} to {7}, households 2 and 4 lose their one type, and household 1 was not selected.
    dialog->chkRemoveAll->click();
    tick(dialog, u"work"_s, false);
    dialog->cmdOK_Click();
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});
    EXPECT_EQ(typesOf(2), QList<int32_t>{});   // no type 0 row put in its place
    EXPECT_EQ(typesOf(3), QList<int32_t>{7});
    EXPECT_EQ(typesOf(4), QList<int32_t>{});
}

TEST_F(TypeMaintenance, NothingChosenStillRefreshesAndCancelDoesNot)
{
    frmTypeMaintenance* dialog = open(u"add"_s);
    tick(dialog, u"Clients"_s);
    dialog->cmdOK_Click();   // no household selected
    EXPECT_EQ(host.initializePage, 1);
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});

    host.selected = {1};
    // The first dialog was unloaded by OK, so a new one is opened.
    dialog = open(u"add"_s);
    tick(dialog, u"Clients"_s);
    dialog->show();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(Forms::find(u"frmTypeMaintenance"_s), nullptr);
    // Still 1 from the OK above: Esc closes the dialog without a refresh and without storing the
    // tick.
    EXPECT_EQ(host.initializePage, 1);
    EXPECT_EQ(typesOf(1), QList<int32_t>{0});
}

} // namespace
} // namespace pendrel

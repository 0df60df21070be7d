// The address types of the Office address-book window: the type filter, the
// household's type combo with the picker, and the reading and writing of a
// household's types; the maintenance dialog on the window's listing.

#include "types_fixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/types/frmnameyourown.h"
#include "addressbook/types/frmtypemaintenance.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "foundation/options/options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Runs the type handling on the real address-book window. A test loads the window, picks a
// household or a filter, and drives the type combo, the picker and the editor; results are read
// from the combo, from the picker's ticks and, after UpdateTypes(), from the database.
class OfficeTypesTest : public test::TypesDatabase
{
protected:
    // The commands and the type handling are installed before a test loads the window. The
    // households give one case for each state of the type combo: two types, one type, none (type
    // 0), and a type nobody else has.
    void SetUp() override
    {
        TypesDatabase::SetUp();
        installOfficeCommands(std::make_unique<OfficeCommands>());
        registerOfficeTypes();
        addType(3, u"Friends"_s);
        addType(7, u"Work"_s);
        addType(9, u"Clients"_s);
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Adams")}}, {3, 7});
        addRoof(2, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("Baker")}}, {3});
        addRoof(3, {{u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Cole")}}, {0});
        addRoof(4, {{u"FirstName"_s, text("Di")}, {u"LastName"_s, text("Dunn")}}, {9});
    }
    // Clears what SetUp and registerOfficeTypes() installed, so that the next test does not find
    // the hooks of this one.
    void TearDown() override
    {
        TypesDatabase::TearDown();
        setTypesHost(true, nullptr);
        installTickedTypes(nullptr);
        installOfficeCommands(nullptr);
    }

    AddressBookOE* load()
    {
        book = Forms::create<AddressBookOE>();
        return book;
    }
    // Sorted by number, so the tests check which households the filter lets through and not the
    // order of the listing.
    QList<int32_t> listed() const
    {
        QList<int32_t> roofs;
        for (int row = 0; row < book->listing->count(); ++row)
            roofs.append(book->listing->entry(row).roofNumber);
        std::sort(roofs.begin(), roofs.end());
        return roofs;
    }
    // A missing entry is reported but the test goes on with -1, which leaves the combo without a
    // current entry.
    static int indexOf(const QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        EXPECT_GE(index, 0) << qPrintable(text);
        return index;
    }
    // Shows household `roof` and starts changing it (the pages unlocked and
    // the stored types ticked, as the Change command leaves them).
    void change(int32_t roof)
    {
        book->lstAddressBook->clearSelection();
        book->SelectListing(book->listing->rowOfRoof(roof));
        book->ModifyControls(GeneralPage, false, false);
        // InitializeTypes() only adds ticks, so those of a household shown before would remain. A
        // test that moves between households unloads the picker first or comes from one without
        // ticks.
        OfficeTypes::InitializeTypes(*book);
    }
    // Chooses a type combo entry as the user does, also the current one.
    void chooseType(const QString& text)
    {
        // A combo box sends no change signal when its current index is set again, so for the
        // current entry the click handler is called directly.
        const int index = indexOf(book->cmbTypes, text);
        if (book->cmbTypes->currentIndex() == index)
            book->cmbTypes_Click();
        else
            book->cmbTypes->setCurrentIndex(index);
    }
    // Loads the picker if there is none, so reading the ticks can itself create it.
    static QList<int32_t> ticks() { return typesSelection()->lstTypes->tickedTypes(); }
    // Runs `action` on the picker once it is shown modally, then OK.
    static void onPicker(std::function<void(frmTypesSelection&)> action)
    {
        // Queued before the call that shows the picker and run inside its modal loop. The action
        // is copied, since it runs after this helper has returned. OK asks a question when nothing
        // is ticked, so such a test queues an answer first.
        QTimer::singleShot(0, [action] {
            frmTypesSelection* picker = loadedTypesSelection();
            ASSERT_NE(picker, nullptr);
            action(*picker);
            picker->OKButton_Click();
        });
    }
    // Runs `action` in the types editor once it is shown, then Close.
    static void onEditor(std::function<void(frmNameYourOwn&)> action)
    {
        QTimer::singleShot(0, [action] {
            auto* editor = qobject_cast<frmNameYourOwn*>(Forms::find(u"frmNameYourOwn"_s));
            ASSERT_NE(editor, nullptr);
            action(*editor);
            editor->cmdClose_Click();
        });
    }
    // With no match the current item is set to null, and the editor is left without a selection.
    static void select(frmNameYourOwn& editor, const QString& text)
    {
        editor.lstRoofTypes->setCurrentItem(
            editor.lstRoofTypes->findItems(text, Qt::MatchExactly).value(0));
    }

    // Set by load() and null before that; the helpers use it unchecked, so a test calls load()
    // first.
    AddressBookOE* book = nullptr;
};

TEST_F(OfficeTypesTest, FilterByATypeAndByNoTypes)
{
    load();
    EXPECT_EQ(listed(), (QList<int32_t>{1, 2, 3, 4}));
    book->cmbShowTypes->setCurrentIndex(indexOf(book->cmbShowTypes, u"Friends"_s));
    EXPECT_EQ(listed(), (QList<int32_t>{1, 2}));
    // Option 517 keeps the type number of the filter, not the combo's row: 3 for Friends here, 0
    // for no types below, and -1 for all types.
    EXPECT_EQ(GetNOption(517, -1), 3);
    EXPECT_EQ(book->listIndex(), 0);
    EXPECT_EQ(book->selectedListings(), QList<int>{0});
    book->cmbShowTypes->setCurrentIndex(indexOf(book->cmbShowTypes, u"No Types Assigned"_s));
    EXPECT_EQ(listed(), QList<int32_t>{3});
    EXPECT_EQ(GetNOption(517, -1), 0);
}

TEST_F(OfficeTypesTest, FilterEditorPathShowsTheStoredTypeAgain)
{
    load();
    book->cmbShowTypes->setCurrentIndex(indexOf(book->cmbShowTypes, u"Work"_s));
    onEditor([](frmNameYourOwn& editor) {
        editor.cmdAdd_Click();
        editor.txtRoofType->setText(u"Aunts"_s);
        editor.cmdOK_Click();
    });
    book->cmbShowTypes->setCurrentIndex(indexOf(book->cmbShowTypes, u"* Edit Address Types"_s));
    // The editor entry never stays chosen: the combo is filled again and returns to the type
    // stored in option 517. It is found by number, as the new Aunts entry shifts the rows.
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"Work"_s);
    EXPECT_EQ(listed(), QList<int32_t>{1});
    EXPECT_EQ(GetNOption(517, -1), 7);
    EXPECT_GE(book->cmbShowTypes->findText(u"Aunts"_s), 0);

    // The shown type deleted in the editor: every type is shown and stored.
    onEditor([](frmNameYourOwn& editor) {
        select(editor, u"Work"_s);
        // Household 1 carries Work, so the delete asks and needs an answer.
        scriptedPrompts().answer(vbOK);
        editor.cmdDelete_Click();
    });
    book->cmbShowTypes->setCurrentIndex(indexOf(book->cmbShowTypes, u"* Edit Address Types"_s));
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    EXPECT_EQ(listed(), (QList<int32_t>{1, 2, 3, 4}));
    // The fallback is 0 here, so a missing option can't pass for a stored -1.
    EXPECT_EQ(GetNOption(517, 0), -1);
    expectTypeRule();
}

TEST_F(OfficeTypesTest, StoredTypesAreReadAndTickedOnlyAdded)
{
    load();
    struct Case
    {
        int32_t roof;
        QString current;
        QList<int32_t> ticked;
        QString combo;
    };
    const Case cases[] = {
        {1, u"3,7"_s, {3, 7}, u"Multiple Types"_s},
        {2, u"3"_s, {3}, u"Friends"_s},
        {3, u"0"_s, {}, u"No Types Assigned"_s},
    };
    for (const Case& c : cases) {
        // Without a fresh picker the ticks 3 and 7 of household 1 would still be there when
        // household 2 is read, as ticks are only added. Household 3 shows that its type 0 row
        // gives no tick.
        unloadTypesSelection();
        book->lstAddressBook->clearSelection();
        book->SelectListing(book->listing->rowOfRoof(c.roof));
        EXPECT_EQ(OfficeTypes::CurrentTypes(*book), c.current);
        EXPECT_EQ(book->cmbTypes->currentText(), c.combo);
        OfficeTypes::InitializeTypes(*book);
        QList<int32_t> ticked = ticks();
        std::sort(ticked.begin(), ticked.end());
        EXPECT_EQ(ticked, c.ticked) << "household " << c.roof;
    }
    // Ticks are only added: an untick is undone by the next InitializeTypes.
    change(1);
    // Leaves 7 ticked alone; the next InitializeTypes() puts the stored 3 back, which makes two.
    typesSelection()->lstTypes->tickOnly(7);
    OfficeTypes::InitializeTypes(*book);
    EXPECT_EQ(ticks().size(), 2);
    EXPECT_EQ(currentTickedTypes().size(), 2);   // the window's change test sees them
}

TEST_F(OfficeTypesTest, TypeComboTicksOneTypeAndUpdateWritesTheTicks)
{
    load();
    change(2);
    book->cmbTypes->setCurrentIndex(indexOf(book->cmbTypes, u"Work"_s));
    EXPECT_EQ(ticks(), QList<int32_t>{7});
    // Tag holds the index of the chosen combo entry as text and has to move along with the combo.
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->currentIndex()));
    OfficeTypes::UpdateTypes(*book);
    EXPECT_EQ(typesOf(2), QList<int32_t>{7});

    // Clears the ticks; UpdateTypes() then writes a single type 0 row, since a household must not
    // be left without one.
    book->cmbTypes->setCurrentIndex(0);   // No Types Assigned
    EXPECT_TRUE(ticks().isEmpty());
    OfficeTypes::UpdateTypes(*book);
    EXPECT_EQ(typesOf(2), QList<int32_t>{0});

    // While the Main page is locked nothing is written.
    typesSelection()->lstTypes->tickOnly(9);
    book->ModifyControls(GeneralPage, true, false);
    OfficeTypes::UpdateTypes(*book);
    EXPECT_EQ(typesOf(2), QList<int32_t>{0});
    expectTypeRule();
}

TEST_F(OfficeTypesTest, PickerSetsTheComboFromItsTicks)
{
    addType(11, u"Friends"_s);   // a second type of the same description
    load();
    change(3);
    struct Case
    {
        const char* name;
        QList<int32_t> tick;
        QString combo;
        int32_t comboType;
        QList<int32_t> stored;
    };
    // With several types the combo entry carries number 0, as does the entry for none, so the
    // ticks and not the combo decide what is stored. In the second case both 3 and 11 read
    // Friends, and only the number 11 shows that the right entry was chosen.
    const Case cases[] = {
        {"several", {3, 9}, u"Multiple Types"_s, 0, {3, 9}},
        {"one of two alike", {11}, u"Friends"_s, 11, {11}},
        {"none", {}, u"No Types Assigned"_s, 0, {0}},
    };
    for (const Case& c : cases) {
        if (c.tick.isEmpty())
            scriptedPrompts().answer(vbYes);
        onPicker([&c](frmTypesSelection& picker) {
            picker.lstTypes->setAllTicked(false);
            for (int32_t type : c.tick)
                picker.lstTypes->addTick(type);
        });
        // After the first case the combo already stands on Multiple Types, so the second opens the
        // picker through the direct call in chooseType().
        chooseType(u"Multiple Types"_s);
        EXPECT_EQ(book->cmbTypes->currentText(), c.combo) << c.name;
        EXPECT_EQ(book->cmbTypes->currentData().toInt(), c.comboType) << c.name;
        EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->currentIndex())) << c.name;
        // The household being changed stays shown (the filter's handling
        // does not run in mid-edit).
        EXPECT_EQ(typesSelection()->lblDName->text(), u"Cy"_s);
        EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), u"3"_s);
        OfficeTypes::UpdateTypes(*book);
        EXPECT_EQ(typesOf(3), c.stored) << c.name;
        expectTypeRule();
    }
    // Just the case without ticks queues an answer; none left over means that its question was
    // really asked.
    EXPECT_EQ(scriptedPrompts().pending(), 0);
}

TEST_F(OfficeTypesTest, TypeComboEditorPathKeepsThePendingTypesByNumber)
{
    load();
    // Set after loading, so the window still shows every type. The filter takes up 9 when the
    // editor path fills both combos again.
    SetNOption(517, 9);   // stored while the filter shows every type
    change(2);
    book->cmbTypes->setCurrentIndex(indexOf(book->cmbTypes, u"Work"_s));

    // A type that sorts first shifts the entries: the combo stays on Work.
    onEditor([](frmNameYourOwn& editor) {
        editor.cmdAdd_Click();
        editor.txtRoofType->setText(u"Aunts"_s);
        editor.cmdOK_Click();
    });
    book->cmbTypes->setCurrentIndex(indexOf(book->cmbTypes, u"* Edit Address Types"_s));
    EXPECT_EQ(book->cmbTypes->currentText(), u"Work"_s);
    // The pending choice survives the editor: 7 stays ticked alone, and the 3 still stored for
    // household 2 is not read back in.
    EXPECT_EQ(ticks(), QList<int32_t>{7});
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->currentIndex()));
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"Clients"_s);   // the stored filter

    // Several pending types stay; one deleted in the editor goes.
    typesSelection()->lstTypes->addTick(3);
    typesSelection()->lstTypes->addTick(9);
    onEditor([](frmNameYourOwn& editor) {
        select(editor, u"Clients"_s);
        scriptedPrompts().answer(vbOK);
        editor.cmdDelete_Click();
    });
    book->cmbTypes->setCurrentIndex(indexOf(book->cmbTypes, u"* Edit Address Types"_s));
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    QList<int32_t> pending = ticks();
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, (QList<int32_t>{3, 7}));
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    EXPECT_EQ(GetNOption(517, 0), -1);
    OfficeTypes::UpdateTypes(*book);
    EXPECT_EQ(typesOf(2), (QList<int32_t>{3, 7}));
    expectTypeRule();
}

TEST_F(OfficeTypesTest, MaintenanceOnTheSelectedListings)
{
    load();
    // Drops the selection made on loading, so that the dialog works on households 2 and 3 alone.
    book->lstAddressBook->clearSelection();
    for (int32_t roof : {2, 3})
        book->lstAddressBook->selectionModel()->select(
            book->listing->index(book->listing->rowOfRoof(roof)), QItemSelectionModel::Select);
    auto* dialog = Forms::create<frmTypeMaintenance>();
    dialog->Tag = u"add"_s;
    dialog->FormSetup();
    dialog->lstAddressTypes->addTick(9);
    dialog->cmdOK_Click();
    EXPECT_EQ(typesOf(2), (QList<int32_t>{3, 9}));
    EXPECT_EQ(typesOf(3), (QList<int32_t>{0, 9}));   // its type 0 stays until the next start
    EXPECT_EQ(typesOf(1), (QList<int32_t>{3, 7}));
    EXPECT_EQ(book->selectedListings().size(), 2);   // the listing keeps its selection

    dialog = Forms::create<frmTypeMaintenance>();
    dialog->Tag = u"remove"_s;
    dialog->FormSetup();
    // Ticks the listed types, of which household 2 had 3 and 9 and household 3 had 9. Type 0 has
    // no entry in the list, so the type 0 row of household 3 stays while household 2 ends with no
    // row.
    dialog->chkRemoveAll->click();
    dialog->cmdOK_Click();
    EXPECT_EQ(typesOf(2), QList<int32_t>{});
    EXPECT_EQ(typesOf(3), QList<int32_t>{0});
}

} // namespace
} // namespace pendrel

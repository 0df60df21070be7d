// The record commands of the Office address-book window on one user's
// database: adding, changing, saving, cancelling and deleting households and
// individuals, the checks before a save and the stored columns.

#include "tests/support/addressbookfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officelisting.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/records/row.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "addressbook/types/ticklist.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTabBar>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Gives the tests an Office database with the real record commands and type picker installed, and
// helpers that read results back from the tables instead of trusting what the window shows.
class OfficeRecords : public test::OfficeDatabase
{
protected:
    // The base class comes first, then the types and commands that the window's buttons call into.
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        registerOfficeTypes();
        installOfficeRecordCommands();
    }
    // The edit lock and the installed commands are reached through free functions and so outlive a
    // single test. Left in place, they would be met by the next test in the same process.
    void TearDown() override
    {
        releaseEditLock();
        test::OfficeDatabase::TearDown();
        installOfficeCommands(nullptr);
        installTickedTypes(nullptr);
    }

    void addFamilies()
    {
        addType(3, u"Friends"_s);
        addType(7, u"Work"_s);
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Smith")},
                    {u"RoofName"_s, text("Ann Smith")}, {u"sortName"_s, text("Smith, Ann")}},
                {3, 7});
        addRoof(2, {{u"Company"_s, text("Acme")}, {u"RoofName"_s, text("Acme")},
                    {u"sortName"_s, text("Acme")}},
                {3});
        addRoof(3, {{u"FirstName"_s, text("Carl")}, {u"LastName"_s, text("Young")},
                    {u"RoofName"_s, text("Carl Young")}, {u"sortName"_s, text("Young, Carl")}});
        addPerson(1, 10, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Smith")}});
        addPerson(1, 11, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("Smith")}});
    }

    AddressBookOE* load() { return registerOfficeAddressBook(); }

    // Goes through the real button, and QPushButton::click() does nothing on a disabled one, so
    // the command must also be enabled at that point. Calling a cmd..._Click method directly skips
    // that condition. A failed ASSERT leaves this helper only; the calling test goes on.
    static void click(AddressBookOE* book, const QString& name)
    {
        auto* button = qobject_cast<QPushButton*>(book->control(name));
        ASSERT_NE(button, nullptr) << name.toStdString();
        button->click();
    }

    // The lock on the first-name box serves as the sign that the window is editing.
    static bool editing(AddressBookOE* book)
    {
        return !AddressBookOE::isLocked(book->control(u"txtName"_s));
    }

    // The query must name its result n, as in "select count(*) as n".
    static int64_t count(const QString& sql)
    {
        dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot);
        return rs.eof() ? 0 : rs.field(u"n"_s).toLongLong();
    }

    // Sorted by type, so the comparison with an expected list doesn't depend on the order the rows
    // were stored in.
    static QList<int> typesOf(int roof)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofType from RoofTypeAssignment where RoofNumber = ? order by RoofType"_s,
            dao::RecordsetType::Snapshot, {dao::Value(roof)});
        QList<int> types;
        for (; !rs.eof(); rs.moveNext())
            types.append(int(rs.field(u"RoofType"_s).toLongLong()));
        return types;
    }

    // A household that isn't stored gives a default Value rather than an error.
    static dao::Value roofField(int roof, const QString& column)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select * from Roof where RoofNumber = ?"_s, dao::RecordsetType::Snapshot,
            {dao::Value(roof)});
        return rs.eof() ? dao::Value() : rs.field(column);
    }

    // Takes the key from the listing's current line, not from the key box, so the two can be
    // checked against each other. -1 means that no line is current.
    static int currentRoof(AddressBookOE* book)
    {
        return book->listIndex() < 0 ? -1 : book->listing->entry(book->listIndex()).roofNumber;
    }

    // Looks the type up by its key in the item data. A type that isn't offered gives -1 from
    // findData, which leaves the combo without a current item.
    static void chooseFilter(AddressBookOE* book, int type)
    {
        book->cmbShowTypes->setCurrentIndex(book->cmbShowTypes->findData(type));
    }
};

// ---- The data logic -------------------------------------------------------

BoxText boxes(const QHash<QString, QString>& values)
{
    // The values are copied into the closure, so the reader stays valid after the temporary hash
    // it was made from is gone. A box that isn't listed reads as empty.
    return [values](const QString& name) { return values.value(name); };
}

// Runs the check without a window: boxes in, first failure out, with the page and box the user
// should be taken to.
TEST_F(OfficeRecords, ValidationRunsInOrderWithItsPagesAndBoxes)
{
    // The tab counts from 1, while the window's tab bar counts from 0: a failure on tab 2 shows up
    // as currentIndex() 1 in FailingCheckKeepsTheEditAndItsInput.
    struct Case
    {
        QHash<QString, QString> boxes;
        bool individualsBlank;
        QString title;   // empty: passes
        int tab;
        QString box;
    };
    // A title and a middle initial don't make a name, but a company alone does. The third case has
    // both dates wrong and expects the anniversary, which fixes the order of the checks. The last
    // case has a bad individual birthday on a page said to be blank, so it passes.
    const QList<Case> cases{
        {{{u"txtMI"_s, u"B"_s}, {u"cmbTitle"_s, u"Dr."_s}}, true, u"Name/Company Not Entered"_s, 1,
         u"txtName"_s},
        {{{u"txtCompany"_s, u"Acme"_s}}, true, {}, 0, {}},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtAnniversary"_s, u"13/45"_s}, {u"txtBirthDay"_s, u"x"_s}},
         true, u"Anniversary Invalid"_s, 2, u"txtAnniversary"_s},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtBirthDay"_s, u"13/45"_s}}, true, u"Birthday Invalid"_s, 2,
         u"txtBirthDay"_s},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtBirthDay"_s, u"8/19"_s}}, true, {}, 0, {}},
        // An individual's page is checked unless it is blank.
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtIndHome"_s, u"555"_s}}, false, u"First Name Not Entered"_s,
         3, u"txtIndFirstName"_s},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtIndFirstName"_s, u"Al"_s},
          {u"txtIndAnniversary"_s, u"zz"_s}},
         false, u"Anniversary Invalid"_s, 3, u"txtIndAnniversary"_s},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtIndFirstName"_s, u"Al"_s}, {u"txtIndBirthDay"_s, u"zz"_s}},
         false, u"Birthday Invalid"_s, 3, u"txtIndBirthDay"_s},
        {{{u"txtLast"_s, u"Poe"_s}, {u"txtIndBirthDay"_s, u"zz"_s}}, true, {}, 0, {}},
    };
    for (const Case& c : cases) {
        const auto failure = validateRecord(boxes(c.boxes), c.individualsBlank);
        // Names the case in a failure message; for the passing cases the title is empty.
        SCOPED_TRACE(c.title.toStdString());
        if (c.title.isEmpty()) {
            EXPECT_FALSE(failure.has_value());
            continue;
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->title, c.title);
        EXPECT_EQ(failure->tab, c.tab);
        EXPECT_EQ(failure->box, c.box);
    }
    // The message holds a sample date, and only its fixed beginning and end are compared; what
    // follows "Aug 19, " is left open.
    const auto birthday = validateRecord(boxes({{u"txtName"_s, u"A"_s}, {u"txtBirthDay"_s, u"x"_s}}), true);
    ASSERT_TRUE(birthday.has_value());
    EXPECT_TRUE(birthday->message.startsWith(
        u"Birthday must be in valid date format or blank.  For example:\r\n Aug 19, "_s));
    EXPECT_TRUE(birthday->message.endsWith(u".  Year is optional"_s));
}

// The column name is compared with its case, so a test also fixes the spelling, as with "COMPANY".
// A column that isn't there gives a visible text, which can't be mistaken for an empty one.
QVariant columnValue(const ColumnValues& columns, const QString& name)
{
    for (const auto& [column, value] : columns)
        if (column == name)
            return value;
    return QVariant(u"<missing>"_s);
}

TEST_F(OfficeRecords, HouseholdNamesAreDerivedAndCut)
{
    // The spaces around the company are dropped before the two derived names are made from it.
    const ColumnValues company = roofColumns(boxes({{u"txtCompany"_s, u"  Acme  "_s}}));
    EXPECT_EQ(columnValue(company, u"COMPANY"_s).toString(), u"Acme"_s);
    EXPECT_EQ(columnValue(company, u"RoofName"_s).toString(), u"Acme"_s);
    EXPECT_EQ(columnValue(company, u"sortName"_s).toString(), u"Acme"_s);
    // The position matters as well: sortName must be the last column of the list.
    EXPECT_EQ(company.last().first, u"sortName"_s);

    // The two names and the initial come to 61 characters even before any separators, so both
    // derived names must be cut to 50. sortName begins with the last name, so the cut falls on the
    // first name's side.
    const QString longName(30, u'a');
    const ColumnValues long_ = roofColumns(boxes({{u"txtName"_s, longName},
                                                  {u"txtMI"_s, u"M"_s},
                                                  {u"txtLast"_s, QString(30, u'z')}}));
    EXPECT_EQ(columnValue(long_, u"RoofName"_s).toString().size(), 50);
    EXPECT_EQ(columnValue(long_, u"sortName"_s).toString().size(), 50);
    EXPECT_TRUE(columnValue(long_, u"sortName"_s).toString().startsWith(u"zzz"_s));
}

// Checks how one individual's boxes spread over the columns: a single work number is stored three
// times, and a birthday is stored as a date and again as month and day numbers.
TEST_F(OfficeRecords, IndividualWorkBoxFeedsThreeColumnsAndBirthdayParts)
{
    const ColumnValues person = personColumns(boxes({{u"txtIndFirstName"_s, u" Al "_s},
                                                     {u"txtIndWork"_s, u"555-1"_s},
                                                     {u"txtIndBirthDay"_s, u"8/19"_s}}));
    for (const QString& column : {u"work"_s, u"WorkPhone"_s, u"Office"_s})
        EXPECT_EQ(columnValue(person, column).toString(), u"555-1"_s);
    EXPECT_EQ(columnValue(person, u"FirstName"_s).toString(), u"Al"_s);
    // "8/19" has no year, so the date is stored with the year 3964, the one shownDate shows
    // without a year.
    EXPECT_EQ(columnValue(person, u"BirthDate"_s).toDateTime().date(), QDate(3964, 8, 19));
    EXPECT_EQ(columnValue(person, u"BirthMonthNumber"_s).toInt(), 8);
    EXPECT_EQ(columnValue(person, u"BirthDayNumber"_s).toInt(), 19);

    // Without a birthday the date is null but the two numbers are 0, not null.
    const ColumnValues blank = personColumns(boxes({{u"txtIndFirstName"_s, u"Al"_s}}));
    EXPECT_TRUE(isNullValue(columnValue(blank, u"BirthDate"_s)));
    EXPECT_EQ(columnValue(blank, u"BirthMonthNumber"_s).toInt(), 0);
    EXPECT_EQ(columnValue(blank, u"BirthDayNumber"_s).toInt(), 0);
}

// ---- Households ------------------------------------------------------------

TEST_F(OfficeRecords, AddPresetsTheFilterTypeAndOkStoresAndSelectsTheHousehold)
{
    addFamilies();
    AddressBookOE* book = load();
    // The filter is set before Add, because the new household's type is preset from it.
    chooseFilter(book, 3);
    // A stored household is shown first, so the empty boxes after Add prove that they were
    // cleared.
    book->SelectListing(0);
    click(book, u"cmdAdd(1)"_s);
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
    EXPECT_TRUE(book->textOf(u"txtRoofNumber"_s).isEmpty());
    EXPECT_TRUE(book->textOf(u"txtName"_s).isEmpty());
    EXPECT_TRUE(book->textOf(u"txtPersonNumber"_s).isEmpty());
    EXPECT_EQ(book->tabMain->currentIndex(), 0);
    // The type picker is loaded for the length of an edit and gone once the save is done.
    ASSERT_NE(loadedTypesSelection(), nullptr);
    EXPECT_EQ(loadedTypesSelection()->lstTypes->tickedTypes(), QList<int32_t>{3});

    book->setTextOf(u"txtName"_s, u"Dora"_s);
    book->setTextOf(u"txtLast"_s, u"Best"_s);
    book->setTextOf(u"txtBirthDay"_s, u"8/19"_s);
    click(book, u"cmdOK(0)"_s);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    EXPECT_EQ(loadedTypesSelection(), nullptr);
    // The new key is the largest stored one plus one: 3 + 1 = 4.
    EXPECT_EQ(roofField(4, u"RoofName"_s).toString(), u"Dora Best"_s);
    EXPECT_EQ(roofField(4, u"sortName"_s).toString(), u"Best, Dora"_s);
    // A birthday typed without a year goes through the same 3964 rule as for individuals.
    EXPECT_EQ(roofField(4, u"BirthDate"_s).toDateTime().date(), QDate(3964, 8, 19));
    EXPECT_EQ(typesOf(4), QList<int>{3});
    // The saved household must end up as the current line and as the one selected line.
    EXPECT_EQ(currentRoof(book), 4);
    EXPECT_EQ(book->selectedListings().size(), 1);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Dora"_s);
    EXPECT_EQ(count(u"select count(*) as n from Person"_s), 2);   // blank page: no individual
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    // The default goes back to the Add button that began the edit: cmdAdd(1) here, cmdAdd(0) in
    // AddUnderAllTypesTicksNoneAndDuplicateOnlyWarns.
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdAdd(1)"_s))->isDefault());
}

// In Add Listing, Enter in a box presses OK, the button drawn as the
// default, and Esc presses Cancel, storing nothing.
TEST_F(OfficeRecords, EnterStoresAndEscCancelsAnAddedListing)
{
    addFamilies();
    AddressBookOE* book = load();
    // The window must be visible for its box to take the focus that the key presses need.
    book->show();
    // Begins an add, fills in a name and returns the focused last-name box, so that the caller can
    // send a key to it.
    const auto typeIn = [&](const QString& first, const QString& last) {
        click(book, u"cmdAdd(1)"_s);
        EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
        book->setTextOf(u"txtName"_s, first);
        book->setTextOf(u"txtLast"_s, last);
        QWidget* box = book->control(u"txtLast"_s);
        box->setFocus();
        return box;
    };

    // Esc comes first and must store nothing; otherwise the count and the key 4 expected after
    // Enter would be off.
    QTest::keyClick(typeIn(u"Esme"_s, u"Gray"_s), Qt::Key_Escape);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 3);

    QWidget* box = typeIn(u"Dora"_s, u"Best"_s);
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdOK(0)"_s))->isDefault());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 4);
    EXPECT_EQ(roofField(4, u"RoofName"_s).toString(), u"Dora Best"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// With the filter left at all types there is no type to preset. The name on file is matched
// without regard to case, and the match doesn't stop the save.
TEST_F(OfficeRecords, AddUnderAllTypesTicksNoneAndDuplicateOnlyWarns)
{
    addFamilies();
    AddressBookOE* book = load();
    click(book, u"cmdAdd(0)"_s);
    EXPECT_TRUE(loadedTypesSelection()->lstTypes->tickedTypes().isEmpty());
    book->setTextOf(u"txtName"_s, u"ann"_s);
    book->setTextOf(u"txtLast"_s, u"SMITH"_s);
    // The answer is queued before the click, because the prompt opens and must be answered inside
    // it.
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdOK(1)"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Warning"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text, u"Warning! Name already on database!"_s);
    // The warning has OK as its answer, and the second Ann Smith is stored all the same, as the
    // fourth household.
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 4);
    // A household saved with nothing ticked still gets one assignment row, with type 0.
    EXPECT_EQ(typesOf(4), QList<int>{0});
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdAdd(0)"_s))->isDefault());
}

TEST_F(OfficeRecords, FailingCheckKeepsTheEditAndItsInput)
{
    addFamilies();
    AddressBookOE* book = load();
    click(book, u"cmdAdd(1)"_s);
    book->setTextOf(u"txtName"_s, u"Eve"_s);
    book->setTextOf(u"txtBirthDay"_s, u"13/45"_s);
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdOK(0)"_s);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Birthday Invalid"_s);
    // The check names tab 2, which is index 1 on the tab bar.
    EXPECT_EQ(book->tabMain->currentIndex(), 1);
    EXPECT_TRUE(editing(book));
    // A save that stops at a check must take its flag down again, although the edit goes on.
    EXPECT_FALSE(book->SaveInProgress);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Eve"_s);
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 3);
    // Ends the first edit, since a Change during an edit would be ignored.
    book->cmdCancel_Click(0);

    // A shown individual is never a blank page: its hidden key counts, so
    // its checks run on the household OK.
    book->SelectListing(1);   // Smith, with Bob shown
    book->cmdChange_Click(1);
    book->setTextOf(u"txtIndFirstName"_s, QString());
    scriptedPrompts().answer(vbOK);
    book->cmdOK_Click(0);
    // The prompts add up over the test: the birthday message is entry 0, this one is entry 1.
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[1].title, u"First Name Not Entered"_s);
    EXPECT_EQ(book->tabMain->currentIndex(), 2);
    EXPECT_TRUE(editing(book));

    // Change does nothing while the window edits.
    const auto held = heldEditLock();
    // Tries the Change button, the double-click on the listing and the individual's Change. Had
    // one of them started over, the emptied first name would be filled again from the database or
    // the lock would have moved.
    book->cmdChange_Click(0);
    book->lstAddressBook_DblClick();
    book->cmdIndChange_Click();
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    EXPECT_TRUE(book->textOf(u"txtIndFirstName"_s).isEmpty());
    EXPECT_EQ(heldEditLock(), held);
}

TEST_F(OfficeRecords, ChangeLocksAndCancelRestoresTheStoredHousehold)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);   // Carl Young (sorted: Acme, Smith, Young)
    // The key is read from the listing, because the line number says nothing about it.
    const int roof = currentRoof(book);
    book->cmdChange_Click(1);
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    // A lock is held as a pair of table and key, and a household change holds it on the
    // household's own row.
    ASSERT_TRUE(heldEditLock().has_value());
    EXPECT_EQ(heldEditLock()->second, roof);
    ASSERT_NE(loadedTypesSelection(), nullptr);
    // A change opens the picker with the stored types ticked, unlike an add, which takes them from
    // the filter.
    EXPECT_EQ(loadedTypesSelection()->lstTypes->tickedTypes(), typesOf(roof));

    const QString stored = book->textOf(u"txtCity"_s);
    book->setTextOf(u"txtCity"_s, u"Nowhere"_s);
    // Cancel has to undo all that Change set up: the typed text, the lock and the loaded picker.
    click(book, u"cmdCancel(0)"_s);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(book->textOf(u"txtCity"_s), stored);
    EXPECT_FALSE(heldEditLock().has_value());
    EXPECT_EQ(loadedTypesSelection(), nullptr);
    // These households have no city, so the column may be null while the box shows an empty text;
    // toStringOrEmpty makes the two comparable.
    EXPECT_EQ(roofField(roof, u"City"_s).toStringOrEmpty(), stored);
}

// Another user may delete the household while it is being changed. The typed data must then not be
// lost, so OK stores it as a new household.
TEST_F(OfficeRecords, ChangedHouseholdDeletedMeanwhileIsStoredUnderANewKey)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(0);   // Acme, not the largest key
    // Key 2 is chosen on purpose. If the deleted household had held the largest key, largest plus
    // one would give the same number again, and the test couldn't tell a new key from the old one.
    const int roof = currentRoof(book);
    ASSERT_EQ(roof, 2);
    book->cmdChange_Click(0);
    ASSERT_TRUE(editing(book));
    // Goes straight to the database, so the window doesn't learn of it before OK.
    MainDatabase.execute(u"delete from Roof where RoofNumber = ?"_s, {dao::Value(roof)});
    book->setTextOf(u"txtCity"_s, u"Salem"_s);
    book->cmdOK_Click(0);
    EXPECT_FALSE(editing(book));
    const int saved = book->textOf(u"txtRoofNumber"_s).toInt();
    // Key 3 is still the largest stored, so the new one is 4, not a second use of 2.
    EXPECT_EQ(saved, 4);
    EXPECT_EQ(roofField(saved, u"City"_s).toString(), u"Salem"_s);
    EXPECT_EQ(currentRoof(book), saved);
    // The line of the old key must go, and the new one take its place: Smith, Young and the saved
    // Acme make 3.
    EXPECT_EQ(book->listing->rowOfRoof(roof), -1);
    EXPECT_EQ(book->listing->count(), 3);
}

TEST_F(OfficeRecords, ChangeOnAnEmptyListingActsAsAdd)
{
    AddressBookOE* book = load();
    ASSERT_EQ(book->listing->count(), 0);
    book->cmdChange_Click(0);
    EXPECT_TRUE(editing(book));
    // The title stays that of a change although there is nothing to change, and with no stored row
    // there is nothing to lock either.
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    EXPECT_FALSE(heldEditLock().has_value());
    book->setTextOf(u"txtCompany"_s, u"Acme"_s);
    // A first name makes the individual's page non-blank, so the household's OK stores both rows.
    // In an empty database the household gets key 1.
    book->setTextOf(u"txtIndFirstName"_s, u"Al"_s);
    book->cmdOK_Click(0);
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 1);
    EXPECT_EQ(count(u"select count(*) as n from Person where RoofNumber = 1"_s), 1);
}

TEST_F(OfficeRecords, TitleCombosHoldAtMostTwentyCharacters)
{
    AddressBookOE* book = load();
    // The limit sits on the combo's line edit, so it holds for typed titles.
    for (const QString& name : {u"cmbTitle"_s, u"cmbIndTitle"_s}) {
        auto* combo = qobject_cast<QComboBox*>(book->control(name));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->lineEdit()->maxLength(), 20);
    }
}

// ---- Individuals -------------------------------------------------------------

TEST_F(OfficeRecords, IndividualAddStoresItsColumnsAndSelectsIt)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);   // Smith
    const int roof = currentRoof(book);
    // Index 2 is the individuals' page.
    book->tabMain->setCurrentIndex(2);
    click(book, u"cmdIndAdd"_s);
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
    // The list is disabled during the edit, so no other individual can be picked under the typed
    // text.
    EXPECT_FALSE(book->lstPersons->isEnabled());
    book->setTextOf(u"txtIndFirstName"_s, u"Cy"_s);
    book->setTextOf(u"txtIndLastName"_s, u"Smith"_s);
    book->setTextOf(u"txtIndWork"_s, u"555-9"_s);
    book->setTextOf(u"txtIndBirthDay"_s, u"8/19/1990"_s);
    click(book, u"cmdIndOK"_s);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select * from Person where FirstName = 'Cy'"_s, dao::RecordsetType::Snapshot);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(u"RoofNumber"_s).toLongLong(), roof);
    // The largest individual key is 11, so this one gets 12. The keys run over all households, not
    // within one.
    EXPECT_EQ(rs.field(u"PersonNumber"_s).toLongLong(), 12);
    // The one work box fills all three columns, as personColumns lays down.
    for (const QString& column : {u"work"_s, u"WorkPhone"_s, u"Office"_s})
        EXPECT_EQ(rs.field(column).toString(), u"555-9"_s);
    EXPECT_EQ(rs.field(u"BirthDate"_s).toDateTime().date(), QDate(1990, 8, 19));
    EXPECT_EQ(rs.field(u"BirthMonthNumber"_s).toLongLong(), 8);
    EXPECT_EQ(rs.field(u"BirthDayNumber"_s).toLongLong(), 19);
    ASSERT_NE(book->lstPersons->currentItem(), nullptr);
    // The list items carry the individual's key in their user data, which is how the new one is
    // recognised.
    EXPECT_EQ(book->lstPersons->currentItem()->data(Qt::UserRole).toInt(), 12);
    EXPECT_EQ(book->textOf(u"txtIndFirstName"_s), u"Cy"_s);
}

TEST_F(OfficeRecords, IndividualChangeLocksItAndCancelShowsItAsStored)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    book->lstPersons->setCurrentRow(0);
    const int person = book->lstPersons->currentItem()->data(Qt::UserRole).toInt();
    book->cmdIndChange_Click();
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    ASSERT_TRUE(heldEditLock().has_value());
    // The lock is on the individual's row, not on its household's.
    EXPECT_EQ(*heldEditLock(), std::make_pair(PersonTable, int32_t(person)));
    const QString stored = book->textOf(u"txtIndFirstName"_s);
    book->setTextOf(u"txtIndFirstName"_s, u"Changed"_s);
    // A household box is changed as well, because Cancel on the individual's page must restore the
    // whole window.
    book->setTextOf(u"txtCity"_s, u"Typed"_s);
    book->cmdIndChange_Click();   // a second Change keeps the input
    EXPECT_EQ(book->textOf(u"txtIndFirstName"_s), u"Changed"_s);
    click(book, u"cmdIndCancel"_s);
    EXPECT_EQ(book->textOf(u"txtIndFirstName"_s), stored);
    // The individual that was being changed stays current after Cancel, instead of the list going
    // back to some default.
    EXPECT_EQ(book->lstPersons->currentItem()->data(Qt::UserRole).toInt(), person);
    // Smith has no city stored, so an empty box shows that the typed text is gone.
    EXPECT_TRUE(book->textOf(u"txtCity"_s).isEmpty());
    EXPECT_FALSE(heldEditLock().has_value());
    EXPECT_FALSE(editing(book));
}

TEST_F(OfficeRecords, DoubleClickOnAnIndividualStartsItsChange)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    book->tabMain->setCurrentIndex(2);
    QListWidgetItem* item = book->lstPersons->item(1);
    book->lstPersons->setCurrentItem(item);   // the double-click's first click
    // The signal is emitted directly in place of a mouse event, so the line must be made current
    // by hand first.
    emit book->lstPersons->itemDoubleClicked(item);
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    EXPECT_FALSE(book->lstPersons->isEnabled());
    EXPECT_EQ(heldEditLock()->second, item->data(Qt::UserRole).toInt());
}

TEST_F(OfficeRecords, IndividualChangeWithoutIndividualsActsAsAdd)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(0);   // Acme: no individuals
    ASSERT_EQ(book->lstPersons->count(), 0);
    book->cmdIndChange_Click();
    // Here the title does turn to that of an add, unlike the household's Change on an empty
    // listing.
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
    EXPECT_TRUE(book->textOf(u"txtPersonNumber"_s).isEmpty());
    EXPECT_FALSE(heldEditLock().has_value());
    // A blank page stores nothing.
    book->cmdIndOK_Click();
    EXPECT_FALSE(editing(book));
    // Smith's two individuals are still the only ones; OK on a blank page just ends the edit.
    EXPECT_EQ(count(u"select count(*) as n from Person"_s), 2);
}

// An individual can't be stored under a household that has no key yet. Its OK must therefore save
// the new household first and use the key it gets.
TEST_F(OfficeRecords, IndividualOkDuringAHouseholdAddStoresBoth)
{
    AddressBookOE* book = load();
    book->cmdAdd_Click(1);
    book->setTextOf(u"txtLast"_s, u"Poe"_s);
    book->setTextOf(u"txtIndFirstName"_s, u"Ed"_s);
    book->cmdIndOK_Click();
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 1);
    EXPECT_EQ(count(u"select count(*) as n from Person where RoofNumber = 1"_s), 1);
    // Key 0 would mean that the individual was written before its household had a key.
    EXPECT_EQ(count(u"select count(*) as n from Person where RoofNumber = 0"_s), 0);
}

TEST_F(OfficeRecords, ConfirmDataSaveStoresTheHouseholdThenOpensTheIndividual)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);   // Smith, with individuals
    const int roof = currentRoof(book);
    book->cmdChange_Click(1);
    book->setTextOf(u"txtCity"_s, u"Salem"_s);
    // Going to the individuals' page during a household change asks whether to save, so the answer
    // must be waiting before the tab is switched.
    scriptedPrompts().answer(vbOK);
    book->tabMain->setCurrentIndex(2);
    // One tab switch does it all: the city is stored, the household's lock is given up and the
    // individual's change begins under its own lock.
    EXPECT_EQ(roofField(roof, u"City"_s).toString(), u"Salem"_s);
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    ASSERT_TRUE(heldEditLock().has_value());
    EXPECT_EQ(heldEditLock()->first, PersonTable);
    EXPECT_FALSE(AddressBookOE::isLocked(book->control(u"txtIndFirstName"_s)));
    book->cmdIndCancel_Click();

    // With a failing name nothing is stored and no individual opened.
    book->tabMain->setCurrentIndex(0);
    book->cmdChange_Click(1);
    book->setTextOf(u"txtName"_s, QString());
    book->setTextOf(u"txtLast"_s, QString());
    // Two answers are needed this time, one for the question about saving and one for the failed
    // name check. With the prompt from the first half that makes 3.
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().answer(vbOK);
    book->tabMain->setCurrentIndex(2);
    ASSERT_EQ(scriptedPrompts().asked.size(), 3);
    EXPECT_EQ(scriptedPrompts().asked[2].title, u"Name/Company Not Entered"_s);
    // The failed save leaves the household's edit and its lock as they were.
    EXPECT_EQ(heldEditLock()->first, RoofTable);
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    EXPECT_EQ(roofField(roof, u"LastName"_s).toString(), u"Smith"_s);
}

// ---- Deleting ----------------------------------------------------------------

TEST_F(OfficeRecords, DeleteAsksUnderItsTitleAndNoDeletesNothing)
{
    addFamilies();
    AddressBookOE* book = load();
    // Starts from an empty selection, so that one line is selected; the title of the question
    // depends on how many are.
    book->lstAddressBook->clearSelection();
    book->SelectListing(1);
    scriptedPrompts().answer(vbNo);
    book->cmdDelete_Click(0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Delete "_s + book->listing->entry(1).text);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"Are you sure? All associated individuals will also be deleted!"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, int(vbYesNo));
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 3);

    // With more than one line selected, the title can't name a household and becomes a general
    // one.
    book->lstAddressBook->selectAll();
    scriptedPrompts().answer(vbNo);
    book->cmdDelete_Click(0);
    EXPECT_EQ(scriptedPrompts().asked[1].title, u"Delete Multiple Listings"_s);
}

TEST_F(OfficeRecords, DeleteRemovesHouseholdsWithIndividualsAndTypesAndReselects)
{
    addFamilies();
    AddressBookOE* book = load();
    // The last of two selected: the new last entry becomes current.
    book->lstAddressBook->clearSelection();
    book->SelectListing(2);
    book->lstAddressBook->selectionModel()->select(book->listing->index(1, 0),
                                                   QItemSelectionModel::Select);
    scriptedPrompts().answer(vbYes);
    book->cmdDelete_Click(0);
    EXPECT_EQ(count(u"select count(*) as n from Roof"_s), 1);
    // Both individuals belonged to Smith, so none may remain, and the type rows of the deleted
    // households must go too.
    EXPECT_EQ(count(u"select count(*) as n from Person"_s), 0);
    EXPECT_EQ(count(u"select count(*) as n from RoofTypeAssignment where RoofNumber <> 2"_s), 0);
    EXPECT_EQ(book->listIndex(), 0);
    EXPECT_EQ(currentRoof(book), 2);

    scriptedPrompts().answer(vbYes);
    book->cmdDelete_Click(0);
    EXPECT_EQ(book->listing->count(), 0);
    // Deleting the last household must leave no current line rather than a stale 0.
    EXPECT_EQ(book->listIndex(), -1);
}

TEST_F(OfficeRecords, IndividualDeleteRemovesTheSelectedOnesAndReselects)
{
    addFamilies();
    // A third individual lets the last line be deleted with more than one left, so that the choice
    // of the new current line shows.
    addPerson(1, 12, {{u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Smith")}});
    AddressBookOE* book = load();
    book->SelectListing(1);
    ASSERT_EQ(book->lstPersons->count(), 3);
    book->lstPersons->setCurrentRow(2);
    const QString last = book->lstPersons->currentItem()->text();
    // The text and key are noted before the delete, because the list item may not outlive it.
    const int lastKey = book->lstPersons->currentItem()->data(Qt::UserRole).toInt();
    scriptedPrompts().answer(vbYes);
    book->cmdIndDelete_Click();
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Delete "_s + last);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"This will delete all selected individuals. \r\nAre you sure you wish to proceed?"_s);
    EXPECT_EQ(count(u"select count(*) as n from Person where PersonNumber = %1"_s.arg(lastKey)), 0);
    ASSERT_EQ(book->lstPersons->count(), 2);
    EXPECT_EQ(book->lstPersons->currentRow(), 1);
}


// ---- The listing after a save ---------------------------------------------

// The lines of a listing, each with its key.
QStringList keyedLines(const QList<ListingEntry>& entries)
{
    // Households can have the same line text, as 1 and 4 do below. With the key added, as in
    // "text#1" and "text#4", two such lines in the wrong order are still noticed.
    QStringList lines;
    for (const ListingEntry& entry : entries)
        lines.append(entry.text + u'#' + QString::number(entry.roofNumber));
    return lines;
}

// Reads the model line by line, so that the window's listing and a fresh read are compared in the
// same form.
QStringList keyedLines(const ListingModel& model)
{
    QList<ListingEntry> entries;
    for (int row = 0; row < model.count(); ++row)
        entries.append(model.entry(row));
    return keyedLines(entries);
}

// The box texts of a household.
using Boxes = QList<std::pair<QString, QString>>;

// The fields of the Office lines, each sort order's leading one.
Boxes officeFields(const QString& prefix)
{
    // The prefix leads in each field, so one letter moves a household in whichever of these the
    // listing is sorted by: "A" gives "A Elm", "Aville", "A000" and so on.
    return {{u"txtAddress1"_s, prefix + u" Elm"_s}, {u"txtCity"_s, prefix + u"ville"_s},
            {u"txtCountry"_s, prefix + u"land"_s},  {u"txtJobTitle"_s, prefix + u" Clerk"_s},
            {u"txtState"_s, prefix + u"S"_s},       {u"txtZip"_s, prefix + u"000"_s}};
}

// The listing after the window's own saves and deletes: every line where a
// fresh fill puts it, in each sort order and under a type filter, the count
// caption, and the saved household current and alone selected.
class OfficeSavedListing : public OfficeRecords, public ::testing::WithParamInterface<int>
{
protected:
    // Two households alike in every field a line shows (1 and 4), a company,
    // an accented name.
    void addHouseholds()
    {
        // Household 3 has no type and 4 has both, so the type filter later shows a known part of
        // them.
        addType(3, u"Friends"_s);
        addType(7, u"Work"_s);
        const test::Columns smith{{u"FirstName"_s, text("Ann")},   {u"LastName"_s, text("Smith")},
                                  {u"Address1"_s, text("5 Oak")},  {u"City"_s, text("Boston")},
                                  {u"Country"_s, text("USA")},     {u"JobTitle"_s, text("Cook")},
                                  {u"State"_s, text("MA")},        {u"Zip"_s, text("02100")}};
        addRoof(1, smith, {3});
        addRoof(2, {{u"Company"_s, text("Acme")}, {u"City"_s, text("Austin")}}, {3});
        addRoof(3, {{u"FirstName"_s, text("Carl")}, {u"LastName"_s, text("Young")},
                    {u"City"_s, text("Denver")}, {u"Zip"_s, text("80200")}});
        addRoof(4, smith, {3, 7});
        addRoof(5, {{u"FirstName"_s, text("Émile")}, {u"LastName"_s, text("Zola")},
                    {u"Company"_s, text("Éditions")}, {u"City"_s, text("Łódź")}},
                {7});
    }

    static void choose(AddressBookOE* book, int32_t roof)
    {
        // Clearing first leaves the chosen line alone selected. The line is looked up by key,
        // because earlier saves may have moved it.
        book->lstAddressBook->clearSelection();
        book->SelectListing(book->listing->rowOfRoof(roof));
        ASSERT_EQ(book->listing->entry(book->listIndex()).roofNumber, roof);
    }

    // Types into the boxes of the household being edited, ticks its types
    // when asked (-1 ticks none) and presses OK; returns the saved key.
    static int32_t typeAndSave(AddressBookOE* book, const Boxes& boxes,
                               std::optional<int32_t> types = std::nullopt)
    {
        for (const auto& [box, value] : boxes)
            book->setTextOf(box, value);
        // Has to come before OK, since the picker is unloaded when the edit ends. Without a type
        // given, the ticks stay as the edit opened them.
        if (types)
            loadedTypesSelection()->lstTypes->tickOnly(*types);
        click(book, u"cmdOK(0)"_s);
        // After a save the key box holds the stored key, which for an added household is the new
        // one.
        return book->textOf(u"txtRoofNumber"_s).toInt();
    }

    int32_t change(AddressBookOE* book, int32_t roof, const Boxes& boxes,
                   std::optional<int32_t> types = std::nullopt)
    {
        choose(book, roof);
        click(book, u"cmdChange(0)"_s);
        return typeAndSave(book, boxes, types);
    }

    int32_t add(AddressBookOE* book, const Boxes& boxes)
    {
        click(book, u"cmdAdd(0)"_s);
        return typeAndSave(book, boxes);
    }

    // The listing as a fresh fill under the window's filter and sort order
    // makes it, the count caption, and the line of `roof` current and alone
    // selected (for 0: the first line current and none selected).
    static void expectAsFreshFill(AddressBookOE* book, int32_t roof)
    {
        const int32_t filter = book->cmbShowTypes->currentData().toInt();
        // The reference is read from the database with the window's own filter and sort order, so
        // a line that the window moved by itself is held against a full read.
        const QList<ListingEntry> fresh =
            readListing(MainDatabase, filter, book->cmbSortBy->currentText());
        EXPECT_EQ(keyedLines(*book->listing), keyedLines(fresh));
        EXPECT_EQ(book->textOf(u"lblAddressListings"_s), listingsCountCaption(int(fresh.size())));
        // The title lists as a fresh read gives them.
        auto* titles = qobject_cast<QComboBox*>(book->control(u"cmbTitle"_s));
        // Saves also bring titles into use or out of it, as "Capt." below, so the combo must
        // follow the database too.
        QStringList listed;
        for (int i = 0; i < titles->count(); ++i)
            listed.append(titles->itemText(i));
        EXPECT_EQ(listed, titlesInUse(MainDatabase));
        // Must stop here when no line is current; the lines below would otherwise ask the listing
        // for entry -1.
        ASSERT_GE(book->listIndex(), 0);
        // 0 stands for a saved household that the filter no longer shows, so there is no line of
        // its own to select.
        if (roof == 0) {
            EXPECT_EQ(book->listIndex(), 0);
            EXPECT_TRUE(book->selectedListings().isEmpty());
        } else {
            EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, roof);
            EXPECT_EQ(book->selectedListings(), QList<int>{book->listIndex()});
            EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), QString::number(roof));
        }
    }
};

// In each sort order: lines that move up, move down, stay, become equal to
// others, new households first and last, a delete, and under a type filter
// a household whose types no longer match.
TEST_P(OfficeSavedListing, EveryLineStandsWhereAFreshFillPutsIt)
{
    addHouseholds();
    // The sort order is stored as an option before the window is made, which takes it up while
    // loading.
    SetNOption(525, GetParam());
    AddressBookOE* book = registerOfficeAddressBook();
    ASSERT_EQ(book->cmbSortBy->currentIndex(), GetParam());
    {
        SCOPED_TRACE("moves up");
        // Young becomes Abbot, and the prefix "A" moves the other sort fields up with it.
        change(book, 3,
               Boxes{{u"txtLast"_s, u"Abbot"_s}, {u"cmbTitle"_s, u"Capt."_s}} + officeFields(u"A"_s));
        expectAsFreshFill(book, 3);
    }
    {
        SCOPED_TRACE("moves down");
        change(book, 2, Boxes{{u"txtCompany"_s, u"Zenith"_s}, {u"cmbTitle"_s, u"Dr."_s}}
                            + officeFields(u"Z"_s));
        expectAsFreshFill(book, 2);
    }
    {
        SCOPED_TRACE("stays");
        // Only the notes change, so the line must keep its place and still be selected.
        change(book, 1, {{u"txtNotes"_s, u"seen"_s}});
        expectAsFreshFill(book, 1);
    }
    {
        SCOPED_TRACE("equal to two others");
        // Household 3 now matches 1 and 4 in the shown fields, so the order among equals is put to
        // the test. Emptying its title must also take "Capt." out of the title lists.
        change(book, 3,
               {{u"txtName"_s, u"Ann"_s}, {u"txtLast"_s, u"Smith"_s}, {u"cmbTitle"_s, QString()},
                {u"txtAddress1"_s, u"5 Oak"_s},
                {u"txtCity"_s, u"Boston"_s}, {u"txtCountry"_s, u"USA"_s},
                {u"txtJobTitle"_s, u"Cook"_s}, {u"txtState"_s, u"MA"_s}, {u"txtZip"_s, u"02100"_s}});
        expectAsFreshFill(book, 3);
    }
    {
        SCOPED_TRACE("new first");
        // "Aal" and the prefix "0" put the household ahead of the others, and its key follows the
        // largest one: 5 + 1 = 6.
        const int32_t first = add(book, Boxes{{u"txtName"_s, u"Al"_s}, {u"txtLast"_s, u"Aal"_s}}
                                            + officeFields(u"0"_s));
        EXPECT_EQ(first, 6);
        expectAsFreshFill(book, first);
    }
    {
        SCOPED_TRACE("new last");
        const int32_t last =
            add(book, Boxes{{u"txtCompany"_s, u"Zzyzx"_s}} + officeFields(u"Zz"_s));
        expectAsFreshFill(book, last);
    }
    {
        SCOPED_TRACE("deleted");
        choose(book, 4);
        scriptedPrompts().answer(vbYes);
        click(book, u"cmdDelete(0)"_s);
        // Compared here directly, because expectAsFreshFill also demands a certain current line,
        // which isn't the point of this step.
        const QList<ListingEntry> fresh =
            readListing(MainDatabase, AllAddressTypes, book->cmbSortBy->currentText());
        EXPECT_EQ(keyedLines(*book->listing), keyedLines(fresh));
        // Five households to begin with, two added and one deleted make 6.
        EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"6 Total Listings"_s);
        EXPECT_EQ(book->listing->rowOfRoof(4), -1);
    }
    {
        SCOPED_TRACE("no longer of the type shown");
        book->cmbShowTypes->setCurrentIndex(book->cmbShowTypes->findData(3));
        ASSERT_EQ(book->listing->count(), 2);   // Smith, Ann 1 and Zenith 2
        // Type 3 is replaced by 7, so Smith drops out of the listing under filter 3 as a result of
        // its own save. Zenith alone is left, and the caption changes to the singular.
        change(book, 1, {{u"txtCity"_s, u"Salem"_s}}, 7);
        expectAsFreshFill(book, 0);
        EXPECT_EQ(book->listing->rowOfRoof(1), -1);
        EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"1 Total Listing"_s);
    }
    {
        SCOPED_TRACE("added under the type shown");
        // The filter presets type 3 for the new household, so it must appear in the filtered
        // listing at once.
        const int32_t added = add(book, {{u"txtName"_s, u"Bo"_s}, {u"txtLast"_s, u"Best"_s}});
        expectAsFreshFill(book, added);
    }
}

// Range leaves out its end, so this runs the sort orders 0 to 7.
INSTANTIATE_TEST_SUITE_P(SortOrders, OfficeSavedListing, ::testing::Range(0, 8),
                         [](const auto& info) {
                             // Test names may not contain spaces, so they are taken out of the
                             // sort field's caption.
                             return QString(listingSortFields().at(info.param)).remove(u' ').toStdString();
                         });

} // namespace
} // namespace pendrel

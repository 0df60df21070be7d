// The Home address-book window driven offscreen on a fixture database: load
// and frame, listing and navigation, modes and locking, display, the edit
// states of households and individuals, address types and deletes.

#include "tests/support/addressbookfixture.h"

#include "addressbook/common/dialnumber.h"
#include "addressbook/common/windowframe.h"
#include "addressbook/home/addressbook.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/home/hometypepicker.h"
#include "addressbook/tests/letterjumpcases.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typeshost.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/options/options.h"
#include "foundation/windows/formcontrol.h"
#include "platform/dao/recordset.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

class HomeWindow : public test::HomeDatabase
{
protected:
    void SetUp() override
    {
        test::HomeDatabase::SetUp();
        installHomeTypePicker(nullptr);
        setStandInPickerDialog({});
        setAddressTypeEditor({});
        AddressBook::setListByWarning({});
        // SearchFound reads these two variables, so a result left by an earlier test would steer
        // the window of this one.
        FoundRoofNumber = 0;
        FoundPersonName.clear();
    }
    void TearDown() override
    {
        test::HomeDatabase::TearDown();
        // Registering the window leaves it behind as find target and types host. Both are emptied
        // so that the next test does not reach a window that belonged to this one.
        setFindTarget(FindEdition::Home, {});
        setTypesHost(false, {});
        installHomeTypePicker(nullptr);
        setStandInPickerDialog({});
        setAddressTypeEditor({});
        AddressBook::setListByWarning({});
        // Queued answers must be used up. A test that queues an answer therefore also proves that
        // the question was asked.
        EXPECT_EQ(scriptedPrompts().pending(), 0);
    }

    static int px(double twips) { return twipsToPixels(twips); }

    // The window belongs to Forms, and the pointer is only borrowed: a test that wants it gone
    // calls Forms::unload. Events are run once so that work posted during the load is done before
    // the test looks.
    AddressBook* load()
    {
        auto* book = Forms::create<AddressBook>();
        DoEvents();
        return book;
    }

    // Read from the model and not from the painted view, so the size of the window has no effect
    // on the result.
    static QStringList lines(const AddressBook* book)
    {
        QStringList texts;
        for (int row = 0; row < book->listing->count(); ++row)
            texts.append(book->listing->entry(row).text);
        return texts;
    }

    static QStringList persons(const AddressBook* book)
    {
        QStringList texts;
        for (int i = 0; i < book->lstPersons->count(); ++i)
            texts.append(book->lstPersons->item(i)->text());
        return texts;
    }

    // A click on a disabled button does nothing in Qt, while a hidden one still reacts. The cast
    // is unchecked, so the name has to be that of a push button.
    static void click(AddressBook* book, const QString& name)
    {
        static_cast<QPushButton*>(book->control(name))->click();
    }

    static void type(AddressBook* book, const QString& name, const QString& text)
    {
        book->setTextOf(name, text);
    }

    // The row is a position in the listing as now filtered and sorted, not a household key. With
    // the three families under all types, row 1 is household 2.
    static void chooseListing(AddressBook* book, int row)
    {
        book->lstAddressBook->setCurrentIndex(book->listing->index(row));
    }

    // A combo box signals only a change of index, so choosing the entry already shown starts
    // nothing. A missing text ends this helper but not the test.
    static void chooseCombo(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }

    static qint64 rows(const QString& sql)
    {
        dao::Recordset rs = MainDatabase.openRecordset(sql, dao::RecordsetType::Snapshot);
        qint64 n = 0;
        for (; !rs.eof(); rs.moveNext())
            ++n;
        return n;
    }

    static QList<int> typesOf(int roof)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofType from RoofTypeAssignment where RoofNumber = ? order by RoofType"_s,
            dao::RecordsetType::Snapshot, {roof});
        QList<int> types;
        for (; !rs.eof(); rs.moveNext())
            types.append(int(rs.field(u"RoofType"_s).toLongLong()));
        return types;
    }

    // Adams (no type), Brown...Anne Brown (Friends) with two individuals,
    // Young (Family and Friends).
    void addFamilies()
    {
        addType(3, u"Friends"_s);
        addType(7, u"Family"_s);
        // The phone is two spaces, so the number to dial must come from the cell. List By equals
        // the name, and the anniversary has no year.
        addRoof(1, {{u"RoofName"_s, text("Adams")}, {u"sortName"_s, text("Adams")},
                    {u"Phone"_s, text("  ")}, {u"Cell"_s, text("555-2000")},
                    {u"Anniversary"_s, date(3964, 3, 7)}},
                {0});
        addRoof(2, {{u"RoofName"_s, text("Anne Brown")}, {u"sortName"_s, text("Brown")},
                    {u"City"_s, text("Boston")}, {u"Phone"_s, text("555-1000")},
                    {u"Anniversary"_s, date(1990, 3, 7)}},
                {3});
        // The links are written as 7, 3, so the reading order of typesOf and the order by
        // description can both be told from the order of writing or of keys.
        addRoof(3, {{u"RoofName"_s, text("Young")}, {u"sortName"_s, text("Young")}}, {7, 3});
        // Born on 5 July 1984, one day after the fixed today of 4 July, so the age is still 41 and
        // not 42.
        addPerson(2, 10, {{u"FirstName"_s, text("Anne")}, {u"LastName"_s, text("Brown")},
                          {u"BirthDate"_s, date(1984, 7, 5)}});
        addPerson(2, 11, {{u"FirstName"_s, text("Tom")}, {u"BirthDate"_s, date(3964, 8, 19)}});
    }
};

// ---- Load and frame -----------------------------------------------------

TEST_F(HomeWindow, LoadsCentredAtNinetyPercentInBrowseMode)
{
    addFamilies();
    AddressBook* book = load();
    EXPECT_TRUE(book->isVisible());
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    EXPECT_EQ(lines(book),
              (QStringList{u"Adams"_s, u"Brown...Anne Brown"_s, u"Young"_s}));
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"3 Total Listings"_s);
    // Nobody has chosen a line yet: loading makes the first one current and shows it.
    EXPECT_EQ(book->CurrentRoofNumber, 1);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Adams"_s);

    const QSize client = mainClientSize(book);
    const int width = pixelsToTwips(client.width());
    const int height = pixelsToTwips(client.height());
    // Sizes are whole pixels, so the way back to twips is not exact and the comparison allows 30
    // twips.
    EXPECT_NEAR(pixelsToTwips(book->width()), 0.9 * width, 30);
    EXPECT_NEAR(pixelsToTwips(book->height()), 0.9 * height, 30);
    EXPECT_NEAR(pixelsToTwips(book->x()), 0.05 * width, 30);

    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtName"_s)));
    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtFirstName"_s)));
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdAdd"_s));
    EXPECT_EQ(book->cancelButton(), nullptr);
    EXPECT_FALSE(book->control(u"cmdIndOK"_s)->isVisibleTo(book));
    EXPECT_EQ(book->HelpContextID, 2090);
    EXPECT_EQ(WidthRatio > 0, true);
}

TEST_F(HomeWindow, LoadsAtStoredPlaceSizeAndState)
{
    addFamilies();
    // The options are read while the window loads, so they are set first. The negative top (700)
    // and left (701) become 0, state 1 must not bring the window up minimised, and 517 is the type
    // last shown.
    SetNOption(700, -300);
    SetNOption(701, -5);
    SetNOption(702, 9000);
    SetNOption(703, 6600);
    SetNOption(710, 1);
    SetNOption(517, 3);
    AddressBook* book = load();
    EXPECT_EQ(book->pos(), QPoint(0, 0));
    EXPECT_EQ(book->size(), QSize(px(9000), px(6600)));
    EXPECT_FALSE(book->isMinimized());
    // The remembered type is shown.
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"Friends"_s);
    EXPECT_EQ(lines(book), (QStringList{u"Brown...Anne Brown"_s, u"Young"_s}));

    Forms::unload(book);
    // Set only after the unload, because unloading can write the window's own state to option 710.
    SetNOption(710, 2);
    book = load();
    EXPECT_TRUE(book->isMaximized());
}

TEST_F(HomeWindow, CloseIsRefusedAndUnloadSavesPlace)
{
    AddressBook* book = load();
    // A plain close leaves the window loaded. It goes only through Forms::unload, here with the
    // mode used when the main window ends.
    book->close();
    EXPECT_TRUE(book->isFormLoaded());
    book->setGeometry(px(600), px(450), px(9000), px(7500));
    ASSERT_TRUE(Forms::unload(book, UnloadMode::MdiParent));
    // Option 700 holds the top and 701 the left, the reverse of the order in setGeometry. The
    // values are in twips, so the pixels have to be turned back.
    EXPECT_EQ(GetNOption(700, 0), 450);
    EXPECT_EQ(GetNOption(701, 0), 600);
    EXPECT_EQ(GetNOption(702, 0), 9000);
    EXPECT_EQ(GetNOption(703, 0), 7500);
    // The fallback of -1 tells a stored 0 from an option that was not written.
    EXPECT_EQ(GetNOption(710, -1), 0);
}

TEST_F(HomeWindow, TimerKeepsMinimumSizeAndFitsTheMainArea)
{
    AddressBook* book = load();
    auto* timer = book->findChild<ResizeTimer*>(u"TimerResize"_s);
    ASSERT_NE(timer, nullptr);
    book->setGeometry(40, 30, 300, 450);
    // Fired by hand, so the test does not wait for the interval. Each side has its own minimum: a
    // width of 300 becomes 500, while the height of 450 is above 400 and stays.
    timer->fire();
    EXPECT_EQ(book->size(), QSize(500, 450));
    book->resize(520, 200);
    timer->fire();
    EXPECT_EQ(book->size(), QSize(520, 400));

    const QSize client = mainClientSize(book);
    // During start-up the timer must leave a window that is too wide alone. Once the flag is down,
    // the same width is cut to the main area and the left edge moves to 0.
    StartupInProgress = true;
    book->setGeometry(40, 30, client.width() + 50, 450);
    timer->fire();
    EXPECT_EQ(book->width(), client.width() + 50);
    StartupInProgress = false;
    // Kept for the last check: fitting the width must not move the window up or down.
    const int top = book->y();
    timer->fire();
    EXPECT_EQ(book->width(), client.width());
    EXPECT_EQ(book->x(), 0);
    EXPECT_EQ(book->y(), top);
}

TEST_F(HomeWindow, AltZAloneShowsTheDebugLog)
{
    AddressBook* book = load();
    // The log is one shared window, so it is hidden before the test to get a known start and again
    // afterwards.
    frmDebug::instance()->hide();
    for (auto shift : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                       Qt::ShiftModifier | Qt::AltModifier, Qt::ControlModifier | Qt::AltModifier})
        book->Form_KeyUp(Qt::Key_Z, shift);
    EXPECT_FALSE(frmDebug::instance()->isVisible());
    // Alt has to be the only modifier: Shift with Alt and Ctrl with Alt did nothing above.
    book->Form_KeyUp(Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(frmDebug::instance()->isVisible());
    frmDebug::instance()->hide();
}

TEST_F(HomeWindow, LetterButtonsStandBesideTheListing)
{
    AddressBook* book = load();
    const QRect list = book->lstAddressBook->geometry();
    // Buttons 0 to 12 stand left of the listing and 13 to 25 right of it, so 0 and 13 are the two
    // top ones and 12 the lowest on the left.
    QWidget* a = book->control(u"cmdAtoZ(0)"_s);
    QWidget* n = book->control(u"cmdAtoZ(13)"_s);
    QWidget* m = book->control(u"cmdAtoZ(12)"_s);
    EXPECT_NEAR(a->y(), list.y(), 1);
    EXPECT_NEAR(n->y(), list.y(), 1);
    EXPECT_LT(a->x(), list.x());
    EXPECT_GT(n->x(), list.right());
    // The height is shared out in whole steps, so the last button may end a little above the
    // listing's lower edge.
    EXPECT_NEAR(m->geometry().bottom(), list.bottom(), 3);
}

// ---- Listing and navigation ---------------------------------------------

TEST_F(HomeWindow, FilterChoosesListingsCountAndOption)
{
    addFamilies();
    addType(9, u"Unused"_s);
    AddressBook* book = load();
    chooseCombo(book->cmbShowTypes, u"No Types Assigned"_s);
    EXPECT_EQ(lines(book), QStringList{u"Adams"_s});
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"1 Total Listing"_s);
    // The filter is remembered at once: 0 for no types, otherwise the type's number. The fallback
    // of -5 is a value not stored here, so a missing option would show.
    EXPECT_EQ(GetNOption(517, -5), 0);

    chooseCombo(book->cmbShowTypes, u"Family"_s);
    EXPECT_EQ(lines(book), QStringList{u"Young"_s});
    // The household shown before is not in this list, so the first line of the new one becomes
    // current.
    EXPECT_EQ(book->CurrentRoofNumber, 3);

    // A type without households shows the empty view.
    chooseCombo(book->cmbShowTypes, u"Unused"_s);
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"0 Total Listings"_s);
    EXPECT_EQ(book->textOf(u"txtName"_s), QString());
    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtName"_s)));
    // These commands need a household and disappear with the last one. Adding stays possible, as
    // the next check shows.
    for (const QString& name : {u"cmdChange"_s, u"cmdDelete"_s, u"cmdIndAdd"_s,
                                u"cmdIndChange"_s, u"cmdIndDelete"_s})
        EXPECT_FALSE(book->control(name)->isVisibleTo(book)) << name.toStdString();
    EXPECT_TRUE(book->control(u"cmdAdd"_s)->isVisibleTo(book));
    EXPECT_EQ(GetNOption(517, -5), 9);
}

TEST_F(HomeWindow, LetterJumpsToTheFirstLineAtOrAfterTheLetter)
{
    addRoof(1, {{u"RoofName"_s, text("Adams")}, {u"sortName"_s, text("Adams")}});
    addRoof(2, {{u"RoofName"_s, text("Anne Brown")}, {u"sortName"_s, text("Brown")}});
    addRoof(3, {{u"RoofName"_s, text("Young")}, {u"sortName"_s, text("Young")}});
    addRoof(4, {{u"RoofName"_s, text("7 Oaks")}, {u"sortName"_s, text("7 Oaks")}});
    AddressBook* book = load();
    // Digits sort before letters, so household 4 is the first line. The jump to A must pass over
    // it.
    ASSERT_EQ(lines(book).first(), u"7 Oaks"_s);
    // Button 0 is A. C (2) has no line of its own and goes on to Young, Z (25) lies behind every
    // line and ends on the last one, and A and B find Adams and Brown.
    const struct
    {
        int button;
        int roof;
    } jumps[] = {{2, 3}, {25, 3}, {0, 1}, {1, 2}};
    for (const auto& jump : jumps) {
        click(book, u"cmdAtoZ(%1)"_s.arg(jump.button));
        EXPECT_EQ(book->CurrentRoofNumber, jump.roof) << jump.button;
        EXPECT_EQ(book->selectedListings().size(), 1);
    }
    // The row is far beyond the end. Household 2 is current after the last jump, so the 3 below
    // shows that the last line was taken and the call was not simply dropped.
    book->SelectListing(99);
    EXPECT_EQ(book->CurrentRoofNumber, 3);
}

TEST_F(HomeWindow, LetterButtonsJumpInTheListingsOrder)
{
    for (const test::LetterJumpListing& listing : test::letterJumpListings()) {
        SCOPED_TRACE(listing.names.join(u'|').toStdString());
        // Each round starts from empty tables, so the numbering from 1 does not meet keys of the
        // round before.
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        int number = 0;
        for (const QString& name : listing.names)
            addRoof(++number, {{u"RoofName"_s, dao::Value(name)}, {u"sortName"_s, dao::Value(name)}});
        AddressBook* book = load();
        // The names in the table must already be in the listing's order. If not, the jumps below
        // would be checked against the wrong lines.
        ASSERT_EQ(lines(book), listing.names);
        for (const test::LetterJump& jump : listing.jumps) {
            // The distance from A is the button's number, so D gives 3.
            click(book, u"cmdAtoZ(%1)"_s.arg(jump.letter.unicode() - u'A'));
            EXPECT_EQ(book->textOf(u"txtName"_s), jump.line) << QString(jump.letter).toStdString();
        }
        // The window has to go before the next names are stored, so that the next load fills a new
        // listing.
        Forms::unload(book, UnloadMode::Code);
    }
}

TEST_F(HomeWindow, ClickShowsHouseholdWithoutRebuildingTheListing)
{
    addFamilies();
    AddressBook* book = load();
    // Filling the listing anew would reset the model, so a count of 0 after the click proves that
    // only the details changed.
    QSignalSpy resets(book->listing, &QAbstractItemModel::modelReset);
    chooseListing(book, 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(book->CurrentRoofNumber, 2);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Anne Brown"_s);
    EXPECT_EQ(persons(book), (QStringList{u"Anne Brown"_s, u"Tom"_s}));
    EXPECT_TRUE(book->control(u"cmdIndChange"_s)->isEnabled());
    chooseListing(book, 0);
    // Adams has no individuals: the button is disabled but still shown, unlike in the empty view,
    // where it is hidden.
    EXPECT_FALSE(book->control(u"cmdIndChange"_s)->isEnabled());
    EXPECT_TRUE(book->control(u"cmdIndChange"_s)->isVisibleTo(book));
}

TEST_F(HomeWindow, SearchFoundSelectsHouseholdAndIndividual)
{
    addFamilies();
    SetNOption(517, 0);
    AddressBook* book = load();
    ASSERT_EQ(lines(book), QStringList{u"Adams"_s});

    // 0 means that the search found nothing, and the filter must then stay as it is.
    FoundRoofNumber = 0;
    book->SearchFound();
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"No Types Assigned"_s);

    // Household 2 has a type and is not listed under this filter. The window has to turn to all
    // types first, which also stores -1 in option 517, and can then select the line and the
    // person.
    FoundRoofNumber = 2;
    FoundPersonName = u"Tom"_s;
    book->SearchFound();
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    EXPECT_EQ(GetNOption(517, -5), -1);
    EXPECT_EQ(book->CurrentRoofNumber, 2);
    EXPECT_EQ(book->selectedListings(), QList<int>{1});
    EXPECT_EQ(book->lstPersons->currentItem()->text(), u"Tom"_s);
    EXPECT_EQ(book->CurrentPersonNumber, 11);
    EXPECT_EQ(book->textOf(u"txtFirstName"_s), u"Tom"_s);

    FoundRoofNumber = 3;
    // With no person's name only the household is selected.
    FoundPersonName.clear();
    book->SearchFound();
    EXPECT_EQ(book->CurrentRoofNumber, 3);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Young"_s);
}

TEST_F(HomeWindow, SearchFoundReloadsForAHouseholdAddedMeanwhile)
{
    addFamilies();
    AddressBook* book = load();
    // Stored after the listing was filled, so the window does not know it. SearchFound has to read
    // the listing again before it can select the line.
    addRoof(8, {{u"RoofName"_s, text("Newman")}, {u"sortName"_s, text("Newman")}});
    FoundRoofNumber = 8;
    book->SearchFound();
    EXPECT_EQ(book->CurrentRoofNumber, 8);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Newman"_s);
}

TEST_F(HomeWindow, RegisteredWithFindAndTheTypeWindows)
{
    addFamilies();
    // Option 51 set to 1 keeps the List By warning away, so that OK saves without asking.
    SetNOption(51, 1);
    // Registering also loads the window, which is why it is looked up by name below instead of
    // being created with load.
    registerHomeAddressBook();
    FindTarget* target = findTarget(FindEdition::Home);
    ASSERT_NE(target, nullptr);
    auto* book = qobject_cast<AddressBook*>(Forms::find(u"AddressBook"_s));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(typesHost(), static_cast<TypesHost*>(book));

    chooseListing(book, 1);
    EXPECT_EQ(book->selectedRoofNumbers(), QList<int32_t>{2});
    // Starting a change loads the picker without showing it. It holds the ticks of the edit from
    // here until OK or Cancel.
    click(book, u"cmdChange"_s);
    frmTypesSelection* picker = loadedTypesSelection();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(picker->lstTypes->tickedTypes(), QList<int32_t>{3});

    // The user ticks Family as well in the picker and presses OK.
    QTimer::singleShot(0, picker, [picker] {
        picker->lstTypes->addTick(7);
        picker->OKButton->click();
    });
    // This choice opens the picker and returns only when it is closed. The ticks and the OK
    // therefore had to be queued before it.
    chooseCombo(book->cmbTypes, u"Multiple Types"_s);
    EXPECT_EQ(picker->lblDName->text(), u"Anne Brown"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(typesOf(2), (QList<int>{3, 7}));
    // The picker is asked for only after the waiting events have run, since its removal may be one
    // of them.
    DoEvents();
    EXPECT_EQ(loadedTypesSelection(), nullptr);
}

// ---- Modes and locking --------------------------------------------------

TEST_F(HomeWindow, ModesSetFramesButtonsAndHelp)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    // isVisibleTo asks whether the control would show within the window, so a control in a hidden
    // frame counts as hidden too.
    auto visible = [&](const QString& name) { return book->control(name)->isVisibleTo(book); };

    book->Configure(u"Detail"_s);
    EXPECT_FALSE(visible(u"frAddressListings"_s));
    EXPECT_FALSE(visible(u"frIndividuals"_s));
    EXPECT_TRUE(visible(u"LabelHint1"_s));
    EXPECT_TRUE(visible(u"lblHelp"_s));
    // The details frame is taller while a household is edited, 4695 against 4090 in the normal
    // view, both scaled by the ratio that belongs to the window's height.
    EXPECT_EQ(book->control(u"frAddressDetails"_s)->height(), px(4695 * HeightRatio));
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdOK"_s));
    EXPECT_EQ(book->cancelButton(), book->control(u"cmdCancel"_s));
    EXPECT_EQ(book->HelpContextID, 2095);

    book->Configure(u"Individual"_s);
    EXPECT_FALSE(visible(u"frAddressDetails"_s));
    EXPECT_TRUE(visible(u"cmdIndOK"_s));
    EXPECT_FALSE(visible(u"cmdIndAdd"_s));
    EXPECT_FALSE(book->lstPersons->isEnabled());
    EXPECT_EQ(book->textOf(u"LabelRoofname"_s), u"Individuals for: Anne Brown"_s);
    // OK takes a place in the row of the hidden Add button: its own left position, scaled by
    // width, and the same top.
    EXPECT_EQ(book->control(u"cmdIndOK"_s)->x(), px(3840 * WidthRatio));
    EXPECT_EQ(book->control(u"cmdIndOK"_s)->y(), book->control(u"cmdIndAdd"_s)->y());
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdIndOK"_s));
    EXPECT_EQ(book->HelpContextID, 2100);

    // Mode names are matched exactly. The small "n" is no mode, so the layout for individuals
    // stays until "Normal" is asked for.
    book->Configure(u"normal"_s);
    EXPECT_TRUE(visible(u"cmdIndOK"_s));
    book->Configure(u"Normal"_s);
    EXPECT_FALSE(visible(u"cmdIndOK"_s));
    EXPECT_TRUE(visible(u"frAddressListings"_s));
    EXPECT_EQ(book->control(u"frAddressDetails"_s)->height(), px(4090 * HeightRatio));
    // The cancel button of the last edit layout stays set here, whereas a window just loaded has
    // none.
    EXPECT_EQ(book->cancelButton(), book->control(u"cmdIndCancel"_s));
}

TEST_F(HomeWindow, ModifyControlsLocksColoursAndOverlay)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    auto* name = static_cast<QLineEdit*>(book->control(u"txtName"_s));
    // In the locked state a text box covers the types combo and shows its text. It is 40 twips
    // narrower than the combo, and unlocking swaps the two.
    auto* types = book->control(u"txtTypes"_s);
    EXPECT_TRUE(name->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 210));
    EXPECT_TRUE(types->isVisibleTo(book));
    EXPECT_FALSE(book->cmbTypes->isVisibleTo(book));
    EXPECT_EQ(types->width(), book->cmbTypes->width() - px(40));
    EXPECT_FALSE(book->control(u"CommandMultiTypes"_s)->isEnabled());
    EXPECT_TRUE(book->control(u"txtNameEmail"_s)->font().underline());

    // With both flags false the frame is unlocked and keeps its text. With both true, further
    // down, it is locked and emptied, and Add is the default button again.
    book->ModifyControls(AddressDetailsFrame, false, false);
    EXPECT_FALSE(name->isReadOnly());
    EXPECT_EQ(name->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(name->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_FALSE(types->isVisibleTo(book));
    EXPECT_TRUE(book->control(u"CommandMultiTypes"_s)->isEnabled());
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdOK"_s));
    EXPECT_EQ(name->text(), u"Anne Brown"_s);

    // Clearing either frame empties the age.
    ASSERT_FALSE(book->textOf(u"lblAge"_s).isEmpty());
    book->ModifyControls(AddressDetailsFrame, true, true);
    EXPECT_EQ(book->textOf(u"lblAge"_s), QString());
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(book->cmbTypes->currentIndex(), 0);
    EXPECT_EQ(book->defaultButton(), book->control(u"cmdAdd"_s));
}

// ---- Display -----------------------------------------------------------

TEST_F(HomeWindow, HouseholdDisplayShowsTypesDatesAndDialNumber)
{
    addFamilies();
    AddressBook* book = load();
    // Adams: no type, List By equal to the name, year-less date, blank phone.
    EXPECT_EQ(book->textOf(u"txtTypes"_s), u"No Types Assigned"_s);
    // Tag holds the index of the types combo as text: 0 for no types, the position of a single
    // type, and the last but one entry for several.
    EXPECT_EQ(book->Tag, u"0"_s);
    EXPECT_EQ(book->textOf(u"txtSortName"_s), QString());
    EXPECT_EQ(book->textOf(u"txtAnniversary"_s), u"3/7"_s);
    EXPECT_EQ(DialNumber, u"555-2000"_s);

    chooseListing(book, 1);
    EXPECT_EQ(book->textOf(u"txtTypes"_s), u"Friends"_s);
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->findText(u"Friends"_s)));
    // One type is named by the text itself, so there is no tool tip. With several the text says
    // only "Multiple Types" and the tip lists them.
    EXPECT_EQ(book->control(u"txtTypes"_s)->toolTip(), QString());
    EXPECT_EQ(book->textOf(u"txtSortName"_s), u"Brown"_s);
    EXPECT_EQ(book->textOf(u"txtAnniversary"_s), u"3/7/1990"_s);
    EXPECT_EQ(DialNumber, u"555-1000"_s);

    chooseListing(book, 2);
    EXPECT_EQ(book->textOf(u"txtTypes"_s), u"Multiple Types"_s);
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->count() - 2));
    EXPECT_EQ(book->control(u"txtTypes"_s)->toolTip(), u"Family, Friends"_s);
    EXPECT_EQ(book->cmbTypes->toolTip(), u"Family, Friends"_s);
    // Young has no number at all. The variable must be emptied, or Brown's number would still be
    // dialled.
    EXPECT_EQ(DialNumber, QString());
}

TEST_F(HomeWindow, IndividualsShowAgesAndKeepTheCurrentOne)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    EXPECT_EQ(book->CurrentPersonNumber, 10);
    EXPECT_EQ(book->textOf(u"lblAge"_s), u"Age 41"_s);
    EXPECT_EQ(book->textOf(u"txtBirthDate"_s), u"7/5/1984"_s);

    // Tom's birth date has no year. The age shown for Anne must go and not stay beside his name.
    book->lstPersons->setCurrentRow(1);
    EXPECT_EQ(book->CurrentPersonNumber, 11);
    EXPECT_EQ(book->textOf(u"txtBirthDate"_s), u"8/19"_s);
    EXPECT_EQ(book->textOf(u"lblAge"_s), QString());

    // A refresh looks for the person who was current and selects that line again, and does not
    // fall back to the first.
    book->InitializePage();
    EXPECT_EQ(book->lstPersons->currentRow(), 1);
    EXPECT_EQ(book->CurrentPersonNumber, 11);

    // The current individual deleted elsewhere: the first one is shown.
    MainDatabase.execute(u"delete from Person where PersonNumber = 11"_s);
    book->InitializePage();
    EXPECT_EQ(book->CurrentPersonNumber, 10);
    EXPECT_EQ(book->textOf(u"txtFirstName"_s), u"Anne"_s);
}

// ---- Household edits ------------------------------------------------------

TEST_F(HomeWindow, AddHouseholdWithFilterTypeThenOk)
{
    addFamilies();
    SetNOption(51, 1);
    // The filter in force becomes the type offered for a new household, so Friends is set in the
    // combo and ticked in the picker.
    SetNOption(517, 3);
    AddressBook* book = load();
    chooseListing(book, 1);
    click(book, u"cmdAdd"_s);
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
    EXPECT_EQ(book->EditAction, u"A"_s);
    EXPECT_EQ(book->EditTarget, u"R"_s);
    EXPECT_FALSE(AddressBook::isLocked(book->control(u"txtName"_s)));
    EXPECT_EQ(book->textOf(u"txtName"_s), QString());
    EXPECT_EQ(book->cmbTypes->currentText(), u"Friends"_s);
    EXPECT_EQ(homeTypePicker().tickedTypes(), QList<int32_t>{3});

    // Change during the add does nothing.
    type(book, u"txtName"_s, u"  Carter "_s);
    // The button may still be clicked in code while an add is open, so the window itself has to
    // ignore it. Otherwise the typed name would be replaced.
    click(book, u"cmdChange"_s);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"  Carter "_s);

    type(book, u"txtAnniversary"_s, u"12/25"_s);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    // Three households are stored, so the new one is 4. It becomes current and its line shows the
    // trimmed name.
    EXPECT_EQ(book->CurrentRoofNumber, 4);
    EXPECT_EQ(book->listing->entry(book->listIndex()).text, u"Carter"_s);
    EXPECT_EQ(typesOf(4), QList<int>{3});
    // The ticks belong to one edit. Saving drops the picker, so that the next edit starts from
    // stored types.
    EXPECT_FALSE(homeTypePicker().isLoaded());
    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtName"_s)));
    EXPECT_EQ(book->textOf(u"txtAnniversary"_s), u"12/25"_s);
}

TEST_F(HomeWindow, HouseholdValidationAndWarnings)
{
    addFamilies();
    AddressBook* book = load();
    click(book, u"cmdAdd"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"No Types Assigned"_s);

    // Answers are queued before the click, because the message comes up inside it. The checks run
    // in turn: name, date, List By, and last the search for the same name.
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().text, u"Must enter a name!"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Name Not Entered"_s);

    type(book, u"txtName"_s, u"Adams"_s);
    type(book, u"txtAnniversary"_s, u"13/45"_s);
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Important Date Invalid"_s);
    EXPECT_TRUE(scriptedPrompts().asked.last().text.contains(u"8/19/2026"_s));

    // Without List By the warning asks unless option 51 is 1.
    type(book, u"txtAnniversary"_s, QString());
    int asked = 0;
    // An answer of false stops the save: no row is added and the window stays in the add with what
    // was typed.
    AddressBook::setListByWarning([&] {
        ++asked;
        return false;
    });
    click(book, u"cmdOK"_s);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rows(u"select * from Roof"_s), 3);
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);

    SetNOption(51, 1);
    // The message about an existing name only informs. After OK the household is stored all the
    // same, so there are two named Adams.
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(scriptedPrompts().asked.last().text, u"Warning! Name already on database!"_s);
    EXPECT_EQ(rows(u"select * from Roof where RoofName = 'Adams'"_s), 2);
    // Nothing was ticked, and that is stored as the one link to type 0.
    EXPECT_EQ(typesOf(4), QList<int>{0});
}

TEST_F(HomeWindow, ChangeHouseholdThenOkOrCancel)
{
    addFamilies();
    SetNOption(51, 1);
    AddressBook* book = load();
    chooseListing(book, 2);
    click(book, u"cmdChange"_s);
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
    EXPECT_EQ(book->EditAction, u"C"_s);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Young"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    EXPECT_EQ(homeTypePicker().tickedTypes(), (QList<int32_t>{7, 3}));
    // Changing a household unlocks its own boxes only, and those of the individual stay locked.
    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtFirstName"_s)));

    type(book, u"txtName"_s, u"Aaron Young"_s);
    type(book, u"txtSortName"_s, u"Aaron"_s);
    click(book, u"cmdOK"_s);
    // The new List By moves the line to another place. The window must follow the household by its
    // key and not stay on the old row.
    EXPECT_EQ(book->CurrentRoofNumber, 3);
    EXPECT_EQ(book->listing->entry(book->listIndex()).text, u"Aaron...Aaron Young"_s);
    EXPECT_EQ(typesOf(3), (QList<int>{3, 7}));

    click(book, u"cmdChange"_s);
    type(book, u"txtName"_s, u"Dropped"_s);
    click(book, u"cmdCancel"_s);
    // Cancel shows the stored household again, so the text typed over it is lost and the earlier
    // save remains.
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Aaron Young"_s);
    EXPECT_EQ(book->EditTarget, u"X"_s);
    EXPECT_FALSE(homeTypePicker().isLoaded());
}

TEST_F(HomeWindow, CancelAfterAddReturnsToTheListingBefore)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    click(book, u"cmdAdd"_s);
    type(book, u"txtName"_s, u"Never"_s);
    click(book, u"cmdCancel"_s);
    // Cancel goes back to the household that was current before the add, not to the first line.
    EXPECT_EQ(book->CurrentRoofNumber, 2);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Anne Brown"_s);
    EXPECT_EQ(rows(u"select * from Roof"_s), 3);
}

TEST_F(HomeWindow, FailedHouseholdWriteKeepsTheEdit)
{
    addFamilies();
    SetNOption(51, 1);
    AddressBook* book = load();
    click(book, u"cmdAdd"_s);
    // The box has a length limit of its own. It is raised here so that the long name gets as far
    // as the database and fails there.
    static_cast<QLineEdit*>(book->control(u"txtName"_s))->setMaxLength(100);
    type(book, u"txtName"_s, QString(60, u'x'));
    scriptedPrompts().answer(u"Ignore"_s);
    click(book, u"cmdOK"_s);
    // After a failed save the edit stays open with its text, so that the user can shorten the name
    // and try again.
    EXPECT_EQ(book->windowTitle(), u"Add Listing"_s);
    EXPECT_EQ(book->textOf(u"txtName"_s), QString(60, u'x'));
    EXPECT_EQ(rows(u"select * from Roof"_s), 3);
    // No type link may remain under a key whose household was not stored.
    EXPECT_EQ(rows(u"select * from RoofTypeAssignment where RoofNumber not in (1, 2, 3)"_s), 0);
}

// ---- Individual edits -----------------------------------------------------

TEST_F(HomeWindow, AddAndChangeIndividuals)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    click(book, u"cmdIndAdd"_s);
    EXPECT_EQ(book->windowTitle(), u"Add Individual"_s);
    EXPECT_EQ(book->EditTarget, u"I"_s);
    EXPECT_FALSE(book->control(u"frAddressListings"_s)->isVisibleTo(book));

    scriptedPrompts().answer(vbOK);
    // Spaces alone do not count as a first name.
    type(book, u"txtFirstName"_s, u"   "_s);
    click(book, u"cmdIndOK"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"First Name Not Entered"_s);

    type(book, u"txtFirstName"_s, u"Sue"_s);
    type(book, u"txtBirthDate"_s, u"soon"_s);
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdIndOK"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Important Date Invalid"_s);

    type(book, u"txtBirthDate"_s, u"2/3/2000"_s);
    click(book, u"cmdIndOK"_s);
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    // Persons 10 and 11 are stored, so Sue becomes 12. Her birthday in 2026 is past, which gives
    // 2026 - 2000 = 26.
    EXPECT_EQ(book->CurrentPersonNumber, 12);
    EXPECT_EQ(persons(book), (QStringList{u"Anne Brown"_s, u"Tom"_s, u"Sue"_s}));
    EXPECT_EQ(book->lstPersons->currentItem()->text(), u"Sue"_s);
    EXPECT_EQ(book->textOf(u"lblAge"_s), u"Age 26"_s);

    click(book, u"cmdIndChange"_s);
    EXPECT_EQ(book->windowTitle(), u"Change Individual"_s);
    type(book, u"txtLastName"_s, u"Brown"_s);
    click(book, u"cmdIndChange"_s);  // nothing during the change
    EXPECT_EQ(book->textOf(u"txtLastName"_s), u"Brown"_s);
    click(book, u"cmdIndOK"_s);
    EXPECT_EQ(persons(book).last(), u"Sue Brown"_s);
    EXPECT_EQ(rows(u"select * from Person"_s), 3);

    // The third change is cancelled. Sue's stored name must return, the boxes lock, and the button
    // is enabled for the next change.
    click(book, u"cmdIndChange"_s);
    type(book, u"txtFirstName"_s, u"Dropped"_s);
    click(book, u"cmdIndCancel"_s);
    EXPECT_EQ(book->textOf(u"txtFirstName"_s), u"Sue"_s);
    EXPECT_TRUE(AddressBook::isLocked(book->control(u"txtFirstName"_s)));
    EXPECT_TRUE(book->control(u"cmdIndChange"_s)->isEnabled());
}

// ---- Address types --------------------------------------------------------

TEST_F(HomeWindow, TypeComboAndPickerSetTheSavedTypes)
{
    addFamilies();
    addType(9, u"Work"_s);
    SetNOption(51, 1);
    AddressBook* book = load();
    chooseListing(book, 1);
    click(book, u"cmdChange"_s);

    // One named type replaces the ticks: Friends (3) goes and only Family (7) remains.
    chooseCombo(book->cmbTypes, u"Family"_s);
    EXPECT_EQ(homeTypePicker().tickedTypes(), QList<int32_t>{7});

    QString shownName;
    // This runs in place of the picker's dialog and gets the picker with its present ticks. It
    // ticks all three types, so the combo stays on "Multiple Types".
    setStandInPickerDialog([&](HomeTypePicker& picker, const QString& name) {
        shownName = name;
        for (int32_t t : picker.entries())
            picker.setTicked(t, true);
    });
    chooseCombo(book->cmbTypes, u"Multiple Types"_s);
    EXPECT_EQ(shownName, u"Anne Brown"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->count() - 2));

    // Only Work remains ticked, so the combo must leave "Multiple Types" and name that single
    // type.
    setStandInPickerDialog([&](HomeTypePicker& picker, const QString&) {
        for (int32_t t : picker.entries())
            picker.setTicked(t, t == 9);
    });
    click(book, u"CommandMultiTypes"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"Work"_s);

    setStandInPickerDialog([&](HomeTypePicker& picker, const QString&) {
        picker.setTicked(3, true);
        picker.setTicked(7, true);
    });
    click(book, u"CommandMultiTypes"_s);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(typesOf(2), (QList<int>{3, 7, 9}));

    click(book, u"cmdChange"_s);
    // Choosing no types empties the picker as well, so OK stores the single link to type 0 and
    // none of the earlier ones.
    chooseCombo(book->cmbTypes, u"No Types Assigned"_s);
    EXPECT_TRUE(homeTypePicker().tickedTypes().isEmpty());
    click(book, u"cmdOK"_s);
    EXPECT_EQ(typesOf(2), QList<int>{0});
}

TEST_F(HomeWindow, FilterEditorPathReturnsToTheShownType)
{
    addFamilies();
    AddressBook* book = load();
    chooseCombo(book->cmbShowTypes, u"Family"_s);
    setAddressTypeEditor([] { addType(12, u"Club"_s); });
    // The editor entry is a command and not a filter: the combo goes back to Family, and option
    // 517 keeps 7.
    chooseCombo(book->cmbShowTypes, u"* Edit Address Types"_s);
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"Family"_s);
    EXPECT_GE(book->cmbShowTypes->findText(u"Club"_s), 0);
    EXPECT_EQ(lines(book), QStringList{u"Young"_s});
    EXPECT_EQ(GetNOption(517, -5), 7);

    // The shown type deleted in the editor: the refresh shows all types.
    setAddressTypeEditor([] { MainDatabase.execute(u"delete from RoofType where RoofTypeNumber = 7"_s); });
    chooseCombo(book->cmbShowTypes, u"* Edit Address Types"_s);
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    // -1 is the stored value for all types. Without this change the window would remember a type
    // that no longer exists.
    EXPECT_EQ(GetNOption(517, -5), -1);
    EXPECT_EQ(lines(book).size(), 3);
}

TEST_F(HomeWindow, RecordComboEditorPathKeepsPendingTicks)
{
    addFamilies();
    SetNOption(51, 1);
    AddressBook* book = load();
    chooseListing(book, 2);
    click(book, u"cmdChange"_s);
    ASSERT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    // The editor is now opened from the combo of the household being changed, while the ticks 7
    // and 3 are not yet saved.
    setAddressTypeEditor([] { addType(12, u"Club"_s); });
    chooseCombo(book->cmbTypes, u"* Edit Address Types"_s);
    EXPECT_GE(book->cmbTypes->findText(u"Club"_s), 0);
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    // Filling the combo again must not lose the ticks, which live in the picker until OK.
    EXPECT_EQ(homeTypePicker().tickedTypes(), (QList<int32_t>{7, 3}));
    // The filter combo was refilled too and shows no choice while the edit lasts. It shows its
    // entry again once OK has returned to the listing.
    EXPECT_EQ(book->cmbShowTypes->currentIndex(), -1);
    click(book, u"cmdOK"_s);
    EXPECT_EQ(typesOf(3), (QList<int>{3, 7}));
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
}

// ---- Deletes -------------------------------------------------------------

TEST_F(HomeWindow, DeleteOneHouseholdAsksAndSelectsTheOneAbove)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    scriptedPrompts().answer(vbCancel);
    click(book, u"cmdDelete"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Delete Anne Brown"_s);
    // The second button, Cancel, is the default, so pressing Enter by habit deletes nothing.
    EXPECT_EQ(scriptedPrompts().asked.last().style, vbOKCancel + vbExclamation + vbDefaultButton2);
    EXPECT_EQ(rows(u"select * from Roof"_s), 3);

    scriptedPrompts().answer(vbOK);
    click(book, u"cmdDelete"_s);
    EXPECT_EQ(rows(u"select * from Roof where RoofNumber = 2"_s), 0);
    // Both persons stored belonged to household 2 and must go with it, as must its type link.
    EXPECT_EQ(rows(u"select * from Person"_s), 0);
    EXPECT_EQ(rows(u"select * from RoofTypeAssignment where RoofNumber = 2"_s), 0);
    EXPECT_EQ(book->CurrentRoofNumber, 1);
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"2 Total Listings"_s);

    // The first listing deleted: the new first one is shown.
    chooseListing(book, 0);
    scriptedPrompts().answer(vbOK);
    // The key handler is called directly. Shift with Delete takes the same path as the button, the
    // question included.
    book->lstAddressBook_KeyUp(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(book->CurrentRoofNumber, 3);
}

TEST_F(HomeWindow, DeleteSeveralHouseholdsPassesOverMissingOnes)
{
    addFamilies();
    addRoof(4, {{u"RoofName"_s, text("Zorn")}, {u"sortName"_s, text("Zorn")}});
    AddressBook* book = load();
    auto* selection = book->lstAddressBook->selectionModel();
    // Select adds each row to the selection. With three rows marked, the question is titled
    // "Delete" and names no household.
    for (int row : {0, 1, 2})
        selection->select(book->listing->index(row), QItemSelectionModel::Select);
    // Removed behind the window's back, so household 2 is still in the listing and selected. The
    // delete has to pass over it and go on to household 3.
    MainDatabase.execute(u"delete from Roof where RoofNumber = 2"_s);
    scriptedPrompts().answer(vbOK);
    click(book, u"cmdDelete"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Delete"_s);
    EXPECT_EQ(lines(book), QStringList{u"Zorn"_s});
    EXPECT_EQ(book->CurrentRoofNumber, 4);
    EXPECT_EQ(rows(u"select * from Person"_s), 2);  // Brown's row was gone already
    EXPECT_EQ(rows(u"select * from RoofTypeAssignment where RoofNumber in (1, 3)"_s), 0);
}

TEST_F(HomeWindow, DeleteIndividualsReselects)
{
    addRoof(1, {{u"RoofName"_s, text("Big")}, {u"sortName"_s, text("Big")}});
    // The keys run one ahead of the names: P0 has key 1, so the row 4 chosen below is P4 with key
    // 5.
    for (int i = 0; i < 6; ++i)
        addPerson(1, i + 1, {{u"FirstName"_s, dao::Value(u"P%1"_s.arg(i))}});
    AddressBook* book = load();
    book->lstPersons->setCurrentRow(4);
    scriptedPrompts().answer(vbNo);
    click(book, u"cmdIndDelete"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Delete P4"_s);
    EXPECT_EQ(book->lstPersons->count(), 6);

    // States the starting point: the household has no separate names yet. Without it the count of
    // 0 after the delete would prove nothing.
    ASSERT_EQ(rows(u"select * from Roof where FirstName is null and LastName is null"_s), 1);
    scriptedPrompts().answer(vbYes);
    click(book, u"cmdIndDelete"_s);
    EXPECT_EQ(persons(book).size(), 5);
    // The refresh named the household for the name fields.
    EXPECT_EQ(rows(u"select * from Roof where FirstName is null and LastName is null"_s), 0);
    EXPECT_FALSE(persons(book).contains(u"P4"_s));
    // The line above the deleted one becomes current: row 3 holds P3, whose key is 4.
    EXPECT_EQ(book->lstPersons->currentRow(), 3);
    EXPECT_EQ(book->CurrentPersonNumber, 4);

    // Nothing selected: "Delete Multiple Listings" and Yes deletes nothing.
    book->lstPersons->clearSelection();
    scriptedPrompts().answer(vbYes);
    click(book, u"cmdIndDelete"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Delete Multiple Listings"_s);
    EXPECT_EQ(book->lstPersons->count(), 5);

    // Selecting by item leaves several lines marked at once. After the delete the list is empty
    // and has no current row, -1.
    for (int i = 0; i < book->lstPersons->count(); ++i)
        book->lstPersons->item(i)->setSelected(true);
    scriptedPrompts().answer(vbYes);
    click(book, u"cmdIndDelete"_s);
    EXPECT_EQ(book->lstPersons->count(), 0);
    EXPECT_EQ(book->lstPersons->currentRow(), -1);
}

// A household without a RoofName cannot be named: the naming pass reports it
// once, and later refreshes of the listing do not start the pass again.
TEST_F(HomeWindow, NamingPassReportsAMissingNameOncePerLoad)
{
    addRoof(1, {{u"RoofName"_s, text("Ann Lee")}, {u"sortName"_s, text("Lee")}});
    // The household without a name comes second, after one that can be named.
    addRoof(2, {{u"sortName"_s, text("Nobody")}});
    AddressBook* book = load();
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());

    scriptedPrompts().answer(u"Ignore"_s);
    // The first refresh after the load starts the naming pass. Household 2 raises error 94, and
    // after Ignore the name stored for household 1 remains.
    book->LoadListings();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Error 94 in ConvertNamestoOE"_s);
    // The pass splits the household name into its parts: "Ann Lee" gives the first name Ann and
    // the last name Lee.
    EXPECT_EQ(rows(u"select * from Roof where FirstName = 'Ann' and LastName = 'Lee'"_s), 1);
    EXPECT_EQ(rows(u"select * from Roof where RoofName is null and FirstName is null"_s), 1);

    // A household added since waits for the next load to be named.
    addRoof(3, {{u"RoofName"_s, text("Bo Kim")}, {u"sortName"_s, text("Kim")}});
    book->LoadListings();
    book->InitializePage();
    // Still one prompt: neither of the two refreshes started the pass again, so households 2 and 3
    // both remain without a first name.
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(book->listing->count(), 3);
    EXPECT_EQ(rows(u"select * from Roof where FirstName is null"_s), 2);
}

// ---- Screenshot ---------------------------------------------------------

TEST_F(HomeWindow, RendersAHouseholdWithItsIndividuals)
{
    addFamilies();
    AddressBook* book = load();
    chooseListing(book, 1);
    // Drawn into an image without a screen. Saving it is part of the test, so it fails if the
    // temporary folder cannot be written to.
    const QImage image = book->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QDir::temp().filePath(u"home_addressbook.png"_s)));
}


// ---- The listing after a save ---------------------------------------------

// The lines of a listing, each with its key.
QStringList keyedLines(const QList<ListingEntry>& entries)
{
    // Households 1 and 4 give the same text, so the key is added. A swap between the two would
    // otherwise go unnoticed.
    QStringList lines;
    for (const ListingEntry& entry : entries)
        lines.append(entry.text + u'#' + QString::number(entry.roofNumber));
    return lines;
}

// After the window's own saves and deletes the listing reads as a fresh
// fill under its filter would, with the count caption, and the household
// the command leaves current is the current line, alone selected: lines
// that move up, move down, stay, become equal to others, new households
// first and last, deletes of one and of several, a household whose type no
// longer matches the filter, and the commands that store no household line
// (Cancel, an individual's save and delete).
TEST_F(HomeWindow, ListingAfterASaveOrDeleteReadsAsAFreshFill)
{
    // Households of the same name (1 and 4), one listed by another name, an
    // accented one, two individuals.
    addType(3, u"Friends"_s);
    addRoof(1, {{u"RoofName"_s, text("Ann Smith")}, {u"sortName"_s, text("Smith, Ann")}}, {3});
    addRoof(2, {{u"RoofName"_s, text("Acme")}, {u"sortName"_s, text("Acme")}}, {3});
    addRoof(3, {{u"RoofName"_s, text("Carl Young")}, {u"sortName"_s, text("Young")}});
    addRoof(4, {{u"RoofName"_s, text("Ann Smith")}, {u"sortName"_s, text("Smith, Ann")}}, {3});
    addRoof(5, {{u"RoofName"_s, text("Émile Zola")}, {u"sortName"_s, text("Émile Zola")}});
    addPerson(2, 10, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Acme")}});
    addPerson(2, 11, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("Acme")}});
    AddressBook* book = load();

    // The selection is cleared first, so that rows marked by an earlier step do not count in the
    // next one. The ASSERT ends only this lambda, not the test.
    const auto choose = [&](int32_t roof) {
        book->lstAddressBook->clearSelection();
        book->SelectListing(book->listing->rowOfRoof(roof));
        ASSERT_EQ(book->CurrentRoofNumber, roof);
    };
    // A whole change from choosing the household to OK. An empty type text leaves the types alone,
    // so only the steps that pass one touch the combo.
    const auto change = [&](int32_t roof, const QList<std::pair<QString, QString>>& boxes,
                            const QString& types = QString()) {
        choose(roof);
        click(book, u"cmdChange"_s);
        for (const auto& [box, value] : boxes)
            type(book, box, value);
        if (!types.isEmpty())
            chooseCombo(book->cmbTypes, types);
        click(book, u"cmdOK"_s);
    };
    const auto expectAsFreshFill = [&](int32_t roof) {
        // The expected lines are read from the database under the filter now shown, so each step
        // is measured against the stored rows and no list has to be written out.
        QList<ListingEntry> fresh = readHomeListing(book->cmbShowTypes->currentData().toInt());
        sortListing(fresh);
        QList<ListingEntry> shown;
        for (int row = 0; row < book->listing->count(); ++row)
            shown.append(book->listing->entry(row));
        EXPECT_EQ(keyedLines(shown), keyedLines(fresh));
        EXPECT_EQ(book->textOf(u"lblAddressListings"_s), listingsCountCaption(int(fresh.size())));
        // An index of -1 would mean that no line is current, and the next line would then ask for
        // an entry that is not there.
        ASSERT_GE(book->listIndex(), 0);
        EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, roof);
        EXPECT_EQ(book->CurrentRoofNumber, roof);
        EXPECT_EQ(book->selectedListings(), QList<int>{book->listIndex()});
    };

    {
        SCOPED_TRACE("moves up");
        // List By changes from Young to Abbot, so household 3 moves up past Acme.
        change(3, {{u"txtSortName"_s, u"Abbot"_s}});
        expectAsFreshFill(3);
    }
    {
        SCOPED_TRACE("moves down");
        // An empty List By is stored as the name, so the line is just "Zenith" and moves from the
        // top towards the end.
        change(2, {{u"txtName"_s, u"Zenith"_s}, {u"txtSortName"_s, QString()}});
        expectAsFreshFill(2);
    }
    {
        SCOPED_TRACE("stays");
        // The city is not part of the line: the text and its place must stay, with the household
        // still current.
        change(1, {{u"txtCity"_s, u"Salem"_s}});
        expectAsFreshFill(1);
    }
    {
        SCOPED_TRACE("equal to two others");
        // Apart from case this is the same text as households 1 and 4. The three count as equal in
        // the order, and the saved line must come to stand among them where a fresh fill puts it.
        change(3, {{u"txtName"_s, u"ann smith"_s}, {u"txtSortName"_s, u"SMITH, ANN"_s}});
        expectAsFreshFill(3);
    }
    // Five households are stored, so the new ones get 6 and 7. One belongs before the first line
    // and one behind the last, the two ends of the insertion.
    for (const auto& [name, key] : {std::pair{u"Aaron Aal"_s, 6}, std::pair{u"Zzyzx"_s, 7}}) {
        SCOPED_TRACE("new first and new last");
        click(book, u"cmdAdd"_s);
        type(book, u"txtName"_s, name);
        click(book, u"cmdOK"_s);
        expectAsFreshFill(key);
    }
    {
        SCOPED_TRACE("Cancel and the individuals' commands");
        choose(2);
        click(book, u"cmdChange"_s);
        type(book, u"txtName"_s, u"Dropped"_s);
        click(book, u"cmdCancel"_s);
        expectAsFreshFill(2);
        // Commands for an individual store no household line, yet the listing, the caption and the
        // current household are checked after them just the same.
        click(book, u"cmdIndAdd"_s);
        type(book, u"txtFirstName"_s, u"Cy"_s);
        click(book, u"cmdIndOK"_s);
        expectAsFreshFill(2);
        book->lstPersons->setCurrentRow(0);
        scriptedPrompts().answer(vbYes);
        click(book, u"cmdIndDelete"_s);
        expectAsFreshFill(2);
    }
    {
        SCOPED_TRACE("deleted: the line above becomes current");
        choose(4);
        // Noted before the delete, because the row numbers shift with it and household 4 can no
        // longer be found afterwards.
        const int32_t above = book->listing->entry(book->listIndex() - 1).roofNumber;
        scriptedPrompts().answer(vbOK);
        click(book, u"cmdDelete"_s);
        expectAsFreshFill(above);
        EXPECT_EQ(book->listing->rowOfRoof(4), -1);
    }
    {
        SCOPED_TRACE("several deleted: the first line becomes current");
        choose(7);
        // Household 7 is current, and 6 is added to the selection, so two are deleted at once.
        // Seven less the one deleted before and these two leaves 4.
        book->lstAddressBook->selectionModel()->select(
            book->listing->index(book->listing->rowOfRoof(6)), QItemSelectionModel::Select);
        scriptedPrompts().answer(vbOK);
        click(book, u"cmdDelete"_s);
        EXPECT_EQ(book->listing->count(), 4);
        expectAsFreshFill(book->listing->entry(0).roofNumber);
    }
    {
        SCOPED_TRACE("no longer of the type shown");
        chooseCombo(book->cmbShowTypes, u"Friends"_s);
        // Household 4 was deleted above, so only 1 and 2 are left with the type Friends.
        ASSERT_EQ(lines(book), (QStringList{u"Smith, Ann...Ann Smith"_s, u"Zenith"_s}));
        // No box is changed, only the type. Household 1 then falls out of the filter although it
        // is still stored, and the one remaining line, household 2, becomes current.
        change(1, {}, u"No Types Assigned"_s);
        expectAsFreshFill(2);
        EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"1 Total Listing"_s);
    }
}

} // namespace
} // namespace pendrel

// The report selection dialog on a small address book: what it lists for
// the listing and the date reports, the names as FormatName gives them, the
// order of equal names, the count, ticks by key and by mouse or keyboard, the
// type and name buttons, OK and Cancel, a failed write, the title box and
// the entry point.

#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "reports/reportoptions.h"
#include "reports/selection/frmselect.h"
#include "reports/selection/reportselection.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/userscript.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

template <class Base>
class SelectionDialog : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        UpdatingControls = false;
        DialogCancelled = false;
        Base::addType(1, u"Family"_s);
        Base::addType(2, u"Work"_s);
        auto name = [](const char* last, const char* first, const char* sort, const char* roof) {
            return Columns{{u"LastName"_s, Base::text(last)},
                           {u"FirstName"_s, Base::text(first)},
                           {u"sortName"_s, Base::text(sort)},
                           {u"RoofName"_s, Base::text(roof)}};
        };
        // Household 1 carries both types, 2 none, 3 only "Work".
        Base::addRoof(1, name("Smith", "John", "Smith", "The Smiths"), {1, 2});
        Base::addRoof(2, name("Émile", "Zoe", "Émile", "Émile"));
        Base::addRoof(3, name("Adams", "Al", "Adams", "Adams"), {2});
        Base::addPerson(1, 11, {{u"FirstName"_s, Base::text("Ann")},
                                {u"LastName"_s, Base::text("Smith")}});
        Base::addPerson(3, 31, {{u"FirstName"_s, Base::text("Bea")},
                                {u"LastName"_s, Base::text("Emile")}});
        // The report opened from the menu: everyone selected.
        fillSelections();
    }

    void TearDown() override
    {
        CurrentActivity = u" "_s;
        UpdatingControls = false;
        Base::TearDown();
    }

    static void fillSelections()
    {
        OptionsDatabase.execute(u"delete from RoofSelections"_s);
        OptionsDatabase.execute(u"delete from PersonSelections"_s);
        for (int roof : {1, 2, 3})
            OptionsDatabase.execute(u"insert into RoofSelections (RoofNumber) values (?)"_s,
                                    {dao::Value(roof)});
        for (int person : {11, 31})
            OptionsDatabase.execute(u"insert into PersonSelections (PersonNumber) values (?)"_s,
                                    {dao::Value(person)});
    }

    frmSelect* open(const QString& code)
    {
        CurrentActivity = code;
        return Forms::create<frmSelect>(code);
    }

    static QString lineText(CheckList* list, int row) { return list->item(row)->text(); }
    static QString lineText(AddressCheckList* list, int row) { return list->text(row); }

    template <class List>
    static QStringList rows(List* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(lineText(list, row) + (list->isTicked(row) ? u""_s : u" (clear)"_s));
        return texts;
    }

    // The list makes its lines from the stored columns itself; they read as
    // FormatName gives them for the edition (Office form 1, Home form 4), for
    // households and individuals, over Null, blank and spaces-only parts,
    // equal and differing sort names, and text that is not ASCII.
    void expectFormatNameLines()
    {
        const bool office = IsThisOfficeEdition();
        struct Name
        {
            const char* first;
            const char* middle;
            const char* last;
            const char* company;
            const char* roofName;
            const char* sortName;
        };
        const Name names[] = {
            {"John", "Q", "Smith", "Acme", "The Smiths", "Smith"},
            {"Al", nullptr, "   ", "Acme", "Adams", "Adams"},
            {nullptr, nullptr, nullptr, "Only Co", nullptr, "Lone"},
            {" ", nullptr, " ", nullptr, "Same", "Same"},
            {"  ", nullptr, nullptr, "Spaced Co", "Hall", nullptr},
            {nullptr, "Mid", "Ng", nullptr, "The Ngs", "Ng"},
            {"Zoë", nullptr, nullptr, nullptr, "Émile Łukasz", "Émile Łukasz"},
            {"Åsa", "Ö", "Straße", "Café", "Die Straßes", "Strasse"},
        };
        const auto value = [](const char* text) {
            return text ? dao::Value(QString::fromUtf8(text)) : dao::Value();
        };
        const auto variant = [](const char* text) {
            return text ? QVariant(QString::fromUtf8(text)) : QVariant();
        };
        MainDatabase.execute(u"delete from Person"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        QHash<int32_t, QString> expected;
        int number = 100;
        for (const Name& name : names) {
            const int roof = ++number;
            Base::addRoof(roof, {{u"FirstName"_s, value(name.first)},
                                 {u"MiddleName"_s, value(name.middle)},
                                 {u"LastName"_s, value(name.last)},
                                 {u"Company"_s, value(name.company)},
                                 {u"RoofName"_s, value(name.roofName)},
                                 {u"sortName"_s, value(name.sortName)}});
            const int person = roof + 1000;
            Base::addPerson(roof, person, {{u"FirstName"_s, value(name.first)},
                                           {u"MiddleName"_s, value(name.middle)},
                                           {u"LastName"_s, value(name.last)}});
            RecordRow household{{u"FirstName"_s, variant(name.first)},
                                {u"MiddleName"_s, variant(name.middle)},
                                {u"LastName"_s, variant(name.last)},
                                {u"Company"_s, variant(name.company)},
                                {u"RoofName"_s, variant(name.roofName)},
                                {u"sortName"_s, variant(name.sortName)}};
            expected.insert(roof, FormatName(household, office ? 1 : 4, u"roof"_s));
            household.remove(u"Company");
            expected.insert(-person, FormatName(household, office ? 1 : 4, u"person"_s));
        }
        const QList<ListingEntry> entries = selectionEntries({0}, true);
        ASSERT_EQ(entries.size(), expected.size());
        for (const ListingEntry& entry : entries)
            EXPECT_EQ(entry.text, expected.value(entry.roofNumber)) << entry.roofNumber;
    }

    static QList<int> stored(const QString& table, const QString& column)
    {
        QList<int> numbers;
        auto rs = OptionsDatabase.openRecordset(
            u"select %1 from %2 order by %1"_s.arg(column, table), dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            numbers.append(int(rs.field(column).toLongLong()));
        return numbers;
    }
    static QList<int> roofs() { return stored(u"RoofSelections"_s, u"RoofNumber"_s); }
    static QList<int> persons() { return stored(u"PersonSelections"_s, u"PersonNumber"_s); }
};

using OfficeSelection = SelectionDialog<OfficeDatabase>;
using HomeSelection = SelectionDialog<HomeDatabase>;

TEST_F(OfficeSelection, OpensWithEveryTypeAndNameTicked)
{
    frmSelect* dialog = open(u"A"_s);
    EXPECT_EQ(rows(dialog->lstTypes),
              (QStringList{u"No Types Assigned"_s, u"Family"_s, u"Work"_s}));
    EXPECT_EQ(dialog->lstTypes->dataAt(0), 0);
    // Households only, each once, sorted as the database compares texts.
    EXPECT_EQ(rows(dialog->lstSelections),
              (QStringList{u"Adams, Al"_s, u"Émile, Zoe"_s, u"Smith, John"_s}));
    EXPECT_EQ(dialog->lstSelections->tickedData(), (QList<int32_t>{3, 2, 1}));
    EXPECT_EQ(dialog->lblCount->text(), u"3 Names Selected"_s);
    EXPECT_EQ(dialog->txtReportTitle->text(), u"Address Report"_s);
    EXPECT_EQ(dialog->windowTitle(), u"Report Selection"_s);
    EXPECT_FALSE(UpdatingControls);
}

// Households whose links all lead to types no longer stored (deleted while
// another user stored them) count as having none: every type ticked lists
// them, with their individuals, and "No Types Assigned" alone does too.
TEST_F(OfficeSelection, LinksToDeletedTypesCountAsNoTypes)
{
    // Work is gone, its rows left behind: Adams has only such a link.
    MainDatabase.execute(u"delete from RoofType where RoofTypeNumber = 2"_s);
    frmSelect* dialog = open(u"B"_s);
    EXPECT_EQ(rows(dialog->lstTypes), (QStringList{u"No Types Assigned"_s, u"Family"_s}));
    EXPECT_EQ(dialog->lstSelections->tickedData(), (QList<int32_t>{3, -31, 2, -11, 1}));
    const struct
    {
        QList<int32_t> types;
        QList<int32_t> tags;
    } cases[] = {
        {{0}, {3, -31, 2}},
        {{1}, {-11, 1}},
        {{2}, {}},   // a type no longer stored chooses no one
        {{0, 2}, {3, -31, 2}},
    };
    for (const auto& c : cases) {
        QList<int32_t> tags;
        for (const ListingEntry& entry : selectionEntries(c.types, true))
            tags.append(entry.roofNumber);
        EXPECT_EQ(tags, c.tags) << c.types.size();
    }
}

// Every type the dialog listed, ticked, chooses every household only while
// no type was stored since (as another user may): a household of that type
// alone stays out until its type is ticked too, and so do its individuals.
TEST_F(OfficeSelection, TypeStoredSinceTheListWasMadeIsNotTicked)
{
    addType(3, u"Club"_s);
    addRoof(4, {{u"LastName"_s, text("Baker")}}, {3});
    addPerson(4, 41, {{u"FirstName"_s, text("Cy")}, {u"LastName"_s, text("Baker")}});
    const struct
    {
        QList<int32_t> types;
        QList<int32_t> tags;
    } cases[] = {
        {{0, 1, 2}, {3, -31, 2, -11, 1}},
        {{0, 1, 2, 3}, {3, 4, -41, -31, 2, -11, 1}},
        {{1, 2, 3}, {3, 4, -41, -31, -11, 1}},
        {{0, 3}, {4, -41, 2}},
    };
    for (const auto& c : cases) {
        QList<int32_t> tags;
        for (const ListingEntry& entry : selectionEntries(c.types, true))
            tags.append(entry.roofNumber);
        EXPECT_EQ(tags, c.tags) << c.types.size();
    }
}

TEST_F(HomeSelection, DateReportsListIndividualsToo)
{
    frmSelect* dialog = open(u"B"_s);
    EXPECT_EQ(rows(dialog->lstSelections),
              (QStringList{u"Adams"_s, u"Émile"_s, u"Emile...Bea Emile"_s, u"Smith...Ann Smith"_s,
                           u"Smith...The Smiths"_s}));
    EXPECT_EQ(dialog->lstSelections->tickedData(), (QList<int32_t>{3, 2, -31, -11, 1}));
    EXPECT_EQ(dialog->txtReportTitle->text(), u"Important Date and Birthday Report"_s);
}

TEST_F(OfficeSelection, LinesReadAsFormatNameGivesThem)
{
    expectFormatNameLines();
}

TEST_F(HomeSelection, LinesReadAsFormatNameGivesThem)
{
    expectFormatNameLines();
}

// Lines that read alike (letter case aside) go by their numbers, as the
// address book's listing orders them, an individual's made negative:
// individuals before households, whatever order they were stored in. A tick
// stays with the line's own record: OK stores exactly the ticked numbers.
TEST_F(OfficeSelection, EqualLinesGoByNumberAndTicksFollowTheirRecord)
{
    const Columns john{{u"LastName"_s, text("Smith")}, {u"FirstName"_s, text("John")}};
    addRoof(5, john);
    addRoof(4, john);
    addRoof(6, {{u"LastName"_s, text("SMITH")}, {u"FirstName"_s, text("JOHN")}});
    addPerson(4, 41, john);
    addPerson(4, 40, john);
    frmSelect* dialog = open(u"B"_s);
    EXPECT_EQ(rows(dialog->lstSelections),
              (QStringList{u"Adams, Al"_s, u"Emile, Bea"_s, u"Émile, Zoe"_s, u"Smith, Ann"_s,
                           u"Smith, John"_s, u"Smith, John"_s, u"Smith, John"_s,
                           u"Smith, John"_s, u"Smith, John"_s, u"SMITH, JOHN"_s}));
    EXPECT_EQ(dialog->lstSelections->tickedData(),
              (QList<int32_t>{3, -31, 2, -11, -41, -40, 1, 4, 5, 6}));

    dialog->lstSelections->setTicked(4, false);   // individual 41
    dialog->lstSelections->setTicked(7, false);   // household 4
    EXPECT_EQ(dialog->lblCount->text(), u"8 Names Selected"_s);
    dialog->cmdOK_Click();
    EXPECT_EQ(roofs(), (QList<int>{1, 2, 3, 5, 6}));
    EXPECT_EQ(persons(), (QList<int>{11, 31, 40}));
}

// The user ticks and clears names with the mouse and the keyboard; the
// count follows each change, and the buttons tick or clear every name.
TEST_F(HomeSelection, UserTicksNamesAndTheCountFollows)
{
    frmSelect* dialog = open(u"A"_s);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    AddressCheckList* names = dialog->lstSelections;
    ASSERT_EQ(rows(names), (QStringList{u"Adams"_s, u"Émile"_s, u"Smith...The Smiths"_s}));
    EXPECT_EQ(names->currentRow(), 0);

    names->setFocus();
    QTest::keyClick(names, Qt::Key_Down);
    QTest::keyClick(names, Qt::Key_Space);
    EXPECT_EQ(rows(names), (QStringList{u"Adams"_s, u"Émile (clear)"_s, u"Smith...The Smiths"_s}));
    EXPECT_EQ(dialog->lblCount->text(), u"2 Names Selected"_s);

    // A click on the last line's check box clears it; a second ticks it.
    const QModelIndex last = names->model()->index(2, 0);
    QStyleOptionViewItem option;
    option.initFrom(names);
    option.rect = names->visualRect(last);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = names->style()
                           ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, names)
                           .center();
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(names->currentRow(), 2);
    EXPECT_EQ(dialog->lblCount->text(), u"1 Name Selected"_s);
    QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, box);
    EXPECT_EQ(dialog->lblCount->text(), u"2 Names Selected"_s);
    EXPECT_EQ(names->tickedData(), (QList<int32_t>{3, 1}));

    dialog->cmdSelectNames_Click();
    EXPECT_EQ(names->tickedData(), (QList<int32_t>{3, 2, 1}));
    EXPECT_EQ(dialog->lblCount->text(), u"3 Names Selected"_s);
    dialog->cmdClearNames_Click();
    EXPECT_EQ(names->tickedCount(), 0);
    EXPECT_EQ(dialog->lblCount->text(), u"0 Names Selected"_s);
}

TEST_F(OfficeSelection, TypesNarrowTheNamesAndTickThemAgain)
{
    frmSelect* dialog = open(u"A"_s);
    dialog->lstSelections->setTicked(2, false);
    EXPECT_EQ(dialog->lblCount->text(), u"2 Names Selected"_s);
    // Without "No Types Assigned" the household without types goes.
    dialog->lstTypes->setTicked(0, false);
    EXPECT_EQ(rows(dialog->lstSelections), (QStringList{u"Adams, Al"_s, u"Smith, John"_s}));
    dialog->lstTypes->setTicked(2, false);
    EXPECT_EQ(rows(dialog->lstSelections), (QStringList{u"Smith, John"_s}));
    EXPECT_EQ(dialog->lblCount->text(), u"1 Name Selected"_s);
    // The last type cleared: no names, the count 0 and the flag lowered.
    dialog->lstTypes->setTicked(1, false);
    EXPECT_EQ(dialog->lstSelections->count(), 0);
    EXPECT_EQ(dialog->lblCount->text(), u"0 Names Selected"_s);
    EXPECT_FALSE(UpdatingControls);
    // "Select All" of the types: every name back, ticked.
    dialog->cmdTypesSelect_Click();
    EXPECT_EQ(rows(dialog->lstSelections),
              (QStringList{u"Adams, Al"_s, u"Émile, Zoe"_s, u"Smith, John"_s}));
    dialog->cmdClearNames_Click();
    EXPECT_EQ(dialog->lblCount->text(), u"0 Names Selected"_s);
    dialog->cmdSelectNames_Click();
    EXPECT_EQ(dialog->lblCount->text(), u"3 Names Selected"_s);
    dialog->cmdTypesClear_Click();
    EXPECT_EQ(dialog->lstTypes->tickedCount(), 0);
    EXPECT_EQ(dialog->lstSelections->count(), 0);
    EXPECT_EQ(dialog->lblCount->text(), u"0 Names Selected"_s);
}

TEST(SelectionCount, Texts)
{
    EXPECT_EQ(selectionCountText(0), u"0 Names Selected"_s);
    EXPECT_EQ(selectionCountText(1), u"1 Name Selected"_s);
    EXPECT_EQ(selectionCountText(2), u"2 Names Selected"_s);
    EXPECT_EQ(selectionCountText(1500), u"1500 Names Selected"_s);
}

TEST_F(OfficeSelection, CancelStoresNothingAndKeepsTheUnstoredState)
{
    frmSelect* dialog = open(u"B"_s);
    SetSOption(9, u"Family Days"_s);
    dialog->lstTypes->setTicked(2, false);
    dialog->lstSelections->setTicked(0, false);
    dialog->txtReportTitle->setText(u"Changed"_s);
    dialog->cmdCancel_Click();
    EXPECT_TRUE(DialogCancelled);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->isFormLoaded());
    EXPECT_EQ(roofs(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(persons(), (QList<int>{11, 31}));
    EXPECT_EQ(GetSOption(9), u"Family Days"_s);
    EXPECT_EQ(dialog->txtReportTitle->text(), u"Changed"_s);
    EXPECT_EQ(dialog->lstTypes->tickedCount(), 2);
}

TEST_F(OfficeSelection, OkStoresTheTickedRowsAndTheTitle)
{
    // Listing report: households only; the individuals' table stays.
    frmSelect* dialog = open(u"A"_s);
    dialog->lstSelections->setTicked(1, false);   // Émile
    dialog->txtReportTitle->setText(u"The \"Big\" List"_s);
    dialog->cmdOK_Click();
    EXPECT_FALSE(DialogCancelled);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(roofs(), (QList<int>{1, 3}));
    EXPECT_EQ(persons(), (QList<int>{11, 31}));
    EXPECT_EQ(GetSOption(5), u"The \"Big\" List"_s);
    EXPECT_EQ(GetReportTitle(), u"The 'Big' List"_s);

    // An empty title is stored empty and reads back as the default.
    dialog->txtReportTitle->clear();
    dialog->cmdOK_Click();
    EXPECT_EQ(GetSOption(5), QString());
    EXPECT_EQ(GetReportTitle(), u"Address Report"_s);
    Forms::unload(dialog);

    // Date report: both tables rewritten.
    frmSelect* dates = open(u"R"_s);
    dates->lstTypes->setTicked(1, false);
    dates->lstTypes->setTicked(0, false);   // leaves "Work": Adams, Smith and theirs
    dates->lstSelections->setTicked(0, false);
    EXPECT_EQ(rows(dates->lstSelections),
              (QStringList{u"Adams, Al (clear)"_s, u"Emile, Bea"_s, u"Smith, Ann"_s,
                           u"Smith, John"_s}));
    dates->cmdOK_Click();
    EXPECT_EQ(roofs(), (QList<int>{1}));
    EXPECT_EQ(persons(), (QList<int>{11, 31}));
    EXPECT_EQ(GetSOption(10), u"Reminder Report"_s);

    // Types cleared, then OK: the report covers no one.
    dates->cmdTypesClear_Click();
    dates->cmdOK_Click();
    EXPECT_EQ(roofs(), QList<int>{});
    EXPECT_EQ(persons(), QList<int>{});
}

TEST_F(OfficeSelection, FailedWriteLeavesThePreviousSelectionWhole)
{
    frmSelect* dialog = open(u"B"_s);
    SetSOption(9, u"Old Title"_s);
    dialog->show();
    OptionsDatabase.execute(u"create trigger refuse before insert on PersonSelections "
                            "when new.PersonNumber = 31 begin select raise(abort, 'full'); end"_s);
    dialog->txtReportTitle->setText(u"New Title"_s);
    dialog->lstSelections->setTicked(0, false);
    scriptedPrompts().answer(u"Copy"_s);   // leaves OK
    dialog->cmdOK_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(scriptedPrompts().asked[0].title.contains(u"cmdOK_Click"_s));
    EXPECT_EQ(roofs(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(persons(), (QList<int>{11, 31}));
    EXPECT_EQ(GetSOption(9), u"Old Title"_s);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(HomeSelection, TitleBoxSelectsOnTabOnlyAndTakesAHundredCharacters)
{
    frmSelect* dialog = open(u"A"_s);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    dialog->txtReportTitle->setText(u"My List   "_s);
    dialog->lstTypes->setFocus();
    dialog->txtReportTitle->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(dialog->txtReportTitle->selectedText(), u"My List"_s);
    dialog->lstTypes->setFocus();
    dialog->txtReportTitle->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(dialog->txtReportTitle->selectedText(), u"My List"_s);
    dialog->lstTypes->setFocus();
    dialog->txtReportTitle->deselect();
    dialog->txtReportTitle->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dialog->txtReportTitle->selectedText(), QString());

    dialog->txtReportTitle->clear();
    QTest::keyClicks(dialog->txtReportTitle, QString(120, u'x'));
    EXPECT_EQ(dialog->txtReportTitle->text().size(), 100);
}

// The selection box once it waits on the screen for the user, as a user can
// answer it only then; nullptr before. An answer queued at once could run
// while it still loads (its list is read beside the event loop, which goes on
// meanwhile), and the box would then wait for ever.
frmSelect* waitingBox()
{
    return dynamic_cast<frmSelect*>(QApplication::activeModalWidget());
}

TEST_F(OfficeSelection, EntryPointAnswersOkOrCancelAndKeepsTheDialog)
{
    const auto answer = [](std::function<void(frmSelect*)> act) {
        return UserScript::Step{u"the selection box"_s, [] { return waitingBox() != nullptr; },
                                [act = std::move(act)] { act(waitingBox()); }};
    };
    const UserScript user({
        answer([](frmSelect* shown) {
            shown->txtReportTitle->setText(u"Kept"_s);
            shown->cmdCancel_Click();
        }),
        // The date report's opening puts the stored title back; OK answers true.
        answer([](frmSelect* shown) {
            EXPECT_EQ(shown->txtReportTitle->text(), u"Anniversary and Birthday Report"_s);
            shown->cmdOK_Click();
        }),
        // The address report's opening leaves the box as it was left.
        answer([](frmSelect* shown) {
            EXPECT_EQ(shown->reportCode(), u"A"_s);
            shown->txtReportTitle->setText(u"Mine"_s);
            shown->cmdOK_Click();
        }),
        answer([](frmSelect* shown) {
            EXPECT_EQ(shown->txtReportTitle->text(), u"Mine"_s);
            shown->cmdCancel_Click();
        }),
    });

    CurrentActivity = u"B"_s;
    DialogCancelled = true;
    EXPECT_FALSE(showReportSelect(u"B"_s, true));
    auto* dialog = static_cast<frmSelect*>(Forms::find(u"frmSelect"_s));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(showReportSelect(u"B"_s, true));
    EXPECT_EQ(Forms::find(u"frmSelect"_s), dialog);

    CurrentActivity = u"A"_s;
    EXPECT_TRUE(showReportSelect(u"A"_s, false));
    EXPECT_FALSE(showReportSelect(u"A"_s, false));
    EXPECT_TRUE(user.finished());
}

TEST_F(OfficeSelection, KeysAndPicture)
{
    frmSelect* dialog = open(u"A"_s);
    dialog->show();
    const QImage shot = dialog->grab().toImage();
    EXPECT_EQ(shot.size(), dialog->size());
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    if (!path.isEmpty())
        shot.save(path + u"/frmselect.png"_s);
    EXPECT_EQ(layoutFaults(dialog), QStringList{});

    // Esc cancels; Enter presses OK.
    QTest::keyClick(dialog->lstTypes, Qt::Key_Escape);
    EXPECT_TRUE(DialogCancelled);
    EXPECT_FALSE(dialog->isVisible());
    DialogCancelled = false;
    dialog->show();
    dialog->lstSelections->setTicked(0, false);
    QTest::keyClick(dialog->txtReportTitle, Qt::Key_Return);
    EXPECT_FALSE(DialogCancelled);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(roofs(), (QList<int>{1, 2}));
}

} // namespace
} // namespace pendrel::test

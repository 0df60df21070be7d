// The label selection window driven headless: the types and addresses at
// load, the rebuilds that ticks and buttons cause, the hand-over to the
// preview, Close, and the label list's editing.

#include "addressbook/names/formatname.h"
#include "addressbook/records/row.h"
#include "foundation/common/isloaded.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/options/options.h"
#include "foundation/shellstate.h"
#include "labels/labeltexts/frmeditlabel.h"
#include "labels/labeltexts/frmlabels.h"
#include "labels/labeltexts/labelrun.h"
#include "labels/labeltexts/labelwindowlinks.h"
#include "platform/dao/textcompare.h"
#include "tests/support/addressbookfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingmainwindow.h"
#include "tests/support/systeminput.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The preview as the hand-over reaches it.
class RecordingPreview : public LabelPreviewLink
{
public:
    // Registers itself as the preview for as long as it lives. The destructor takes the link back,
    // so that no pointer to a destroyed object is left behind.
    RecordingPreview() { setLabelPreviewLink(this); }
    ~RecordingPreview() override { setLabelPreviewLink(nullptr); }

    void loadPreview() override { calls.append(u"load"_s); }
    void setZoom(int16_t percent) override { calls.append(u"zoom %1"_s.arg(percent)); }
    // Notes mode and count at the moment of the call, which shows that the window had filled the
    // run before it handed over. Three labels give "LoadEnvix Labels 3".
    void LoadEnvix() override
    {
        calls.append(u"LoadEnvix %1 %2"_s.arg(labelRun().LabelMode).arg(labelRun().labelCount()));
    }

    // Holds the calls in the order they came, so that a test can compare the whole sequence.
    QStringList calls;
};

// Fixture for the label window over either edition's database. A test sets its options, opens the
// window, works its controls and then compares the lists, the shared labelRun() and the calls
// recorded by the main window and the preview. Options that count at load have to be set before
// open().
template <class Base>
class LabelsWindow : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        ReturnActivity.clear();
        CurrentActivity = u"L"_s;
        labelRun() = LabelRun{};
        // builds() counts entries in this log, so text left by an earlier test would be counted as
        // well.
        DebugLog::setText({});
        // Without this line option a household's label would have no line here and would be
        // dropped, and the label counts in the tests would be 0. It needs the databases, so it
        // follows the base's SetUp.
        SetNOption(313, 1);   // household name line
    }
    void TearDown() override
    {
        ReturnActivity.clear();
        labelRun() = LabelRun{};
        Base::TearDown();
    }

    using Base::addPerson;
    using Base::addRoof;
    using Base::addType;
    using Base::text;

    // Gives the loaded window, or loads one if there is none. To see a load again a test has to
    // unload the window first.
    static frmLabels* open() { return frmLabels::instance(); }

    static QStringList entries(const CheckList* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    // The address list is a different class from the type list and gives its texts by row number,
    // hence the second overload.
    static QStringList entries(const AddressCheckList* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->text(row));
        return texts;
    }
    // A template because both list classes offer count() and isTicked() under the same names.
    template <class List>
    static QList<bool> ticks(const List* list)
    {
        QList<bool> result;
        for (int row = 0; row < list->count(); ++row)
            result.append(list->isTicked(row));
        return result;
    }
    // The rows of the label list as shown: one for each line, and an empty separator row after
    // each label. Two one-line labels give four rows.
    static QStringList rows(const frmLabels* window)
    {
        QStringList texts;
        for (int row = 0; row < window->labelRows->count(); ++row)
            texts.append(window->labelRows->row(row).text);
        return texts;
    }
    // Counts the builds since the previous call and then empties the log, so each call starts a
    // new count. Tests also call it without using the result, to forget the builds made while
    // loading.
    static int builds()
    {
        const int count = int(DebugLog::text().count(u"In BuildLabelArray"_s));
        DebugLog::setText({});
        return count;
    }

    // Households and individuals that take every turn of the name forms:
    // blank and Null parts, a name of nothing but spaces (the company takes
    // its place), equal and different sort names, letters beyond ASCII, Null
    // and empty keys, RoofNumbers far apart. Under every sort choice of the
    // edition each entry reads as the key, "..." and FormatName's name,
    // sorted as the list keeps them.
    void expectEntriesAsFormatNameMakesThem(bool office)
    {
        // The first six stand at index RoofNumber - 1, and the individuals find their household
        // that way further down. The far number comes last and has no individuals, so it does not
        // disturb this.
        const struct
        {
            int roof;
            Columns columns;
        } households[] = {
            {1, {{u"FirstName"_s, text("Ann")}, {u"MiddleName"_s, text("Q")},
                 {u"LastName"_s, text("Lee")}, {u"RoofName"_s, text("Ann Lee")},
                 {u"sortName"_s, text("Lee, Ann")}, {u"City"_s, text("Zürich")},
                 {u"Zip"_s, text("8001")}, {u"Company"_s, text("Acme")}}},
            {2, {{u"FirstName"_s, text("Bo")}, {u"RoofName"_s, text("Bo")},
                 {u"sortName"_s, text("Bo")}, {u"Company"_s, text("")},
                 {u"JobTitle"_s, text("Dean")}}},
            {3, {{u"Company"_s, text("Ćwik & Söhne")}, {u"RoofName"_s, text("Ćwik")},
                 {u"Address1"_s, text("1 Ölweg")}, {u"State"_s, text("BY")}}},
            {4, {{u"LastName"_s, text("   ")}, {u"Company"_s, text("Blanko")},
                 {u"sortName"_s, text("Blanko")}, {u"Country"_s, text("Chile")}}},
            {5, {{u"FirstName"_s, text(" ")}, {u"LastName"_s, text("Ray")},
                 {u"RoofName"_s, text("Zoë Ray")}, {u"sortName"_s, text("Ray, Zoë")}}},
            {6, {{u"MiddleName"_s, text("M")}, {u"LastName"_s, text("")}}},
            // A number far from the others.
            {2000000000, {{u"FirstName"_s, text("Al")}, {u"LastName"_s, text("Far")},
                          {u"RoofName"_s, text("Al Far")}, {u"sortName"_s, text("Far")}}},
        };
        const struct
        {
            int roof;
            int person;
            Columns columns;
        } individuals[] = {
            {1, 11, {{u"FirstName"_s, text("Kit")}, {u"LastName"_s, text("Lee")},
                     {u"MiddleName"_s, text("J")}}},
            {1, 12, {{u"FirstName"_s, text("Jo")}, {u"LastName"_s, text("  ")}}},
            {2, 13, {{u"FirstName"_s, text("Cy")}}},
            {3, 14, {{u"FirstName"_s, text("Éva")}, {u"LastName"_s, text("Ćwik")}}},
            {4, 15, {}},
        };
        for (const auto& h : households)
            addRoof(h.roof, h.columns, {1});
        for (const auto& i : individuals)
            addPerson(i.roof, i.person, i.columns);
        addType(1, u"Friends"_s);
        // At 1 the individuals get entries of their own. It has to be set before the window opens,
        // as the first choice may be compared with the list filled at load.
        SetNOption(93, 1);

        // A column's value as the name forms read it.
        auto value = [](const Columns& columns, const QString& name) {
            for (const auto& [column, v] : columns)
                if (column.compare(name, Qt::CaseInsensitive) == 0)
                    return v.isNull() ? QVariant() : QVariant(v.toString());
            return QVariant();
        };
        // Builds the record FormatName reads. For an individual the name parts are its own, while
        // RoofName and sortName come from the household; for a household both arguments are the
        // same columns.
        auto row = [&](const Columns& names, const Columns& household) {
            RecordRow r;
            for (const char* column : {"FirstName", "MiddleName", "LastName", "COMPANY"})
                r.set(QString::fromLatin1(column), value(names, QString::fromLatin1(column)));
            for (const char* column : {"RoofName", "sortName"})
                r.set(QString::fromLatin1(column), value(household, QString::fromLatin1(column)));
            return r;
        };
        frmLabels* window = open();
        for (int choice = 0; choice < window->cmbSort->count(); ++choice) {
            const QString sort = window->cmbSort->itemText(choice);
            // Turns the shown choice into its column. Just two differ: "Address" reads Address1
            // and "Job Title" reads JobTitle.
            const QString column = sort == u"Address" ? u"Address1"_s
                                   : sort == u"Job Title" ? u"JobTitle"_s
                                                           : sort;
            // Under "Name" there is no key. Otherwise the dots are written even for a Null or
            // empty column: by City household 1 starts with "Zürich..." and household 2 with "..."
            // alone.
            auto key = [&](const Columns& household) {
                return sort == u"Name" ? QString()
                                       : value(household, column).toString() + u"..."_s;
            };
            QStringList expected;
            // The second argument is the name form: households take 1 in Office and 4 in Home,
            // while individuals take 1 in both.
            for (const auto& h : households)
                expected.append(key(h.columns)
                                + FormatName(row(h.columns, h.columns), office ? 1 : 4, u"roof"_s));
            for (const auto& i : individuals) {
                // An individual is sorted under its household's key, so Kit Lee is listed under
                // Zürich although individuals have no city here. The index works because the
                // households with individuals are numbered from 1 without a gap.
                const Columns& household = households[i.roof - 1].columns;
                expected.append(key(household)
                                + FormatName(row(i.columns, household), 1, u"person"_s));
            }
            // Stable, so that entries the comparison calls equal keep their order: households
            // first, then individuals, each in the order of the tables above. dao::compareText
            // stands in place of QString's own order, which goes by code unit.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const QString& a, const QString& b) {
                                 return dao::compareText(a, b) < 0;
                             });
            // A different index refills the list. Setting the index that is already current raises
            // no change, and then the list from the load is what gets compared.
            window->cmbSort->setCurrentIndex(choice);
            EXPECT_EQ(entries(window->lstSelections), expected) << sort.toStdString();
        }
    }

    // Both are members, so they exist before SetUp runs and are still there while TearDown runs; a
    // window opened in between finds a main window and a preview.
    RecordingMainWindow mainWindow;
    RecordingPreview preview;
};

// Three households whose order by number (1, 2, 3), by name (Cox, Fox, Lee) and by city (none,
// Alpha, Zeta) can be told apart. Household 2 has two types and must still be listed once,
// household 3 has just type 0, and individual 7 shows up when option 93 is 1.
class OfficeWindow : public LabelsWindow<OfficeDatabase>
{
protected:
    void SetUp() override
    {
        LabelsWindow<OfficeDatabase>::SetUp();
        addType(1, u"Friends"_s);
        addType(2, u"Clients"_s);
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Lee")},
                    {u"City"_s, text("Zeta")}},
                {1});
        addRoof(2, {{u"FirstName"_s, text("Di")}, {u"LastName"_s, text("Fox")},
                    {u"City"_s, text("Alpha")}},
                {1, 2});
        addRoof(3, {{u"FirstName"_s, text("Bo")}, {u"LastName"_s, text("Cox")}}, {0});
        addPerson(1, 7, {{u"FirstName"_s, text("Kit")}, {u"LastName"_s, text("Lee")}});
    }
};

using HomeWindow = LabelsWindow<HomeDatabase>;
using OfficeBareWindow = LabelsWindow<OfficeDatabase>;

TEST_F(OfficeWindow, TypesTickedAtLoadByOptions)
{
    // An empty optional stands for an option that is not to be chosen: for 516 the row is deleted,
    // for 517 -1 is stored.
    struct Case
    {
        std::optional<int> option516;
        std::optional<int> option517;
        QList<bool> ticked;   // No Types Assigned, Clients, Friends
        int addresses;
    };
    // 517 counts when 516 is 1: type 2 then ticks Clients alone, which lists household 2, and 99,
    // which no type has, ticks nothing. With 516 at 2 nothing is ticked, and without a row
    // everything is.
    const Case cases[] = {
        {std::nullopt, std::nullopt, {true, true, true}, 3},
        {2, std::nullopt, {false, false, false}, 0},
        {1, std::nullopt, {true, true, true}, 3},
        {1, 2, {false, true, false}, 1},
        {1, 99, {false, false, false}, 0},
    };
    for (const Case& c : cases) {
        SetNOption(516, c.option516 ? *c.option516 : -5);
        // The stored -5 is no substitute for a missing row, so the row is removed again. This also
        // clears what the previous case left.
        if (!c.option516)
            OptionsDatabase.execute(u"delete from NumberOptions where OptionNumber = 516"_s);
        SetNOption(517, c.option517 ? *c.option517 : -1);
        frmLabels* window = open();
        EXPECT_EQ(entries(window->lstTypes),
                  (QStringList{u"No Types Assigned"_s, u"Clients"_s, u"Friends"_s}));
        EXPECT_EQ(ticks(window->lstTypes), c.ticked) << c.option516.value_or(-5);
        EXPECT_EQ(window->lstSelections->count(), c.addresses);
        EXPECT_TRUE(window->isVisible());
        // The options are read while loading, so without the unload the next open() would return
        // the window of this case.
        Forms::unload(window);
    }
}

// A household whose every link leads to a type deleted since has no type:
// "No Types Assigned" lists it, with its individuals, and no other type does.
TEST_F(OfficeWindow, NoTypesAssignedListsHouseholdsWhoseTypesWereDeleted)
{
    // No row for type 9 is added in this test, so the household has a link that leads nowhere.
    // Individual 8 is there to show that it follows its household.
    addRoof(4, {{u"FirstName"_s, text("Ed")}, {u"LastName"_s, text("Ash")}}, {9});
    addPerson(4, 8, {{u"FirstName"_s, text("Jo")}, {u"LastName"_s, text("Ash")}});
    // Together with 517, set for each case, this ticks a single type at load, so a household
    // listed under the wrong type would show.
    SetNOption(516, 1);
    const struct
    {
        int type;
        QStringList listed;
        QStringList withIndividuals;
    } cases[] = {
        {0, {u"Ash, Ed"_s, u"Cox, Bo"_s}, {u"...Ash, Ed"_s, u"...Ash, Jo"_s, u"...Cox, Bo"_s}},
        {2, {u"Fox, Di"_s}, {u"Alpha...Fox, Di"_s}},
    };
    for (const auto& c : cases) {
        SetNOption(517, c.type);
        // Sorted by name, as without a stored choice.
        OptionsDatabase.execute(u"delete from NumberOptions where OptionNumber = 29"_s);
        SetNOption(93, 0);
        frmLabels* window = open();
        EXPECT_EQ(entries(window->lstSelections), c.listed) << c.type;
        SetNOption(93, 1);
        // Choosing index 1, City, refills the list with 93 now at 1. Household 4 has no city, so
        // its entries start with the bare dots. The choice is stored in option 29, which is why
        // each round deletes that row first.
        window->cmbSort->setCurrentIndex(1);
        EXPECT_EQ(entries(window->lstSelections), c.withIndividuals) << c.type;
        Forms::unload(window);
    }
}

TEST_F(OfficeWindow, AddressListFollowsTheSortChoice)
{
    // Without a stored choice: "Name"; a household with two types is listed once.
    frmLabels* window = open();
    EXPECT_EQ(window->cmbSort->currentText(), u"Name"_s);
    EXPECT_EQ(entries(window->lstSelections),
              (QStringList{u"Cox, Bo"_s, u"Fox, Di"_s, u"Lee, Ann"_s}));
    // The entry carries the RoofNumber: Cox is first by name but is household 3.
    EXPECT_EQ(window->lstSelections->dataAt(0), 3);

    // City, with the individuals on entries of their own keyed by the household.
    SetNOption(93, 1);
    // Option 93 alone does not change a list that is already filled; the new choice causes the
    // refill that reads it.
    window->cmbSort->setCurrentIndex(1);
    // The second argument is what a missing row would give, so a 1 here proves that the choice was
    // stored.
    EXPECT_EQ(GetNOption(29, -9), 1);
    EXPECT_EQ(entries(window->lstSelections),
              (QStringList{u"...Cox, Bo"_s, u"Alpha...Fox, Di"_s, u"Zeta...Lee, Ann"_s,
                           u"Zeta...Lee, Kit"_s}));
    // Individuals carry their number negated, the form in which the label builder takes them.
    EXPECT_EQ(window->lstSelections->dataAt(3), -7);
    Forms::unload(window);

    // "Zip" is not restored: the next load takes "Country" and stores it.
    SetNOption(29, 7);
    window = open();
    // The stored number is replaced as well: after this load option 29 holds 3, the position of
    // "Country".
    EXPECT_EQ(window->cmbSort->currentText(), u"Country"_s);
    EXPECT_EQ(GetNOption(29, -9), 3);
}

TEST_F(HomeWindow, HomeChoicesAndHouseholdNames)
{
    // Household 1 has a sort name that differs from its RoofName, household 2 has the same text in
    // both. The first reads "Smith...John and Mary Smith", the second just "Adams".
    addRoof(1, {{u"RoofName"_s, text("John and Mary Smith")}, {u"sortName"_s, text("Smith")}});
    addRoof(2, {{u"RoofName"_s, text("Adams")}, {u"sortName"_s, text("Adams")}});
    frmLabels* window = open();
    QStringList choices;
    for (int i = 0; i < window->cmbSort->count(); ++i)
        choices.append(window->cmbSort->itemText(i));
    // The Home list offers neither a company nor a job title.
    EXPECT_EQ(choices, (QStringList{u"Address"_s, u"City"_s, u"Country"_s, u"Name"_s,
                                    u"State"_s, u"Zip"_s}));
    EXPECT_EQ(window->cmbSort->currentText(), u"Name"_s);
    EXPECT_EQ(entries(window->lstSelections),
              (QStringList{u"Adams"_s, u"Smith...John and Mary Smith"_s}));
}

// Uses the fixture without rows of its own: the household numbers 1 to 3 would clash with those of
// OfficeWindow, and its entries would turn up in the comparison.
TEST_F(OfficeBareWindow, EntriesReadAsFormatNameMakesThem)
{
    expectEntriesAsFormatNameMakesThem(true);
}

TEST_F(HomeWindow, EntriesReadAsFormatNameMakesThem)
{
    expectEntriesAsFormatNameMakesThem(false);
}

// The list is read afresh at a refill once the database has changed since
// the last read, whether this program or another user changed it; with no
// change in between, the refill shows the same.
TEST_F(OfficeWindow, ARefillShowsTheChangesMadeSinceTheLastRead)
{
    frmLabels* window = open();
    const QStringList before = entries(window->lstSelections);
    EXPECT_EQ(before, (QStringList{u"Cox, Bo"_s, u"Fox, Di"_s, u"Lee, Ann"_s}));
    // Ticks all types again, which fills the address list anew without unloading the window.
    auto refill = [&] {
        window->cmdTypesSelect->click();
        return entries(window->lstSelections);
    };
    // Nothing was written in between, so the list must come out unchanged.
    EXPECT_EQ(refill(), before);

    // Another user adds a household and renames one.
    dao::Database other(mFolder.filePath(u"qlnpnd.mdb"_s));
    other.beginTrans();
    other.execute(u"insert into Roof (RoofNumber, FirstName, LastName) values (9, 'Al', 'Abe')"_s);
    // The link to type 2 is needed for the new household to appear: a household with no link row
    // at all is not listed, even with all types ticked, as the deletion below shows.
    other.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (9, 2)"_s);
    other.execute(u"update Roof set LastName = 'Zed' where RoofNumber = 2"_s);
    other.commitTrans();
    EXPECT_EQ(refill(), (QStringList{u"Abe, Al"_s, u"Cox, Bo"_s, u"Lee, Ann"_s, u"Zed, Di"_s}));

    // This program takes a household's last type away.
    MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = 3"_s);
    // Household 3 had the one link to type 0. With that row gone it drops out of the list, though
    // its Roof row is still there.
    EXPECT_EQ(refill(), (QStringList{u"Abe, Al"_s, u"Lee, Ann"_s, u"Zed, Di"_s}));
    other.close();
}

// Option 526 has no row here, so the three addresses are listed but none is ticked, and there is
// nothing to change or print.
TEST_F(OfficeWindow, DefaultLoadTicksNothingAndHasNothingToPrint)
{
    frmLabels* window = open();
    EXPECT_EQ(ticks(window->lstSelections), (QList<bool>{false, false, false}));
    EXPECT_EQ(window->lblSelectList3->text(), u"0 Addresses Selected"_s);
    EXPECT_FALSE(window->cmdChange->isEnabled());
    for (QPushButton* button : {window->cmdPrintLabels, window->cmdPrintEnvelopes}) {
        // Each button asks once, so an answer is queued before each click.
        scriptedPrompts().answer(u"OK"_s);
        button->click();
    }
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Nothing to Print"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"You must check names in the middle column before printing labels or envelopes."_s);
    EXPECT_FALSE(scriptedPrompts().asked[0].showAgainIn);
    // The check for ticked names comes before the hand-over, so the preview must not even have
    // been loaded.
    EXPECT_TRUE(preview.calls.isEmpty());
}

TEST_F(OfficeWindow, SelectAllAndClearRebuildOnceAndErase)
{
    frmLabels* window = open();
    // Drops the builds of the load from the count, so the next number belongs to the click alone.
    builds();
    window->cmdLabelsSelect->click();
    EXPECT_EQ(builds(), 1);
    // The sources follow the list from top to bottom, Cox 3, Fox 2 and Lee 1, after the filler at
    // index 0.
    EXPECT_EQ(labelRun().LabelSourceIds, (QList<int32_t>{0, 3, 2, 1}));
    EXPECT_EQ(rows(window), (QStringList{u"Bo Cox"_s, u""_s, u"Di Fox"_s, u""_s, u"Ann Lee"_s,
                                         u""_s}));
    EXPECT_EQ(window->lblSelectList3->text(), u"3 Addresses Selected"_s);
    EXPECT_TRUE(window->cmdDelete->isEnabled());

    window->cmdLabelsClear->click();
    // Clearing does not go through the builder. It empties the arrays entirely, so not even index
    // 0 is left, unlike the end of this test, where they keep the one empty entry.
    EXPECT_EQ(builds(), 0);
    EXPECT_EQ(ticks(window->lstSelections), (QList<bool>{false, false, false}));
    EXPECT_TRUE(labelRun().LabelTextArray.isEmpty());
    EXPECT_TRUE(labelRun().LabelIdArray.isEmpty());
    EXPECT_EQ(window->labelRows->count(), 0);
    EXPECT_EQ(window->lblSelectList3->text(), u"0 Addresses Selected"_s);
    EXPECT_FALSE(window->cmdDuplicate->isEnabled());

    // Clearing the types empties both lists and leaves no label.
    window->cmdLabelsSelect->click();
    window->cmdTypesClear->click();
    EXPECT_EQ(window->lstSelections->count(), 0);
    EXPECT_EQ(labelRun().LabelTextArray, QStringList{QString()});
    EXPECT_EQ(labelRun().LabelIdArray, QList<int32_t>{0});
}

TEST_F(OfficeWindow, ATickRebuildsOnceAndScrollsToTheEntrysLabel)
{
    // Sixty households, "Zed 10" to "Zed 69", on top of the three of the fixture: 63 labels, too
    // many to fit the list, which the scrolling check relies on.
    for (int i = 10; i < 70; ++i)
        addRoof(i, {{u"LastName"_s, dao::Value(u"Zed %1"_s.arg(i))}}, {1});
    // At 0 the addresses are ticked as soon as they are listed. It has to be set before the window
    // loads.
    SetNOption(526, 0);
    frmLabels* window = open();
    window->resize(window->size());
    EXPECT_EQ(labelRun().labelCount(), 63);
    builds();

    // Unticking an entry by code raises one Click and one rebuild.
    const int last = window->lstSelections->count() - 1;
    window->lstSelections->setTicked(1, false);
    EXPECT_EQ(builds(), 1);
    EXPECT_EQ(labelRun().labelCount(), 62);

    // Making the last entry current scrolls the label list to its label.
    window->lstSelections->setCurrent(last);
    // Moving to another entry also builds the labels once, even though no tick changes.
    EXPECT_EQ(builds(), 1);
    const int32_t id = window->lstSelections->dataAt(last);
    // selectedTag() is the label's index in the run, where 0 means no label. The id at that index
    // must be the one of the entry that was made current.
    ASSERT_GT(window->selectedTag(), 0);
    EXPECT_EQ(labelRun().LabelIdArray[window->selectedTag()], id);
    // The topmost visible row is no longer row 0, so the list has really scrolled and not just
    // changed its selection.
    EXPECT_GT(window->lvwLabels->indexAt(QPoint(2, 2)).row(), 0);
}

TEST_F(OfficeWindow, AUsersTickRaisesOneRebuild)
{
    frmLabels* window = open();
    builds();
    // Press and release on the tick box of the second entry: it becomes
    // current and ticked, and the labels are built once.
    const QRect entry = window->lstSelections->visualRect(window->lstSelections->model()->index(1, 0));
    // Ten pixels from the left edge lies on the tick box. The click changes both the current entry
    // and its tick, and each alone causes a build, so a second build here would mean the two were
    // not taken together.
    QTest::mouseClick(window->lstSelections->viewport(), Qt::LeftButton, {},
                      QPoint(entry.left() + 10, entry.center().y()));
    ASSERT_TRUE(window->lstSelections->isTicked(1));
    EXPECT_EQ(window->lstSelections->currentRow(), 1);
    EXPECT_EQ(builds(), 1);
    EXPECT_EQ(labelRun().LabelSourceIds, (QList<int32_t>{0, 2}));
}

TEST_F(OfficeWindow, ATickDuringABuildIsNotLost)
{
    // With these 150 households the build takes long enough to let events through, which is the
    // moment the test needs.
    for (int i = 10; i < 160; ++i)
        addRoof(i, {{u"LastName"_s, dao::Value(u"Zed %1"_s.arg(i))}}, {1});
    frmLabels* window = open();
    // The build lets window messages through; the user unticks an entry then.
    // The click waits for the build, as a busy program's input does, and
    // the labels are built again for it.
    QTimer user;
    bool during = false;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (!labelBuildRunning())
            return;
        user.stop();
        during = true;
        const QRect entry =
            window->lstSelections->visualRect(window->lstSelections->model()->index(0, 0));
        test::systemClick(window->lstSelections->viewport(),
                          QPoint(entry.left() + 10, entry.center().y()));
    });
    user.start(0);
    window->cmdLabelsSelect->click();
    EXPECT_TRUE(during);
    // The button's click() returns when the build is done. The entry is still ticked at this
    // point, because the user's click has not been delivered yet.
    EXPECT_TRUE(window->lstSelections->isTicked(0));
    // Runs the event loop for up to three seconds, in which the waiting click arrives and takes
    // the tick away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->lstSelections->isTicked(0); }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(labelRun().labelCount(), window->lstSelections->count() - 1);
    // The last build must match the ticks as they are now: one label fewer than entries, and the
    // sources in the order of the ticked entries.
    EXPECT_EQ(labelRun().LabelSourceIds.mid(1), window->lstSelections->tickedData());
}

TEST_F(OfficeWindow, PrintHandsOverAndShowsTheHintUntilDeclined)
{
    // Ticks all three addresses at load; without ticks the buttons would stop at "Nothing to
    // Print".
    SetNOption(526, 0);
    frmLabels* window = open();
    // Drops what the load itself asked of the main window, so the comparison below covers the
    // printing alone.
    mainWindow.calls.clear();

    // The second argument is the tick that declines further hints. It leaves 0 in option 906, and
    // with that the next print shows no prompt.
    scriptedPrompts().answer(u"OK"_s, true);
    window->cmdPrintLabels->click();
    EXPECT_EQ(labelRun().LabelMode, u"Labels"_s);
    EXPECT_FALSE(window->isVisible());
    // The order matters: the preview is loaded before it gets a zoom or labels, and the zoom is
    // set again after the labels are in.
    EXPECT_EQ(preview.calls,
              (QStringList{u"load"_s, u"zoom 100"_s, u"LoadEnvix Labels 3"_s, u"zoom 100"_s}));
    EXPECT_EQ(mainWindow.calls, QStringList{u"SetMenuOptions Report"_s});
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Label Hint"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].buttons, u"OK,Read FAQ"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].helpContextId, 2430);
    EXPECT_EQ(GetNOption(906, -1), 0);

    // Declined: no hint the next time.
    window->cmdPrintLabels->click();
    EXPECT_EQ(scriptedPrompts().asked.size(), 1);

    // Closed without the tick: the envelope hint stays on.
    scriptedPrompts().answer(u"OK"_s, false);
    window->cmdPrintEnvelopes->click();
    EXPECT_EQ(labelRun().LabelMode, u"Envelopes"_s);
    EXPECT_EQ(scriptedPrompts().asked.last().title, u"Envelope Hint"_s);
    // Labels and envelopes keep their hints in separate options, 906 and 907, so declining one
    // leaves the other. The fallback 5 differs from -1, so the value must have been stored.
    EXPECT_EQ(GetNOption(907, 5), -1);
}

TEST_F(OfficeWindow, ALoadForTheDateReportStaysHidden)
{
    // Has to be set before the load, since the window decides while loading whether it shows
    // itself.
    ReturnActivity = u"B"_s;
    frmLabels* window = open();
    EXPECT_TRUE(window->isFormLoaded());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mainWindow.callsStartingWith(u"setChildVisible"_s).isEmpty());
}

TEST_F(OfficeWindow, ASortChangeRetiksByTheOption)
{
    frmLabels* window = open();
    // Each tick set by code builds the labels, so two labels exist before the sort changes.
    window->lstSelections->setTicked(0, true);
    window->lstSelections->setTicked(2, true);
    EXPECT_EQ(labelRun().labelCount(), 2);
    // The refill does not carry the ticks over to the new order. Without a row for option 526
    // nothing is ticked afterwards, and no entry is current.
    window->cmbSort->setCurrentIndex(1);
    EXPECT_EQ(ticks(window->lstSelections), (QList<bool>{false, false, false}));
    EXPECT_EQ(window->lstSelections->currentRow(), -1);

    // Read again at the refill: with 0 stored, all three entries are ticked, the one left unticked
    // before included.
    SetNOption(526, 0);
    window->cmbSort->setCurrentIndex(0);
    EXPECT_EQ(ticks(window->lstSelections), (QList<bool>{true, true, true}));
    EXPECT_EQ(labelRun().labelCount(), 3);
}

TEST_F(OfficeWindow, CloseReturnsToTheAddressBookUnlessADateReportRuns)
{
    struct Case
    {
        const char* activity;
        const char* after;
        QStringList calls;
    };
    // Closing changes the activity from "L" to "S" and asks for the Select menu; "B" and "R" are
    // left as they are, and only the forms are hidden.
    const Case cases[] = {
        {"L", "S", {u"HideForms"_s, u"SetMenuOptions Select"_s}},
        {"B", "B", {u"HideForms"_s}},
        {"R", "R", {u"HideForms"_s}},
    };
    for (const Case& c : cases) {
        frmLabels* window = open();
        // Set after the window has opened and just before Close, so that it is the value Close
        // reads.
        CurrentActivity = QString::fromUtf8(c.activity);
        mainWindow.calls.clear();
        window->cmdClose->click();
        EXPECT_FALSE(window->isVisible());
        // Close hides the window and keeps it loaded, so its lists are still there. The unload at
        // the end of the loop gives the next case a fresh one.
        EXPECT_TRUE(window->isFormLoaded());
        EXPECT_EQ(CurrentActivity, QString::fromUtf8(c.after));
        EXPECT_EQ(mainWindow.calls, c.calls) << c.activity;
        Forms::unload(window);
    }
}

TEST_F(OfficeWindow, ScreenshotWithTickedEntriesAndLabels)
{
    SetNOption(314, 1);
    SetNOption(526, 0);
    // The one household here with a full address, which gives the picture a label of several
    // lines. It belongs to Clients, which is ticked at load.
    addRoof(4, {{u"FirstName"_s, text("Eve")}, {u"LastName"_s, text("Ng")},
                {u"Address1"_s, text("4 Oak Rd")}, {u"City"_s, text("Troy")},
                {u"State"_s, text("NY")}, {u"Zip"_s, text("12180")}},
            {2});
    frmLabels* window = open();
    window->lstSelections->setTicked(1, false);
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), window->size());
    // The picture is written to disk when this variable names a folder; otherwise it is just
    // checked for its size.
    const QString path = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    if (!path.isEmpty())
        shot.save(path + u"/frmlabels.png"_s);
    // Four addresses are ticked at load, and Fox, the second entry, was unticked above.
    EXPECT_EQ(window->lblSelectList3->text(), u"3 Addresses Selected"_s);
    EXPECT_EQ(layoutFaults(window), QStringList{});
}

// ---------------------------------------------------------------------------
// The label list

TEST(LabelLines, LineBreaksBlankLabelsAndTrailingLines)
{
    struct Case
    {
        const char* text;
        QStringList lines;
    };
    // A carriage return ends a line and a line feed right after it is dropped, but a line feed on
    // its own stays inside the line. Spaces that were ended by a carriage return are kept as a
    // line, while spaces left over after the last one are not. A text with an empty first line and
    // no second carriage return shows as "[Blank Label]".
    const Case cases[] = {
        {"Ann\rLee\r", {u"Ann"_s, u"Lee"_s}},
        {"Ann\r\nLee", {u"Ann"_s, u"Lee"_s}},
        {"Ann\nLee\r", {u"Ann\nLee"_s}},
        {"\r\r", {u""_s, u""_s}},
        {"   \r", {u"   "_s}},
        {"Ann\r   ", {u"Ann"_s}},
        {"", {u"[Blank Label]"_s}},
        {"\r\n", {u"[Blank Label]"_s}},
        {"\r", {u"[Blank Label]"_s}},
        {"\rAnn", {u"[Blank Label]"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labelLines(QString::fromUtf8(c.text)), c.lines) << c.text;
}

TEST(LabelArrays, InsertAndDeleteKeepBothArraysParallel)
{
    LabelRun run;
    // Inserting into a run without entries first makes the filler at index 0, so the new label
    // lands at 1, with id 0.
    InsertIntoArray(run, 0, u"\r\n"_s);
    EXPECT_EQ(run.LabelTextArray, (QStringList{u""_s, u"\r\n"_s}));
    EXPECT_EQ(run.LabelIdArray, (QList<int32_t>{0, 0}));

    run.LabelTextArray = {u""_s, u"a"_s, u"b"_s, u"c"_s};
    run.LabelIdArray = {0, 10, 20, -30};
    // The new label takes over the id of the label it pushes down: 20 stands at index 2, so 20
    // then appears at 2 and 3.
    InsertIntoArray(run, 2, u"new"_s);
    EXPECT_EQ(run.LabelTextArray, (QStringList{u""_s, u"a"_s, u"new"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(run.LabelIdArray, (QList<int32_t>{0, 10, 20, 20, -30}));
    // Index 5 is one past the last entry. There is no label to take an id from, so the new one
    // gets 0.
    InsertIntoArray(run, 5, u"end"_s);
    EXPECT_EQ(run.LabelIdArray.last(), 0);
    DeleteFromArray(run, 1);
    // An index beyond the end changes nothing, so the expected arrays show the effect of deleting
    // label 1 alone.
    DeleteFromArray(run, 99);
    EXPECT_EQ(run.LabelTextArray, (QStringList{u""_s, u"new"_s, u"b"_s, u"c"_s, u"end"_s}));
    EXPECT_EQ(run.LabelIdArray, (QList<int32_t>{0, 20, 20, -30, 0}));

    EXPECT_EQ(labelCountCaption(1), u"1 Address Selected"_s);
    EXPECT_EQ(labelCountCaption(40000), u"40000 Addresses Selected"_s);
}

// Adds the start the editing tests share. With one line for each label, label n stands on row 2 *
// (n - 1), and the odd rows are separators.
class LabelListEditing : public OfficeWindow
{
protected:
    frmLabels* openWithLabels()
    {
        frmLabels* window = open();
        window->cmdLabelsSelect->click();   // Bo Cox, Di Fox, Ann Lee
        return window;
    }
    // Takes a row of the list and not a label number: row 2 is label 2, row 1 is the separator
    // after label 1.
    static void selectRow(frmLabels* window, int row)
    {
        window->lvwLabels->setCurrentIndex(window->labelRows->index(row));
    }
};

TEST_F(LabelListEditing, InsertDuplicateDeleteOnRows)
{
    frmLabels* window = openWithLabels();
    EXPECT_EQ(window->selectedTag(), 1);

    // The copy goes in next to the label with the same id, so 2 appears twice, and the selection
    // stays on label 2.
    selectRow(window, 2);   // Di Fox, label 2
    window->cmdDuplicate->click();
    EXPECT_EQ(labelRun().LabelIdArray, (QList<int32_t>{0, 3, 2, 2, 1}));
    EXPECT_EQ(window->selectedTag(), 2);
    EXPECT_EQ(window->lblSelectList3->text(), u"4 Addresses Selected"_s);

    // The blank label is put in front of the selected one and takes over its id, so there are now
    // three entries with 2. Its text is a bare line end, which the list shows as "[Blank Label]".
    window->cmdInsert->click();
    EXPECT_EQ(labelRun().LabelTextArray[2], u"\r\n"_s);
    EXPECT_EQ(labelRun().LabelIdArray, (QList<int32_t>{0, 3, 2, 2, 2, 1}));
    EXPECT_EQ(window->labelRows->row(window->selectedRow()).text, u"[Blank Label]"_s);

    // The very last row is a separator, so the last label's single line is the one before it.
    selectRow(window, window->labelRows->count() - 2);   // the last label
    window->cmdDelete->click();
    EXPECT_EQ(labelRun().labelCount(), 4);
    EXPECT_EQ(labelRun().LabelIdArray.size(), 5);
    // With the last label deleted there is no label at that position any more, and the selection
    // goes away instead of moving up.
    EXPECT_EQ(window->selectedRow(), -1);

    // A separator row: Change, Dup and Delete do nothing; Insert goes first.
    selectRow(window, 1);
    // A separator belongs to no label and gives 0, the index of the filler, so the commands must
    // not use it as a label's index.
    EXPECT_EQ(window->selectedTag(), 0);
    const QStringList before = labelRun().LabelTextArray;
    window->cmdDuplicate->click();
    window->cmdDelete->click();
    window->cmdChange->click();
    EXPECT_EQ(labelRun().LabelTextArray, before);
    window->cmdInsert->click();
    EXPECT_EQ(labelRun().LabelTextArray[1], u"\r\n"_s);
    // The new first label takes the id of the one that was first, Bo Cox's 3.
    EXPECT_EQ(labelRun().LabelIdArray[1], 3);
    EXPECT_EQ(window->selectedRow(), -1);

    // No selected row at all: the same, and no error report.
    window->lvwLabels->selectionModel()->clear();
    window->cmdDuplicate->click();
    window->cmdDelete->click();
    window->cmdChange->click();
    // Four labels were left after the deletion and the insert on the separator row made five; the
    // three clicks without a selection add and remove nothing.
    EXPECT_EQ(labelRun().labelCount(), 5);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(LabelListEditing, InsertOnAnEmptyListAndDoubleClickOnNothing)
{
    frmLabels* window = open();
    // Called directly, as an empty list has no row to double-click. With no label selected it must
    // return without opening the dialog or reporting an error.
    window->lvwLabels_DblClick();
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    window->cmdInsert->click();
    EXPECT_EQ(rows(window), (QStringList{u"[Blank Label]"_s, u""_s}));
    // No household stands behind this label, so its id is 0. It still counts in the caption as one
    // address.
    EXPECT_EQ(labelRun().LabelIdArray, (QList<int32_t>{0, 0}));
    EXPECT_EQ(window->lblSelectList3->text(), u"1 Address Selected"_s);
    EXPECT_TRUE(window->cmdChange->isEnabled());
}

TEST_F(LabelListEditing, ChangeTakesCrLfAndCancelChangesNothing)
{
    frmLabels* window = openWithLabels();
    selectRow(window, 2);

    QString shown;
    // Queued before the click because cmdChange->click() does not return until the dialog is
    // closed. The timer runs in the dialog's own event loop, finds it by name and plays the user.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmEditLabel*>(Forms::find(u"frmEditLabel"_s));
        ASSERT_NE(dialog, nullptr);
        shown = dialog->labelText();
        dialog->setLabelText(u"Dr Di Fox\r\nBox 9"_s);
        dialog->cmdOK->click();
    });
    window->cmdChange->click();
    // The dialog shows the stored carriage return as CR LF. On OK each CR LF is turned back into a
    // single carriage return, so "Dr Di Fox\r\nBox 9" is stored with "\r" alone.
    EXPECT_EQ(shown, u"Di Fox\r\n"_s);
    EXPECT_EQ(labelRun().LabelTextArray[2], u"Dr Di Fox\rBox 9"_s);
    EXPECT_EQ(labelRun().LabelIdArray[2], 2);
    EXPECT_FALSE(IsLoaded(u"frmEditLabel"_s));
    EXPECT_EQ(window->selectedTag(), 2);
    // The label has grown to two lines, so it now fills rows 2 and 3, with its separator on row 4.
    EXPECT_EQ(rows(window).mid(2, 3), (QStringList{u"Dr Di Fox"_s, u"Box 9"_s, u""_s}));

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmEditLabel*>(Forms::find(u"frmEditLabel"_s));
        ASSERT_NE(dialog, nullptr);
        dialog->setLabelText(u"ignored"_s);
        dialog->cmdCancel->click();
    });
    // A double click opens the same dialog for the label still selected. Cancel must leave the
    // text from the first change in place and set DialogCancelled.
    window->lvwLabels_DblClick();
    EXPECT_TRUE(DialogCancelled);
    EXPECT_EQ(labelRun().LabelTextArray[2], u"Dr Di Fox\rBox 9"_s);

    // An emptied box stores the empty text, shown as a blank label.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<frmEditLabel*>(Forms::find(u"frmEditLabel"_s));
        ASSERT_NE(dialog, nullptr);
        dialog->setLabelText({});
        dialog->cmdOK->click();
    });
    window->cmdChange->click();
    // The label is not removed: its entry stays in the array with an empty text.
    EXPECT_EQ(labelRun().LabelTextArray[2], u""_s);
    EXPECT_EQ(window->labelRows->row(window->selectedRow()).text, u"[Blank Label]"_s);
}

} // namespace
} // namespace pendrel::test

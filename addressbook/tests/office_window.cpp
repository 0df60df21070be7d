// The Office address-book window driven offscreen on a fixture database:
// load and frame, listing and navigation, display of a household and its
// individuals, modes and pages, custom field headings.

#include "tests/support/addressbookfixture.h"

#include "addressbook/tests/letterjumpcases.h"
#include "addressbook/common/windowframe.h"
#include "addressbook/names/formatname.h"
#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/frmcustomfields.h"
#include "addressbook/office/officedisplay.h"
#include "addressbook/office/officelisting.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/records/row.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/options/options.h"
#include "platform/dao/recordset.h"
#include "platform/help/helpviewer.h"
#include "platform/help/helpwindow.h"
#include "platform/runtime/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Records which record commands the window handed over.
struct RecordingCommands : OfficeCommands
{
    // Not owned: it points at the list in the test fixture, which has to outlive this recorder.
    QStringList* calls;
    explicit RecordingCommands(QStringList* log) : calls(log) {}
    // Each call adds one entry, the command word and the button or record index it was given, so a
    // test can compare the whole list and thereby check order and count at once. No command
    // touches the database; whatever the window shows after a command is the window's own doing.
    void change(AddressBookOE&, int index) override { calls->append(u"change %1"_s.arg(index)); }
    void remove(AddressBookOE&, int index) override { calls->append(u"delete %1"_s.arg(index)); }
    void ok(AddressBookOE&, int index) override { calls->append(u"ok %1"_s.arg(index)); }
    void individualChange(AddressBookOE&) override { calls->append(u"indchange"_s); }
};

// Fixture for the tests of this window. It swaps the record commands for a recorder and takes away
// any picker of ticked types, so that a test sees which command the window asks for without the
// command running. Tests create the window themselves through load(), after the rows and options
// they need are in place, since loading reads them.
class OfficeWindow : public test::OfficeDatabase
{
protected:
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        // The recorder gets a pointer to this fixture's own list, so it must be replaced again
        // before the fixture object goes; TearDown does that.
        installOfficeCommands(std::make_unique<RecordingCommands>(&calls));
        // With no picker installed, RoofChanged takes it that no type is ticked. Clearing it here
        // keeps a picker installed by another test from deciding the result.
        installTickedTypes(nullptr);
    }
    void TearDown() override
    {
        // The base class tears down first, while the recorder is still installed, so a command
        // called during that time still has a list to write to. The recorder is taken out
        // afterwards, before the list it points at is destroyed.
        test::OfficeDatabase::TearDown();
        installOfficeCommands(nullptr);
    }

    AddressBookOE* load() { return Forms::create<AddressBookOE>(); }

    // Takes the texts in row order, so that comparing the result checks both the wording and the
    // sorting of the listing.
    static QStringList lines(const AddressBookOE* book)
    {
        QStringList texts;
        for (int row = 0; row < book->listing->count(); ++row)
            texts.append(book->listing->entry(row).text);
        return texts;
    }

    // Three households that differ where the tests need it. Number 1 has types 3 and 7 and three
    // individuals, number 2 has a company instead of a name and only type 3, number 3 has no type
    // given and is found under type 0. By name they list as Acme, Smith, Young, that is as
    // household numbers 2, 1, 3, so a mix-up of row and household number shows.
    void addFamilies()
    {
        addType(3, u"Friends"_s);
        addType(7, u"Work"_s);
        // The year 3964 marks a date whose year is not known: the display tests expect "7/5" for
        // this anniversary and no age. Changing that year changes what is displayed.
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"MiddleName"_s, text("B")},
                    {u"LastName"_s, text("Smith")}, {u"City"_s, text("Boston")},
                    {u"Title"_s, text("Dr.")}, {u"Office"_s, text("555-1000")},
                    {u"Birthdate"_s, date(1980, 7, 4)}, {u"Anniversary"_s, date(3964, 7, 5)},
                    {u"Custom2"_s, text("blue")}, {u"Notes"_s, text("note")}},
               {3, 7});
        addRoof(2, {{u"Company"_s, text("Acme")}}, {3});
        addRoof(3, {{u"FirstName"_s, text("Carl")}, {u"LastName"_s, text("Young")},
                    {u"Birthdate"_s, date(1990, 7, 5)}});
        // The individuals are added as Zoe, Bob, Al, the reverse of their order by name, and one
        // last name is in lower case, so that a listing in order of entry or one that minds case
        // would fail.
        addPerson(1, 10, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Smith")},
                          {u"Office"_s, text("555-2000")}, {u"Title"_s, text("Ms.")}});
        addPerson(1, 11, {{u"FirstName"_s, text("Bob")}, {u"LastName"_s, text("smith")}});
        addPerson(1, 12, {{u"FirstName"_s, text("Al")}, {u"LastName"_s, text("Smith")},
                          {u"BirthDate"_s, date(3964, 1, 2)}});
    }

    // Filled by the recorder in the order of the calls. Each test starts with an empty list
    // because the test framework builds a new fixture object for it.
    QStringList calls;
};

TEST_F(OfficeWindow, LoadRestoresSortAndShownTypeAndDefaultsGeometry)
{
    addFamilies();
    // Options must be set before load(), which reads them. 525 holds a position in the sort box,
    // where 1 is City and 5 is Name, while 517 holds the number of an address type and not its
    // position in the box.
    SetNOption(525, 1);     // City
    SetNOption(517, 3);     // Friends
    AddressBookOE* book = load();
    EXPECT_EQ(book->cmbSortBy->currentText(), u"City"_s);
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"Friends"_s);
    // CurrentTabIndex counts pages from one and the tab bar from zero, so the first page is 1 in
    // the one and 0 in the other.
    EXPECT_EQ(CurrentTabIndex, 1);
    EXPECT_EQ(book->tabMain->currentIndex(), 0);
    EXPECT_TRUE(book->isVisible());
    // An exact count: adding a control to this collection, or taking one out, means changing the
    // number here too.
    EXPECT_EQ(book->RoofControls.size(), 31);

    // No stored geometry: 90 % of the main area, centred.
    const QSize client = mainClientSize(book);
    // Two pixels of slack leave room for rounding in the size and in the centring.
    EXPECT_NEAR(book->width(), client.width() * 0.9, 2);
    EXPECT_NEAR(book->height(), client.height() * 0.9, 2);
    EXPECT_NEAR(book->x(), (client.width() - book->width()) / 2.0, 2);
}

TEST_F(OfficeWindow, MissingTypeShowsAllAndStoredGeometryIsMended)
{
    addFamilies();
    // No type 99 exists, as addFamilies makes only 3 and 7. The window then falls back to showing
    // all types instead of an empty listing.
    SetNOption(517, 99);
    // The stored geometry is in twips: 700 is the top, 701 the left, 702 the width, 703 the
    // height, and 710 is the window state. Negative positions are brought to 0, and a stored state
    // of 1, minimised, is not restored, so the window cannot open out of sight.
    SetNOption(700, -300);
    SetNOption(701, -15);
    SetNOption(702, 9000);
    SetNOption(703, 7500);
    SetNOption(710, 1);
    AddressBookOE* book = load();
    EXPECT_EQ(book->cmbShowTypes->currentText(), u"All Address Types"_s);
    EXPECT_EQ(book->cmbSortBy->currentText(), u"Name"_s);
    EXPECT_EQ(book->x(), 0);
    EXPECT_EQ(book->y(), 0);
    EXPECT_EQ(book->width(), twipsToPixels(9000));
    EXPECT_FALSE(book->isMinimized());
}

TEST_F(OfficeWindow, ControlMenuCloseRefusedUnloadByCodeStoresGeometry)
{
    addFamilies();
    AddressBookOE* book = load();
    // Both ways a user could close the window are refused and leave it loaded; code has to unload
    // it with UnloadMode::Code.
    EXPECT_FALSE(Forms::unload(book, UnloadMode::ControlMenu));
    EXPECT_FALSE(book->close());
    EXPECT_TRUE(book->isFormLoaded());
    // Left, top, width and height all differ, so that two of them stored under each other's option
    // would be noticed. The top, 45, goes to 700 and the left, 30, to 701.
    book->setGeometry(30, 45, 600, 450);
    EXPECT_TRUE(Forms::unload(book, UnloadMode::Code));
    EXPECT_EQ(GetNOption(700, -1), 45 * TwipsPerPixel);
    EXPECT_EQ(GetNOption(701, -1), 30 * TwipsPerPixel);
    EXPECT_EQ(GetNOption(702, -1), 600 * TwipsPerPixel);
    EXPECT_EQ(GetNOption(703, -1), 450 * TwipsPerPixel);
    EXPECT_EQ(GetNOption(710, -1), 0);
}

TEST_F(OfficeWindow, StoredMaximisedOpensMaximisedAndMinimisedUnloadKeepsState)
{
    addFamilies();
    // State 2 is maximised, as 0 is normal and 1 minimised.
    SetNOption(710, 2);
    AddressBookOE* book = load();
    EXPECT_TRUE(book->isMaximized());
    book->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(book->isMinimized());
    // A value the window would not write itself, set only after the load. If it is still there
    // after the unload, the minimised window has stored no state at all, rather than storing one
    // that happens to match.
    SetNOption(710, 7);
    EXPECT_TRUE(Forms::unload(book));
    EXPECT_EQ(GetNOption(710, -1), 7);   // left as it was
}

TEST_F(OfficeWindow, ResizeTimerKeepsMinimumAndAltZShowsDebug)
{
    addFamilies();
    AddressBookOE* book = load();
    // Starts below both minimums. The timer's handler is called directly, so the test need not
    // wait for the timer to run out.
    book->resize(200, 150);
    book->TimerResize_Timer();
    EXPECT_EQ(book->width(), AddressBookMinWidth);
    EXPECT_EQ(book->height(), AddressBookMinHeight);

    // The debug window is one shared instance and may be showing from earlier, so it is hidden
    // first; otherwise the check after Ctrl+Z would say nothing.
    frmDebug::instance()->hide();
    // The listing acts on the release of the key, not on the press, and only Alt with Z opens the
    // debug window.
    QTest::keyRelease(book->lstAddressBook, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(frmDebug::instance()->isVisible());
    QTest::keyRelease(book->lstAddressBook, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(frmDebug::instance()->isVisible());
}

// The titles offered are those households and individuals hold, each once
// whatever its case, in the order of the text comparison; missing ones give
// none.
TEST_F(OfficeWindow, TitlesInUseFromHouseholdsAndIndividuals)
{
    addRoof(1, {{u"Title"_s, dao::Value(u"Mrs."_s)}});
    addRoof(2, {{u"Title"_s, dao::Value()}});
    addRoof(3, {{u"Title"_s, dao::Value(u"dr."_s)}});
    addPerson(1, 1, {{u"Title"_s, dao::Value(u"Dr."_s)}});
    addPerson(1, 2, {{u"Title"_s, dao::Value(u"Capt."_s)}});
    addPerson(3, 3, {{u"Title"_s, dao::Value()}});
    const QStringList titles = titlesInUse(MainDatabase);
    ASSERT_EQ(titles.size(), 3) << titles.join(u'|').toStdString();
    EXPECT_EQ(titles[0], u"Capt."_s);
    // Compared in lower case because the household holds "dr." and the individual "Dr."; one of
    // the two spellings is given and the test leaves open which.
    EXPECT_EQ(titles[1].toLower(), u"dr."_s);
    EXPECT_EQ(titles[2], u"Mrs."_s);
}

// The titles at hand follow this session's own writes, so that its saves
// read no household again for them, and stay what a fresh read gives: a new
// title joins them, one that no row holds any longer leaves them, one still
// held by another row in other letters stays. Another user's commit meanwhile
// means a fresh read.
TEST_F(OfficeWindow, TitlesFollowThisSessionsOwnWrites)
{
    addRoof(1, {{u"Title"_s, text("Mrs.")}});
    addRoof(2, {{u"Title"_s, text("Dr.")}});
    addRoof(3, {{u"Title"_s, text("Rev.")}});
    addPerson(2, 5, {{u"Title"_s, text("dr.")}});
    // Which spelling of a title is kept may differ between following the writes and reading
    // afresh, so the two lists are compared without regard to case.
    const auto lower = [](QStringList titles) {
        for (QString& title : titles)
            title = title.toLower();
        return titles;
    };
    ListingSource source;
    // The first call reads the titles, which gives the source something current to carry forward
    // through the writes below.
    source.titles(MainDatabase);
    // One write and the rows it touches. The numbers in roofs and persons have to name the rows
    // the statement changes, adds or deletes, since the titles before and after are looked up by
    // them.
    struct Case
    {
        const char* what;
        QString sql;
        QList<int32_t> roofs;
        QList<int32_t> persons;
    };
    // The cases build on each other and cannot be reordered. From Mrs., Dr., Rev. and the
    // individual's dr., the first puts Capt. for Mrs.; the second adds Prof. while dr. stays
    // through the individual; the third drops dr.; the fourth drops Rev.; the fifth brings it
    // back; the sixth only changes its letters.
    const Case cases[] = {
        {"the only holder takes a new title", u"update Roof set Title = 'Capt.' where RoofNumber = 1"_s, {1}, {}},
        {"one of two holders", u"update Roof set Title = 'Prof.' where RoofNumber = 2"_s, {2}, {}},
        {"the last holder, in other letters", u"update Person set Title = null where PersonNumber = 5"_s, {}, {5}},
        {"the only holder deleted", u"delete from Roof where RoofNumber = 3"_s, {3}, {}},
        {"a new holder", u"insert into Roof (RoofNumber, Title) values (4, 'Rev.')"_s, {4}, {}},
        {"the same title again", u"update Roof set Title = 'REV.' where RoofNumber = 4"_s, {4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asked before the write, because the write itself makes the titles out of date. The
        // answer is handed to titlesWritten, which can only bring the list forward if it was
        // current just before.
        const bool current = source.titlesCurrent(MainDatabase);
        EXPECT_TRUE(current);
        // The old titles have to be read before the statement runs, as afterwards they are gone. A
        // row that does not exist yet, such as household 4 before its insert, has no title to give
        // up.
        const QStringList replaced = storedTitles(MainDatabase, c.roofs, c.persons);
        MainDatabase.execute(c.sql);
        // The source notices the session's own write too; it counts as current again only once
        // titlesWritten has been told what changed.
        EXPECT_FALSE(source.titlesCurrent(MainDatabase));
        source.titlesWritten(MainDatabase, current, replaced,
                             storedTitles(MainDatabase, c.roofs, c.persons));
        EXPECT_TRUE(source.titlesCurrent(MainDatabase));
        EXPECT_EQ(lower(source.titles(MainDatabase)), lower(titlesInUse(MainDatabase)));
    }
    // Compared exactly here. Household 4 now holds "REV.", yet the list still says "Rev.", since a
    // title that differs only in case does not replace the spelling already listed.
    EXPECT_EQ(source.titles(MainDatabase), (QStringList{u"Capt."_s, u"Prof."_s, u"Rev."_s}));

    // Another user's commit between the look and the write.
    dao::Database other(MainDatabase.path());
    // Here the flag is true and the titles are looked up properly, but the other connection
    // commits before this session writes. titlesWritten has to notice this by itself and must not
    // declare the list current, or "Sir" would be missing from it.
    const bool current = source.titlesCurrent(MainDatabase);
    const QStringList replaced = storedTitles(MainDatabase, {1}, {});
    other.execute(u"insert into Roof (RoofNumber, Title) values (9, 'Sir')"_s);
    MainDatabase.execute(u"update Roof set Title = 'Lady' where RoofNumber = 1"_s);
    source.titlesWritten(MainDatabase, current, replaced, storedTitles(MainDatabase, {1}, {}));
    EXPECT_FALSE(source.titlesCurrent(MainDatabase));
    // The list is read afresh: Lady from household 1, Prof. from 2, Rev. from 4 and Sir from the
    // other connection's household 9.
    EXPECT_EQ(lower(source.titles(MainDatabase)),
              (QStringList{u"lady"_s, u"prof."_s, u"rev."_s, u"sir"_s}));
    other.close();
}

TEST_F(OfficeWindow, SortFieldsGiveLineTextsAndStoreTheIndex)
{
    addFamilies();
    AddressBookOE* book = load();
    // By name, a household without a personal name is listed by its company, so Acme comes first.
    EXPECT_EQ(lines(book), (QStringList{u"Acme"_s, u"Smith, Ann B"_s, u"Young, Carl"_s}));
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"3 Total Listings"_s);
    // For City the line is the city, three dots and the name. Without a city the line starts with
    // the dots, which puts Acme and Young ahead of Boston.
    book->cmbSortBy->setCurrentIndex(1);   // City
    EXPECT_EQ(lines(book),
              (QStringList{u"...Acme"_s, u"...Young, Carl"_s, u"Boston...Smith, Ann B"_s}));
    EXPECT_EQ(GetNOption(525, -1), 1);
    // A new sort order selects the first line and shows its household. That line is Acme, so the
    // number box reads 2 although row 0 is selected.
    EXPECT_EQ(book->selectedListings(), QList<int>{0});
    EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), u"2"_s);
}

TEST_F(OfficeWindow, SortChangeSeesChangesOfThisAndOtherSessions)
{
    addFamilies();
    AddressBookOE* book = load();
    // A second connection to the same database file stands in for another user; the window is told
    // nothing of its insert.
    dao::Database other(MainDatabase.path());
    other.execute(u"insert into Roof (RoofNumber, LastName) values (8, 'Other')"_s);
    book->cmbSortBy->setCurrentIndex(1);   // City
    EXPECT_TRUE(lines(book).contains(u"...Other"_s));
    MainDatabase.execute(u"update Roof set City = 'Rome' where RoofNumber = 8"_s);
    // Goes to Name and back because choosing the index that is already set sends no change signal,
    // so the listing would not be built again.
    book->cmbSortBy->setCurrentIndex(5);   // Name
    book->cmbSortBy->setCurrentIndex(1);
    EXPECT_TRUE(lines(book).contains(u"Rome...Other"_s));
    other.close();
}

TEST_F(OfficeWindow, LineTextPerSortField)
{
    addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"MiddleName"_s, text("B")},
                {u"LastName"_s, text("Smith")}, {u"Address1"_s, text("1 Elm")},
                {u"City"_s, text("Boston")}, {u"JobTitle"_s, text("Chef")},
                {u"State"_s, text("MA")}, {u"Zip"_s, text("02101")}});
    addRoof(2, {{u"Company"_s, text("Acme")}});
    struct Case
    {
        QString field;
        QString smith;
        QString acme;
    };
    // Name and Company give the name alone; the other fields put their value and three dots in
    // front, even when the value is missing. Under Company, Smith has no company and falls back to
    // the personal name. The last rows show that "zip" is accepted in lower case and that an empty
    // field name gives the same lines as Name.
    const Case cases[] = {
        {u"Address"_s, u"1 Elm...Smith, Ann B"_s, u"...Acme"_s},
        {u"City"_s, u"Boston...Smith, Ann B"_s, u"...Acme"_s},
        {u"Company"_s, u"Smith, Ann B"_s, u"Acme"_s},
        {u"Country"_s, u"...Smith, Ann B"_s, u"...Acme"_s},
        {u"Job Title"_s, u"Chef...Smith, Ann B"_s, u"...Acme"_s},
        {u"Name"_s, u"Smith, Ann B"_s, u"Acme"_s},
        {u"State"_s, u"MA...Smith, Ann B"_s, u"...Acme"_s},
        {u"zip"_s, u"02101...Smith, Ann B"_s, u"...Acme"_s},
        {QString(), u"Smith, Ann B"_s, u"Acme"_s},
    };
    ListingSource source;   // one source for all: each sort made from the same rows
    for (const Case& c : cases) {
        const QList<ListingEntry> entries = source.entries(MainDatabase, AllAddressTypes, c.field);
        ASSERT_EQ(entries.size(), 2);
        // The expected text is chosen by household number and not by position, since the order of
        // the two lines changes with the field.
        for (const ListingEntry& entry : entries)
            EXPECT_EQ(entry.text, entry.roofNumber == 1 ? c.smith : c.acme)
                << c.field.toStdString();
    }
}

// One source asked for one order after another (names first, as a window
// opens, then the households kept, then each field read on its own) gives
// what a source reading that order at once gives: the same lines, equal
// lines in the same order, under every filter.
TEST_F(OfficeWindow, EveryOrderFromOneSourceMatchesAFreshRead)
{
    addType(3, u"Friends"_s);
    // A null pointer stands for a missing value in the database, which is not the same as an empty
    // text.
    struct Household
    {
        int number;
        const char* first;
        const char* last;
        const char* company;
        const char* city;
        QList<int> types;
    };
    // Equal names and cities in several cases, letters beyond ASCII, and
    // types assigned out of the order of the households.
    const Household households[] = {
        {9, "Ann", "Smith", nullptr, "Boston", {3}},
        {4, "ann", "SMITH", nullptr, "boston", {0}},
        {7, nullptr, nullptr, "Acme", "Köln", {3}},
        {2, "Zoë", "Łódź", nullptr, "Boston", {3}},
        {5, "Ann", "Smith", "Acme", nullptr, {3}},
        {1, "Émile", "Zola", nullptr, "Köln", {0}},
        {8, nullptr, "Smith", nullptr, "BOSTON", {3}},
    };
    for (const Household& h : households) {
        auto value = [](const char* t) { return t ? text(t) : dao::Value(); };
        // Added without types on purpose; the assignments follow below in another order.
        addRoof(h.number, {{u"FirstName"_s, value(h.first)}, {u"LastName"_s, value(h.last)},
                           {u"Company"_s, value(h.company)}, {u"City"_s, value(h.city)},
                           {u"Zip"_s, text("02101")}},
                {});
    }
    // The assignments are written from the last household to the first. A filtered read that
    // returned rows in the order of the assignments, not by text and household number, would then
    // give a different listing.
    for (auto h = std::rbegin(households); h != std::rend(households); ++h)
        for (int type : h->types)
            MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType)"
                                 u" values (?, ?)"_s,
                                 {dao::Value(h->number), dao::Value(type)});

    // City and Name come twice, so that they are also asked for when the source already holds rows
    // from other orders, and not only the first time.
    const QStringList orders{u"Name"_s,    u"Company"_s, u"City"_s, u"Zip"_s,  u"Address"_s,
                             u"Country"_s, u"City"_s,    u"Name"_s, u"State"_s, u"Job Title"_s};
    // A new source for each filter, so each begins with the names and goes through the same
    // sequence of orders.
    for (const int32_t filter : {AllAddressTypes, 0, 3}) {
        ListingSource source;
        for (const QString& order : orders) {
            const QList<ListingEntry> fresh = readListing(MainDatabase, filter, order);
            const QList<ListingEntry> reused = source.entries(MainDatabase, filter, order);
            ASSERT_EQ(reused.size(), fresh.size()) << filter << " " << order.toStdString();
            for (qsizetype i = 0; i < fresh.size(); ++i) {
                EXPECT_EQ(reused.at(i).text, fresh.at(i).text)
                    << filter << " " << order.toStdString() << " " << i;
                EXPECT_EQ(reused.at(i).roofNumber, fresh.at(i).roofNumber)
                    << filter << " " << order.toStdString() << " " << i;
            }
        }
    }
    // The names and cities themselves, by city under Friends: "Łódź" sorts
    // with the L's.
    QStringList byCity;
    // Under type 3 are households 9, 7, 2, 5 and 8. Household 5 has no city and comes first;
    // Boston and BOSTON count as equal, so 2, 8 and 9 are ordered by name; Köln comes last.
    for (const ListingEntry& entry : readListing(MainDatabase, 3, u"City"_s))
        byCity.append(entry.text);
    EXPECT_EQ(byCity, (QStringList{u"...Smith, Ann"_s, u"Boston...Łódź, Zoë"_s,
                                   u"BOSTON...Smith"_s, u"Boston...Smith, Ann"_s,
                                   u"Köln...Acme"_s}));
    // Equal lines go by their household numbers.
    QList<int32_t> smiths;
    // Households 4, 5 and 9 give the same line apart from case. They were added as 9, 4, 5, so
    // neither the order of entry nor the case of the letters can explain 4, 5, 9. Household 8 has
    // no first name, gives just "Smith" and is left out.
    for (const ListingEntry& entry : readListing(MainDatabase, AllAddressTypes, u"Name"_s))
        if (entry.text.compare(u"smith, ann"_s, Qt::CaseInsensitive) == 0)
            smiths.append(entry.roofNumber);
    EXPECT_EQ(smiths, (QList<int32_t>{4, 5, 9}));
}

// Whether a household wants naming: no first name, last name or company
// (spaces count as none; the middle name does not count) but a RoofName,
// among the households under the filter only.
TEST_F(OfficeWindow, NeedsNamingLooksAtTheHouseholdsUnderTheFilter)
{
    addType(3, u"Friends"_s);
    struct Case
    {
        const char* what;
        dao::Value first, middle, last, company, roofName;
        QList<int> types;
        bool all;        // under all types
        bool friends;    // under type 3
    };
    const dao::Value none;
    const Case cases[] = {
        {"named", text("Ann"), none, text("Smith"), none, text("Ann Smith"), {3}, false, false},
        {"only a RoofName", none, none, none, none, text("Tom Baker"), {3}, true, true},
        {"spaces only", text(" "), none, text("  "), text(" "), text("Tom Baker"), {3}, true, true},
        {"a middle name", none, text("Q"), none, none, text("Tom Baker"), {3}, true, true},
        {"a company", none, none, none, text("Acme"), text("Acme Inc"), {3}, false, false},
        {"RoofName blank", none, none, none, none, text("   "), {3}, false, false},
        {"other type", none, none, none, none, text("Tom Baker"), {0}, true, false},
    };
    for (const Case& c : cases) {
        // Each case uses the household numbers 1 and 2 again, so the rows of the case before have
        // to go first.
        MainDatabase.execute(u"delete from Roof"_s);
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        // A household with proper names under type 3. It never wants naming, so the answer depends
        // on household 2 alone, and it keeps the filtered set from being empty.
        addRoof(1, {{u"FirstName"_s, text("Carl")}, {u"LastName"_s, text("Young")}}, {3});
        addRoof(2, {{u"FirstName"_s, c.first}, {u"MiddleName"_s, c.middle},
                    {u"LastName"_s, c.last}, {u"Company"_s, c.company},
                    {u"RoofName"_s, c.roofName}},
                c.types);
        // The answer must not depend on the sort field the listing is about to be read for.
        for (const QString& order : {u"Name"_s, u"Company"_s, u"City"_s}) {
            ListingSource all;
            EXPECT_EQ(all.needsNaming(MainDatabase, AllAddressTypes, order), c.all)
                << c.what << " " << order.toStdString();
            // Read and current: nothing further to look at.
            EXPECT_FALSE(all.needsNaming(MainDatabase, AllAddressTypes, order)) << c.what;
            EXPECT_EQ(all.entries(MainDatabase, AllAddressTypes, order).size(), 2) << c.what;
            // A second source, because one that has already looked and is current answers false
            // from then on, whatever the rows hold.
            ListingSource friends;
            EXPECT_EQ(friends.needsNaming(MainDatabase, 3, order), c.friends)
                << c.what << " " << order.toStdString();
        }
    }
}

TEST_F(OfficeWindow, FilterQueryForAllTypesTypeZeroAndOneType)
{
    addFamilies();
    // Sorts the household numbers so that the test checks which households pass the filter and not
    // their order.
    auto keys = [](int32_t filter) {
        QList<int32_t> numbers;
        for (const ListingEntry& e : readListing(MainDatabase, filter, u"Name"_s))
            numbers.append(e.roofNumber);
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    };
    EXPECT_EQ(keys(AllAddressTypes), (QList<int32_t>{1, 2, 3}));
    // Zero is a filter of its own for households with no type assigned, here Young; it does not
    // mean all types.
    EXPECT_EQ(keys(0), (QList<int32_t>{3}));
    EXPECT_EQ(keys(3), (QList<int32_t>{1, 2}));
    EXPECT_EQ(keys(7), (QList<int32_t>{1}));
    // A type nobody has gives an empty listing at this level. The fallback to all types belongs to
    // the window, which does it on loading when the stored type does not exist.
    EXPECT_TRUE(keys(42).isEmpty());
}

TEST_F(OfficeWindow, NamingPassRunsOncePerLoadBeforeTheWalk)
{
    addFamilies();
    addRoof(5, {{u"RoofName"_s, text("Mr. Tom Baker")}, {u"sortName"_s, text("Baker")}});
    // The log is emptied so that the number of "Entered ConvertNamestoOE" lines below is the
    // number of naming passes since this point.
    DebugLog::setText(QString());
    AddressBookOE* book = load();
    // The pass has split "Mr. Tom Baker" before the lines were made: the line shows last name and
    // first name, without the title.
    EXPECT_TRUE(lines(book).contains(u"Baker, Tom"_s));
    // A household left without names later is not named by a reload.
    addRoof(6, {{u"RoofName"_s, text("Ann Other")}});
    // Rereads the listing twice, once directly and once through the sort box. Household 6 would
    // want naming, but the pass has had its one run for this load, so the count stays 1 and the
    // household keeps an empty name.
    book->LoadListings();
    book->cmbSortBy->setCurrentIndex(1);
    EXPECT_EQ(DebugLog::text().count(u"Entered ConvertNamestoOE"_s), 1);
    EXPECT_EQ(book->listing->count(), 5);
    EXPECT_EQ(book->listing->rowOfRoof(6), 0);   // an empty name sorts first
}

TEST_F(OfficeWindow, NamingPassNeverRemovesAHousehold)
{
    addFamilies();
    addRoof(5, {{u"RoofName"_s, text("Mr. Tom Baker")}});
    // A blank RoofName does not call for the pass by itself; household 5 does that. Household 6 is
    // there to see what the pass does with a row it cannot name.
    addRoof(6, {{u"RoofName"_s, text("  ")}});   // nothing to name it from
    DebugLog::setText(QString());
    AddressBookOE* book = load();
    EXPECT_EQ(DebugLog::text().count(u"Entered ConvertNamestoOE"_s), 1);
    EXPECT_TRUE(lines(book).contains(u"Baker, Tom"_s));
    EXPECT_EQ(book->listing->count(), 5);   // three families, Baker and the nameless one
    // Counts the table as well, since the listing alone would not tell a household that was
    // deleted from one that was merely left out.
    dao::Recordset rs = MainDatabase.openRecordset(u"select count(*) as n from Roof"_s);
    EXPECT_EQ(rs.field(u"n"_s).toLongLong(), 5);
}

// The listing puts the names together itself; they must be FormatName's.
TEST_F(OfficeWindow, ListingNamesAreThoseOfFormatName)
{
    // Missing, empty, blank, plain and padded with spaces: the kinds of value that could be joined
    // differently. With three name parts of five kinds and four kinds of company, the loops make 5
    // x 5 x 5 x 4 = 500 households.
    const QList<QVariant> parts{QVariant(), QVariant(u""_s), QVariant(u" "_s),
                                QVariant(u"Ann"_s), QVariant(u" Bo "_s)};
    const QList<QVariant> companies{QVariant(), QVariant(u""_s), QVariant(u" "_s),
                                    QVariant(u"Acme"_s)};
    auto value = [](const QVariant& v) {
        return v.isNull() ? dao::Value() : dao::Value(v.toString());
    };
    // Keeps the same values by household number, so that FormatName can be given exactly what was
    // stored in the database.
    QHash<int, RecordRow> rows;
    int number = 0;
    for (const QVariant& last : parts)
        for (const QVariant& first : parts)
            for (const QVariant& middle : parts)
                for (const QVariant& company : companies) {
                    ++number;
                    addRoof(number, {{u"LastName"_s, value(last)}, {u"FirstName"_s, value(first)},
                                     {u"MiddleName"_s, value(middle)},
                                     {u"Company"_s, value(company)},
                                     {u"City"_s, text("Köln")}});
                    rows.insert(number, RecordRow{{u"LastName"_s, last}, {u"FirstName"_s, first},
                                                  {u"MiddleName"_s, middle},
                                                  {u"Company"_s, company}});
                }
    for (const QString& sort : {u"Name"_s, u"Company"_s, u"City"_s}) {
        const QList<ListingEntry> entries = readListing(MainDatabase, AllAddressTypes, sort);
        ASSERT_EQ(entries.size(), rows.size());
        for (const ListingEntry& entry : entries) {
            const RecordRow& row = rows.value(entry.roofNumber);
            // FormatName is asked for form 3 when sorting by company and form 1 otherwise. Every
            // household has the city Köln, so the City order merely adds a fixed start to the
            // line. A change to FormatName has to be made in the listing too, or this comparison
            // fails.
            const QString expected =
                sort == u"Company"_s ? FormatName(row, 3, u"roof"_s)
                : sort == u"City"_s  ? u"Köln..."_s + FormatName(row, 1, u"roof"_s)
                                     : FormatName(row, 1, u"roof"_s);
            EXPECT_EQ(entry.text, expected) << sort.toStdString() << " " << entry.roofNumber;
        }
    }
}

TEST_F(OfficeWindow, LetterButtonsJumpInTheListingsOrder)
{
    for (const test::LetterJumpListing& listing : test::letterJumpListings()) {
        SCOPED_TRACE(listing.names.join(u'|').toStdString());
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Roof"_s);
        int number = 0;
        // With only a company given, the line is the name itself and can be compared with the case
        // as it stands.
        for (const QString& name : listing.names)
            addRoof(++number, {{u"Company"_s, dao::Value(name)}});
        AddressBookOE* book = load();
        // Stops here if the listing is not in the order the case assumes, as the jumps would then
        // be checked against the wrong lines.
        ASSERT_EQ(lines(book), listing.names);
        for (const test::LetterJump& jump : listing.jumps) {
            // The buttons are numbered from A, so A is 0 and Z is 25.
            book->cmdAtoZ_Click(jump.letter.unicode() - u'A');
            EXPECT_EQ(lines(book).value(book->listIndex()), jump.line)
                << QString(jump.letter).toStdString();
            // The jump must also bring up the household, not just move the selection.
            EXPECT_EQ(book->textOf(u"txtCompany"_s), jump.line) << QString(jump.letter).toStdString();
        }
        // The next round loads a new window on new rows, so this one has to go, and an unload from
        // the control menu would be refused.
        Forms::unload(book, UnloadMode::Code);
    }
}

TEST_F(OfficeWindow, LetterJumpsSelectListingAndSearchFound)
{
    addFamilies();
    AddressBookOE* book = load();
    book->cmdAtoZ_Click(int('S' - 'A'));
    EXPECT_EQ(book->listIndex(), 1);
    EXPECT_EQ(book->selectedListings(), QList<int>{1});
    book->cmdAtoZ_Click(int('Z' - 'A'));   // nothing at Z or later: the last line
    EXPECT_EQ(book->listIndex(), 2);
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Carl"_s);

    book->SelectListing(99);
    EXPECT_EQ(book->listIndex(), 2);
    book->SelectListing(0);
    EXPECT_EQ(book->textOf(u"txtCompany"_s), u"Acme"_s);

    // SearchFound takes the household number from this global variable and finds its row:
    // household 1 is on row 1, while row 0 was selected just before.
    FoundRoofNumber = 1;
    book->SearchFound();
    EXPECT_EQ(book->selectedListings(), QList<int>{1});
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Ann"_s);
    FoundRoofNumber = 0;   // "Nothing Found" changes nothing
    book->SearchFound();
    EXPECT_EQ(book->textOf(u"txtName"_s), u"Ann"_s);
}

TEST_F(OfficeWindow, DeleteKeyAndDoubleClickGoToRecordCommands)
{
    addFamilies();
    AddressBookOE* book = load();
    // The Delete key works with Shift held as well. Both commands receive index 0, and as they are
    // only recorded, the household is still there for the double click.
    QTest::keyRelease(book->lstAddressBook, Qt::Key_Delete, Qt::ShiftModifier);
    book->lstAddressBook_DblClick();
    EXPECT_EQ(calls, (QStringList{u"delete 0"_s, u"change 0"_s}));
}

TEST_F(OfficeWindow, TitleListsAndCustomCaptions)
{
    addFamilies();
    // An empty title, which must not become an entry of the box, and below it a second holder of
    // "Dr.", which must not make it appear twice.
    addRoof(4, {{u"LastName"_s, text("Empty")}, {u"Title"_s, text("")}});
    addPerson(4, 20, {{u"FirstName"_s, text("X")}, {u"LastName"_s, text("Y")},
                      {u"Title"_s, text("Dr.")}});
    // 500 is the first heading for households and 510 the first for individuals. The window adds
    // the colon, so a heading that is not set shows as a colon alone.
    SetSOption(500, u"Member Since"_s);
    SetSOption(510, u"Nickname"_s);
    AddressBookOE* book = load();
    auto* title = static_cast<QComboBox*>(book->control(u"cmbTitle"_s));
    QStringList titles;
    for (int i = 0; i < title->count(); ++i)
        titles.append(title->itemText(i));
    EXPECT_EQ(titles, (QStringList{u"Dr."_s, u"Ms."_s}));
    EXPECT_EQ(book->textOf(u"lblCustom1"_s), u"Member Since:"_s);
    EXPECT_EQ(book->textOf(u"lblCustom2"_s), u":"_s);
    EXPECT_EQ(book->textOf(u"lblIndCustom1"_s), u"Nickname:"_s);
    EXPECT_EQ(book->textOf(u"lblIndCustom3"_s), u":"_s);
}

TEST_F(OfficeWindow, EmptyListingLocksAndClearsPages)
{
    // No rows are added, so the window opens on an empty database. The boxes are locked and the
    // buttons that need a record are disabled; adding an individual is among them because it needs
    // a household.
    AddressBookOE* book = load();
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"0 Total Listings"_s);
    EXPECT_TRUE(AddressBookOE::isLocked(book->control(u"txtName"_s)));
    EXPECT_TRUE(book->textOf(u"txtName"_s).isEmpty());
    for (const QString& name : {u"cmdChange(0)"_s, u"cmdChange(1)"_s, u"cmdDelete(0)"_s,
                                u"cmdDelete(1)"_s, u"cmdIndAdd"_s, u"cmdIndChange"_s,
                                u"cmdIndDelete"_s})
        EXPECT_FALSE(book->control(name)->isEnabled()) << name.toStdString();
}

TEST_F(OfficeWindow, HouseholdDisplay)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);   // Smith, Ann B
    EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), u"1"_s);
    EXPECT_EQ(book->textOf(u"txtLast"_s), u"Smith"_s);
    EXPECT_EQ(book->textOf(u"txtWork"_s), u"555-1000"_s);
    EXPECT_EQ(book->textOf(u"txtTitle"_s), u"Dr."_s);
    EXPECT_EQ(book->textOf(u"txtCustom2"_s), u"blue"_s);
    // Two types: "Multiple Types", the names as tool tip, the numbers as Tag.
    EXPECT_EQ(book->cmbTypes->currentText(), u"Multiple Types"_s);
    EXPECT_EQ(book->Tag, QString::number(book->cmbTypes->count() - 2));
    EXPECT_EQ(book->cmbTypes->toolTip(), u"Friends, Work"_s);
    // The tag carries the type numbers joined by a comma, since the text "Multiple Types" no
    // longer says which types they are.
    EXPECT_EQ(AddressBookOE::tagOf(book->cmbTypes), u"3,7"_s);
    EXPECT_EQ(book->textOf(u"txtTypes"_s), u"Multiple Types"_s);
    // Birthday on the day: the age counts the new year; a date without a year.
    EXPECT_EQ(book->textOf(u"txtBirthDay"_s), u"7/4/1980"_s);
    // The ages settle which day the test takes as today: 1980 and 46 give the fourth of July 2026.
    // For Young, born on 5 July 1990, the 36th birthday is then a day away, so 35 is shown below.
    EXPECT_EQ(book->control(u"txtBirthDay"_s)->toolTip(), u"Age: 46"_s);
    EXPECT_EQ(book->textOf(u"txtAnniversary"_s), u"7/5"_s);
    EXPECT_TRUE(book->control(u"txtAnniversary"_s)->toolTip().isEmpty());
    // The box's tag holds the same text as the box after display, apart from what is typed into it
    // later.
    EXPECT_EQ(AddressBookOE::tagOf(book->control(u"txtName"_s)), u"Ann"_s);
    EXPECT_EQ(book->textOf(u"lblDetails"_s), u"Details for: Smith, Ann B"_s);
    EXPECT_EQ(book->textOf(u"lblIndFor"_s), u"Individuals for: Smith, Ann B"_s);

    book->SelectListing(2);   // Young: birthday tomorrow, type 0
    EXPECT_EQ(book->control(u"txtBirthDay"_s)->toolTip(), u"Age: 35"_s);
    EXPECT_EQ(book->cmbTypes->currentText(), u"No Types Assigned"_s);
    EXPECT_TRUE(book->cmbTypes->toolTip().isEmpty());
    EXPECT_EQ(AddressBookOE::tagOf(book->cmbTypes), u"0"_s);
    EXPECT_TRUE(book->textOf(u"txtAnniversary"_s).isEmpty());
}

TEST_F(OfficeWindow, IndividualsSortedByTextFirstShown)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    QStringList people;
    for (int i = 0; i < book->lstPersons->count(); ++i)
        people.append(book->lstPersons->item(i)->text());
    // Sorted without regard to case, so "smith, Bob" stands between Al and Zoe. The first line is
    // shown without a click, which is why the number box reads 12, the person added last.
    EXPECT_EQ(people, (QStringList{u"Smith, Al"_s, u"smith, Bob"_s, u"Smith, Zoe"_s}));
    EXPECT_EQ(book->textOf(u"txtPersonNumber"_s), u"12"_s);
    EXPECT_EQ(book->textOf(u"txtIndBirthDay"_s), u"1/2"_s);
    EXPECT_TRUE(book->control(u"txtIndBirthDay"_s)->toolTip().isEmpty());
    book->lstPersons->setCurrentRow(2);
    EXPECT_EQ(book->textOf(u"txtIndWork"_s), u"555-2000"_s);
    EXPECT_EQ(book->textOf(u"txtIndTitle"_s), u"Ms."_s);
    EXPECT_TRUE(book->control(u"cmdIndChange"_s)->isEnabled());

    // Going to a household without individuals has to empty the boxes, or Zoe would appear to
    // belong to Acme.
    book->SelectListing(0);   // Acme: no individuals
    EXPECT_EQ(book->lstPersons->count(), 0);
    EXPECT_TRUE(book->textOf(u"txtPersonNumber"_s).isEmpty());
    EXPECT_TRUE(book->textOf(u"txtIndFirstName"_s).isEmpty());
    EXPECT_FALSE(book->control(u"cmdIndChange"_s)->isEnabled());
}

TEST_F(OfficeWindow, DeletedMeanwhileRebuildsListingOrKeepsIndividual)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    MainDatabase.execute(u"delete from Person where PersonNumber = 10"_s);
    // Row 2 is Zoe, person 10, just deleted. As there is no record to show, the boxes keep the
    // person shown before, Al with number 12.
    book->lstPersons->setCurrentRow(2);   // Zoe gone: the boxes stay
    EXPECT_EQ(book->textOf(u"txtPersonNumber"_s), u"12"_s);

    MainDatabase.execute(u"delete from Roof where RoofNumber = 3"_s);
    // A missing household is handled differently from a missing individual: the listing is read
    // again. It now has two lines, so row 2 is gone and the last line, Smith, is shown instead.
    book->SelectListing(2);   // Young gone: the listing is built again
    EXPECT_EQ(lines(book), (QStringList{u"Acme"_s, u"Smith, Ann B"_s}));
    EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), u"1"_s);
    EXPECT_EQ(book->textOf(u"lblDetails"_s), u"Details for: Smith, Ann B"_s);
}

TEST_F(OfficeWindow, ConfigureModes)
{
    addFamilies();
    AddressBookOE* book = load();
    // Asks whether a control was hidden itself. isVisible would also be false for a control that
    // merely lies on a page not shown at the moment.
    auto shown = [&](const QString& name) { return !book->control(name)->isHidden(); };
    book->Configure(u"Detail"_s);
    EXPECT_FALSE(shown(u"frAddressListings"_s));
    EXPECT_TRUE(shown(u"Label12"_s));
    EXPECT_TRUE(shown(u"cmdOK(1)"_s));
    EXPECT_TRUE(shown(u"cmdIndCancel"_s));
    EXPECT_FALSE(shown(u"cmdAdd(0)"_s));
    EXPECT_FALSE(shown(u"cmdIndAdd"_s));
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdOK(0)"_s))->isDefault());
    EXPECT_EQ(book->HelpContextID, 2095);
    book->Configure(u"Individual"_s);
    EXPECT_FALSE(book->lstPersons->isEnabled());
    // Mode words are matched with their case. An unknown word changes nothing, so the listing
    // frame stays hidden until "Normal" is given.
    book->Configure(u"normal"_s);   // not a mode word
    EXPECT_FALSE(shown(u"frAddressListings"_s));
    book->Configure(u"Normal"_s);
    EXPECT_TRUE(shown(u"frAddressListings"_s));
    EXPECT_TRUE(book->lstPersons->isEnabled());
    EXPECT_FALSE(shown(u"cmdOK(0)"_s));
    EXPECT_TRUE(shown(u"cmdIndDelete"_s));
}

TEST_F(OfficeWindow, ModifyControlsLooksOverlaysAndClearing)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    // The second argument locks the page and the third empties it. Both pages are opened first so
    // that the next calls start from a known state.
    book->ModifyControls(IndividualsPage, false, false);
    book->ModifyControls(GeneralPage, false, false);
    EXPECT_FALSE(AddressBookOE::isLocked(book->control(u"txtName"_s)));
    EXPECT_TRUE(book->control(u"txtTypes"_s)->isHidden());
    // Locking the individuals page leaves the household boxes open but still switches what both
    // pages share: the text box txtTypes takes the place of cmbTypes, and the e-mail box is
    // underlined as a link. The order of calls for the two pages therefore matters.
    book->ModifyControls(IndividualsPage, true, false);
    // The household boxes stay open, but the overlays and links change.
    EXPECT_FALSE(AddressBookOE::isLocked(book->control(u"txtName"_s)));
    EXPECT_FALSE(book->control(u"txtTypes"_s)->isHidden());
    EXPECT_TRUE(book->control(u"cmbTypes"_s)->isHidden());
    EXPECT_TRUE(book->control(u"txtEmail1"_s)->font().underline());

    book->ModifyControls(GeneralPage, true, true);
    EXPECT_TRUE(book->textOf(u"txtRoofNumber"_s).isEmpty());
    EXPECT_TRUE(book->textOf(u"txtName"_s).isEmpty());
    EXPECT_EQ(book->cmbTypes->currentIndex(), 0);
    book->ModifyControls(IndividualsPage, false, true);
    EXPECT_TRUE(book->textOf(u"txtPersonNumber"_s).isEmpty());
}

TEST_F(OfficeWindow, RoofChangedComparesTextsExactly)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(2);   // Young, single type 0
    // Asked twice to show that asking changes nothing that would alter the next answer.
    EXPECT_FALSE(book->RoofChanged());
    EXPECT_FALSE(book->RoofChanged());
    // A value typed and then taken back is no change: the texts are compared with the record, and
    // it does not count that a box was edited.
    book->setTextOf(u"txtCity"_s, u"x"_s);
    book->setTextOf(u"txtCity"_s, QString());
    EXPECT_FALSE(book->RoofChanged());
    // A change of case alone, or a trailing space, is a change that has to be saved.
    book->setTextOf(u"txtName"_s, u"carl"_s);
    EXPECT_TRUE(book->RoofChanged());
    book->setTextOf(u"txtName"_s, u"Carl "_s);
    EXPECT_TRUE(book->RoofChanged());
}

// A picker whose ticks the test sets directly, in place of the one a user would tick.
struct FixedTicks : TickedTypes
{
    QList<int32_t> ticks;
    QList<int32_t> tickedTypes() const override { return ticks; }
};

TEST_F(OfficeWindow, RoofChangedComparesTheTickedTypes)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);   // Smith: types 3 and 7
    auto picker = std::make_unique<FixedTicks>();
    // Kept to change the ticks after ownership has passed to the installed picker. The pointer
    // must not be used once another picker, or none, is installed.
    FixedTicks* ticks = picker.get();
    installTickedTypes(std::move(picker));
    // The same types in another order are no change; one type more is.
    ticks->ticks = {7, 3};
    EXPECT_FALSE(book->RoofChanged());
    ticks->ticks = {3, 7, 12};
    EXPECT_TRUE(book->RoofChanged());
    installTickedTypes(nullptr);
    // The household holds types 3 and 7, so nothing ticked counts as a change. Young in the test
    // before has type 0, which is why that test needs no picker.
    EXPECT_TRUE(book->RoofChanged());   // no picker: no type ticked
}

TEST_F(OfficeWindow, PagesDefaultButtonsHelpAndConfirmDataSave)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(2);   // Young: one type, no city
    book->tabMain->setCurrentIndex(1);   // browsing: Details
    EXPECT_FALSE(book->control(u"frDetails"_s)->isHidden());
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdAdd(0)"_s))->isDefault());
    EXPECT_EQ(book->HelpContextID, 2090);
    EXPECT_EQ(CurrentTabIndex, 2);

    // A changed household going to Individuals: Cancel returns to Details.
    book->ModifyControls(GeneralPage, false, false);
    book->ModifyControls(DetailsPage, false, false);
    book->setTextOf(u"txtCity"_s, u"Salem"_s);
    // The answer has to be waiting before the page is changed, because the question is asked
    // inside that call.
    scriptedPrompts().answer(vbCancel);
    book->tabMain->setCurrentIndex(2);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Confirm Data Save"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].style, int(vbOKCancel));
    // After Cancel everything must be back at Details: the tab, the frame, the page number counted
    // from one and the help topic, which is 2095 while editing and 2090 while browsing.
    EXPECT_EQ(book->tabMain->currentIndex(), 1);
    EXPECT_FALSE(book->control(u"frDetails"_s)->isHidden());
    EXPECT_TRUE(book->control(u"frIndividuals"_s)->isHidden());
    EXPECT_EQ(CurrentTabIndex, 2);
    EXPECT_EQ(book->HelpContextID, 2095);
    EXPECT_TRUE(calls.isEmpty());

    // OK hands over to the household OK command, then opens the individual.
    scriptedPrompts().answer(vbOK);
    // The order matters: the household is saved before the individual is opened. The recorder
    // saves nothing, so the city box still differs from the record afterwards.
    book->tabMain->setCurrentIndex(2);
    EXPECT_EQ(calls, (QStringList{u"ok 0"_s, u"indchange"_s}));

    // Unchanged: no question.
    book->setTextOf(u"txtCity"_s, QString());
    book->tabMain->setCurrentIndex(0);
    book->tabMain->setCurrentIndex(2);
    // Still the two questions from the Cancel and the OK above; the last change of page has added
    // none.
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(book->HelpContextID, 2100);
    EXPECT_TRUE(static_cast<QPushButton*>(book->control(u"cmdIndOK"_s))->isDefault());
}

TEST_F(OfficeWindow, F1RightAfterTheLoadOpensTheBrowsingTopic)
{
    addFamilies();
    AddressBookOE* book = load();
    book->show();
    book->activateWindow();
    // The key has to arrive at the listing as it would for a user, so the window must be active
    // and the listing must have the focus before F1 is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(book));
    book->lstAddressBook->setFocus();
    QTest::keyClick(book->lstAddressBook, Qt::Key_F1);
    ASSERT_NE(helpWindow(), nullptr);
    EXPECT_EQ(helpWindow()->currentContext(), 2090);
}

TEST_F(OfficeWindow, CustomFieldHeadings)
{
    addFamilies();
    AddressBookOE* book = load();
    auto* dialog = Forms::create<frmCustomFields>();
    for (QLineEdit* box : dialog->boxes)
        EXPECT_TRUE(box->text().isEmpty());
    // The first five boxes go to the options from 500 and the next five to those from 510, so box
    // 5 is option 510. A heading of spaces only is replaced by its default, "Custom 3" here, while
    // leading spaces before a text are kept.
    dialog->boxes[2]->setText(u"   "_s);
    dialog->boxes[0]->setText(u"  Member Since"_s);
    // Twenty-one characters; the box cuts the text to twenty.
    dialog->boxes[5]->setText(u"12345678901234567890X"_s);
    EXPECT_EQ(dialog->boxes[5]->text().size(), 20);
    dialog->cmdOK_Click();
    EXPECT_EQ(GetSOption(500), u"  Member Since"_s);
    EXPECT_EQ(GetSOption(502), u"Custom 3"_s);
    EXPECT_EQ(GetSOption(514), u"Custom 5"_s);
    EXPECT_EQ(GetSOption(510), u"12345678901234567890"_s);
    // The open window does not follow the options by itself; its captions are made again here.
    book->InitializePage();
    EXPECT_EQ(book->textOf(u"lblCustom1"_s), u"  Member Since:"_s);

    // Three ways of leaving the dialog without saving follow: the Cancel button, the control menu
    // and Esc. Each changes a different box, so a heading stored by mistake would show which of
    // them did it.
    auto* again = Forms::create<frmCustomFields>();
    again->boxes[0]->setText(u"Other"_s);
    again->cmdCancel_Click();
    auto* closed = Forms::create<frmCustomFields>();
    closed->boxes[1]->setText(u"Other"_s);
    Forms::unload(closed, UnloadMode::ControlMenu);
    // Esc may destroy the dialog, and this pointer then becomes null instead of dangling.
    QPointer<frmCustomFields> escaped = Forms::create<frmCustomFields>();
    escaped->boxes[3]->setText(u"Other"_s);
    QTest::keyClick(escaped->boxes[3], Qt::Key_Escape);
    EXPECT_EQ(Forms::find(u"frmCustomFields"_s), nullptr) << "Esc closes it as Cancel does";
    // If Esc did not close the dialog, it is closed here so that it is not found in place of the
    // one the menu command opens below.
    if (escaped && escaped->isFormLoaded())
        escaped->cmdCancel_Click();
    EXPECT_EQ(helpWindow(), nullptr);
    EXPECT_EQ(GetSOption(500), u"  Member Since"_s);
    EXPECT_EQ(GetSOption(501), u"Custom 2"_s);
    EXPECT_EQ(GetSOption(503), u"Custom 4"_s);

    // The Tools menu command: the dialog modal, then the window refreshed.
    QTimer::singleShot(0, [] {
        auto* shown = static_cast<frmCustomFields*>(Forms::find(u"frmCustomFields"_s));
        ASSERT_TRUE(shown);
        shown->boxes[5]->setText(u"Nickname"_s);
        shown->cmdOK_Click();
    });
    mnuEditCustom_Click();
    EXPECT_EQ(book->textOf(u"lblIndCustom1"_s), u"Nickname:"_s);
}

TEST_F(OfficeWindow, Screenshot)
{
    addFamilies();
    AddressBookOE* book = load();
    book->SelectListing(1);
    book->tabMain->setCurrentIndex(2);
    // Pictures go to the folder named in the environment or, if none is named, to the fixture's
    // own folder. They are for looking at: the test checks that they can be saved, not what they
    // show.
    const QString folder = qEnvironmentVariable("PENDREL_SCREENSHOTS");
    const QString path = (folder.isEmpty() ? mFolder.path() : folder) + u"/addressbookoe.png"_s;
    EXPECT_TRUE(book->grab().save(path));
    book->tabMain->setCurrentIndex(0);
    EXPECT_TRUE(book->grab().save(
        (folder.isEmpty() ? mFolder.path() : folder) + u"/addressbookoe-main.png"_s));
}

} // namespace
} // namespace pendrel

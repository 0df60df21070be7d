/*
 * Exercises the window that lists the tables of a database file on two tabs, and the function that
 * picks and names its columns. A plain test checks the column choice without a window. The
 * database tests work on the fixture's main database: they write rows while it is open, take its
 * path, close it and hand the path to the viewer. What they then check is mostly read back from
 * the viewer's row model, whose headers also serve to find a column's number. Changing tabs
 * replaces the rows and headers, so both have to be read again after it.
 */
#include "exchange/backup/frmshowdata.h"
#include "exchange/tests/backupfixture.h"
#include "platform/forms/forms.h"

#include <QTabBar>
#include <QTableView>
#include <QTest>

namespace pendrel {

using test::scriptedPrompts;

namespace {

QStringList headersOf(const QList<ViewerColumn>& columns)
{
    QStringList headers;
    for (const ViewerColumn& column : columns)
        headers.append(column.header);
    return headers;
}

// Keeps the order of the model's columns, so the position of a header in the result is the column
// number to use with rows->index().
QStringList headersOf(const frmShowData* viewer)
{
    QStringList headers;
    for (int i = 0; i < viewer->rows->columnCount(); ++i)
        headers.append(viewer->rows->headerData(i, Qt::Horizontal).toString());
    return headers;
}

} // namespace

// The same field list goes through both editions. RoofNumber, for example, is dropped for Home but
// becomes "Listing Index" for Office, and Anniversary turns into "Important Date" for Home alone.
// The remaining fields keep the order they have in the table.
TEST(ViewerColumns, FollowTheEditionAndTheTable)
{
    const QStringList roof = {u"RoofNumber"_s, u"RoofName"_s, u"SortName"_s, u"Title"_s, u"City"_s,
                              u"Anniversary"_s, u"RoofSelected"_s, u"RoofListed"_s, u"Cell"_s};
    const QStringList person = {u"PersonNumber"_s, u"RoofNumber"_s, u"FirstName"_s, u"MiddleName"_s,
                                u"LastName"_s, u"BirthDate"_s, u"Notes"_s};
    struct Case
    {
        const char* name;
        QStringList fields;
        QString sql;
        bool office;
        QStringList headers;
    };
    const Case cases[] = {
        {"Home households", roof, u"select * from Roof"_s, false,
         {u"Listing"_s, u"SortName"_s, u"City"_s, u"Important Date"_s, u"Cell"_s}},
        {"Home individuals", person, u"select * from Person"_s, false,
         {u"FirstName"_s, u"LastName"_s, u"BirthDate"_s, u"Notes"_s}},
        {"Office households", roof, u"select * from Roof"_s, true,
         {u"Listing Index"_s, u"Listing"_s, u"SortName"_s, u"Title"_s, u"City"_s, u"Anniversary"_s,
          u"Selected"_s, u"Listed"_s, u"Cell"_s}},
        {"Office individuals", person, u"select * from Person"_s, true,
         {u"PersonNumber"_s, u"Listing Index"_s, u"FirstName"_s, u"MiddleName"_s, u"LastName"_s,
          u"BirthDate"_s, u"Notes"_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(headersOf(viewerColumns(c.fields, c.sql, c.office)), c.headers) << c.name;
}

class ShowDataTest : public BackupTest
{
protected:
    // The viewer goes before the base fixture is torn down. The QPointer turns null once the
    // window has been destroyed, so a test that closed its own viewer is not unloaded a second
    // time.
    void TearDown() override
    {
        if (viewer)
            Forms::unload(viewer);
        BackupTest::TearDown();
    }

    frmShowData* show(const QString& path)
    {
        viewer = Forms::create<frmShowData>();
        // The two lists run in parallel and their first entry is blank, so entry 1 (Roof, "Address
        // Listings") becomes tab 0 and entry 2 (Person) becomes tab 1.
        viewer->ViewData(path, {QString(), u"Roof"_s, u"Person"_s},
                         {QString(), u"Address Listings"_s, u"Individuals"_s});
        return viewer;
    }

    // Calls the click handler itself after moving the tab, because the tests read the new rows as
    // soon as this returns.
    void chooseTab(int index)
    {
        viewer->TabStrip1->setCurrentIndex(index);
        viewer->TabStrip1_Click();
    }

    QPointer<frmShowData> viewer;
};

TEST_F(ShowDataTest, BothTabsListTheirTablePerEdition)
{
    for (const bool office : {false, true}) {
        SCOPED_TRACE(office ? "Office" : "Home");
        if (office) {
            // The answer has to be queued before startProgram, which asks its question while it
            // runs.
            scriptedPrompts().answer(vbNo);  // not the Home edition's records
            startProgram(true);
        }
        MainDatabase.execute(u"insert into Person (PersonNumber, RoofNumber, FirstName, LastName) "
                             "values (1, 2, 'Ann', 'Jones')"_s);
        const QString path = MainDatabasePath;
        MainDatabase.close();

        show(path);

        EXPECT_EQ(viewer->windowTitle(), u"Korvex Pendrel Backup Data"_s);
        ASSERT_EQ(viewer->TabStrip1->count(), 2);
        EXPECT_EQ(viewer->TabStrip1->tabText(0), u"Address Listings"_s);
        EXPECT_EQ(viewer->TabStrip1->tabText(1), u"Individuals"_s);
        // No household is inserted here: the fixture's database starts with two.
        EXPECT_EQ(viewer->rows->rowCount(), 2);
        const QStringList households = headersOf(viewer);
        EXPECT_EQ(households.contains(u"Important Date"_s), !office);
        EXPECT_EQ(households.contains(u"Listing Index"_s), office);
        if (!office) {
            EXPECT_LE(households.size(), 14);
        }

        chooseTab(1);
        ASSERT_EQ(viewer->rows->rowCount(), 1);
        const QStringList individuals = headersOf(viewer);
        EXPECT_EQ(individuals.contains(u"Listing Index"_s), office);
        const int first = individuals.indexOf(u"FirstName"_s);
        ASSERT_GE(first, 0);
        EXPECT_EQ(viewer->rows->index(0, first).data().toString(), u"Ann"_s);
        if (!office) {
            EXPECT_LE(individuals.size(), 7);
        }
        // Unloaded inside the loop because show() overwrites the pointer, and TearDown would then
        // reach just the second window.
        Forms::unload(viewer);
    }
}

TEST_F(ShowDataTest, AnEmptyTableShowsItsOwnHeadersAndNoRows)
{
    const QString path = MainDatabasePath;
    MainDatabase.close();
    show(path);
    const QStringList households = headersOf(viewer);

    chooseTab(1);

    EXPECT_EQ(viewer->rows->rowCount(), 0);
    const QStringList individuals = headersOf(viewer);
    EXPECT_TRUE(individuals.contains(u"FirstName"_s));
    // With no rows to show, the headers must still change; a list left over from the first tab
    // would fail here.
    EXPECT_NE(individuals, households);

    // Enter in the list presses Close, the one button.
    QTest::keyClick(viewer->ListView1, Qt::Key_Return);
    EXPECT_EQ(Forms::find(u"frmShowData"_s), nullptr);
}

TEST_F(ShowDataTest, ListsATableOfFortyThousandRows)
{
    // One transaction spares a commit per row. Numbering starts at 3 after the two households
    // already there, so 39,998 inserts bring the table to 40,000.
    MainDatabase.beginTrans();
    for (int i = 3; i <= 40000; ++i)
        MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName, City) values (?, ?, ?)"_s,
                             {i, u"House %1"_s.arg(i), u"Springfield"_s});
    MainDatabase.commitTrans();
    const QString path = MainDatabasePath;
    MainDatabase.close();

    show(path);

    ASSERT_EQ(viewer->rows->rowCount(), 40000);
    const int city = headersOf(viewer).indexOf(u"City"_s);
    ASSERT_GE(city, 0);
    EXPECT_EQ(viewer->rows->index(39999, city).data().toString(), u"Springfield"_s);
}

TEST_F(ShowDataTest, ALongNoteIsListedWholeInAColumnSizedToItsBeginning)
{
    // The phrase has 12 characters, so the note is 4,200,000 long. The update has no condition, so
    // row 0 holds the note whatever the order of the rows.
    const QString note = QString(u"a long note "_s).repeated(350000);
    MainDatabase.execute(u"update Roof set Notes = ?"_s, {note});
    const QString path = MainDatabasePath;
    MainDatabase.close();

    show(path);

    const int notes = headersOf(viewer).indexOf(u"Notes"_s);
    ASSERT_GE(notes, 0);
    EXPECT_EQ(viewer->rows->index(0, notes).data().toString(), note);
    const int width = viewer->ListView1->columnWidth(notes);
    // The column must fit the first 200 characters but be no wider than 300 of them, which shows
    // that the width comes from the note's beginning.
    EXPECT_GE(width, viewer->ListView1->fontMetrics().horizontalAdvance(note.first(200)));
    EXPECT_LE(width, viewer->ListView1->fontMetrics().horizontalAdvance(note.first(300)));
}

TEST_F(ShowDataTest, AFileThatIsNoDatabaseGoesToTheErrorReport)
{
    const QString path = at(u"media/notes.pnd"_s);
    writeFile(path, "these are notes, not a database");
    // Queued first because ViewData reports the failure, and waits for a choice, before show()
    // returns.
    scriptedPrompts().answer(u"Copy"_s);

    show(path);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, u"Error 3343 in ViewData"_s);
    EXPECT_EQ(viewer->rows->rowCount(), 0);
    // The failed attempt to open the file must not have written to it.
    EXPECT_EQ(contents(path), "these are notes, not a database");
}

} // namespace pendrel

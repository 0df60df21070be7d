// The Find windows' search beside the event loop: the lines read in chunks
// of rows, each its own short read, the order of the sorted list worked out
// on the search's thread, stopping, and a shared book that another user
// saves to while a long search runs.

#include "addressbook/find/findresults.h"
#include "addressbook/find/findscan.h"
#include "addressbook/find/findsearch.h"
#include "find_fixture.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Qt::StringLiterals;

namespace pendrel {

// GoogleTest finds this by argument-dependent lookup, so it stands in pendrel and not in the
// unnamed namespace below. A failed comparison then shows a row as its text and item data, such as
// "Elm, Ada B" 1.
void PrintTo(const FindRow& row, std::ostream* out)
{
    *out << '"' << row.text.toStdString() << "\" " << row.itemData;
}

namespace {

using Clock = std::chrono::steady_clock;

// Collects the names from the edition's own table of boxes, so a request built from it ticks
// whatever fields that edition offers.
QSet<QString> allBoxes(FindEdition edition)
{
    QSet<QString> names;
    for (const FindBox& box : findBoxes(edition))
        names.insert(box.name);
    return names;
}

// Households with "elm" in several fields, a gap in their rowids (a deleted
// row) and one far away, a key used twice, and individuals with their
// household, of another key, of a key without a household and without a key.
class FindScan : public test::FindDatabase
{
protected:
    void SetUp() override
    {
        FindDatabase::SetUp();
        // "Elm" stands in three fields here, yet the expected lists hold this household once:
        // several matching fields still make one line.
        addHousehold(1, {{u"RoofName"_s, u"The Elm Family"_s}, {u"sortName"_s, u"Elm"_s},
                         {u"LastName"_s, u"Elm"_s}, {u"FirstName"_s, u"Ada"_s},
                         {u"MiddleName"_s, u"B"_s}, {u"City"_s, u"Boston"_s}});
        // Inserted between households 1 and 2 so that its deletion below leaves the gap in the
        // middle of the rowids, where the scan has to step over it.
        addHousehold(4, {{u"RoofName"_s, u"Gone Elm"_s}});
        addHousehold(2, {{u"RoofName"_s, u"Acme"_s}, {u"sortName"_s, u"Acme"_s},
                         {u"Company"_s, u"Elmwood Tools"_s}, {u"Address1"_s, u"1 Oak Road"_s}});
        addHousehold(3, {{u"RoofName"_s, u"Oak House"_s}, {u"sortName"_s, u"Oak"_s},
                         {u"LastName"_s, u"Oak"_s}, {u"FirstName"_s, u"Cy"_s},
                         {u"Address1"_s, u"5 Elm Street"_s}});
        // Shares key 3 with Oak House and has no "elm" of its own. Dan Birch, of household 3, is
        // expected once and under Oak, so the second row must neither double his line nor give it
        // its name.
        addHousehold(3, {{u"RoofName"_s, u"Second Oak"_s}, {u"sortName"_s, u"Second"_s}});
        MainDatabase.execute(u"delete from Roof where RoofNumber = 4"_s);
        // The rowid is set by hand. With chunks of one row, a scan that counted through the rowid
        // numbers would need a billion steps to get here.
        MainDatabase.execute(u"insert into Roof (rowid, RoofNumber, RoofName, sortName, LastName)"
                             " values (1000000000, 7, 'Far Elm', 'Far', 'Far')"_s);
        addIndividual(1, 10, {{u"FirstName"_s, u"Mary"_s}, {u"LastName"_s, u"Elm"_s}});
        addIndividual(3, 11, {{u"FirstName"_s, u"Dan"_s}, {u"LastName"_s, u"Birch"_s},
                              {u"Notes"_s, u"by the elm tree"_s}});
        // No household has key 99, so Eve's line carries her name alone and item data 0. Nil,
        // added next without a RoofNumber, is expected the same way.
        addIndividual(99, 12, {{u"FirstName"_s, u"Eve"_s}, {u"LastName"_s, u"Elmore"_s}});
        MainDatabase.execute(u"insert into Person (PersonNumber, FirstName, LastName)"
                             " values (13, 'Nil', 'Elms')"_s);
    }
};

// Runs each request with several chunk sizes and expects the same sorted list from all of them, so
// where a chunk ends must not lose, repeat or change a line.
TEST_F(FindScan, LinesInChunksAsOneRead)
{
    struct Case
    {
        const char* what;
        FindEdition edition;
        bool households, individuals;
        QSet<QString> ticked;
        QString text;
        QList<FindRow> sorted;   // the list as it ends
    };
    const FindEdition home = FindEdition::Home;
    const FindEdition office = FindEdition::Office;
    // The item data differs by edition: Mary Elm of household 1 gives 1 in the Office list and -1
    // in the Home list, and individuals without a household give 0. The blanks around " elm " must
    // be dropped, or Eve Elmore would not match. "birch tree" finds nothing although Dan has
    // "Birch" as last name and "tree" in his notes, because the text has to lie within one field.
    const Case cases[] = {
        {"office everything", office, true, true, allBoxes(office), u"elm"_s,
         {{u"Elm, Ada B"_s, 1},
          {u"Elm, Ada B ... Elm, Mary"_s, 1},
          {u"Elmore, Eve"_s, 0},
          {u"Elms, Nil"_s, 0},
          {u"Elmwood Tools"_s, 2},
          {u"Far"_s, 7},
          {u"Oak, Cy"_s, 3},
          {u"Oak, Cy ... Birch, Dan"_s, 3}}},
        {"home everything", home, true, true, allBoxes(home), u" elm "_s,
         {{u"Elm...The Elm Family"_s, 1},
          {u"Elm...The Elm Family.......Mary Elm"_s, -1},
          {u"Eve Elmore"_s, 0},
          {u"Far...Far Elm"_s, 7},
          {u"Nil Elms"_s, 0},
          {u"Oak...Oak House"_s, 3},
          {u"Oak...Oak House.......Dan Birch"_s, -3}}},
        {"office households by city", office, true, false, {u"chkCity"_s}, u"bost"_s,
         {{u"Elm, Ada B"_s, 1}}},
        {"home individuals by name", home, false, true, {u"chkName"_s}, u"elm"_s,
         {{u"Elm...The Elm Family.......Mary Elm"_s, -1},
          {u"Eve Elmore"_s, 0},
          {u"Nil Elms"_s, 0}}},
        {"office individuals by notes", office, false, true, {u"chkNotes"_s}, u"tree"_s,
         {{u"Oak, Cy ... Birch, Dan"_s, 3}}},
        {"nothing", office, true, true, allBoxes(office), u"birch tree"_s, {}},
    };
    for (const Case& c : cases) {
        // The small sizes make chunks end at the deleted row, between the two rows of key 3 and
        // before the distant rowid; the last is the size used by default.
        for (const int chunkRows : {1, 2, 3, kFindChunkRows}) {
            SCOPED_TRACE(std::string(c.what) + ", chunks of " + std::to_string(chunkRows));
            // The global edition flag is kept in step with the edition passed to the scan, so the
            // two cannot disagree within a case.
            CachedOfficeEdition = c.edition == office;
            const FindRequest request{c.households, c.individuals, c.ticked, c.text};
            QList<FindRow> lines;
            qsizetype largestPiece = 0;
            scanFindRows(MainDatabase, c.edition, request,
                         [&](QList<FindRow>&& piece) {
                             largestPiece = std::max(largestPiece, piece.size());
                             lines += piece;
                             return true;
                         },
                         chunkRows);
            // A chunk of n rows may give at most n lines. For the request that finds nothing the
            // largest piece stays 0, which passes too.
            EXPECT_LE(largestPiece, chunkRows);
            // The scan delivers lines in its reading order; the expected lists are in display
            // order.
            sortFindRows(lines);
            EXPECT_EQ(lines, c.sorted);
        }
    }
}

// The callback accepts the first piece and refuses the second. This request has eight lines and
// one row per chunk gives at most one line each, so a count of exactly 2 shows that nothing was
// delivered after the refusal.
TEST_F(FindScan, PieceRefusedStopsTheScan)
{
    CachedOfficeEdition = true;
    const FindRequest request{true, true, allBoxes(FindEdition::Office), u"elm"_s};
    int pieces = 0;
    scanFindRows(MainDatabase, FindEdition::Office, request,
                 [&](QList<FindRow>&&) { return ++pieces < 2; }, 1);
    EXPECT_EQ(pieces, 2);
}

TEST(FindOrder, PositionsSortAsTheListDoes)
{
    // Plain ASCII beside accented letters, ß, a stroke, case and equal texts.
    const QList<FindRow> rows{
        {u"emile"_s, 1},   {u"Émile"_s, 2},  {u"Emile"_s, 3},    {u"EMILE"_s, 4},
        {u"Zoe"_s, 5},     {u"Łukasz"_s, 6}, {u"Lukas"_s, 7},    {u"Strasse"_s, 8},
        {u"Straße"_s, 9},  {u"stras"_s, 10}, {u"Smith, A"_s, 11}, {u"Smith"_s, 12},
        {u"smith"_s, 13},  {u"Élan"_s, 14},  {u"elan"_s, 15},    {u"[x]"_s, 16},
        {u"_under"_s, 17}, {u"~"_s, 18},     {u""_s, 19},
    };
    QList<FindRow> expected = rows;
    sortFindRows(expected);
    // Entry i is the place of rows[i] in the sorted list, not the row that belongs at place i:
    // texts c, a, b would give 2, 0, 1.
    const QList<qsizetype> positions = sortedPositions(rows);
    ASSERT_EQ(positions.size(), rows.size());
    QList<FindRow> placed(rows.size());
    // Puts each row at its place. All the texts differ, if only by case or accent, so even two
    // rows swapped among near-equal texts would fail the comparison.
    for (qsizetype i = 0; i < rows.size(); ++i)
        placed[positions[i]] = rows[i];
    EXPECT_EQ(placed, expected);

    // A search stopped meanwhile leaves the order unmade.
    const std::atomic<bool> stopped{true};
    // The list has rows, so an empty result can only mean that the order was not made.
    EXPECT_TRUE(sortedPositions(rows, &stopped).isEmpty());
}

// Many households, each found with its individual.
class FindSearchThread : public test::FindDatabase
{
protected:
    // Numbers households from 1 and gives each one individual with the same key. All of them have
    // the last name "Elm", so a search for "elm" on both levels finds two lines per household:
    // 5000 households make 10000 lines.
    static void addMany(dao::Database& db, int households)
    {
        const QString n = u"with recursive n(i) as (select 1 union all select i + 1 from n "
                          "where i < %1) "_s.arg(households);
        // Both inserts share one transaction, so the many rows are committed together.
        dao::TransactionGuard transaction(db);
        db.execute(n + u"insert into Roof (RoofNumber, RoofName, sortName, LastName, "
                       "FirstName, Address1) select i, 'Elm ' || i, 'Elm ' || i, 'Elm', "
                       "'No' || i, i || ' Elm Street' from n"_s);
        db.execute(n + u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                       "select i, i, 'Pat', 'Elm' from n"_s);
        transaction.commit();
    }

    static FindRequest everything()
    {
        return {true, true, allBoxes(FindEdition::Office), u"elm"_s};
    }

    // Takes lines until the search is done; all it took.
    static QList<FindRow> takeAll(FindSearch& search)
    {
        QList<FindRow> lines;
        // Bounds the wait, so a search that hangs fails the test instead of blocking it. The loop
        // can therefore end without the search being done, which is why callers check done()
        // afterwards.
        const auto until = Clock::now() + std::chrono::seconds(60);
        // LinesAndTheirPlaces expects the complete list from this loop, so done() has to stay
        // false until the last line has been taken.
        while (!search.done() && Clock::now() < until) {
            const QList<FindRow> piece = search.takeLines(1000);
            if (piece.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lines += piece;
        }
        return lines;
    }
};

TEST_F(FindSearchThread, LinesAndTheirPlaces)
{
    addMany(MainDatabase, 5000);
    CachedOfficeEdition = true;
    // 5000 is not a multiple of 700: seven full chunks cover 4900 rows and the last one is short.
    FindSearch search(MainDatabase.path(), FindEdition::Office, everything(), 700);
    const QList<FindRow> lines = takeAll(search);
    ASSERT_TRUE(search.done());
    EXPECT_FALSE(search.failure());
    // Compared without sorting: the thread must hand out lines in the order of a direct read,
    // since the positions checked next refer to that order.
    EXPECT_EQ(lines, findRows(MainDatabase, FindEdition::Office, everything()));
    EXPECT_EQ(search.positions(), sortedPositions(lines));
}

TEST_F(FindSearchThread, StoppedSearchEndsSoon)
{
    addMany(MainDatabase, 50000);
    CachedOfficeEdition = true;
    // 50000 households would give 100000 lines, so a smaller total below shows that the search
    // ended early.
    FindSearch search(MainDatabase.path(), FindEdition::Office, everything());
    QList<FindRow> lines;
    while (lines.isEmpty())
        lines = search.takeLines(10);
    search.stop();
    lines += takeAll(search);
    ASSERT_TRUE(search.done());
    EXPECT_LT(lines.size(), 100000);
    // Being stopped is not an error: no failure is stored, but the positions stay empty because
    // the full list was never read.
    EXPECT_FALSE(search.failure());
    EXPECT_TRUE(search.positions().isEmpty());
}

TEST_F(FindSearchThread, DestroyedWhileItRuns)
{
    addMany(MainDatabase, 50000);
    CachedOfficeEdition = true;
    // The waits destroy the search right after its start and at two later moments. Nothing is
    // asserted; a crash or a hang is what would fail here.
    for (const int wait : {0, 5, 30}) {
        auto search = std::make_unique<FindSearch>(MainDatabase.path(), FindEdition::Office,
                                                   everything());
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        search.reset();   // stops and joins its thread
    }
}

TEST_F(FindSearchThread, MissingFileIsItsFailure)
{
    // The constructor must not throw for a missing file; the error is kept and handed over through
    // failure().
    FindSearch search(MainDatabase.path() + u".gone"_s, FindEdition::Office, everything());
    takeAll(search);
    ASSERT_TRUE(search.done());
    // Has to be an ASSERT, because rethrowing a null exception pointer is undefined.
    ASSERT_TRUE(search.failure());
    EXPECT_THROW(std::rethrow_exception(search.failure()), AppError);
}

// A book in a shared folder (rollback journal): another user's saves go
// through while a long search reads it, each within a fraction of a second.
TEST_F(FindSearchThread, SavesGoThroughWhileASharedBookIsSearched)
{
    MainDatabase.close();
    // Declared before the connections and the search, so it is destroyed after them and the folder
    // is removed once they have let go of the file.
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(u"qlnpnd.mdb"_s);
    dao::OpenOptions shared;
    shared.sharedFolder = true;
    {
        dao::Database db = dao::Database::create(path, shared);
        schema::createMainDatabase(db);
        // 600000 lines keep the search busy for the whole series of saves.
        addMany(db, 300000);
    }
    // The other user waits half a second at most for the file.
    dao::OpenOptions otherUser = shared;
    // A rollback journal lets a writer commit only when no reader holds the file. With this short
    // limit a save succeeds only if the search releases its lock between chunks.
    otherUser.busyTimeoutMs = 500;
    otherUser.busyLimitMs = 500;
    dao::Database other(path, otherUser);

    CachedOfficeEdition = true;
    FindSearch search(path, FindEdition::Office, everything());
    qsizetype taken = 0;
    // The saves start once lines have arrived, so the search is known to be reading.
    while (taken == 0)
        taken += search.takeLines(100000).size();
    const auto saveHousehold = [&other](int roofNumber) {
        dao::TransactionGuard transaction(other);
        other.execute(u"update Roof set City = ? where RoofNumber = ?"_s,
                      {dao::Value(u"Saved"_s), dao::Value(roofNumber)});
        transaction.commit();
    };
    for (int save = 1; save <= 5; ++save) {
        SCOPED_TRACE(save);
        // A save that cannot get the file within its limit would throw here.
        ASSERT_NO_THROW(saveHousehold(save));
        // The search was still reading when the save went through.
        EXPECT_FALSE(search.done());
        taken += search.takeLines(100000).size();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The rest of the lines is not needed. Draining the search after the stop lets its thread
    // finish before failure() is read.
    search.stop();
    takeAll(search);
    EXPECT_FALSE(search.failure());
}

} // namespace
} // namespace pendrel

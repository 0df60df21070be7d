// Long reads beside the event loop: on a thread with a connection of their
// own that compares text as the program does, on the main connection inside
// a transaction, their failures given to the caller, and on a shared file
// in chunks that let another user save while they run and that give the
// same lines as one whole read.

#include "addressbook/common/readbeside.h"
#include "addressbook/home/homerecords.h"
#include "addressbook/office/officelisting.h"
#include "data/opening/mainopenoptions.h"
#include "platform/errors/apperror.h"
#include "tests/support/addressbookfixture.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// An Office main database in a shared folder's form: a rollback journal,
// where a read in progress holds off every save.
class ReadBeside : public OfficeDatabase
{
protected:
    void SetUp() override
    {
        OfficeDatabase::SetUp();
        const QString path = MainDatabase.path();
        MainDatabase.close();
        MainDatabase = dao::Database(path, mainDatabaseOpenOptions());
        ASSERT_TRUE(readsHoldOffSaves(MainDatabase));
    }

    void TearDown() override
    {
        setChunkMilliseconds(40);
        OfficeDatabase::TearDown();
    }

    // Households 1 to count in one transaction, named so that their order
    // by name is not their order by key; every third carries type 1, every
    // fifth type 2, the others no type.
    static void addHouseholds(int count)
    {
        addType(1, u"Family"_s);
        addType(2, u"Work"_s);
        MainDatabase.beginTrans();
        for (int key = 1; key <= count; ++key) {
            QList<int> types;
            if (key % 3 == 0)
                types.append(1);
            if (key % 5 == 0)
                types.append(2);
            if (types.isEmpty())
                types.append(0);
            const QString last = u"Name%1"_s.arg((key * 7919) % count);
            addRoof(key,
                    {{u"LastName"_s, dao::Value(last)},
                     {u"FirstName"_s, text(key % 2 ? "Ann" : "Émile")},
                     {u"Company"_s, key % 4 ? dao::Value() : dao::Value(u"Acme %1"_s.arg(key))},
                     {u"City"_s, dao::Value(u"City%1"_s.arg(key % 13))},
                     {u"RoofName"_s, dao::Value(u"Ann "_s + last)},
                     {u"sortName"_s, dao::Value(key % 6 ? last : u"Ann "_s + last)}},
                    types);
        }
        MainDatabase.commitTrans();
    }
};

TEST_F(ReadBeside, ReadsOnAThreadWithAConnectionOfItsOwnThatComparesAsTheProgram)
{
    addRoof(1, {{u"RoofName"_s, text("Émile Zola")}});
    addRoof(2, {{u"RoofName"_s, text("ÉMILE Brun")}});
    addRoof(3, {{u"RoofName"_s, text("Ann")}});
    struct Seen
    {
        QThread* thread = nullptr;
        const dao::Database* db = nullptr;
        qint64 liked = 0;
        QStringList ordered;
    };
    const Seen seen = readBeside(MainDatabase, [](dao::Database& db) {
        Seen s{QThread::currentThread(), &db, 0, {}};
        // Letter case beyond ASCII is ignored only by the program's like.
        dao::Statement liked(*db.connection(),
                             u"select count(*) from Roof where RoofName like 'émile%'"_s,
                             dao::SqlContext::Read);
        s.liked = liked.step() ? liked.value(0).toLongLong() : -1;
        dao::Statement ordered(*db.connection(),
                               u"select RoofName from Roof order by RoofName collate NOCASE_U2"_s,
                               dao::SqlContext::Read);
        while (ordered.step())
            s.ordered.append(ordered.value(0).toString());
        return s;
    });
    EXPECT_NE(seen.thread, QCoreApplication::instance()->thread());
    EXPECT_NE(seen.db, &MainDatabase);
    EXPECT_EQ(seen.liked, 2);
    EXPECT_EQ(seen.ordered, (QStringList{u"Ann"_s, u"ÉMILE Brun"_s, u"Émile Zola"_s}));
}

TEST_F(ReadBeside, InsideATransactionReadsWhatTheMainConnectionHasNotSaved)
{
    MainDatabase.beginTrans();
    addRoof(1, {{u"RoofName"_s, text("Unsaved")}});
    const auto [thread, names] = readBeside(MainDatabase, [](dao::Database& db) {
        dao::Statement rows(*db.connection(), u"select RoofName from Roof"_s,
                            dao::SqlContext::Read);
        QStringList read;
        while (rows.step())
            read.append(rows.value(0).toString());
        return std::pair(QThread::currentThread(), read);
    });
    MainDatabase.rollback();
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
    EXPECT_EQ(names, QStringList{u"Unsaved"_s});
}

TEST_F(ReadBeside, GivesTheReadsFailureToTheCaller)
{
    int number = 0;
    try {
        readBeside(MainDatabase, [](dao::Database& db) {
            dao::Statement(*db.connection(), u"select * from NoSuchTable"_s,
                           dao::SqlContext::Read);
            return 0;
        });
    } catch (const AppError& error) {
        number = error.number();
    }
    EXPECT_EQ(number, dao::TableNotFound);
}

// A process forked after a read beside the event loop (a child that runs
// the program on a disk of its own) has none of the reading thread: its
// reads start their own rather than wait for it for ever.
TEST_F(ReadBeside, AProcessForkedAfterAReadReadsBesideToo)
{
    addRoof(1, {{u"RoofName"_s, text("Ann")}});
    const auto count = [] {
        return readBeside(MainDatabase, [](dao::Database& db) {
            dao::Statement rows(*db.connection(), u"select count(*) from Roof"_s,
                                dao::SqlContext::Read);
            return rows.step() ? rows.value(0).toLongLong() : -1;
        });
    };
    ASSERT_EQ(count(), 1);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);   // a read that waits for ever ends the child
        ::_exit(count() == 1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the child's read never ended";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Another user saves while a long read of every household runs: the save
// is held off for a chunk at most, not until the read's end.
TEST_F(ReadBeside, AnotherUsersSaveCommitsWhileALongReadRuns)
{
    addHouseholds(4000);
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> reading{false};
    Clock::time_point saved{};
    std::thread otherUser([&] {
        while (!reading)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        dao::Database other(MainDatabase.path(), mainDatabaseOpenOptions());
        other.execute(u"insert into Roof (RoofNumber, RoofName) values (99999, 'Late')"_s);
        saved = Clock::now();
        other.close();
    });
    qint64 rows = 0;
    const Clock::time_point readEnd = readBeside(MainDatabase, [&](dao::Database& db) {
        visitInChunks(db, u"select Roof.rowid from Roof"_s, false, u"Roof.rowid"_s, 0, {},
                      [&](const dao::Statement&) {
                          reading = true;
                          // About two seconds in all: a user's pace, not a machine's.
                          if (++rows % 8 == 0)
                              std::this_thread::sleep_for(std::chrono::milliseconds(4));
                      });
        return Clock::now();
    });
    otherUser.join();
    ASSERT_NE(saved, Clock::time_point{});
    EXPECT_LT(saved, readEnd) << "the save waited for the whole read";
    // The save came in while the read ran: its household is in a later chunk.
    EXPECT_EQ(rows, 4001);
}

// The listings read in a chunk per row give the lines of one whole read,
// under every filter and for sorts that read a second column beside the
// names.
TEST_F(ReadBeside, ChunkedListingsGiveTheLinesOfOneWholeRead)
{
    addHouseholds(60);
    const struct
    {
        int32_t filter;
        const char* sort;
    } cases[] = {{AllAddressTypes, "Name"}, {AllAddressTypes, "City"},
                 {AllAddressTypes, "Company"}, {0, "Name"},
                 {1, "Name"}, {1, "City"}, {2, "Zip"}};
    const auto lines = [](const QList<ListingEntry>& entries) {
        QStringList made;
        for (const ListingEntry& entry : entries)
            made.append(entry.text + u'#' + QString::number(entry.roofNumber));
        return made;
    };
    for (const auto& c : cases) {
        const QString sort = QString::fromLatin1(c.sort);
        setChunkMilliseconds(1000000);
        const QStringList whole = lines(readListing(MainDatabase, c.filter, sort));
        const QStringList wholeHome = lines(readHomeListing(MainDatabase, c.filter));
        setChunkMilliseconds(0);
        EXPECT_EQ(lines(readListing(MainDatabase, c.filter, sort)), whole)
            << c.filter << ' ' << c.sort;
        EXPECT_EQ(lines(readHomeListing(MainDatabase, c.filter)), wholeHome) << c.filter;
        // Each household under the filter once (type 1 and 2 overlap).
        const int expected = c.filter == AllAddressTypes ? 60
                             : c.filter == 0             ? 32
                             : c.filter == 1             ? 20
                                                         : 12;
        EXPECT_EQ(whole.size(), expected) << c.filter;
    }
}

// The titles in use read in a chunk per row: each once whatever its case,
// the first met standing for those that compare equal, in the program's
// order.
TEST_F(ReadBeside, ChunkedTitlesAreThoseOfOneWholeRead)
{
    addRoof(1, {{u"Title"_s, text("Mrs.")}});
    addRoof(2, {{u"Title"_s, dao::Value()}});
    addRoof(3, {{u"Title"_s, text("dr.")}});
    addRoof(4, {{u"Title"_s, text("")}});
    addRoof(5, {{u"Title"_s, text("Père")}});
    addPerson(1, 1, {{u"Title"_s, text("Dr.")}});
    addPerson(1, 2, {{u"Title"_s, text("Capt.")}});
    addPerson(3, 3, {{u"Title"_s, text("PÈRE")}});
    addPerson(3, 4, {{u"Title"_s, text("capt.")}});
    setChunkMilliseconds(0);
    EXPECT_EQ(titlesInUse(MainDatabase),
              (QStringList{u"Capt."_s, u"dr."_s, u"Mrs."_s, u"Père"_s}));
}

} // namespace
} // namespace pendrel::test

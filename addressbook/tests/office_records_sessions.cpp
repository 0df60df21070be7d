// Several users on one Office database: the window's session and a second
// session (its own connection and row locks on the same file, or a child
// process) changing, deleting and adding households and individuals.

#include "tests/support/addressbookfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/locks/rowlocks.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

constexpr int kAddsPerSession = 25;

// Adds households through the window's store routine, each in its own
// transaction; returns the keys.
QList<int32_t> addHouseholds(const QString& prefix, int count)
{
    QList<int32_t> keys;
    for (int i = 0; i < count; ++i) {
        dao::TransactionGuard transaction(MainDatabase);
        keys.append(writeRoof(0, {{u"Company"_s, QVariant(prefix + QString::number(i))}}));
        transaction.commit();
    }
    return keys;
}

// The child processes of the tests below: the test program run again with
// one of them chosen by the environment.
TEST(OfficeSessionChild, Run)
{
    const QString role = qEnvironmentVariable("PENDREL_CHILD_ROLE");
    const QString path = qEnvironmentVariable("PENDREL_CHILD_DB");
    if (role.isEmpty())
        GTEST_SKIP() << "run by the session tests";
    if (role == u"lock"_s) {
        RowLocks locks(path);
        ASSERT_TRUE(locks.tryLock(RoofTable, 1));
        std::printf("locked\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);   // until killed
    }
    StartupInProgress = false;
    CachedOfficeEdition = true;
    MainDatabase = dao::Database(path);
    const QString options = qEnvironmentVariable("PENDREL_CHILD_OPTIONS");
    OptionsDatabase = dao::Database::create(options);
    schema::createOptionsDatabase(OptionsDatabase);
    std::printf("adding\n");
    std::fflush(stdout);
    const QList<int32_t> keys = addHouseholds(u"child "_s, kAddsPerSession);
    EXPECT_FALSE(keys.contains(0));
    MainDatabase.close();
    OptionsDatabase.close();
}

class OfficeSessions : public test::OfficeDatabase
{
protected:
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        registerOfficeTypes();
        installOfficeRecordCommands();
        addRoof(1, {{u"FirstName"_s, text("Ann")}, {u"LastName"_s, text("Smith")},
                    {u"RoofName"_s, text("Ann Smith")}, {u"sortName"_s, text("Smith, Ann")}},
                {0});
        addRoof(2, {{u"Company"_s, text("Acme")}, {u"RoofName"_s, text("Acme")},
                    {u"sortName"_s, text("Acme")}});
        addPerson(1, 10, {{u"FirstName"_s, text("Zoe")}, {u"LastName"_s, text("Smith")}});
        path = MainDatabase.path();
        other = dao::Database(path);
        otherLocks = std::make_unique<RowLocks>(path);
    }
    void TearDown() override
    {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        otherLocks.reset();
        other.close();
        releaseEditLock();
        test::OfficeDatabase::TearDown();
        installOfficeCommands(nullptr);
        installTickedTypes(nullptr);
    }

    // Runs a step as the other session: its connection is the main database.
    template <class Body>
    void asOther(Body&& body)
    {
        std::swap(MainDatabase, other);
        body();
        std::swap(MainDatabase, other);
    }

    AddressBookOE* loadOnSmith()
    {
        AddressBookOE* book = registerOfficeAddressBook();
        book->lstAddressBook->clearSelection();
        book->SelectListing(1);   // Acme, Smith
        EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, 1);
        return book;
    }

    static bool editing(AddressBookOE* book)
    {
        return !AddressBookOE::isLocked(book->control(u"txtName"_s));
    }

    static int64_t count(dao::Database& db, const QString& sql)
    {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        return rs.field(u"n"_s).toLongLong();
    }

    void startChild(const QString& role)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PENDREL_CHILD_ROLE"_s, role);
        environment.insert(u"PENDREL_CHILD_DB"_s, path);
        environment.insert(u"PENDREL_CHILD_OPTIONS"_s, mFolder.filePath(u"child-options.mdb"_s));
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=OfficeSessionChild.Run"_s});
        ASSERT_TRUE(child.waitForStarted());
    }

    void expectLockedMessage(int index)
    {
        ASSERT_GT(scriptedPrompts().asked.size(), index);
        const auto& asked = scriptedPrompts().asked[index];
        EXPECT_EQ(asked.title, u"Locked Record"_s);
        EXPECT_EQ(asked.text, u"The record you are attempting to change is locked by another "
                              u"user.\r\n\r\nPlease try editing this later."_s);
        EXPECT_EQ(asked.style, int(vbCritical));
    }

    QString path;
    dao::Database other;
    std::unique_ptr<RowLocks> otherLocks;
    QProcess child;
};

TEST_F(OfficeSessions, HouseholdChangeHoldsTheRowUntilOkOrCancel)
{
    AddressBookOE* book = loadOnSmith();
    for (const bool endWithOk : {true, false}) {
        SCOPED_TRACE(endWithOk ? "OK" : "Cancel");
        book->cmdChange_Click(1);
        ASSERT_TRUE(editing(book));
        EXPECT_FALSE(otherLocks->tryLock(RoofTable, 1));
        // Reading the row again (a display, a search) keeps the lock.
        book->DisplayRoof();
        dao::Recordset reread = MainDatabase.openRecordset(u"select * from Roof"_s);
        reread.close();
        EXPECT_FALSE(otherLocks->tryLock(RoofTable, 1));
        // The other session's delete changes nothing of the household.
        asOther([&] { EXPECT_FALSE(deleteRoof(*otherLocks, 1)); });
        EXPECT_EQ(count(other, u"select count(*) as n from Person where RoofNumber = 1"_s), 1);
        EXPECT_EQ(count(other, u"select count(*) as n from Roof where RoofNumber = 1"_s), 1);
        if (endWithOk) {
            book->setTextOf(u"txtCity"_s, u"Salem"_s);
            book->cmdOK_Click(0);
        } else {
            book->cmdCancel_Click(0);
        }
        EXPECT_FALSE(editing(book));
        ASSERT_TRUE(otherLocks->tryLock(RoofTable, 1));
        otherLocks->unlock(RoofTable, 1);
    }
    dao::Recordset rs = other.openRecordset(u"select City from Roof where RoofNumber = 1"_s);
    EXPECT_EQ(rs.field(u"City"_s).toString(), u"Salem"_s);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(OfficeSessions, ChangeOfARowTheOtherSessionHoldsLeavesTheWindowBrowsing)
{
    AddressBookOE* book = loadOnSmith();
    const QString caption = book->windowTitle();
    ASSERT_TRUE(otherLocks->tryLock(RoofTable, 1));
    scriptedPrompts().answer(vbOK);
    book->cmdChange_Click(1);
    expectLockedMessage(0);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(book->windowTitle(), caption);
    EXPECT_EQ(loadedTypesSelection(), nullptr);
    EXPECT_FALSE(heldEditLock().has_value());

    // The individual of another user's edit.
    ASSERT_TRUE(otherLocks->tryLock(PersonTable, 10));
    scriptedPrompts().answer(vbOK);
    book->cmdIndChange_Click();
    expectLockedMessage(1);
    EXPECT_FALSE(editing(book));

    // Once the other user is done, Change succeeds.
    otherLocks->unlockAll();
    book->cmdChange_Click(1);
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(book->windowTitle(), u"Change Listing"_s);
}

TEST_F(OfficeSessions, IndividualChangeHoldsItsRowUntilOkOrCancel)
{
    AddressBookOE* book = loadOnSmith();
    for (const bool endWithOk : {true, false}) {
        SCOPED_TRACE(endWithOk ? "OK" : "Cancel");
        book->cmdIndChange_Click();
        ASSERT_TRUE(editing(book));
        EXPECT_FALSE(otherLocks->tryLock(PersonTable, 10));
        book->DisplayPersonInfo();
        EXPECT_FALSE(otherLocks->tryLock(PersonTable, 10));
        // The other session can delete neither the individual nor its household.
        asOther([&] {
            EXPECT_FALSE(deletePerson(*otherLocks, 10));
            EXPECT_FALSE(deleteRoof(*otherLocks, 1));
        });
        EXPECT_EQ(count(other, u"select count(*) as n from Person where PersonNumber = 10"_s), 1);
        if (endWithOk) {
            book->setTextOf(u"txtIndHome"_s, u"555-7"_s);
            book->cmdIndOK_Click();
        } else {
            book->cmdIndCancel_Click();
        }
        EXPECT_FALSE(editing(book));
        ASSERT_TRUE(otherLocks->tryLock(PersonTable, 10));
        otherLocks->unlock(PersonTable, 10);
    }
    dao::Recordset rs = other.openRecordset(u"select Phone from Person where PersonNumber = 10"_s);
    EXPECT_EQ(rs.field(u"Phone"_s).toString(), u"555-7"_s);
}

TEST_F(OfficeSessions, DeleteMeetingALockKeepsTheHouseholdAndStopsThere)
{
    AddressBookOE* book = loadOnSmith();
    // Both listings selected; the other user edits Smith's individual.
    book->lstAddressBook->selectAll();
    ASSERT_TRUE(otherLocks->tryLock(PersonTable, 10));
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    book->cmdDelete_Click(0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    EXPECT_EQ(scriptedPrompts().asked[1].title, u"Delete Error"_s);
    EXPECT_EQ(scriptedPrompts().asked[1].text, DeleteLockedText);
    // Acme, before it in the listing, is gone; Smith keeps every row.
    EXPECT_EQ(count(other, u"select count(*) as n from Roof where RoofNumber = 2"_s), 0);
    EXPECT_EQ(count(other, u"select count(*) as n from Roof where RoofNumber = 1"_s), 1);
    EXPECT_EQ(count(other, u"select count(*) as n from Person where RoofNumber = 1"_s), 1);
    EXPECT_EQ(count(other, u"select count(*) as n from RoofTypeAssignment where RoofNumber = 1"_s), 1);
    EXPECT_EQ(book->listing->count(), 1);

    // The individual delete meets it too.
    book->SelectListing(0);
    book->lstPersons->item(0)->setSelected(true);
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    book->cmdIndDelete_Click();
    EXPECT_EQ(scriptedPrompts().asked[3].title, u"Delete Error"_s);
    EXPECT_EQ(count(other, u"select count(*) as n from Person"_s), 1);
}

TEST_F(OfficeSessions, HouseholdOkDoesNotWriteOverAnIndividualAnotherUserEdits)
{
    AddressBookOE* book = loadOnSmith();
    book->cmdChange_Click(1);
    ASSERT_TRUE(editing(book));
    ASSERT_TRUE(otherLocks->tryLock(PersonTable, 10));
    book->setTextOf(u"txtCity"_s, u"Salem"_s);
    scriptedPrompts().answer(u"Ignore"_s);   // the error report
    book->cmdOK_Click(0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    // Nothing stored, the edit and its input kept.
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(book->textOf(u"txtCity"_s), u"Salem"_s);
    EXPECT_EQ(count(other, u"select count(*) as n from Roof where City = 'Salem'"_s), 0);
    otherLocks->unlockAll();
    book->cmdOK_Click(0);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(count(other, u"select count(*) as n from Roof where City = 'Salem'"_s), 1);
}

TEST_F(OfficeSessions, NoIndividualIsStoredForAHouseholdDeletedMeanwhile)
{
    AddressBookOE* book = loadOnSmith();
    book->cmdIndAdd_Click();
    book->setTextOf(u"txtIndFirstName"_s, u"Cy"_s);
    asOther([&] { EXPECT_TRUE(deleteRoof(*otherLocks, 1)); });
    scriptedPrompts().answer(u"Ignore"_s);   // the error report
    book->cmdIndOK_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(count(other, u"select count(*) as n from Person"_s), 0);
}

TEST_F(OfficeSessions, LockOfAProgramThatDiesIsFreed)
{
    AddressBookOE* book = loadOnSmith();
    startChild(u"lock"_s);
    QByteArray output;
    while (!output.contains("locked\n") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("locked\n")) << output.toStdString();
    scriptedPrompts().answer(vbOK);
    book->cmdChange_Click(1);
    expectLockedMessage(0);
    EXPECT_FALSE(editing(book));
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    book->cmdChange_Click(1);
    EXPECT_TRUE(editing(book));
}

TEST_F(OfficeSessions, ConcurrentAddsGetDistinctKeys)
{
    MainDatabase.close();
    MainDatabase = dao::Database(path);
    startChild(u"add"_s);
    QByteArray output;
    while (!output.contains("adding\n") && child.waitForReadyRead(20000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains("adding\n")) << output.toStdString();
    const QList<int32_t> mine = addHouseholds(u"parent "_s, kAddsPerSession);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    EXPECT_FALSE(mine.contains(0));
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select RoofNumber from Roof where RoofNumber > 2"_s,
        dao::RecordsetType::Snapshot);
    QSet<int64_t> keys;
    int rows = 0;
    for (; !rs.eof(); rs.moveNext(), ++rows)
        keys.insert(rs.field(u"RoofNumber"_s).toLongLong());
    EXPECT_EQ(rows, 2 * kAddsPerSession);
    EXPECT_EQ(keys.size(), 2 * kAddsPerSession);
}

} // namespace
} // namespace pendrel

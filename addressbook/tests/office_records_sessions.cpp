// Several users on one Office database: the window's session and a second
// session (its own connection and row locks on the same file, or a child
// process) changing, deleting and adding households and individuals.

#include "tests/support/addressbookfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/types/frmtypesselection.h"
#include "addressbook/types/officetypes.h"
#include "addressbook/types/ticklist.h"
#include "addressbook/types/typestore.h"
#include "addressbook/office/officelisting.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/locks/rowlocks.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <vector>
#include <cstdio>
#include <ostream>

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

// What the other user of a test does, in its own process: for "rename",
// renames the household and the individual that the environment names
// ("Yankee" and "Annie"); else deletes the household, individual and
// address type it names, then, for "replace", adds a household "Xray, X"
// and an individual "Smith, Yuri" of household 1 with the program's
// routines, or for "replace-old" as an older build added them (the largest
// key plus one, no counter).
void changeAsOtherUser(const QString& path, const QString& role)
{
    RowLocks locks(path);
    const auto key = [](const char* name) { return int32_t(qEnvironmentVariableIntValue(name)); };
    if (role == u"rename"_s) {
        dao::TransactionGuard transaction(MainDatabase);
        writeRoof(key("PENDREL_CHILD_ROOF"), {{u"LastName"_s, u"Yankee"_s}});
        writePerson(1, key("PENDREL_CHILD_PERSON"), {{u"FirstName"_s, u"Annie"_s}});
        transaction.commit();
        return;
    }
    if (const int32_t roof = key("PENDREL_CHILD_ROOF")) {
        ASSERT_TRUE(deleteRoof(locks, roof));
    }
    if (const int32_t person = key("PENDREL_CHILD_PERSON")) {
        ASSERT_TRUE(deletePerson(locks, person));
    }
    if (const int32_t type = key("PENDREL_CHILD_TYPE"))
        deleteRoofType(MainDatabase, type);
    if (role == u"replace"_s) {
        dao::TransactionGuard transaction(MainDatabase);
        writeRoof(0, {{u"FirstName"_s, u"X"_s}, {u"LastName"_s, u"Xray"_s}});
        writePerson(1, 0, {{u"FirstName"_s, u"Yuri"_s}, {u"LastName"_s, u"Smith"_s}});
        transaction.commit();
    } else if (role == u"replace-old"_s) {
        MainDatabase.execute(u"insert into Roof (RoofNumber, FirstName, LastName) "
                             u"select max(RoofNumber) + 1, 'X', 'Xray' from Roof"_s);
        MainDatabase.execute(u"insert into Person (RoofNumber, PersonNumber, FirstName, LastName) "
                             u"select 1, max(PersonNumber) + 1, 'Yuri', 'Smith' from Person"_s);
    }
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
    QFile::remove(options);   // a test's earlier run of the other user
    OptionsDatabase = dao::Database::create(options);
    schema::createOptionsDatabase(OptionsDatabase);
    if (role != u"add"_s) {
        changeAsOtherUser(path, role);
        MainDatabase.close();
        OptionsDatabase.close();
        return;
    }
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
        // Opened by its path, as the program opens it: the connection that
        // made the file is not one that other processes share it with.
        MainDatabase.close();
        MainDatabase = dao::Database(path);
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

    // Runs the other user's changes (changeAsOtherUser) in a child process
    // and waits for them.
    void runOtherUser(const QString& role, int32_t roof, int32_t person = 0, int32_t type = 0)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PENDREL_CHILD_ROOF"_s, QString::number(roof));
        environment.insert(u"PENDREL_CHILD_PERSON"_s, QString::number(person));
        environment.insert(u"PENDREL_CHILD_TYPE"_s, QString::number(type));
        startChild(role, environment);
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
        ASSERT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }

    void startChild(const QString& role,
                    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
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

// An individual added while the other user deletes its household: one box
// in the program's words, nothing stored, the edit ended and the listing
// shown as it is now.
TEST_F(OfficeSessions, NoIndividualIsStoredForAHouseholdDeletedMeanwhile)
{
    AddressBookOE* book = loadOnSmith();
    book->cmdIndAdd_Click();
    book->setTextOf(u"txtIndFirstName"_s, u"Cy"_s);
    runOtherUser(u"delete"_s, 1);
    scriptedPrompts().answer(vbOK);
    book->cmdIndOK_Click();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Deleted Record"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"The household of this individual has been deleted by another user.\r\n\r\n"
              u"The individual has not been stored."_s);
    EXPECT_FALSE(editing(book));
    EXPECT_FALSE(heldEditLock().has_value());
    EXPECT_EQ(book->windowTitle(), u"Address Listings"_s);
    EXPECT_EQ(count(other, u"select count(*) as n from Person"_s), 0);
    ASSERT_EQ(book->listing->count(), 1);
    EXPECT_EQ(book->listing->entry(0).text, u"Acme"_s);
    EXPECT_TRUE(Forms::unload(book));
}

// Another user deletes a household while this user saves another: the save
// puts its own line in place and fails in nothing; the deleted household's
// line, chosen, brings the listing as it is now, as before.
TEST_F(OfficeSessions, ASaveBesideAnotherUsersDeleteShowsItsLineAndNothingFails)
{
    AddressBookOE* book = loadOnSmith();
    book->cmdChange_Click(1);
    ASSERT_TRUE(editing(book));
    runOtherUser(u"delete"_s, 2);
    book->setTextOf(u"txtLast"_s, u"Zed"_s);
    book->cmdOK_Click(0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    EXPECT_FALSE(editing(book));
    const auto lines = [&] {
        QStringList texts;
        for (int row = 0; row < book->listing->count(); ++row)
            texts.append(book->listing->entry(row).text);
        return texts;
    };
    EXPECT_EQ(lines(), (QStringList{u"Acme"_s, u"Zed, Ann"_s}));
    EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, 1);
    book->SelectListing(0);
    EXPECT_EQ(lines(), QStringList{u"Zed, Ann"_s});
    EXPECT_EQ(book->textOf(u"lblAddressListings"_s), u"1 Total Listing"_s);
    EXPECT_EQ(book->textOf(u"txtRoofNumber"_s), u"1"_s);
}

// A change or delete through a listing entry of a household or individual
// that the other user renamed, or deleted and replaced by a new one: the
// user is told which, nothing but what was listed is touched, and the
// listing is shown anew. The other user adds with this program (no key
// comes back) or as an older build did (the deleted keys given to the new
// records, which then stand where the old ones stood: told as changed).
struct StaleCase
{
    const char* action;
    const char* otherUser;   // "replace", "replace-old" or "rename"
};

void PrintTo(const StaleCase& c, std::ostream* out)
{
    *out << c.action << ", " << c.otherUser;
}

class OfficeStaleEntries : public OfficeSessions, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(OfficeStaleEntries, TellTheUserAndTouchNoOtherRecord)
{
    const QString action = QString::fromLatin1(GetParam().action);
    const QString otherUser = QString::fromLatin1(GetParam().otherUser);
    const bool household = action.startsWith(u"household"_s);
    // "Yank, Y" and "Smith, Anna", added through the window's routines, are
    // the largest keys.
    int32_t yank = 0;
    int32_t anna = 0;
    {
        dao::TransactionGuard transaction(MainDatabase);
        yank = writeRoof(0, {{u"FirstName"_s, u"Y"_s}, {u"LastName"_s, u"Yank"_s}});
        anna = writePerson(1, 0, {{u"FirstName"_s, u"Anna"_s}, {u"LastName"_s, u"Smith"_s}});
        transaction.commit();
    }
    AddressBookOE* book = registerOfficeAddressBook();
    book->lstAddressBook->clearSelection();
    book->SelectListing(book->listing->rowOfRoof(household ? yank : 1));
    if (!household) {
        QListWidget* persons = book->lstPersons;
        persons->clearSelection();
        for (int row = 0; row < persons->count(); ++row)
            if (persons->item(row)->data(Qt::UserRole).toInt() == anna) {
                persons->setCurrentRow(row);
                persons->item(row)->setSelected(true);
            }
        ASSERT_EQ(persons->currentItem()->text(), u"Smith, Anna"_s);
    } else {
        ASSERT_EQ(book->listing->entry(book->listIndex()).text, u"Yank, Y"_s);
    }

    runOtherUser(otherUser, yank, anna);
    const auto keyOf = [&](const QString& sql) {
        dao::Recordset rs = other.openRecordset(sql, dao::RecordsetType::Snapshot);
        return rs.eof() ? 0 : int32_t(rs.field(u"k"_s).toLongLong());
    };
    const bool renamed = otherUser == u"rename"_s;
    int32_t xray = keyOf(u"select RoofNumber as k from Roof where LastName = 'Xray'"_s);
    int32_t yuri = keyOf(u"select PersonNumber as k from Person where FirstName = 'Yuri'"_s);
    if (renamed) {
        xray = keyOf(u"select RoofNumber as k from Roof where LastName = 'Yankee'"_s);
        yuri = keyOf(u"select PersonNumber as k from Person where FirstName = 'Annie'"_s);
        ASSERT_EQ(xray, yank);
        ASSERT_EQ(yuri, anna);
    } else if (otherUser == u"replace-old"_s) {
        ASSERT_EQ(xray, yank);
        ASSERT_EQ(yuri, anna);
    } else {
        // Keys never come back, also after the largest was deleted.
        EXPECT_GT(xray, yank);
        EXPECT_GT(yuri, anna);
    }

    // A record whose key holds a row still reads as changed.
    const bool changed = otherUser != u"replace"_s;
    const QString verb = action.endsWith(u"delete"_s) ? u"delete"_s : u"change"_s;
    const QString expected =
        changed ? u"The record you are attempting to %1 has been changed by another user."_s.arg(verb)
                      + (verb == u"delete"_s ? u"\r\n\r\nIt has not been deleted."_s
                                              : u"\r\n\r\nThe listing shows it as it is now."_s)
                : u"The record you are attempting to %1 has been deleted by another user."_s.arg(verb);
    if (action.endsWith(u"delete"_s))
        scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    if (action == u"household delete"_s)
        book->cmdDelete_Click(0);
    else if (action == u"household change"_s)
        book->cmdChange_Click(1);
    else if (action == u"individual delete"_s)
        book->cmdIndDelete_Click();
    else
        book->cmdIndChange_Click();
    const qsizetype asked = scriptedPrompts().asked.size();
    ASSERT_GE(asked, 1);
    EXPECT_EQ(scriptedPrompts().asked[asked - 1].title,
              changed ? u"Changed Record"_s : u"Deleted Record"_s);
    EXPECT_EQ(scriptedPrompts().asked[asked - 1].text, expected);
    EXPECT_EQ(asked, action.endsWith(u"delete"_s) ? 2 : 1);
    EXPECT_FALSE(editing(book));
    EXPECT_FALSE(heldEditLock().has_value());
    // What the other user added or renamed is whole.
    const QString name = renamed ? u"Yankee"_s : u"Xray"_s;
    const QString first = renamed ? u"Annie"_s : u"Yuri"_s;
    EXPECT_EQ(count(other, u"select count(*) as n from Roof where RoofNumber = %1 and LastName = '%2'"_s.arg(xray).arg(name)), 1);
    EXPECT_EQ(count(other, u"select count(*) as n from Person where PersonNumber = %1 and FirstName = '%2'"_s.arg(yuri).arg(first)), 1);
    // The listing as it is now; a changed household is the current line.
    QStringList lines;
    for (int row = 0; row < book->listing->count(); ++row)
        lines.append(book->listing->entry(row).text);
    EXPECT_EQ(lines, (QStringList{u"Acme"_s, u"Smith, Ann"_s, name + u", "_s + (renamed ? u"Y"_s : u"X"_s)}));
    if (changed && household) {
        EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, yank);
    }
    if (changed && !household) {
        EXPECT_EQ(book->listing->entry(book->listIndex()).roofNumber, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stale, OfficeStaleEntries,
    ::testing::ValuesIn([] {
        std::vector<StaleCase> cases;
        for (const char* otherUser : {"replace", "replace-old", "rename"})
            for (const char* action : {"household delete", "household change", "individual delete",
                                       "individual change"})
                cases.push_back({action, otherUser});
        return cases;
    }()),
    [](const auto& info) {
        std::string name = std::string(info.param.action) + "_" + info.param.otherUser;
        std::replace(name.begin(), name.end(), ' ', '_');
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// A type deleted by the other user while this one stores a household with
// it: no link to it is stored, the user is told once and the edit goes on;
// a household whose links all lead nowhere has no types in the filter; a
// deleted largest type key is not handed out again.
TEST_F(OfficeSessions, NoLinkToATypeDeletedMeanwhileAndNoneLeftMeansNoTypes)
{
    const int32_t clients = addRoofType(u"Clients"_s);
    const int32_t suppliers = addRoofType(u"Suppliers"_s);
    AddressBookOE* book = registerOfficeAddressBook();
    book->SelectListing(book->listing->rowOfRoof(2));   // Acme
    book->cmdChange_Click(1);
    ASSERT_TRUE(editing(book));
    typesSelection()->lstTypes->addTick(clients);
    typesSelection()->lstTypes->addTick(suppliers);
    runOtherUser(u"delete"_s, 0, 0, clients);
    scriptedPrompts().answer(vbOK);
    book->cmdOK_Click(0);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Deleted Address Type"_s);
    EXPECT_EQ(scriptedPrompts().asked[0].text,
              u"An address type ticked for this listing has been deleted by another user."
              u"\r\n\r\nIt is no longer ticked. Press OK again to store the listing."_s);
    EXPECT_TRUE(editing(book));
    EXPECT_EQ(storedTypes(other, 2), QList<int32_t>{0});   // nothing stored
    EXPECT_EQ(typesSelection()->lstTypes->tickedTypes(), QList<int32_t>{suppliers});
    EXPECT_EQ(book->cmbTypes->currentText(), u"Suppliers"_s);
    book->cmdOK_Click(0);
    EXPECT_FALSE(editing(book));
    EXPECT_EQ(storedTypes(other, 2), QList<int32_t>{suppliers});

    // The other type deleted too, Acme has none; the largest type key, gone,
    // is not handed out again.
    runOtherUser(u"delete"_s, 0, 0, suppliers);
    EXPECT_GT(addRoofType(u"Partners"_s), suppliers);
    const auto listed = [&](int32_t filter) {
        QStringList lines;
        for (const ListingEntry& entry : readListing(MainDatabase, filter, u"Name"_s))
            lines.append(entry.text);
        return lines;
    };
    EXPECT_EQ(listed(0), (QStringList{u"Acme"_s, u"Smith, Ann"_s}));

    // A file left with links to a type no longer stored reads them as none.
    MainDatabase.execute(u"delete from RoofTypeAssignment where RoofNumber = 1"_s);
    MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (1, 9)"_s);
    EXPECT_EQ(listed(0), (QStringList{u"Acme"_s, u"Smith, Ann"_s}));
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

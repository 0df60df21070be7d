// Several users saving on one Office database at once. Four programs (this
// test program run again as child processes) open the file as the program
// does and store households as the window's OK does, all at the same time:
// no save may fail, no key may go to two, and the file must come out sound,
// also when it starts in WAL mode (a Home database copied into the shared
// folder) and another user holds it open meanwhile. And a save holds the
// file's write lock only while it writes.

#include "tests/support/addressbookfixture.h"

#include "addressbook/office/addressbookoe.h"
#include "addressbook/office/officerecords.h"
#include "addressbook/office/officeseams.h"
#include "addressbook/types/officetypes.h"
#include "data/opening/mainopenoptions.h"
#include "addressbook/types/typestore.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

constexpr int kAddsPerProgram = 2000;
constexpr int kPrograms = 4;
// A loaded machine takes minutes for what a quiet one does in seconds.
constexpr int kProgramsFinishWithinMs = 15 * 60 * 1000;
constexpr char kChildVariable[] = "PENDREL_SAVES_CHILD";   // "<name>|<database>|<options>"

// The window with the record commands and the type picker installed.
AddressBookOE* loadWindow()
{
    registerOfficeTypes();
    installOfficeRecordCommands();
    return registerOfficeAddressBook();
}

void unloadWindow()
{
    releaseEditLock();
    installOfficeCommands(nullptr);
    installTickedTypes(nullptr);
}

// Stores a new household with its type and an individual as the window's OK
// does (the duplicate-name check, then the rows in one transaction); returns
// its key, or 0 after a failure.
int32_t saveNewHousehold(const QString& company)
{
    const BoxText box = [&](const QString& control) {
        if (control == u"txtCompany"_s)
            return company;
        return control == u"txtIndFirstName"_s ? u"Pat"_s : QString();
    };
    try {
        duplicateRoof(box);
        dao::TransactionGuard transaction(MainDatabase);
        const int32_t roof = writeRoof(0, roofColumns(box));
        replaceHouseholdTypes(MainDatabase, roof, {});
        writePerson(roof, 0, personColumns(box));
        transaction.commit();
        return roof;
    } catch (const AppError& error) {
        std::printf("add-error=%d %s\n", error.number(), qPrintable(error.description()));
        return 0;
    }
}

// Milliseconds on the clock all processes of the machine share.
qint64 sharedClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: waits for the word to start, opens the file, adds its
// households and prints what it met: when it began and ended its adds, the
// longest single add, the failures and the keys it got.
TEST(OfficeConcurrentSavesChild, Run)
{
    const QStringList task = qEnvironmentVariable(kChildVariable).split(u'|');
    if (task.size() != 3)
        GTEST_SKIP() << "run by OfficeConcurrentSaves";
    StartupInProgress = false;
    CachedOfficeEdition = true;
    OptionsDatabase = dao::Database::create(task[2]);
    schema::createOptionsDatabase(OptionsDatabase);
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stdin), nullptr);

    // Opened as the program opens it, with its patience: a save gives up
    // only when nobody has saved for that long. A shorter one would take a
    // loaded machine's pause in another program's save for a failure. That
    // a wait outlasts its patience while others save is the database
    // layer's own test (AWriteWaitsAsLongAsAnotherUserKeepsSaving).
    try {
        MainDatabase = dao::Database(task[1], mainDatabaseOpenOptions());
    } catch (const AppError& error) {
        std::printf("open-error=%d %s\n", error.number(), qPrintable(error.description()));
        return;
    }
    QStringList keys;
    int failed = 0;
    qint64 longestAdd = 0;
    const qint64 began = sharedClockMs();
    for (int i = 0; i < kAddsPerProgram; ++i) {
        const qint64 addBegan = sharedClockMs();
        const int32_t key = saveNewHousehold(task[0] + QString::number(i));
        longestAdd = std::max(longestAdd, sharedClockMs() - addBegan);
        if (key != 0)
            keys.append(QString::number(key));
        else
            ++failed;
    }
    const qint64 ended = sharedClockMs();
    // Failures the key routines report through the error handler.
    failed += int(scriptedPrompts().asked.size());
    scriptedPrompts().asked.clear();
    MainDatabase.close();
    OptionsDatabase.close();
    std::printf("began=%lld\nended=%lld\nlongest=%lld\nfailed=%d\nkeys=%s\n",
                static_cast<long long>(began), static_cast<long long>(ended),
                static_cast<long long>(longestAdd), failed, qPrintable(keys.join(u',')));
}

class OfficeConcurrentSaves : public test::OfficeDatabase,
                              public ::testing::WithParamInterface<bool>
{
protected:
    struct Outcome
    {
        QString output;
        int failed = -1;
        QList<int32_t> keys;
        qint64 began = -1;   // the adds, on the shared clock
        qint64 ended = -1;
        qint64 longestAdd = -1;
    };

    static qint64 number(const QString& output, const QString& name)
    {
        const auto match = QRegularExpression(u"^%1=(\\d+)$"_s.arg(name),
                                              QRegularExpression::MultilineOption)
                               .match(output);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    }

    // Runs the programs at once on the main database, which this test has
    // closed, and collects what each met.
    QList<Outcome> runPrograms()
    {
        std::unique_ptr<QProcess> children[kPrograms];
        for (int i = 0; i < kPrograms; ++i) {
            auto& child = children[i];
            child = std::make_unique<QProcess>();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kChildVariable),
                               u"user%1 |%2|%3"_s.arg(i).arg(
                                   mPath, mWork->filePath(u"options%1.mdb"_s.arg(i))));
            child->setProcessEnvironment(environment);
            child->start(QCoreApplication::applicationFilePath(),
                         {u"--gtest_filter=OfficeConcurrentSavesChild.Run"_s});
            EXPECT_TRUE(child->waitForStarted());
        }
        QByteArray outputs[kPrograms];
        for (int i = 0; i < kPrograms; ++i) {
            while (!outputs[i].contains("ready\n") && children[i]->waitForReadyRead(60000))
                outputs[i] += children[i]->readAllStandardOutput();
            EXPECT_TRUE(outputs[i].contains("ready\n")) << outputs[i].toStdString();
        }
        // The word goes to every program before any is waited for: a write
        // is only buffered until it is flushed.
        for (auto& child : children) {
            child->write("go\n");
            EXPECT_TRUE(child->waitForBytesWritten(10000));
        }
        QList<Outcome> outcomes;
        const qint64 deadline = sharedClockMs() + kProgramsFinishWithinMs;
        for (int i = 0; i < kPrograms; ++i) {
            auto& child = children[i];
            const int left = int(std::max<qint64>(deadline - sharedClockMs(), 1000));
            EXPECT_TRUE(child->waitForFinished(left));
            EXPECT_EQ(child->exitCode(), 0);
            Outcome outcome;
            outcome.output = QString::fromUtf8(outputs[i] + child->readAllStandardOutput());
            outcome.failed = int(number(outcome.output, u"failed"_s));
            outcome.began = number(outcome.output, u"began"_s);
            outcome.ended = number(outcome.output, u"ended"_s);
            outcome.longestAdd = number(outcome.output, u"longest"_s);
            const auto keys = QRegularExpression(u"keys=([\\d,]*)"_s).match(outcome.output);
            if (keys.hasMatch())
                for (const QString& key : keys.captured(1).split(u',', Qt::SkipEmptyParts))
                    outcome.keys.append(key.toInt());
            outcomes.append(outcome);
        }
        return outcomes;
    }

    // In memory where the system offers it: the locks are the same, and the
    // adds do not wait for the disk.
    static std::unique_ptr<QTemporaryDir> workFolder()
    {
        auto folder = std::make_unique<QTemporaryDir>(u"/dev/shm/pendrel-saves-XXXXXX"_s);
        if (!folder->isValid())
            folder = std::make_unique<QTemporaryDir>();
        return folder;
    }

    std::unique_ptr<QTemporaryDir> mWork = workFolder();
    QString mPath;
};

TEST_P(OfficeConcurrentSaves, NoSaveFailsAndNoKeyIsHandedOutTwice)
{
    const bool startInWal = GetParam();
    const QString created = MainDatabase.path();
    MainDatabase.close();
    ASSERT_TRUE(mWork->isValid());
    mPath = mWork->filePath(u"qlnpnd.mdb"_s);
    ASSERT_TRUE(QFile::copy(created, mPath));
    // Opened as a local file it is in WAL mode, as a shared one not. The
    // WAL file is kept open here meanwhile, so neither program can have it
    // to itself to change its journal.
    dao::Database holder(mPath, {.sharedFolder = !startInWal});
    if (!startInWal)
        holder.close();

    const QList<Outcome> outcomes = runPrograms();
    holder.close();
    ASSERT_EQ(outcomes.size(), kPrograms);

    // The programs did save at the same time: each began its adds before
    // any other had ended its own.
    qint64 lastBegan = 0;
    qint64 firstEnded = std::numeric_limits<qint64>::max();
    qint64 longestAdd = 0;
    for (const Outcome& outcome : outcomes) {
        ASSERT_GE(outcome.began, 0) << outcome.output.left(2000).toStdString();
        ASSERT_GE(outcome.ended, outcome.began);
        lastBegan = std::max(lastBegan, outcome.began);
        firstEnded = std::min(firstEnded, outcome.ended);
        longestAdd = std::max(longestAdd, outcome.longestAdd);
    }
    EXPECT_LT(lastBegan, firstEnded) << "the programs did not save at the same time";
    RecordProperty("longest_add_ms", int(longestAdd));
    std::printf("longest single add: %lld ms; all %d saving together for %lld ms\n",
                static_cast<long long>(longestAdd), kPrograms,
                static_cast<long long>(firstEnded - lastBegan));

    QSet<int32_t> keys;
    int handedOut = 0;
    for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.failed, 0) << outcome.output.left(2000).toStdString();
        EXPECT_EQ(outcome.keys.size(), kAddsPerProgram);
        handedOut += int(outcome.keys.size());
        for (int32_t key : outcome.keys)
            keys.insert(key);
    }
    EXPECT_EQ(keys.size(), handedOut);   // no key went to two programs

    // The first open that has the file to itself gives it a rollback journal.
    MainDatabase = dao::Database(mPath, mainDatabaseOpenOptions());
    QFile file(mPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(20);
    EXPECT_EQ(int(header[18]), 1);   // 2 in WAL mode
    EXPECT_EQ(int(header[19]), 1);
    QStringList problems;
    EXPECT_TRUE(MainDatabase.integrityCheck(&problems)) << problems.join(u'\n').toStdString();
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select count(*) as n, count(distinct RoofNumber) as keys from Roof"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs.field(u"n"_s).toLongLong(), kPrograms * kAddsPerProgram);
    EXPECT_EQ(rs.field(u"keys"_s).toLongLong(), kPrograms * kAddsPerProgram);
    rs = MainDatabase.openRecordset(
        u"select count(*) as n, count(distinct PersonNumber) as keys from Person "
        "where RoofNumber in (select RoofNumber from Roof)"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs.field(u"n"_s).toLongLong(), kPrograms * kAddsPerProgram);
    EXPECT_EQ(rs.field(u"keys"_s).toLongLong(), kPrograms * kAddsPerProgram);
}

class OfficeSaveLock : public test::OfficeDatabase
{
protected:
    void TearDown() override
    {
        test::OfficeDatabase::TearDown();
        unloadWindow();
    }
};

TEST_F(OfficeSaveLock, EventsWaitingAtOkAreHandledBeforeTheWriteTransaction)
{
    AddressBookOE* book = loadWindow();
    // Whatever events the save handles (a repaint, a timer) would keep every
    // other user's save waiting if they ran inside its transaction: here
    // another user, who waits 50 ms, begins a save at each.
    dao::Database other(MainDatabase.path(), {.sharedFolder = true, .busyTimeoutMs = 50});
    QList<bool> handledInTransaction;
    QList<int> otherSaves;
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        handledInTransaction.append(MainDatabase.inTransaction());
        try {
            other.beginTrans();
            other.rollback();
            otherSaves.append(0);
        } catch (const AppError& error) {
            otherSaves.append(error.number());
        }
    });
    book->cmdAdd_Click(1);
    book->setTextOf(u"txtCompany"_s, u"Acme"_s);
    book->setTextOf(u"txtIndFirstName"_s, u"Pat"_s);
    probe.start();
    book->cmdOK_Click(0);
    probe.stop();
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    ASSERT_FALSE(handledInTransaction.isEmpty());
    EXPECT_FALSE(handledInTransaction.contains(true));
    EXPECT_EQ(otherSaves, QList<int>(otherSaves.size(), 0));
    dao::Recordset rs = other.openRecordset(
        u"select count(*) as n from Roof, Person, RoofTypeAssignment "
        "where Roof.Company = 'Acme' and Person.RoofNumber = Roof.RoofNumber "
        "and RoofTypeAssignment.RoofNumber = Roof.RoofNumber"_s,
        dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs.field(u"n"_s).toLongLong(), 1);
}

INSTANTIATE_TEST_SUITE_P(Journal, OfficeConcurrentSaves, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "FromWal" : "RollbackJournal");
                         });

} // namespace
} // namespace pendrel

#include "exchange/backup/autobackup.h"
#include "exchange/tests/backupfixture.h"
#include "foundation/debuglog/debuglog.h"
#include "platform/runtime/clock.h"
#include "tests/support/childprocess.h"

#include <sys/stat.h>

namespace pendrel {

using test::scriptedPrompts;

namespace {

const QDateTime kNow(QDate(2024, 3, 15), QTime(12, 0, 0), Qt::UTC);

} // namespace

// The program at its end: both databases closed, the clock pinned, the
// image database beside the main database.
class AutoBackupTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        endRun();
    }

    void TearDown() override
    {
        setFixedNow(std::nullopt);
        BackupTest::TearDown();
    }

    void endRun()
    {
        writeFile(DataFolder + u"Images.mdb"_s, "images");
        MainDatabase.close();
        OptionsDatabase.close();
        setFixedNow(kNow);
        // The database was last written a day ago.
        setAge(MainDatabasePath, 24 * 3600);
    }

    static void setAge(const QString& path, qint64 seconds)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << qPrintable(path);
        ASSERT_TRUE(file.setFileTime(kNow.addSecs(-seconds), QFileDevice::FileModificationTime));
    }

    QString backups() const { return at(u"appdata/"_s) + AppSubFolder + u"/Backups/"_s; }
    QString generation(int n) const
    {
        return backups() + u"Backup%1."_s.arg(n) + (IsThisOfficeEdition() ? u"pno"_s : u"pnd"_s);
    }

    // What a generation holds: the main database's bytes, marked as a file
    // with a rollback journal where the database is in WAL mode.
    QByteArray backedUp() const
    {
        QByteArray bytes = contents(MainDatabasePath);
        if (bytes.size() > 19 && bytes.at(18) == 2 && bytes.at(19) == 2)
            bytes[18] = bytes[19] = 1;
        return bytes;
    }

    // Old generations, each file holding its number as text.
    void placeGenerations(const QList<int>& numbers)
    {
        for (int n : numbers)
            writeFile(generation(n), QByteArray::number(n));
    }
};

TEST_F(AutoBackupTest, FirstExitWritesBackup1AndItsCopyAsBackup2)
{
    AutoBackup();

    EXPECT_EQ(contents(generation(1)), backedUp());
    EXPECT_EQ(contents(generation(2)), backedUp());
    EXPECT_EQ(contents(backups() + u"images.mdb"_s), "images");
    EXPECT_EQ(QDir(backups()).entryList(QDir::Files),
              (QStringList{u"Backup1.pnd"_s, u"Backup2.pnd"_s, u"images.mdb"_s}));
    EXPECT_TRUE(DebugLog::text().contains(u"In autobackup"_s));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The database is in WAL mode; its backups are files of their own, as the
// user's backup is, which a reader reads without a log beside them: checked
// whole, they leave nothing beside them.
TEST_F(AutoBackupTest, BackupsAreFilesOfTheirOwn)
{
    ASSERT_EQ(contents(MainDatabasePath).mid(18, 2), QByteArray("\x02\x02", 2));

    AutoBackup();

    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(contents(generation(n)).mid(18, 2), QByteArray("\x01\x01", 2));
        {
            dao::Database backup(generation(n), {.readOnly = true});
            EXPECT_TRUE(backup.integrityCheck());
            EXPECT_EQ(households(backup), 2);
        }
        EXPECT_FALSE(QFileInfo::exists(generation(n) + u"-wal"_s));
        EXPECT_FALSE(QFileInfo::exists(generation(n) + u"-shm"_s));
    }
}

// The generations move when Backup2 is missing, or when it is older than a
// week while Backup1 (which carries the database's last write) is newer.
TEST_F(AutoBackupTest, GenerationsMoveAtTheWeekBoundary)
{
    constexpr qint64 day = 24 * 3600;
    constexpr qint64 week = 7 * day;
    struct Case
    {
        const char* name;
        qint64 databaseAge;   // Backup1 takes it with the copy
        qint64 backup2Age;    // -1: no Backup2
        bool moves;
    };
    const Case cases[] = {
        {"Backup2 missing", day, -1, true},
        {"Backup2 a week and a second old", day, week + 1, true},
        {"Backup2 exactly a week old", day, week, false},
        {"Backup2 six days old", day, 6 * day, false},
        {"both older than a week", week + 10, week + 20, false},
        {"Backup1 exactly a week old", week, week + 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(backups()).removeRecursively();
        placeGenerations({1, 3});
        if (c.backup2Age >= 0) {
            placeGenerations({2});
            setAge(generation(2), c.backup2Age);
        }
        setAge(MainDatabasePath, c.databaseAge);

        AutoBackup();

        EXPECT_EQ(contents(generation(1)), backedUp()) << "Backup1 is written at every exit";
        if (c.moves) {
            EXPECT_EQ(contents(generation(2)), backedUp());
            EXPECT_EQ(contents(generation(3)), c.backup2Age >= 0 ? "2" : "<missing>");
            EXPECT_EQ(contents(generation(4)), "3");
        } else {
            EXPECT_EQ(contents(generation(2)), "2");
            EXPECT_EQ(contents(generation(3)), "3");
        }
    }
}

TEST_F(AutoBackupTest, FiveGenerationsMoveOnAndTheOldestGoes)
{
    for (const bool withBackup3 : {true, false}) {
        SCOPED_TRACE(withBackup3 ? "all five" : "Backup3 missing");
        QDir(backups()).removeRecursively();
        placeGenerations(withBackup3 ? QList<int>{1, 2, 3, 4, 5} : QList<int>{1, 2, 4, 5});
        setAge(generation(2), 10 * 24 * 3600);

        AutoBackup();

        EXPECT_EQ(contents(generation(1)), backedUp());
        EXPECT_EQ(contents(generation(2)), backedUp());
        EXPECT_EQ(contents(generation(3)), "2");
        EXPECT_EQ(contents(generation(4)), withBackup3 ? "3" : "<missing>");
        EXPECT_EQ(contents(generation(5)), "4");
    }
}

TEST_F(AutoBackupTest, OfficeEditionKeepsItsOwnFilesInItsOwnFolder)
{
    scriptedPrompts().answer(vbNo);  // not the Home edition's records
    startProgram(true);
    endRun();
    const QString homeFolder = backups();
    ASSERT_TRUE(homeFolder.contains(u" OE/"_s));

    AutoBackup();

    EXPECT_EQ(QDir(backups()).entryList(QDir::Files),
              (QStringList{u"Backup1.pno"_s, u"Backup2.pno"_s, u"images.mdb"_s}));
    EXPECT_EQ(contents(generation(1)), backedUp());
    EXPECT_FALSE(QFileInfo::exists(at(u"appdata/Korvex Pendrel/Backups"_s)));
}

TEST_F(AutoBackupTest, NothingIsCopiedWithoutAMainDatabase)
{
    MainDatabasePath.clear();
    AutoBackup();
    EXPECT_FALSE(QFileInfo::exists(backups()));
}

// A folder the user may not write: the copy is noted in the debug log, no
// box stops the program's end, and the old generations stay.
TEST_F(AutoBackupTest, UnwritableFolderLeavesTheOldGenerations)
{
    placeGenerations({1, 2, 3});
    setAge(generation(2), 10 * 24 * 3600);
    for (const QString& path : {MainDatabasePath, DataFolder + u"Images.mdb"_s})
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    ASSERT_EQ(::chmod(QFile::encodeName(backups()).constData(), 0555), 0);

    const int result = test::runAsOrdinaryUser(backups(), [&] {
        scriptedPrompts().asked.clear();
        AutoBackup();
        if (!scriptedPrompts().asked.isEmpty())
            return 1;
        if (!DebugLog::text().contains(u"Backup1.pnd"_s))
            return 2;
        return 0;
    });
    ::chmod(QFile::encodeName(backups()).constData(), 0755);
    if (result < 0)
        GTEST_SKIP() << "no ordinary user's process can be started here";
    EXPECT_EQ(result, 0) << "1: a box was shown; 2: the failed copy is not in the debug log";
    EXPECT_EQ(contents(generation(1)), "1");
    EXPECT_EQ(contents(generation(2)), "2");
    EXPECT_EQ(contents(generation(3)), "3");
    EXPECT_FALSE(QFileInfo::exists(generation(4)));
}

} // namespace pendrel

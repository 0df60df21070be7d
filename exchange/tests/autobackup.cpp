#include "exchange/backup/autobackup.h"
#include "exchange/tests/backupfixture.h"
#include "data/copies/committedcopy.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "data/startup/setup.h"
#include "foundation/debuglog/debuglog.h"
#include "foundation/files/files.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"
#include "tests/support/childprocess.h"
#include "tests/support/damagedpages.h"
#include "tests/support/folderevents.h"
#include "tests/support/sandbox.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <sqlite3.h>

#include <atomic>
#include <memory>

#include <csignal>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        makeImageDatabase();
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

    // The image database beside the main database, in WAL mode as the
    // program keeps it, with one picture.
    QString imagesPath() const { return ParseDir(MainDatabasePath, u"dir"_s) + u"Images.mdb"_s; }
    void makeImageDatabase()
    {
        QFile::remove(imagesPath());
        dao::Database images = dao::Database::create(imagesPath());
        schema::ensureImagesTables(images);
        images.execute(u"insert into Image (imagename, blob, FileSize) values (?, ?, 3)"_s,
                       {u"logo"_s, QByteArray("jpg")});
    }

    // What a file holds: a database's households or pictures, one a line,
    // read as a file of its own; the text of any other file.
    static QString heldIn(const QString& path)
    {
        if (!QFileInfo::exists(path))
            return u"<missing>"_s;
        try {
            dao::Database db(path, {.untouched = true});
            const bool images = dao::SchemaEditor(db).tableExists(u"Image"_s);
            dao::Recordset rs = db.openRecordset(
                images ? u"select imagename as n from Image order by ImageNumber"_s
                       : u"select RoofNumber || ' ' || RoofName as n from Roof order by RoofNumber"_s,
                dao::RecordsetType::Snapshot);
            QStringList rows{images ? u"pictures:"_s : u"households:"_s};
            for (; !rs.eof(); rs.moveNext())
                rows << rs.field(u"n"_s).toString();
            return rows.join(u'\n');
        } catch (const AppError&) {
            return QString::fromUtf8(contents(path));
        }
    }

    // What the main database holds now.
    static QString backedUp() { return heldIn(MainDatabasePath); }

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

    EXPECT_EQ(heldIn(generation(1)), backedUp());
    EXPECT_EQ(heldIn(generation(2)), backedUp());
    EXPECT_EQ(heldIn(backups() + u"images.mdb"_s), heldIn(imagesPath()));
    EXPECT_EQ(QDir(backups()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"Backup1.pnd"_s, u"Backup2.pnd"_s, u"images.mdb"_s}));
    EXPECT_TRUE(DebugLog::text().contains(u"In autobackup"_s));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// The databases are in WAL mode; their backups are files of their own, as
// the user's backup is, which a reader reads without a log beside them:
// checked whole, they leave nothing beside them. Reading the databases for
// the copies leaves their folder as it was.
TEST_F(AutoBackupTest, BackupsAreFilesOfTheirOwn)
{
    ASSERT_EQ(contents(MainDatabasePath).mid(18, 2), QByteArray("\x02\x02", 2));
    ASSERT_EQ(contents(imagesPath()).mid(18, 2), QByteArray("\x02\x02", 2));
    const std::string databaseFolder = test::folderSnapshot(ParseDir(MainDatabasePath, u"dir"_s));

    AutoBackup();

    EXPECT_EQ(test::folderSnapshot(ParseDir(MainDatabasePath, u"dir"_s)), databaseFolder);
    for (const QString& copy : {generation(1), generation(2), backups() + u"images.mdb"_s}) {
        SCOPED_TRACE(qPrintable(copy));
        EXPECT_EQ(contents(copy).mid(18, 2), QByteArray("\x01\x01", 2));
        {
            dao::Database backup(copy, {.readOnly = true});
            EXPECT_TRUE(backup.integrityCheck());
        }
        EXPECT_FALSE(QFileInfo::exists(copy + u"-wal"_s));
        EXPECT_FALSE(QFileInfo::exists(copy + u"-shm"_s));
    }
    EXPECT_EQ(households(generation(1)), 2);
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

        EXPECT_EQ(heldIn(generation(1)), backedUp()) << "Backup1 is written at every exit";
        if (c.moves) {
            EXPECT_EQ(heldIn(generation(2)), backedUp());
            EXPECT_EQ(heldIn(generation(3)), c.backup2Age >= 0 ? u"2"_s : u"<missing>"_s);
            EXPECT_EQ(heldIn(generation(4)), u"3"_s);
        } else {
            EXPECT_EQ(heldIn(generation(2)), u"2"_s);
            EXPECT_EQ(heldIn(generation(3)), u"3"_s);
        }
    }
}

// Saves that another program still keeps in the log beside the database
// are in Backup1, which carries the time of the last of them: a database
// saved yesterday moves the generations on, though its file itself was last
// written ten days ago.
TEST_F(AutoBackupTest, Backup1CarriesTheTimeOfSavesStillInTheLog)
{
    constexpr qint64 day = 24 * 3600;
    placeGenerations({2});
    setAge(generation(2), 10 * day);
    std::unique_ptr<dao::Database> other;
    const test::HoldingChild otherProgram([&] {
        other = std::make_unique<dao::Database>(MainDatabasePath, mainDatabaseOpenOptions());
        other->execute(u"insert into Roof (RoofNumber, RoofName, SortName) values (3, ?, ?)"_s,
                       {u"Brown"_s, u"Brown"_s});
        return true;
    });
    ASSERT_TRUE(otherProgram.holding());
    ASSERT_GT(QFileInfo(MainDatabasePath + u"-wal"_s).size(), 0);
    setAge(MainDatabasePath, 10 * day);
    setAge(MainDatabasePath + u"-wal"_s, day);

    AutoBackup();

    EXPECT_TRUE(heldIn(generation(1)).endsWith(u"\n3 Brown"_s)) << qPrintable(heldIn(generation(1)));
    EXPECT_EQ(SystemCreateDate(generation(1)), kNow.addSecs(-day));
    EXPECT_EQ(heldIn(generation(3)), u"2"_s) << "the generations moved on";
}

TEST_F(AutoBackupTest, FiveGenerationsMoveOnAndTheOldestGoes)
{
    for (const bool withBackup3 : {true, false}) {
        SCOPED_TRACE(withBackup3 ? "all five" : "Backup3 missing");
        QDir(backups()).removeRecursively();
        placeGenerations(withBackup3 ? QList<int>{1, 2, 3, 4, 5} : QList<int>{1, 2, 4, 5});
        setAge(generation(2), 10 * 24 * 3600);

        AutoBackup();

        EXPECT_EQ(heldIn(generation(1)), backedUp());
        EXPECT_EQ(heldIn(generation(2)), backedUp());
        EXPECT_EQ(heldIn(generation(3)), u"2"_s);
        EXPECT_EQ(heldIn(generation(4)), withBackup3 ? u"3"_s : u"<missing>"_s);
        EXPECT_EQ(heldIn(generation(5)), u"4"_s);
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

    EXPECT_EQ(QDir(backups()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{u"Backup1.pno"_s, u"Backup2.pno"_s, u"images.mdb"_s}));
    EXPECT_EQ(heldIn(generation(1)), backedUp());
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
    EXPECT_EQ(heldIn(generation(1)), u"1"_s);
    EXPECT_EQ(heldIn(generation(2)), u"2"_s);
    EXPECT_EQ(heldIn(generation(3)), u"3"_s);
    EXPECT_FALSE(QFileInfo::exists(generation(4)));
}

// A file the copy cannot read leaves the older copy in place: noted in the
// debug log, without a box, with nothing left of the attempt in either
// folder.
TEST_F(AutoBackupTest, UnreadableDatabaseKeepsTheOlderCopy)
{
    struct Case
    {
        const char* name;
        bool office;
        bool images;        // the image database rather than the main one
        bool heldBySave;    // another program holds it in the middle of a save
    };
    // The Office edition's case comes last: it starts that edition.
    const Case cases[] = {
        {"image database that is no database", false, true, false},
        {"main database that is no database", false, false, false},
        {"main database held by another program's save", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.office) {
            scriptedPrompts().answer(vbNo);  // not the Home edition's records
            startProgram(true);
            endRun();
        }
        QDir(backups()).removeRecursively();
        placeGenerations({1, 2});
        writeFile(backups() + u"images.mdb"_s, "older images");
        const QString database = c.images ? imagesPath() : MainDatabasePath;
        const QString copy = c.images ? backups() + u"images.mdb"_s : generation(1);
        const QString older = heldIn(copy);
        if (!c.heldBySave)
            writeFile(database, "no database");
        const std::string databaseFolder = test::folderSnapshot(ParseDir(database, u"dir"_s));
        DebugLog::setText(QString());
        scriptedPrompts().asked.clear();

        std::unique_ptr<dao::Database> other;
        const test::HoldingChild saving(
            [&] {
                if (!c.heldBySave)
                    return true;
                other = std::make_unique<dao::Database>(database, mainDatabaseOpenOptions());
                return sqlite3_exec(other->connection()->db, "BEGIN EXCLUSIVE", nullptr, nullptr,
                                    nullptr)
                       == SQLITE_OK;
            });
        ASSERT_TRUE(saving.holding());
        AutoBackup();

        EXPECT_EQ(heldIn(copy), older);
        EXPECT_TRUE(DebugLog::text().contains(u"Copy of %1 to %2 not made"_s.arg(database, copy)))
            << qPrintable(DebugLog::text());
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(test::folderSnapshot(ParseDir(database, u"dir"_s)), databaseFolder);
        // The note that tells the next start the copy was not made stays.
        const QRegularExpression ownName(
            u"^(Backup[1-5]\\.pn[do]|images\\.mdb|Backup not made\\.txt)$"_s);
        for (const QString& name : QDir(backups()).entryList(QDir::Files | QDir::Hidden))
            EXPECT_TRUE(ownName.match(name).hasMatch())
                << "left by the attempt: " << qPrintable(name);
    }
}

// The generations in the backup folder, file by file, byte for byte.
static QMap<QString, QByteArray> generationBytes(const QString& folder)
{
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({u"Backup?.pn?"_s}, QDir::Files | QDir::Hidden))
        {
            QFile file(folder + name);
            files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
        }
    return files;
}

// A main database whose damage the copy meets (a leaf of households deep in
// the table, which the start's quick look does not reach) is never copied
// over the newest sound generation, and moves no generation out, whether
// they were due to move or not. The user hears of the damage at once, and
// the next start repairs the database.
TEST_F(AutoBackupTest, ADamagedDatabaseMovesNoGenerationOut)
{
    {
        dao::Database db(MainDatabasePath);
        db.beginTrans();
        for (int key = 10; key < 3000; ++key)
            db.execute(u"insert into Roof (RoofNumber, RoofName, SortName) values (?, ?, ?)"_s,
                       {key, u"House %1"_s.arg(key), u"House %1"_s.arg(key)});
        db.commitTrans();
    }
    test::damageStartOfPage(
        MainDatabasePath,
        test::pageWhere(MainDatabasePath, u"Roof"_s,
                        u"pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET 20"_s));
    for (const bool due : {true, false}) {
        SCOPED_TRACE(due ? "the generations due to move" : "no move due");
        QDir(backups()).removeRecursively();
        placeGenerations({1, 2, 3, 4, 5});
        setAge(generation(2), (due ? 10 : 1) * 24 * 3600);
        setAge(MainDatabasePath, 3600);
        const QMap<QString, QByteArray> before = generationBytes(backups());
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);

        AutoBackup();

        EXPECT_EQ(generationBytes(backups()), before);
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Damaged Database"_s);
        EXPECT_EQ(scriptedPrompts().asked[0].text,
                  u"Korvex Pendrel found damage in your database while backing it up:\r\n\r\n"_s
                      + MainDatabasePath
                      + u"\r\n\r\nThe damaged database was not backed up, and your earlier "
                        "backups are kept as they were.  Korvex Pendrel will repair the database "
                        "when it next starts."_s);
    }

    // The next start looks at every page, and repairs the file.
    scriptedPrompts().asked.clear();
    scriptedPrompts().answer(vbOK);
    pendrel::Setup();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Repair Complete"_s);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabase.integrityCheck());
}

// A copy the backup folder's disk has no room for moves no generation out,
// whether they were due to move or not: every earlier generation stays byte
// for byte. The user hears of it at the next start, or at once where the
// folder takes not even the note that tells the next start.
TEST_F(AutoBackupTest, ACopyWithoutRoomMovesNoGenerationOut)
{
    QDir().mkpath(backups());
    const QString backupFolder = backups();
    const QString filler = backupFolder + u"filler"_s;
    const QString told = u"The backup that Korvex Pendrel makes of your database as it ends could "
                         "not be made:\r\n\r\nThere is not enough room on the disk that holds "
                         "the folder:\r\n\r\n"_s
                         + QDir(backupFolder).absolutePath()
                         + u"\r\n\r\nYour earlier backups are kept as they were, in the "
                           "folder:\r\n\r\n"_s
                         + QDir(backupFolder).absolutePath();
    const QString note = backupFolder + u"Backup not made.txt"_s;
    const struct
    {
        const char* name;
        bool due;
        bool toldAtOnce;   // the folder takes no note: a folder stands in its place
    } cases[] = {
        {"the generations due to move", true, false},
        {"no move due", false, false},
        {"no note taken, the generations due to move", true, true},
    };
    const int result = test::runOnSmallFileSystem(backupFolder, 1024, [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            for (const QString& name : QDir(backupFolder).entryList(QDir::Files | QDir::Hidden))
                QFile::remove(backupFolder + name);
            QDir().rmdir(note);
            if (c.toldAtOnce)
                QDir().mkdir(note);
            placeGenerations({1, 2, 3, 4, 5});
            setAge(generation(2), (c.due ? 10 : 1) * 24 * 3600);
            const QMap<QString, QByteArray> before = generationBytes(backupFolder);
            // Room for the note, not for the copy.
            if (test::fillLeaving(filler, 16 * 1024) < 0)
                return 10;
            scriptedPrompts().asked.clear();
            if (c.toldAtOnce)
                scriptedPrompts().answer(vbOK);

            AutoBackup();

            QFile::remove(filler);
            EXPECT_EQ(generationBytes(backupFolder), before);
            EXPECT_EQ(QFileInfo(note).isFile(), !c.toldAtOnce);
            EXPECT_EQ(scriptedPrompts().asked.size(), c.toldAtOnce ? 1 : 0);
            if (c.toldAtOnce) {
                EXPECT_EQ(scriptedPrompts().asked.value(0).title, u"Backup Not Made"_s);
                EXPECT_EQ(scriptedPrompts().asked.value(0).text, told);
                continue;
            }
            // The next start tells it, once.
            scriptedPrompts().answer(vbOK);
            pendrel::Setup();
            EXPECT_EQ(scriptedPrompts().asked.size(), 1);
            EXPECT_EQ(scriptedPrompts().asked.value(0).title, u"Backup Not Made"_s);
            EXPECT_EQ(scriptedPrompts().asked.value(0).text, told);
            EXPECT_FALSE(QFileInfo::exists(note));
            MainDatabase.close();
            OptionsDatabase.close();
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0) << "10: the small disk could not be filled";
}

// Every generation, and the image database's copy, has the permissions of
// the file it copies from the moment it bears its name.
TEST_F(AutoBackupTest, EveryGenerationHasThePermissionsOfItsDatabase)
{
    ASSERT_EQ(::chmod(QFile::encodeName(MainDatabasePath).constData(), 0640), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(imagesPath()).constData(), 0660), 0);
    QDir().mkpath(backups());
    test::FolderEvents events(backups());
    ASSERT_TRUE(events.watching());
    const auto modeOf = [](const QString& path) {
        struct stat info = {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };

    AutoBackup();

    ASSERT_TRUE(QFileInfo::exists(generation(2))) << "the generations moved on";
    EXPECT_EQ(modeOf(generation(1)), 0640u);
    EXPECT_EQ(modeOf(generation(2)), 0640u);
    EXPECT_EQ(modeOf(backups() + u"images.mdb"_s), 0660u);
    EXPECT_TRUE(events.changedUnderTheirNames().isEmpty())
        << "given their permissions under their names: "
        << events.changedUnderTheirNames().join(u", "_s).toStdString();
}

// A backup killed at any moment of any of its copies leaves its temporary
// file, and the older generation whole; the next backup takes the
// temporary away. A copy that another program is still making stays.
TEST_F(AutoBackupTest, WhatABackupCutShortLeftGoesWithTheNextBackup)
{
    // Large enough that each copy takes a while.
    MainDatabase = dao::Database(MainDatabasePath);
    MainDatabase.execute(
        u"with recursive n(i) as (select 1000 union all select i + 1 from n where i < 40000) "
        "insert into Roof (RoofNumber, RoofName, SortName, Notes) "
        "select i, 'Lee ' || i, 'Lee ' || i, printf('%.300c', 'n') from n"_s);
    MainDatabase.close();
    {
        dao::Database images(imagesPath());
        images.execute(
            u"with recursive n(i) as (select 2 union all select i + 1 from n where i < 400) "
            "insert into Image (imagename, blob, FileSize) "
            "select 'picture ' || i, randomblob(30000), 30000 from n"_s);
    }
    AutoBackup();
    const QString older = heldIn(generation(1));
    const QStringList own = {QFileInfo(generation(1)).fileName(),
                             QFileInfo(generation(2)).fileName(), u"images.mdb"_s};
    const auto leftOver = [&] {
        QStringList names = QDir(backups()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : own)
            names.removeAll(name);
        return names;
    };

    const struct
    {
        const char* name;
        QString copy;      // the file the copy is for
        double through;    // how much of its file it has copied when it is cut
    } moments[] = {
        {"as Backup1 begins", generation(1), 0},
        {"half through Backup1", generation(1), 0.5},
        {"as images.mdb begins", backups() + u"images.mdb"_s, 0},
        {"half through images.mdb", backups() + u"images.mdb"_s, 0.5},
        {"half through Backup2", generation(2), 0.5},
    };
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.name);
        const QString prefix = u".pendwin-tmp-"_s + QFileInfo(moment.copy).fileName() + u'-';
        const qint64 whole = QFileInfo(moment.copy).size();
        // A backup that ended before it was seen at that moment is tried
        // again, until one is cut there.
        bool cut = false;
        const QDeadlineTimer limit(std::chrono::minutes(2));
        while (!cut && !limit.hasExpired()) {
            // Backup2 is made again only when it is missing.
            QFile::remove(generation(2));
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                AutoBackup();
                ::_exit(0);
            }
            // The copy's temporary file, once it holds that much.
            const auto copyAtTheMoment = [&] {
                const QFileInfoList copies =
                    QDir(backups()).entryInfoList({prefix + u"??????"_s},
                                                  QDir::Files | QDir::Hidden);
                return !copies.isEmpty()
                       && copies.first().size() >= qint64(moment.through * double(whole));
            };
            int status = 0;
            while (!cut && ::waitpid(child, &status, WNOHANG) == 0) {
                if (copyAtTheMoment()) {
                    ::kill(child, SIGKILL);
                    ::waitpid(child, &status, 0);
                    cut = true;
                }
            }
            cut = cut && !leftOver().isEmpty();
        }
        ASSERT_TRUE(cut) << "no backup was cut there";
        {
            dao::Database backup(generation(1), {.untouched = true});
            EXPECT_TRUE(backup.integrityCheck()) << "the older Backup1 is whole";
        }
        EXPECT_EQ(heldIn(generation(1)), older);

        AutoBackup();

        EXPECT_EQ(leftOver(), QStringList());
        dao::Database backup(generation(1), {.untouched = true});
        EXPECT_TRUE(backup.integrityCheck());
    }

    // Another program's backup under way: its copy is made and held.
    std::unique_ptr<dao::PageCopy> held;
    const test::HoldingChild otherProgram([&] {
        held = std::make_unique<dao::PageCopy>(
            committedCopyBeside(MainDatabasePath, generation(1)));
        return true;
    });
    ASSERT_TRUE(otherProgram.holding());
    const QStringList othersCopy = leftOver();
    ASSERT_EQ(othersCopy.size(), 1);
    AutoBackup();
    EXPECT_EQ(leftOver(), othersCopy);
}

namespace {

// Another program saving the database again and again while the backups are
// made: each save adds the next fifty rows, numbered on from kFirstWritten.
constexpr int kRowsPerSave = 50;
constexpr qint64 kFirstWritten = 1001;
// The longest the backups go on to see enough of them overlap saves.
constexpr int kMaxSeconds = 300;

// How far its saves went, in memory the two processes share.
struct SavesMade
{
    std::atomic<int> begun{0};      // the number of the last save begun
    std::atomic<int> finished{0};   // the number of the last save committed
};

struct WrittenDatabase
{
    const char* name;
    bool office;   // the shared folder's database, with a rollback journal
    bool images;   // the image database rather than the main one
    // Each save is put from the log into the file at once and the log
    // emptied, so that copies begin as often with an empty log as not.
    bool checkpointed = false;
};

void PrintTo(const WrittenDatabase& database, std::ostream* out)
{
    *out << database.name;
}

} // namespace

class AutoBackupWhileSaving : public AutoBackupTest,
                              public testing::WithParamInterface<WrittenDatabase>
{
};

// Each copy is sound and holds the saves of one moment: whole saves, each
// before it, and every save finished before the backup began. The other
// program's saves finish while backups run, some of them before and some
// after the moment a copy holds.
TEST_P(AutoBackupWhileSaving, EachCopyHoldsTheSavesOfOneMoment)
{
    const WrittenDatabase& written = GetParam();
    if (written.office) {
        scriptedPrompts().answer(vbNo);  // not the Home edition's records
        startProgram(true);
        endRun();
    }
    const QString database = written.images ? imagesPath() : MainDatabasePath;
    const QString copy = written.images ? backups() + u"images.mdb"_s : generation(1);
    ASSERT_EQ(contents(database).at(18), written.office ? 1 : 2) << "the journal the edition uses";
    const QString table = written.images ? u"Image"_s : u"Roof"_s;
    const QString key = written.images ? u"ImageNumber"_s : u"RoofNumber"_s;
    const QString insert = written.images
        ? u"insert into Image (ImageNumber, imagename, blob, FileSize) values (?, ?, ?, 1000)"_s
        : u"insert into Roof (RoofNumber, RoofName, SortName, Notes) values (?, ?, ?, ?)"_s;

    void* shared = ::mmap(nullptr, sizeof(SavesMade), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    auto* saves = new (shared) SavesMade;
    const auto unmap = qScopeGuard([&] { ::munmap(shared, sizeof(SavesMade)); });

    std::unique_ptr<dao::Database> other;
    const test::HoldingChild otherProgram(
        [&] {
            other = std::make_unique<dao::Database>(
                database, written.images ? dao::OpenOptions{} : mainDatabaseOpenOptions());
            return true;
        },
        [&] {
            // Saves one after another for a while, then lets the file rest.
            const QDeadlineTimer busy(10);
            while (!busy.hasExpired()) {
                const int save = saves->finished + 1;
                saves->begun = save;
                try {
                    dao::TransactionGuard transaction(*other);
                    for (int row = 0; row < kRowsPerSave; ++row) {
                        const qint64 number = kFirstWritten + qint64(save - 1) * kRowsPerSave + row;
                        const QString name = u"Saved %1"_s.arg(number);
                        if (written.images)
                            other->execute(insert, {number, name, QByteArray(1000, 'p')});
                        else
                            other->execute(insert, {number, name, name, QString(1000, u'n')});
                    }
                    transaction.commit();
                    saves->finished = save;
                    if (written.checkpointed)
                        sqlite3_exec(other->connection()->db, "PRAGMA wal_checkpoint(TRUNCATE)",
                                     nullptr, nullptr, nullptr);
                } catch (const AppError&) {
                    // Tried again with the same rows.
                }
            }
        },
        kMaxSeconds + 60);
    ASSERT_TRUE(otherProgram.holding());

    // Backups until enough of them overlapped saves, however long each one
    // takes on a busy machine, within a generous limit.
    int runs = 0;
    int overlapping = 0;
    const QDeadlineTimer deadline{std::chrono::seconds(kMaxSeconds)};
    while ((runs < 10 || overlapping < 3) && !deadline.hasExpired()) {
        const int begunBefore = saves->begun;
        const int finishedBefore = saves->finished;
        AutoBackup();
        const int finishedAfter = saves->finished;
        const int begunAfter = saves->begun;
        SCOPED_TRACE(u"backup %1, saves %2 to %3"_s.arg(++runs).arg(finishedBefore).arg(begunAfter)
                         .toStdString());

        dao::Database backup(copy, {.untouched = true});
        QStringList problems;
        ASSERT_TRUE(backup.integrityCheck(&problems)) << qPrintable(problems.join(u'\n'));
        dao::Recordset rows = backup.openRecordset(
            u"select count(*) as n, max(%1) as last from %2 where %1 >= ?"_s.arg(key, table),
            dao::RecordsetType::Snapshot, {kFirstWritten});
        const qint64 count = rows.field(u"n"_s).toLongLong();
        const qint64 last = count == 0 ? kFirstWritten - 1 : rows.field(u"last"_s).toLongLong();
        ASSERT_EQ(count % kRowsPerSave, 0) << "part of a save";
        ASSERT_EQ(last - kFirstWritten + 1, count) << "a save without one before it";
        const qint64 held = count / kRowsPerSave;
        ASSERT_GE(held, finishedBefore) << "a save finished before the backup began is missing";
        ASSERT_LE(held, begunAfter);
        // A save begun once the backup had begun is in the copy, and one
        // finished before it ended is not: both fell within the backup.
        if (begunBefore < held && held < finishedAfter)
            ++overlapping;
    }
    EXPECT_GE(overlapping, 3) << "of " << runs << " backups";
}

INSTANTIATE_TEST_SUITE_P(
    Databases, AutoBackupWhileSaving,
    testing::Values(WrittenDatabase{"MainDatabaseInWalMode", false, false},
                    WrittenDatabase{"MainDatabaseInWalModeCheckpointedAtEverySave", false, false, true},
                    WrittenDatabase{"SharedMainDatabaseWithRollbackJournal", true, false},
                    WrittenDatabase{"ImageDatabaseInWalMode", false, true}),
    [](const testing::TestParamInfo<WrittenDatabase>& info) {
        return std::string(info.param.name);
    });

} // namespace pendrel

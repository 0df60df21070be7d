// Files the program only reads, taken through every way it reads one: the
// import of another database, the restore's check, the restore itself and
// the data viewer. The files are a copy of a main database (in WAL mode, as
// the program keeps its own), one taken while it was open (its log beside
// it, without the log's index), an automatic backup, a backup, a database
// export, and a damaged file of the program's format. Each leaves its folder
// byte for byte as it was, also from a folder an ordinary user may only read.

#include "data/folders/databasefolders.h"
#include "exchange/backup/autobackup.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/backup/frmshowdata.h"
#include "exchange/export/databaseexport.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/databasereaders.h"
#include "exchange/tests/backupfixture.h"
#include "exchange/tests/exportfixture.h"
#include "platform/dao/sidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/forms/forms.h"
#include "tests/support/childprocess.h"
#include "tests/support/sandbox.h"
#include "tests/support/specialfiles.h"

#include <QPointer>
#include <QTimer>

#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>

namespace pendrel {
namespace {

using test::scriptedPrompts;

// A file to read, and the households it holds (-1: it is damaged).
struct Source
{
    QString name;
    QString path;
    qint64 households;
};

class OnlyReadFiles : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        // Every question is answered as a user who goes on would: Yes to
        // the restore, Leave to an error report, OK to the rest.
        scriptedPrompts().onAsk = [] {
            auto& prompts = scriptedPrompts();
            const auto& asked = prompts.asked.constLast();
            if (asked.isMsgBox2)
                prompts.answer(QString());
            else
                prompts.answer(asked.title == u"Restoring Database"_s ? vbYes : vbOK);
        };
    }

    void TearDown() override
    {
        scriptedPrompts().onAsk = {};
        ::chmod(QFile::encodeName(media()).constData(), 0755);
        BackupTest::TearDown();
    }

    QString media() const { return at(u"media"_s); }

    // A copy of the closed main database taken while it was open elsewhere,
    // in "media": a third household is still in the log copied beside it,
    // whose index was left behind.
    QString makeLiveCopy(const QString& name = u"live.mdb"_s)
    {
        const QString copy = media() + u'/' + name;
        QDir().mkpath(media());
        const QString live = at(u"live/"_s) + name;
        QDir().mkpath(at(u"live"_s));
        QFile::copy(MainDatabasePath, live);
        dao::Database db(live);
        sqlite3_exec(db.connection()->db, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
        db.execute(u"insert into Roof (RoofNumber, RoofName, SortName) values (3, ?, ?)"_s,
                   {u"Brown"_s, u"Brown"_s});
        QFile::copy(live, copy);
        QFile::copy(live + u"-wal"_s, copy + u"-wal"_s);
        return copy;
    }

    // The reading copies in the temporary folder.
    static QStringList readingCopies()
    {
        return QDir(QDir::tempPath()).entryList({u"pendrel-reading-*"_s}, QDir::Dirs | QDir::Hidden);
    }

    // Makes the files to read in the folder "media"; the program runs on
    // with its databases open.
    QList<Source> makeSources()
    {
        const QString folder = media() + u'/';
        QDir().mkpath(folder);
        QList<Source> sources;

        // The main database as the program leaves it at its end, and the
        // automatic backup made then.
        MainDatabase.close();
        OptionsDatabase.close();
        QFile::copy(MainDatabasePath, folder + u"qlnpnd.mdb"_s);
        sources.append({u"a copy of a main database"_s, folder + u"qlnpnd.mdb"_s, 2});
        sources.append({u"a copy taken while its database was open"_s, makeLiveCopy(), 3});
        writeFile(DataFolder + u"Images.mdb"_s, "images");
        AutoBackup();
        QFile::copy(automaticBackupPath(1), folder + u"Backup1.pnd"_s);
        sources.append({u"an automatic backup"_s, folder + u"Backup1.pnd"_s, 2});
        // A damaged one: the copy cut after its first page.
        writeFile(folder + u"damaged.pnd"_s, contents(MainDatabasePath).left(4096));
        sources.append({u"a damaged file"_s, folder + u"damaged.pnd"_s, -1});
        pendrel::Setup();

        QString backup = folder + u"Backup.pnd"_s;
        BackupDatabase(backup);
        sources.append({u"a backup"_s, backup, 2});

        test::writeExportTemplate(at(u"program/data/Export.mdb"_s));
        int32_t exported = 0;
        ExportDatabase(folder + u"export.mdb"_s, {0}, exported);
        sources.append({u"a database export"_s, folder + u"export.mdb"_s, exported});

        scriptedPrompts().asked.clear();
        return sources;
    }

    // Runs a reading that is to show one box: that box (an empty one when it
    // showed another number).
    static test::ScriptedPrompts::Asked onlyBoxOf(const std::function<void()>& read)
    {
        scriptedPrompts().asked.clear();
        read();
        const auto& asked = scriptedPrompts().asked;
        EXPECT_EQ(asked.size(), 1);
        return asked.value(0);
    }

    // Imports the file as the import window does, every duplicate added.
    static void importFile(const QString& path)
    {
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"addall"_s; };
        seams.progress = [](int32_t, int32_t) {};
        seams.yield = [] {};
        QList<ImportTypeChoice> types;
        ImportPND(path, types, seams, {});
    }

    // Lets only reading in the folder "media", for every user.
    void makeMediaReadOnly()
    {
        for (const QString& name : QDir(media()).entryList(QDir::Files | QDir::Hidden))
            ::chmod(QFile::encodeName(media() + u'/' + name).constData(), 0444);
        ::chmod(QFile::encodeName(media()).constData(), 0555);
    }

    // Reads the source every way the program only reads a file; what went
    // otherwise than it should, one line each.
    static QStringList readEveryWay(const Source& source)
    {
        QStringList faults;
        const auto expect = [&](bool held, const QString& what) {
            if (!held)
                faults.append(source.name + u": "_s + what);
        };
        const bool sound = source.households >= 0;
        const auto titles = [] {
            QStringList asked;
            for (const auto& box : scriptedPrompts().asked)
                asked.append(box.title);
            scriptedPrompts().asked.clear();
            return asked.join(u" | "_s);
        };

        const qint64 before = households(MainDatabase);
        importFile(source.path);
        const QString imported = titles();
        expect(sound ? imported == u"Import Successful"_s
                     : imported.startsWith(u"Error "_s) && imported.endsWith(u" in ImportPND"_s),
               u"the import said "_s + imported);
        expect(households(MainDatabase) - before == qMax<qint64>(source.households, 0),
               u"the import added %1 households"_s.arg(households(MainDatabase) - before));

        expect(VerifyDatabase(source.path, u"Roof"_s) == sound, u"the check"_s);

        QPointer<frmShowData> viewer = Forms::create<frmShowData>();
        viewer->ViewData(source.path, {QString(), u"Roof"_s, u"Person"_s},
                         {QString(), u"Address Listings"_s, u"Individuals"_s});
        expect(viewer->rows->rowCount() == qMax<qint64>(source.households, 0),
               u"the viewer listed %1 households"_s.arg(viewer->rows->rowCount()));
        Forms::unload(viewer);
        titles();

        const qint64 kept = households(MainDatabase);
        RestoreDatabase(source.path);
        const QString restored = titles();
        expect(restored
                   == (sound ? u"Restoring Database | Restore Complete"_s : QStringLiteral("")),
               u"the restore said "_s + restored);
        expect(MainDatabase.isOpen()
                   && households(MainDatabase) == (sound ? source.households : kept),
               u"the restore left other households"_s);
        return faults;
    }
};

TEST_F(OnlyReadFiles, EachReadingLeavesTheFolderAsItWas)
{
    const QList<Source> sources = makeSources();
    ASSERT_EQ(sources.size(), 6);
    for (const Source& source : sources) {
        SCOPED_TRACE(qPrintable(source.name));
        const std::string before = test::folderSnapshot(media());

        EXPECT_EQ(readEveryWay(source), QStringList());

        EXPECT_EQ(test::folderSnapshot(media()), before);
    }
}

TEST_F(OnlyReadFiles, EachIsReadFromAFolderAnOrdinaryUserMayOnlyRead)
{
    const QList<Source> sources = makeSources();
    MainDatabase.close();
    OptionsDatabase.close();
    test::openToEveryone(mRootPath);
    makeMediaReadOnly();
    const std::string before = test::folderSnapshot(media());

    const int result = test::runAsOrdinaryUser(mRootPath, [&] {
        qputenv("TMPDIR", "/tmp");
        pendrel::Setup();
        int faults = 0;
        for (const Source& source : sources) {
            for (const QString& fault : readEveryWay(source)) {
                std::fprintf(stderr, "%s\n", qPrintable(fault));
                ++faults;
            }
        }
        MainDatabase.close();
        OptionsDatabase.close();
        return qMin(faults, 100);
    });

    if (result < 0)
        GTEST_SKIP() << "no ordinary user's process can be started here";
    EXPECT_EQ(result, 0) << "readings that went otherwise (listed above)";
    EXPECT_EQ(test::folderSnapshot(media()), before);
}

// A copy taken while its database was open is read with its log from a
// copy of the two in the temporary folder. Where that folder takes no copy
// (it is full, or no file can be made there), each reading says so in one
// box and never calls the sound file invalid; nothing changes, and nothing
// is left in the temporary folder.
TEST_F(OnlyReadFiles, ALiveCopyWithoutRoomForItsReadingCopyIsToldSoInOneBox)
{
    // The main database as the fixture left it, with the live copy of it.
    MainDatabase.close();
    OptionsDatabase.close();
    const QString live = makeLiveCopy();
    const std::string before = test::folderSnapshot(media());
    const QString temporary = at(u"small-tmp"_s);
    const QString whatTheCopyIs =
        u"Korvex Pendrel cannot read the file:\r\n\r\n"_s + live
        + u"\r\n\r\nIt holds changes in a log beside it, which Korvex Pendrel reads from a copy of "
          "the file and its log in the temporary folder:\r\n\r\n"_s
        + temporary + u"\r\n\r\n"_s;
    const struct
    {
        const char* name;
        bool readOnly;
        QString why;
    } cases[] = {
        {"full", false,
         u"There is not enough room in that folder: the copy needs about 1 MB.  Make room there, "
         "then try again."_s},
        {"read-only", true,
         u"Korvex Pendrel cannot create files in that folder.  Ask the person who manages this "
         "computer to let your account create files there, then try again."_s},
    };
    const struct
    {
        const char* name;
        std::function<void()> read;
        // What the reading showed of the file besides its box.
        std::function<bool()> showedNothing;
    } readings[] = {
        {"import", [&] { importFile(live); }, [] { return true; }},
        {"viewer",
         [&] {
             QPointer<frmShowData> viewer = Forms::create<frmShowData>();
             viewer->ViewData(live, {QString(), u"Roof"_s, u"Person"_s},
                              {QString(), u"Address Listings"_s, u"Individuals"_s});
             const bool empty = viewer->rows->rowCount() == 0;
             Forms::unload(viewer);
             if (!empty)
                 ADD_FAILURE() << "the viewer listed households";
         },
         [] { return true; }},
        {"restore", [&] { RestoreDatabase(live); }, [] { return MainDatabase.isOpen(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = test::runOnSmallFileSystem(temporary, 16, [&] {
            qputenv("TMPDIR", QFile::encodeName(temporary));
            if (c.readOnly
                && ::mount(nullptr, QFile::encodeName(temporary).constData(), nullptr,
                           MS_REMOUNT | MS_RDONLY, nullptr)
                       != 0)
                return 100;
            pendrel::Setup();
            for (const auto& reading : readings) {
                SCOPED_TRACE(reading.name);
                const auto box = onlyBoxOf(reading.read);
                EXPECT_EQ(box.title, u"Cannot Read Database"_s);
                EXPECT_EQ(box.text,
                          whatTheCopyIs + c.why + u"\r\n\r\nThe file has been left as it was."_s);
                EXPECT_TRUE(reading.showedNothing());
                EXPECT_EQ(households(MainDatabase), 2) << "the main database changed";
                EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot
                                                    | QDir::Hidden),
                          QStringList())
                    << "left in the temporary folder";
            }
            MainDatabase.close();
            OptionsDatabase.close();
            return ::testing::Test::HasFailure() ? 1 : 0;
        });
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 0) << "see the child's report above";
    }
    EXPECT_EQ(test::folderSnapshot(media()), before);
}

// A file that a later version ordered its texts in, read every way the
// program only reads a file: one box in the program's words each time, as
// the main database gets, and nothing else; the file and the main database
// are left as they were.
TEST_F(OnlyReadFiles, AFileOfALaterVersionIsToldSoInOneBoxByEveryReading)
{
    const QString later = media() + u"/later.pnd"_s;
    QDir().mkpath(media());
    MainDatabase.close();
    ASSERT_TRUE(QFile::copy(MainDatabasePath, later));
    pendrel::Setup();
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(later).constData(), &db), SQLITE_OK);
        sqlite3_create_collation_v2(db, "NOCASE_U9", SQLITE_UTF8, nullptr,
                                    [](void*, int, const void*, int, const void*) { return 0; },
                                    nullptr);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode = DELETE;"
                               "CREATE INDEX LaterName ON Roof (RoofName COLLATE NOCASE_U9)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = test::folderSnapshot(media());
    const auto told = [&](const QString& consequence) {
        return u"The database:\r\n\r\n"_s + later
               + u"\r\n\r\nwas made or changed by a later version of Korvex Pendrel: it orders "
                 "its texts in a way that this version does not know, so this version cannot "
                 "use it.  It has been left as it was.  "_s
               + consequence;
    };
    bool viewerShown = false;
    const struct
    {
        const char* name;
        std::function<void()> read;
        QString consequence;
    } readings[] = {
        {"import", [&] { importFile(later); }, u"Nothing has been imported."_s},
        {"viewer",
         [&] {
             // A viewer that comes up anyway is noted and closed.
             QTimer poll;
             QObject::connect(&poll, &QTimer::timeout, [&] {
                 auto* viewer = qobject_cast<frmShowData*>(Forms::find(u"frmShowData"_s));
                 if (viewer && viewer->isShownModally()) {
                     viewerShown = true;
                     Forms::unload(viewer);
                 }
             });
             poll.start(0);
             CallViewData(later);
         },
         u"Please try a different file."_s},
        {"restore", [&] { RestoreDatabase(later); }, u"Your database has not been changed."_s},
    };
    for (const auto& reading : readings) {
        SCOPED_TRACE(reading.name);
        const auto box = onlyBoxOf(reading.read);
        EXPECT_EQ(box.title, u"Unknown Database Version"_s);
        EXPECT_EQ(box.text, told(reading.consequence));
        EXPECT_EQ(box.style, vbExclamation | vbOKOnly);
        EXPECT_TRUE(MainDatabase.isOpen());
        if (MainDatabase.isOpen()) {
            EXPECT_EQ(households(MainDatabase), 2) << "the main database changed";
        }
    }
    EXPECT_FALSE(viewerShown) << "an empty viewer came up";
    EXPECT_EQ(Forms::find(u"frmShowData"_s), nullptr);
    EXPECT_EQ(test::folderSnapshot(media()), before) << "the file was changed";
}

// A program killed while it reads such a copy leaves the copy in the
// temporary folder; the next start, or the next reading of a copy, removes
// it, while the copy of a program still reading stays.
TEST_F(OnlyReadFiles, ReadingCopiesOfAKilledProgramGoAtTheNextStartOrReading)
{
    MainDatabase.close();
    OptionsDatabase.close();
    // Each program reads a file of its own: a file another has open is read
    // where it lies.
    const QString live = makeLiveCopy();
    const QString forKilled = makeLiveCopy(u"killed.mdb"_s);
    const QString forRunning = makeLiveCopy(u"running.mdb"_s);
    pendrel::Setup();
    const auto readOn = [](const QString& path) {
        return [path] {
            static dao::Database reading;
            dao::OpenOptions options;
            options.untouched = true;
            reading = dao::Database(path, options);
            return reading.isOpen();
        };
    };
    // The copies made since `before`.
    const auto madeSince = [](const QStringList& before) {
        QStringList made = readingCopies();
        for (const QString& name : before)
            made.removeAll(name);
        made.sort();
        return made;
    };
    const struct
    {
        const char* name;
        std::function<void()> next;
    } cases[] = {
        {"the next start",
         [] {
             MainDatabase.close();
             OptionsDatabase.close();
             pendrel::Setup();
             EXPECT_TRUE(MainDatabase.isOpen());
         }},
        {"the next reading", [&] { EXPECT_TRUE(VerifyDatabase(live, u"Roof"_s)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = readingCopies();
        auto killed = std::make_unique<test::HoldingChild>(readOn(forKilled));
        ASSERT_TRUE(killed->holding());
        const QStringList killedCopy = madeSince(before);
        ASSERT_EQ(killedCopy.size(), 1);
        test::HoldingChild reading(readOn(forRunning));
        ASSERT_TRUE(reading.holding());
        const QStringList readingCopy = madeSince(before + killedCopy);
        ASSERT_EQ(readingCopy.size(), 1);

        killed.reset();
        QStringList both = killedCopy + readingCopy;
        both.sort();
        EXPECT_EQ(madeSince(before), both) << "nothing is removed by itself";
        c.next();

        EXPECT_EQ(madeSince(before), readingCopy);
    }
    dao::removeAbandonedReadingCopies();
}

// A pipe or a socket given as the file to import is no database, and a link
// that leads nowhere no file: each is refused at once (the child that
// imports is stopped after ten seconds), the comma-delimited import's
// staging too, and nothing changes.
TEST_F(OnlyReadFiles, EntriesThatAreNoFileAreRefusedAtOnce)
{
    using test::SpecialEntry;
    const struct
    {
        SpecialEntry entry;
        int error;
    } cases[] = {
        {SpecialEntry::Pipe, 3343},
        {SpecialEntry::Socket, 3343},
        {SpecialEntry::LinkLoop, 3024},
        {SpecialEntry::DanglingLink, 3024},
    };
    QDir().mkpath(media() + u"/staging"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(test::specialEntryName(c.entry));
        const QString path = media() + u"/import.pnd"_s;
        ASSERT_TRUE(test::makeSpecialEntry(c.entry, path));
        const std::string before = test::folderListing(mRootPath);
        const qint64 kept = households(MainDatabase);

        const int result = test::runWithin(10, [&] {
            ImportSeams seams;
            QList<ImportTypeChoice> types;
            ImportPND(path, types, seams, {});
            const auto& asked = scriptedPrompts().asked;
            if (asked.size() != 1 || asked.first().title != u"Error %1 in ImportPND"_s.arg(c.error))
                return 1;
            try {
                stageCsvFile(path, media() + u"/staging"_s, [](const QString&) { return true; });
            } catch (const AppError&) {
                return households(MainDatabase) == kept ? 0 : 3;
            }
            return 2;
        });

        EXPECT_EQ(result, 0) << "-1: it waited; 1: another answer to the import; 2: staged; "
                                "3: households changed";
        EXPECT_EQ(test::folderListing(mRootPath), before);
        QFile::remove(path);
        QFile::remove(path + u".loop"_s);
    }
}

} // namespace
} // namespace pendrel

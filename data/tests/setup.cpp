// Start-up set-up: the folders and databases of a first run in each edition,
// where a missing options or main database is taken from, the messages that
// end the program, the Office edition's stored location, the first-run
// replacement, the current stock, the address-type clean-up and a second run.

#include "data/tests/setupfixture.h"
#include "data/datastate.h"
#include "data/opening/openmaindb.h"
#include "data/schema/startingfiles.h"
#include "data/startup/messagestyles.h"
#include "data/startup/setup.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/errors/apperror.h"
#include "platform/errors/programend.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/childprocess.h"
#include "tests/support/printers.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// A first run in either edition with only the shipped files.
class FirstRun : public SetupTest, public ::testing::WithParamInterface<bool>
{
};

// Runs once for each edition, with the parameter passed on to useEdition: false is Home, true is
// Office. The same expectations hold for both, so a path that differs between the editions has to
// come from dataFolder() rather than a literal.
TEST_P(FirstRun, CreatesTheFoldersAndTakesTheShippedDatabases)
{
    // The edition is chosen before anything is placed or run, because the user's data folder
    // depends on it: documents/Korvex Pendrel/Data/ for Home, documents/Korvex Pendrel OE/Data/
    // for Office.
    useEdition(GetParam());
    shipStartingFiles();

    pendrel::Setup();

    // The folder name ends with its separator, which is why file names are appended to it directly
    // here and in the tests below.
    const QString data = dataFolder();
    EXPECT_EQ(ProgramFolder, at(u"program/"_s));
    EXPECT_EQ(DataFolder, data);
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(QFileInfo(data + u"Backup"_s).isDir());
    EXPECT_TRUE(QFileInfo::exists(data + u"options.mdb"_s));
    EXPECT_EQ(MainDatabasePath, data + u"qlnpnd.mdb"_s);
    EXPECT_TRUE(QFileInfo::exists(MainDatabasePath));
    ASSERT_TRUE(OptionsDatabase.isOpen());
    ASSERT_TRUE(MainDatabase.isOpen());
    // Canonical paths are compared so that links or another spelling of the same file do not
    // matter. QFileInfo gives an empty string for a file that does not exist, and two empty
    // strings would be equal, so the existence checks above have to stay.
    EXPECT_EQ(QFileInfo(OptionsDatabase.path()).canonicalFilePath(),
              QFileInfo(data + u"options.mdb"_s).canonicalFilePath());
    EXPECT_EQ(QFileInfo(MainDatabase.path()).canonicalFilePath(),
              QFileInfo(MainDatabasePath).canonicalFilePath());
    EXPECT_EQ(StyleYesNo, 292);
    EXPECT_EQ(StyleWarning, 48);
    EXPECT_EQ(StyleOkCancel, 305);
    EXPECT_EQ(CurrentStock, QString());
    // An ordinary first run neither starts the shutdown sequence nor shows a message; a test that
    // expects a message queues its answer beforehand.
    EXPECT_EQ(mShutDowns, 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    // The shipped copies are only read.
    EXPECT_TRUE(QFileInfo::exists(at(u"program/data/pnd10db.shell"_s)));
}

// A starting copy that cannot be read where it was shipped is told as a copy
// that failed, naming both files, and the start ends: never as a missing
// shell or an invalid database.
TEST_P(FirstRun, AStartingCopyThatCannotBeReadIsToldAsSuch)
{
    // Each pass makes one of the two shipped shells unreadable and runs the set-up in a child
    // process under an ordinary user. The child judges the message and the shutdown itself and
    // reports back through its exit result; the parent then checks the files on disk.
    useEdition(GetParam());
    const struct
    {
        // File name of the shell that is made unreadable, which is also the name shown in the
        // trace.
        const char* shell;
        // The words put into the message after "The"; with "options database" it begins "The
        // options database could not be copied from:".
        const char* what;
        const char* title;
        const char* target;
    } cases[] = {
        {"options.shell", "options database", "Options Database Not Copied", "options.mdb"},
        {"pnd10db.shell", "database", "Database Not Copied", "qlnpnd.mdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shell);
        // Both databases lie below this folder. Removing it makes them missing, so the set-up has
        // to turn to the shells; a database left from an earlier pass would be opened instead and
        // the unreadable shell would not be noticed.
        QDir(at(u"documents"_s)).removeRecursively();
        shipStartingFiles();
        const QString shell = at(u"program/data/"_s + QString::fromLatin1(c.shell));
        // The order of these two steps matters: the whole tree is opened for the other user first,
        // then the single shell is closed. The other way round, the opening could give the shell
        // its permissions back.
        test::openToEveryone(mRootPath);
        // An empty permission set takes reading away from the owner, too. A privileged user could
        // read the file all the same, which is why the set-up below runs as an ordinary user.
        QFile::setPermissions(shell, {});
        // The lambda works on the child's own copy of the globals, so changes to mShutDowns, the
        // prompts and the databases do not come back to this process. Failed expectations would
        // not either, hence the plain 0 for success and 1 for failure.
        const int result = test::runAsOrdinaryUser(mRootPath, [&] {
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(vbOK);
            mShutDowns = 0;
            pendrel::Setup();
            const auto& asked = scriptedPrompts().asked;
            // The four values are filled in by a single arg call, so a percent sign inside a path
            // is not taken for another placeholder. In the second pass %2 is the full path of
            // pnd10db.shell, and %3 and %4 join to the data folder followed by qlnpnd.mdb.
            const QString expected =
                u"The %1 could not be copied from:\r\n\r\n%2\r\n\r\nto:\r\n\r\n%3%4\r\n\r\n"
                "Permission denied (error 70).\r\n\r\nKorvex Pendrel cannot start without it."_s.arg(
                    QString::fromLatin1(c.what), shell, dataFolder(), QString::fromLatin1(c.target));
            // The size is tested first, so asked[0] is reached only when there is exactly one
            // message.
            const bool told = asked.size() == 1 && asked[0].title == QString::fromLatin1(c.title)
                              && asked[0].text == expected;
            // The text goes to the error stream because the parent sees only a number. value(0)
            // gives an empty entry when nothing was asked, where an index would run past the end.
            if (!told)
                std::fprintf(stderr, "asked: %s\n", qPrintable(titlesAsked().join(u" | "_s) + u": "_s
                                                                 + asked.value(0).text));
            // This has to be worked out before the two closes below, since after them isOpen()
            // would be false whatever the set-up had done.
            const bool ended = mShutDowns == 1 && !MainDatabase.isOpen();
            MainDatabase.close();
            OptionsDatabase.close();
            return told && ended ? 0 : 1;
        });
        // Gives the closed shell its permissions back, so that the next pass and the clean-up can
        // work on the tree again.
        test::openToEveryone(mRootPath);
        // A result of -1 means that the child did not run at all. That is kept apart from 1, which
        // means that it ran and found something wrong.
        ASSERT_NE(result, -1) << "no ordinary user's process could be started";
        EXPECT_EQ(result, 0) << "not told as a copy that failed, or the start went on";
        // A failed copy must not leave an empty or partial target: the next start would find it
        // and take it for an existing database.
        EXPECT_FALSE(QFileInfo::exists(dataFolder() + QString::fromLatin1(c.target)));
    }
}

// The last argument names the runs, so a failure reads as Editions/FirstRun with the test's name
// and then /Home or /Office instead of /0 or /1.
INSTANTIATE_TEST_SUITE_P(Editions, FirstRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

// Which sources exist, and which one the database put in place comes from
// ("" when none exists and the program ends).
struct SourceCase
{
    const char* name;
    QList<int> present;   // 1-based positions in the list of sources
    const char* expected;
};

// Each copy is marked with its position in the list before the set-up runs, and the marker read
// from the opened database tells which copy was taken. The files are otherwise the same, so the
// marker is the only way to tell.
TEST_F(SetupTest, MissingOptionsDatabaseComesFromTheFirstSourceThatExists)
{
    // The sources, in the order they are tried. Folders 46 and 35 lie apart
    // here so that the first two can be told apart.
    const QString sub = AppSubFolder;
    const QStringList sources = {
        u"commondocs/Quillon Software/"_s + sub + u"/Data/options.mdb"_s,
        u"allusers/Quillon Software/"_s + sub + u"/data/options.mdb"_s,
        u"programfiles/Quillon Software/"_s + sub + u"/Data/options.mdb"_s,
        u"program/data/options.shell"_s,
    };
    // Each case drops the first source of the case before it, so every position in turn is the
    // best one left. With {3, 4} present, for example, sources 1 and 2 are missing and the marker
    // has to read "source 3", not "source 4".
    const SourceCase cases[] = {
        {"all four", {1, 2, 3, 4}, "source 1"},
        {"all users' data", {2, 3, 4}, "source 2"},
        {"installed data", {3, 4}, "source 3"},
        {"starting copy only", {4}, "source 4"},
        {"none", {}, ""},
    };
    // The main database can be created in any pass, so a message or a shutdown below can only be
    // due to the options database.
    place(StartingFiles::get().main(), u"program/data/pnd10db.shell"_s);
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The databases are closed before their files are removed: an open file may refuse
        // removal, or its handle may go on reading the removed contents.
        MainDatabase.close();
        OptionsDatabase.close();
        // An options database that is already in place is used as it is, so without this removal
        // only the first pass would look at the sources.
        QFile::remove(dataFolder() + u"options.mdb"_s);
        // Takes away what the earlier pass placed; a source left over would win over the later
        // ones this case is about.
        for (const QString& source : sources)
            QFile::remove(at(source));
        // The positions count from 1, so n - 1 is the index, while the marker keeps the 1-based
        // number that the case expects.
        for (int n : c.present)
            place(StartingFiles::get().options(), sources.at(n - 1), u"source %1"_s.arg(n));
        scriptedPrompts().asked.clear();
        mShutDowns = 0;
        if (c.present.isEmpty())
            scriptedPrompts().answer(vbOK);

        pendrel::Setup();

        if (c.present.isEmpty()) {
            // An assertion rather than an expectation, since first() below needs an entry to
            // exist.
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            const auto& box = scriptedPrompts().asked.first();
            EXPECT_EQ(box.title, u"Options Database not found"_s);
            EXPECT_EQ(box.style, vbOKOnly | vbCritical);
            EXPECT_EQ(box.text, u"Neither the options database or options shell exist:\r\n\r\n"_s
                                    + dataFolder() + u"options.mdb\r\n"_s + dataFolder()
                                    + u"options.shell\r\n"_s + at(u"program/"_s)
                                    + u"data/options.shell\r\n\r\nReinstall Korvex or restore from backup!"_s);
            EXPECT_EQ(mShutDowns, 1);
            EXPECT_FALSE(OptionsDatabase.isOpen());
            // The main database had a usable source in this pass. That it is closed all the same
            // shows that the start ends at the options database and does not go on.
            EXPECT_FALSE(MainDatabase.isOpen());
        } else {
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_EQ(mShutDowns, 0);
            ASSERT_TRUE(OptionsDatabase.isOpen());
            EXPECT_EQ(markerOf(OptionsDatabase), QString::fromUtf8(c.expected));
        }
    }
}

// Works like the test before it, with the five sources of the main database: the user's automatic
// backup comes first and the shipped starting copy last.
TEST_F(SetupTest, MissingMainDatabaseComesFromTheFirstSourceThatExists)
{
    const QString sub = AppSubFolder;
    // The automatic backup writes "Backup1"; it is found in any letter case.
    const QStringList sources = {
        u"appdata/"_s + sub + u"/Backups/Backup1.pnd"_s,
        u"commondocs/Quillon Software/"_s + sub + u"/Data/qlnpnd.mdb"_s,
        u"allusers/Quillon Software/"_s + sub + u"/data/qlnpnd.mdb"_s,
        u"program/data/qlnpnd.mdb"_s,
        u"program/data/pnd10db.shell"_s,
    };
    // With {2, 3, 4, 5} present there is no automatic backup, so the marker has to read "source
    // 2". The last case leaves nothing and expects the message and the shutdown instead.
    const SourceCase cases[] = {
        {"all five", {1, 2, 3, 4, 5}, "source 1"},
        {"another installation's documents", {2, 3, 4, 5}, "source 2"},
        {"another installation's data", {3, 4, 5}, "source 3"},
        {"the program's data folder", {4, 5}, "source 4"},
        {"starting copy only", {5}, "source 5"},
        {"none", {}, ""},
    };
    // The options database has to open in each pass, so its shell is kept available. The copy made
    // in the first pass is not removed and serves the later ones.
    place(StartingFiles::get().options(), u"program/data/options.shell"_s);
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDatabase.close();
        OptionsDatabase.close();
        // Only the main database is taken away here; if it stayed, the set-up would open it and
        // look at no source.
        QFile::remove(dataFolder() + u"qlnpnd.mdb"_s);
        for (const QString& source : sources)
            QFile::remove(at(source));
        for (int n : c.present)
            place(StartingFiles::get().main(), sources.at(n - 1), u"source %1"_s.arg(n));
        scriptedPrompts().asked.clear();
        mShutDowns = 0;
        if (c.present.isEmpty())
            scriptedPrompts().answer(vbOK);

        pendrel::Setup();

        if (c.present.isEmpty()) {
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            const auto& box = scriptedPrompts().asked.first();
            EXPECT_EQ(box.title, u"Database not found"_s);
            EXPECT_EQ(box.style, vbOKOnly | vbCritical);
            EXPECT_EQ(box.text, u"Neither the main database or shell database was found:\r\n\r\n"_s
                                    + dataFolder() + u"qlnpnd.mdb\r\n"_s + at(u"program/"_s)
                                    + u"data/pnd10db.shell\r\n\r\nReinstall Korvex or restore from backup!"_s);
            EXPECT_EQ(mShutDowns, 1);
            // Only the main database is checked, because the options database had its source in
            // this pass.
            EXPECT_FALSE(MainDatabase.isOpen());
        } else {
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
            EXPECT_EQ(mShutDowns, 0);
            ASSERT_TRUE(MainDatabase.isOpen());
            EXPECT_EQ(markerOf(MainDatabase), QString::fromUtf8(c.expected));
        }
    }
}

TEST_F(SetupTest, ExistingDatabasesAreNeverReplaced)
{
    // The shells are shipped so that a wrong lookup would have something to copy. Without them a
    // replacement could not happen and the test would prove little.
    shipStartingFiles();
    // The upper-case names matter where the file system tells letter cases apart: a plain lookup
    // of options.mdb would miss this file and copy the shell beside it.
    const QString options = place(StartingFiles::get().options(), dataFolder() + u"OPTIONS.MDB"_s, u"mine"_s);
    placeMain(dataFolder() + u"QLNPND.MDB"_s, {}, u"mine too"_s);

    pendrel::Setup();

    ASSERT_TRUE(OptionsDatabase.isOpen());
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(markerOf(OptionsDatabase), u"mine"_s);
    EXPECT_EQ(markerOf(MainDatabase), u"mine too"_s);
    // Found in their letter case; no second copy beside them.
    EXPECT_EQ(MainDatabasePath, dataFolder() + u"QLNPND.MDB"_s);
    // The ending is compared without regard to letter case, so a lower-case twin is counted as
    // well. Had both shells been copied beside the existing files, the count would be 4 instead of
    // 2.
    int databases = 0;
    for (const QString& name : QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden))
        databases += name.endsWith(u".mdb"_s, Qt::CaseInsensitive) ? 1 : 0;
    EXPECT_EQ(databases, 2);
    EXPECT_TRUE(QFileInfo::exists(options));
}

// Text option 12 in the Office edition and where the main database then lies.
struct LocationCase
{
    const char* name;
    bool present;         // a main database lies in the server folder already
    QString stored;       // "@" stands for the root of the test's folders
    QString path;         // MainDatabasePath
    QString dataFolder;   // DataFolder after the set-up
};

// Each pass stores one form of the location and checks the path, the folder and the contents that
// follow from it. An empty location means the user's own data folder, and "<AllUserAppData>" is
// replaced by the shared data folder, here allusers.
TEST_F(SetupTest, OfficeDatabaseLocationFollowsOption12)
{
    useEdition(true);
    shipStartingFiles();
    // Both folders are made beforehand because the set-up does not create a chosen folder that is
    // missing; it would report the database as unavailable and end.
    QDir().mkpath(at(u"allusers/Quillon Software/Korvex Pendrel OE/Data"_s));
    QDir().mkpath(at(u"server/office"_s));
    const LocationCase cases[] = {
        {"empty", false, u""_s, u"@/documents/Korvex Pendrel OE/Data/qlnpnd.mdb"_s,
         u"@/documents/Korvex Pendrel OE/Data/"_s},
        {"under the shared folder", false,
         u"<AllUserAppData>/Quillon Software/Korvex Pendrel OE/Data/"_s,
         u"@/allusers/Quillon Software/Korvex Pendrel OE/Data/qlnpnd.mdb"_s,
         u"@/allusers/Quillon Software/Korvex Pendrel OE/Data/"_s},
        {"a folder with its separator", true, u"@/server/office/"_s, u"@/server/office/qlnpnd.mdb"_s,
         u"@/server/office/"_s},
        // A folder written without its separator gets one before the name.
        {"a folder without its separator", true, u"@/server/office"_s,
         u"@/server/office/qlnpnd.mdb"_s, u"@/server/office/"_s},
        {"the file itself", true, u"@/server/office/qlnpnd.mdb"_s, u"@/server/office/qlnpnd.mdb"_s,
         u"@/server/office/"_s},
        // The file's name is found in any letter case.
        {"the file in other letters", true, u"@/server/office/QLNPND.MDB"_s,
         u"@/server/office/qlnpnd.mdb"_s, u"@/server/office/"_s},
        {"a new file in other letters", false, u"@/server/office/QLNPND.MDB"_s,
         u"@/server/office/QLNPND.MDB"_s, u"@/server/office/"_s},
    };
    const QString root = mRootPath;
    for (const LocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainDatabase.close();
        OptionsDatabase.close();
        // The folder is emptied for each case. Otherwise the database of an earlier case would
        // still lie there when the last case expects none and wants its own spelling, QLNPND.MDB,
        // for the new file.
        QDir(at(u"server/office"_s)).removeRecursively();
        QDir().mkpath(at(u"server/office"_s));
        if (c.present)
            placeMain(u"server/office/qlnpnd.mdb"_s, {}, u"on the server"_s);
        // replace() changes the string it is called on, and the case is const, so it works on a
        // copy.
        placeUserOptions(QString(c.stored).replace(u'@', root));
        // A folder chosen for the database that holds none is asked about
        // first; the user's own data folder is not.
        const bool own = c.stored.isEmpty();
        // An answer is queued only where the question is expected, and the list of titles below
        // shows whether it was really asked.
        scriptedPrompts().asked.clear();
        if (!c.present && !own)
            scriptedPrompts().answer(u"New Database"_s);

        pendrel::Setup();

        EXPECT_EQ(titlesAsked(), !c.present && !own ? QStringList{u"No Database Found"_s} : QStringList{});
        EXPECT_EQ(MainDatabasePath, QString(c.path).replace(u'@', root));
        EXPECT_EQ(DataFolder, QString(c.dataFolder).replace(u'@', root));
        ASSERT_TRUE(MainDatabase.isOpen());
        // The marker shows that a database found in the folder was opened and not overwritten. A
        // new one comes from the unmarked starting copy, so its marker is empty.
        EXPECT_EQ(markerOf(MainDatabase), c.present ? u"on the server"_s : QString());
        EXPECT_TRUE(QFileInfo(DataFolder + u"Backup"_s).isDir());
        // The options database stays in the per-user data folder.
        EXPECT_EQ(QFileInfo(OptionsDatabase.path()).absolutePath() + u'/', dataFolder());
    }
    // The count is not reset between the passes, so zero here covers all of them.
    EXPECT_EQ(mShutDowns, 0);
}

// A folder chosen for the database that is not there (a network drive not
// connected, a folder renamed) is never made anew with a database of its
// own: the user is told and nothing is made, the folder above it included.
TEST_F(SetupTest, OfficeChosenFolderThatIsGoneIsNeverMadeAnew)
{
    useEdition(true);
    shipStartingFiles();
    // The folder above it is there: the folder was renamed.
    QDir().mkpath(at(u"server"_s));
    // The file gives the folder above some content, so that the listing taken below has something
    // to compare. The temporary QFile closes it at the end of the statement.
    QFile(at(u"server/notes.txt"_s)).open(QIODevice::WriteOnly);
    placeUserOptions(at(u"server/office/"_s));
    // Taken before the set-up and compared at the end, so that anything made in the folder above
    // shows up, the missing folder included.
    const std::string before = test::folderListing(at(u"server"_s));
    scriptedPrompts().answer(vbOK);

    pendrel::Setup();

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, QString());
    EXPECT_EQ(box.style, vbOKOnly);
    EXPECT_EQ(box.text,
              u"It appears your database is no longer available.  This is usually because your "
              "data was stored on  a network drive which is no longer available.\r\n\r\n"
              "Attempting to open database in the folder: "_s
                  + at(u"server/office/qlnpnd.mdb"_s)
                  + u"\r\n\r\nReconnect to the network drive and restart Korvex Pendrel."_s);
    EXPECT_EQ(mShutDowns, 1);
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_TRUE(MainDatabasePath.isEmpty()) << "nothing to back up at the end of the run";
    EXPECT_EQ(test::folderListing(at(u"server"_s)), before);
}

// A folder chosen for the database that holds none (an empty mount point
// looks like that) gets a database only when the user wants it; the user's
// own data folder, chosen or by default, gets its starting database without
// a question.
TEST_F(SetupTest, OfficeChosenFolderWithoutADatabaseAsksFirst)
{
    useEdition(true);
    shipStartingFiles();
    const struct
    {
        const char* name;
        QString location;
        QString answer;   // "" when nothing is to be asked
        bool made;
    } cases[] = {
        {"new database", at(u"server/office/"_s), u"New Database"_s, true},
        {"exit", at(u"server/office/"_s), u"Exit"_s, false},
        {"own folder by default", QString(), QString(), true},
        {"own folder chosen", dataFolder(), QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainDatabase.close();
        OptionsDatabase.close();
        QDir(at(u"server"_s)).removeRecursively();
        QDir().mkpath(at(u"server/office"_s));
        // The own-folder cases need the database to be missing; the copy made by the third case
        // would otherwise be found by the fourth.
        QFile::remove(dataFolder() + u"qlnpnd.mdb"_s);
        placeUserOptions(c.location);
        // The folder in which the database is expected: the user's data folder stands in for an
        // empty location.
        const QString folder = c.location.isEmpty() ? dataFolder() : c.location;
        const std::string before = test::folderListing(at(u"server"_s));
        scriptedPrompts().asked.clear();
        if (!c.answer.isEmpty())
            scriptedPrompts().answer(c.answer);
        mShutDowns = 0;

        pendrel::Setup();

        if (c.answer.isEmpty()) {
            EXPECT_TRUE(scriptedPrompts().asked.isEmpty()) << qPrintable(titlesAsked().join(u", "_s));
        } else {
            ASSERT_EQ(scriptedPrompts().asked.size(), 1);
            const auto& box = scriptedPrompts().asked.first();
            // This question has captions of its own, given as one comma-separated string, and is
            // answered by caption rather than by a constant such as vbOK.
            EXPECT_TRUE(box.isMsgBox2);
            EXPECT_EQ(box.title, u"No Database Found"_s);
            EXPECT_EQ(box.buttons, u"New Database,Exit"_s);
            EXPECT_EQ(box.text,
                      u"There is no Korvex Pendrel database in the folder chosen for it:\r\n\r\n"_s
                          + folder
                          + u"\r\n\r\nIf your database is kept on a network drive, the drive may "
                            "not be connected: choose Exit, reconnect to the network drive and "
                            "start Korvex Pendrel again.\r\n\r\nNew Database makes a new "
                            "database in this folder."_s);
        }
        EXPECT_EQ(MainDatabase.isOpen(), c.made);
        // Exit goes through the shutdown sequence exactly once; the other cases do not touch it.
        EXPECT_EQ(mShutDowns, c.made ? 0 : 1);
        if (c.made) {
            EXPECT_EQ(MainDatabasePath, folder + u"qlnpnd.mdb"_s);
            EXPECT_TRUE(QFileInfo(folder + u"Backup"_s).isDir());
        } else {
            EXPECT_TRUE(MainDatabasePath.isEmpty());
            // After Exit the chosen folder has to be as empty as before, without even a Backup
            // folder.
            EXPECT_EQ(test::folderListing(at(u"server"_s)), before);
        }
    }
}

// Each edition recovers a missing main database from its own automatic
// backup, never from the other edition's.
TEST_F(SetupTest, MissingMainDatabaseComesFromTheEditionsOwnAutomaticBackup)
{
    // The Office edition first: its first run would offer a Home database.
    for (const bool office : {true, false}) {
        SCOPED_TRACE(office ? "Office" : "Home");
        MainDatabase.close();
        OptionsDatabase.close();
        useEdition(office);
        shipStartingFiles();
        // AppSubFolder follows the edition set above, so both backups lie in the current edition's
        // own folder. Only the ending can tell them apart: .pnd for Home and .pno for Office.
        const QString backups = u"appdata/"_s + AppSubFolder + u"/Backups/"_s;
        place(StartingFiles::get().main(), backups + u"Backup1.pnd"_s, u"home backup"_s);
        place(StartingFiles::get().main(), backups + u"Backup1.pno"_s, u"office backup"_s);
        // The Office location is a chosen folder without a database, so the question comes first.
        // The marker below then shows that New Database still prefers the automatic backup to the
        // starting copy.
        if (office) {
            QDir().mkpath(at(u"server"_s));
            placeUserOptions(at(u"server/"_s));
            scriptedPrompts().answer(u"New Database"_s);
        }

        pendrel::Setup();

        EXPECT_EQ(mShutDowns, 0);
        ASSERT_TRUE(MainDatabase.isOpen());
        EXPECT_EQ(markerOf(MainDatabase), office ? u"office backup"_s : u"home backup"_s);
    }
}

// A bare file name gives no folder to look in. Unlike the other failures, this one leaves Setup by
// a ProgramEnd exception, so the call has to be wrapped and nothing after it in the set-up runs.
TEST_F(SetupTest, OfficeLocationWithoutAFolderEndsTheProgramAtOnce)
{
    useEdition(true);
    shipStartingFiles();
    placeUserOptions(u"qlnpnd.mdb"_s);
    scriptedPrompts().answer(vbOK);

    EXPECT_THROW(pendrel::Setup(), ProgramEnd);

    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, u"Invalid Database Location"_s);
    EXPECT_EQ(box.text, u"Invalid database location."_s);
    EXPECT_EQ(box.style, vbExclamation);
    // Not through the shutdown sequence.
    EXPECT_EQ(mShutDowns, 0);
    EXPECT_FALSE(MainDatabase.isOpen());
}

// Here the folder above the chosen one is missing as well, and the outcome is the same message and
// shutdown as for a folder that was renamed.
TEST_F(SetupTest, UnreachableDatabaseFolderEndsTheProgramWithItsMessage)
{
    useEdition(true);
    shipStartingFiles();
    // A network folder whose drive is gone: the folder above it is missing.
    const QString location = at(u"network/share/pendrel/"_s);
    placeUserOptions(location);
    scriptedPrompts().answer(vbOK);

    pendrel::Setup();

    // The expected list holds one empty title, which is not the same as an empty list: exactly one
    // message was shown, and it had no title. This also makes first() below valid.
    ASSERT_EQ(titlesAsked(), QStringList{QString()});
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.style, vbOKOnly);
    EXPECT_EQ(box.text,
              u"It appears your database is no longer available.  This is usually because your "
              "data was stored on  a network drive which is no longer available.\r\n\r\n"
              "Attempting to open database in the folder: "_s
                  + location + u"qlnpnd.mdb\r\n\r\nReconnect to the network drive and restart "
                               "Korvex Pendrel."_s);
    EXPECT_EQ(mShutDowns, 1);
    EXPECT_FALSE(MainDatabase.isOpen());
    // Checks the topmost missing folder, so that not even a part of the path may have been
    // created.
    EXPECT_FALSE(QFileInfo::exists(at(u"network"_s)));
}

// The Office edition's first run over an untouched starting database, with
// the Home edition's database of the same user in place.
struct FirstRunCase
{
    const char* name;
    QStringList changes;   // applied to the starting database
    // Whether the question about copying the Home records is expected.
    bool asked;
};

// The question is asked only when the Office database still looks untouched, which means exactly
// one household, named exactly "The Smith Family". Each further case breaks one part of that
// condition and expects silence and an unchanged database.
TEST_F(SetupTest, OfficeFirstRunOffersTheHomeEditionDatabase)
{
    useEdition(true);
    shipStartingFiles();
    // Another household name and a marker of its own make the Home database recognisable once its
    // records have been copied.
    const QString home = placeMain(u"documents/Korvex Pendrel/Data/qlnpnd.mdb"_s,
                                   {u"update Roof set RoofName = 'The Jones Family'"_s}, u"home"_s);
    // The name is compared as a whole and by letter case: "Smithers" and "The smith family" both
    // count as changed. So do a Null name, a second household and an empty table.
    const FirstRunCase cases[] = {
        {"The Smith Family", {}, true},
        {"a name that begins with Smith", {u"update Roof set RoofName = 'Smithers'"_s}, false},
        {"smith in small letters", {u"update Roof set RoofName = 'The smith family'"_s}, false},
        {"no name", {u"update Roof set RoofName = Null"_s}, false},
        {"two households",
         {u"insert into Roof (RoofNumber, RoofName, sortName) values (2, 'Jones', 'Jones')"_s}, false},
        {"no household", {u"delete from Roof"_s}, false},
    };
    for (const FirstRunCase& c : cases) {
        // Where no question is expected the answer is not queued, so both passes of such a case
        // run alike.
        for (const int answer : {vbYes, vbNo}) {
            SCOPED_TRACE(std::string(c.name) + (answer == vbYes ? ", Yes" : ", No"));
            MainDatabase.close();
            OptionsDatabase.close();
            // Put in place afresh each time, because after a Yes the file in the data folder holds
            // the Home records and would no longer count as untouched.
            placeMain(dataFolder() + u"qlnpnd.mdb"_s, c.changes, u"first run"_s);
            scriptedPrompts().asked.clear();
            if (c.asked)
                scriptedPrompts().answer(answer);

            pendrel::Setup();

            ASSERT_TRUE(MainDatabase.isOpen());
            if (!c.asked) {
                EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
                EXPECT_EQ(markerOf(MainDatabase), u"first run"_s);
                continue;
            }
            ASSERT_EQ(titlesAsked(), QStringList{u"Confirm Database Copy"_s});
            const auto& box = scriptedPrompts().asked.first();
            EXPECT_EQ(box.style, vbYesNo);
            EXPECT_EQ(box.text,
                      u"It appears this is the first time you have run the Office Edition of the "
                      "software and an existing Home Edition database exists.  Would you like to "
                      "copy the Home Edition records to the Office Edition?"_s);
            // Yes replaces the contents with those of the Home database, and No keeps the
            // first-run database.
            EXPECT_EQ(markerOf(MainDatabase), answer == vbYes ? u"home"_s : u"first run"_s);
            // Even after Yes the open file is the one in the Office data folder. The records are
            // copied there; the Home file is not opened in its place, which would make both
            // editions share it.
            EXPECT_EQ(QFileInfo(MainDatabase.path()).canonicalFilePath(),
                      QFileInfo(dataFolder() + u"qlnpnd.mdb"_s).canonicalFilePath());
        }
    }
    // The Home edition's database is only read.
    EXPECT_EQ(markerOf(home), u"home"_s);
    EXPECT_EQ(mShutDowns, 0);
}

TEST_F(SetupTest, OfficeFirstRunWithoutAHomeEditionDatabaseAsksNothing)
{
    useEdition(true);
    shipStartingFiles();

    pendrel::Setup();

    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
    ASSERT_TRUE(MainDatabase.isOpen());
    // With nothing to copy from, the shipped household stays, still under the name that marks an
    // untouched database.
    dao::Recordset rs = MainDatabase.openRecordset(u"select RoofName from Roof"_s);
    ASSERT_FALSE(rs.eof());
    EXPECT_EQ(rs.field(u"RoofName"_s).toString(), u"The Smith Family"_s);
}

// Only the exact spelling "5843 - Badge Mtg" is held back. The same text in small letters is taken
// up like any other stock, so the comparison must stay sensitive to letter case.
TEST_F(SetupTest, TheBadgeStockIsNotTakenUpAsTheCurrentStock)
{
    shipStartingFiles();
    const struct { const char* stored; const char* current; } cases[] = {
        {"5843 - Badge Mtg", ""},
        {"5843 - badge mtg", "5843 - badge mtg"},
        {"5160 - Address", "5160 - Address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        MainDatabase.close();
        OptionsDatabase.close();
        // The Home edition keeps its text options in the main database.
        placeMain(dataFolder() + u"qlnpnd.mdb"_s,
                  {u"delete from StringOptions where OptionNumber = 1"_s,
                   u"insert into StringOptions (OptionNumber, Option) values (1, '%1')"_s.arg(
                       QString::fromUtf8(c.stored))});

        pendrel::Setup();

        EXPECT_EQ(CurrentStock, QString::fromUtf8(c.current));
        // The set-up only leaves CurrentStock empty; the stored option keeps its text, for the
        // badge stock as well.
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select Option from StringOptions where OptionNumber = 1"_s);
        ASSERT_FALSE(rs.eof());
        EXPECT_EQ(rs.field(u"Option"_s).toString(), QString::fromUtf8(c.stored));
    }
}

// Type 0 stands for no type. Household 1 has types 0 and 3 and loses its 0 row, household 2 has
// only the 0 row and keeps it, and household 3 has no 0 row and stays as it is, so five rows
// become four.
TEST_F(SetupTest, NoTypeRowGoesWhereAHouseholdHasARealType)
{
    shipStartingFiles();
    placeMain(dataFolder() + u"qlnpnd.mdb"_s,
              {u"delete from RoofTypeAssignment"_s,
               u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (1, 0)"_s,
               u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (1, 3)"_s,
               u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (2, 0)"_s,
               u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (3, 3)"_s,
               u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (3, 5)"_s});

    pendrel::Setup();

    ASSERT_TRUE(MainDatabase.isOpen());
    QStringList rows;
    // The rows are ordered by both columns, because the comparison below depends on their order.
    dao::Recordset rs = MainDatabase.openRecordset(
        u"select RoofNumber, RoofType from RoofTypeAssignment order by RoofNumber, RoofType"_s);
    for (; !rs.eof(); rs.moveNext())
        rows.append(rs.field(u"RoofNumber"_s).toString() + u':' + rs.field(u"RoofType"_s).toString());
    // The inner parentheses keep the commas between the braces from being read as separate
    // arguments of the macro.
    EXPECT_EQ(rows, (QStringList{u"1:3"_s, u"2:0"_s, u"3:3"_s, u"3:5"_s}));
}

TEST_F(SetupTest, RunningAgainReopensBothDatabasesFromTheNewPlace)
{
    useEdition(true);
    shipStartingFiles();
    // An empty location puts the first main database in the user's own data folder, away from the
    // one chosen later.
    placeUserOptions(u""_s);

    pendrel::Setup();
    ASSERT_TRUE(MainDatabase.isOpen());
    const QString firstMain = MainDatabasePath;
    const QString options = OptionsDatabase.path();

    // The options dialog stores another folder that holds a main database.
    const QString second = placeMain(u"server/office/qlnpnd.mdb"_s, {}, u"second"_s);
    {
        // A second connection of its own writes the new location. The block ends it before the
        // set-up runs again, so it cannot be what keeps the options file in use in the exclusive
        // check at the end.
        dao::Database db(options);
        db.execute(u"update StringOptions set Option = ? where OptionNumber = 12"_s,
                   {at(u"server/office/"_s)});
    }
    // The second run has to read option 12 again and let go of the first main database, without
    // the caller closing anything beforehand.
    pendrel::Setup();

    ASSERT_TRUE(MainDatabase.isOpen());
    ASSERT_TRUE(OptionsDatabase.isOpen());
    EXPECT_EQ(MainDatabasePath, second);
    EXPECT_EQ(DataFolder, at(u"server/office/"_s));
    EXPECT_EQ(markerOf(MainDatabase), u"second"_s);
    // The earlier handles are released: both files can be taken exclusively.
    EXPECT_NO_THROW(dao::Database(firstMain, {.exclusive = true}));
    // The options file is the same in both runs and is open again by now, so it has to be closed
    // before it can be taken exclusively. A handle left over from the first run would still make
    // that fail.
    MainDatabase.close();
    OptionsDatabase.close();
    EXPECT_NO_THROW(dao::Database(options, {.exclusive = true}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(SetupTest, RunningTwiceInTheHomeEditionChangesNothing)
{
    shipStartingFiles();
    pendrel::Setup();
    const QString data = DataFolder;
    const QString path = MainDatabasePath;
    // The files and folders, without the database engine's journals.
    const auto entries = [&] {
        QStringList names = QDir(data).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // The database engine makes and removes these files by itself while a database is open, so
        // they would make the two listings differ by chance.
        names.removeIf([](const QString& name) { return name.endsWith(u"-wal"_s) || name.endsWith(u"-shm"_s); });
        return names;
    };
    const QStringList files = entries();
    // QDir sorts by name without regard to letter case unless told otherwise, so the order of this
    // list is fixed.
    EXPECT_EQ(files, (QStringList{u"Backup"_s, u"options.mdb"_s, u"qlnpnd.mdb"_s}));
    // Spoiled on purpose: the expectation below holds only if the second run works the folder out
    // anew instead of keeping the old value.
    DataFolder = u"/elsewhere/"_s;

    pendrel::Setup();

    EXPECT_EQ(DataFolder, data);
    EXPECT_EQ(MainDatabasePath, path);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(OptionsDatabase.isOpen());
    EXPECT_EQ(entries(), files);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

// A folder where the options database belongs is no database: the start
// says so and ends, and leaves the folder and the shipped shell as they are.
TEST_F(SetupTest, FolderNamedLikeTheOptionsDatabaseIsNoDatabase)
{
    shipStartingFiles();
    // The second spelling checks that a folder is recognised in another letter case as well; a
    // lookup for the exact name only could miss it and copy the shell beside it.
    for (const QString& name : {u"options.mdb"_s, u"Options.MDB"_s}) {
        SCOPED_TRACE(name.toStdString());
        MainDatabase.close();
        OptionsDatabase.close();
        QFile::remove(dataFolder() + u"options.mdb"_s);
        ASSERT_TRUE(QDir().mkpath(dataFolder() + name));
        scriptedPrompts().asked.clear();
        mShutDowns = 0;
        scriptedPrompts().answer(vbOK);

        pendrel::Setup();

        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        const auto& box = scriptedPrompts().asked.first();
        EXPECT_EQ(box.title, u"Invalid Options Database"_s);
        EXPECT_EQ(box.style, vbCritical | vbOKOnly);
        EXPECT_EQ(box.text, u"The options database:\r\n\r\n"_s + dataFolder() + name
                                + u"\r\n\r\ncannot be read: it is damaged or is not an options "
                                  "database of Korvex Pendrel.  It has been left as it was.  "
                                  "Restore it from a backup, or move it away so that Korvex "
                                  "Pendrel starts with its original options."_s);
        EXPECT_EQ(mShutDowns, 1);
        EXPECT_FALSE(OptionsDatabase.isOpen());
        // The shipped main shell was available, so the closed main database shows that the start
        // ended at the options database.
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_TRUE(QFileInfo(dataFolder() + name).isDir());
        EXPECT_TRUE(QDir(dataFolder() + name).isEmpty());
        // The folder has to go before the next pass. Where letter cases are told apart,
        // options.mdb would otherwise lie beside Options.MDB, and it would be unclear which of
        // them was refused.
        ASSERT_TRUE(QDir(dataFolder() + name).removeRecursively());
    }
}

// A legacy options database is converted on the way; the sample holds no
// options tables, so the converted file is refused with one message and the
// start-up ends before the main database. The file stays as it was, and
// nothing of the conversion is left beside it.
TEST_F(SetupTest, LegacyOptionsDatabaseOfAnotherProgramIsRefusedAndLeftAsItWas)
{
    shipStartingFiles();
    const QString legacy = QStringLiteral(PENDREL_TESTDATA) + u"/jet/node-adodb.mdb"_s;
    const QString path = place(legacy, dataFolder() + u"options.mdb"_s);
    // Taken after the legacy file is in place but before the set-up, hidden files included, so
    // that a temporary file of the conversion would show up in the comparison at the end.
    const QStringList files = QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden);
    scriptedPrompts().answer(vbOK);

    pendrel::Setup();

    // A single title: the conversion itself brings no message of its own in addition to the
    // refusal.
    EXPECT_EQ(titlesAsked(), QStringList{u"Invalid Options Database"_s});
    EXPECT_FALSE(OptionsDatabase.isOpen());
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_EQ(mShutDowns, 1);
    QFile kept(path);
    QFile original(legacy);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compared byte for byte with the sample, since a file that was converted in place or merely
    // rewritten would still exist under the same name.
    EXPECT_EQ(kept.readAll(), original.readAll());
    EXPECT_EQ(QDir(dataFolder()).entryList(QDir::Files | QDir::Hidden), files);
}

} // namespace
} // namespace pendrel

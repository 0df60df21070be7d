// File > Back Up Database and File > Restore Database, and the start with a
// database file to view.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/backup/frmshowdata.h"
#include "exchange/cd/cdbackup.h"
#include "foundation/common/isloaded.h"
#include "foundation/files/files.h"
#include "shell/addressbookhost.h"
#include "shell/shellhooks.h"

#include <QAction>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

using Kind = ScriptedPrompts::Asked::Kind;

// Counts the rows of Roof through a snapshot, so that a test can compare the table before a backup
// and after a restore.
qint64 households(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot);
    return rs.field(u"n"_s).toLongLong();
}

// Gives the whole file, or the text "<missing>" when it can't be opened, so that a lost file never
// compares equal to an empty one.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class BackupCommands : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                    [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
        main = start();
        ASSERT_TRUE(main->isFormLoaded());
        report = Forms::create<Form>(u"frmAddressRpt"_s);
        main->setChildVisible(report, true);
        // Drops whatever was asked during the start, so that the counts and positions in each test
        // begin with the command it runs.
        scriptedPrompts().asked.clear();
    }

    void TearDown() override
    {
        // The window is shut down first, while the registration it was started with still stands;
        // after that the shared hooks and the command line are emptied for the next test.
        shutDown();
        registerAddressBook(false, {});
        setDataViewerHook({});
        CommandLineText.clear();
        ShellTest::TearDown();
    }

    // Fires the menu item as a click would. The prompts come up while this runs, so the answers
    // have to be queued beforehand, in the order in which they will be asked.
    void run(const char* item) { main->menuItem(QString::fromLatin1(item))->trigger(); }

    // In the data folder's Backup folder, which set-up made.
    QString defaultFile() const { return DataFolder + u"Backup/Backup.pnd"_s; }

    frmMDI* main = nullptr;
    // A QPointer turns null by itself if the form is destroyed, where a plain pointer would be
    // left dangling.
    QPointer<Form> report;
};

TEST_F(BackupCommands, BothDialogsOfferTheSameDefaultFileAndCancelQuietly)
{
    // One empty answer for each of the two dialogs; no file stands for Cancel.
    scriptedPrompts().answerFile(std::nullopt);
    scriptedPrompts().answerFile(std::nullopt);

    run("mnuBackUp");
    run("mnuRestore");

    const auto& asked = scriptedPrompts().asked;
    // An assertion that ends the test, because the loop below indexes both entries.
    ASSERT_EQ(asked.size(), 2);
    const QString filter = u"Pendrel backup file (*.pnd) | *.pnd|Microsoft Access Database (*.mdb) | *.mdb"_s;
    const std::tuple<Kind, const char*, int> expected[] = {{Kind::SaveFile, "Back Up Database", 2170},
                                                           {Kind::OpenFile, "Restore Database", 2180}};
    for (int i = 0; i < 2; ++i) {
        const auto& [kind, title, topic] = expected[i];
        EXPECT_EQ(asked.at(i).kind, kind);
        EXPECT_EQ(asked.at(i).file.title, QString::fromLatin1(title));
        EXPECT_EQ(asked.at(i).file.fileName, defaultFile());
        EXPECT_TRUE(QFileInfo(asked.at(i).file.fileName).dir().exists());
        EXPECT_EQ(asked.at(i).file.filter, filter);
        EXPECT_EQ(asked.at(i).file.filterIndex, 1);
        EXPECT_EQ(asked.at(i).file.defaultExt, u"pnd"_s);
        EXPECT_EQ(asked.at(i).file.helpContextId, topic);
    }
    EXPECT_TRUE(IsLoaded(u"frmAddressRpt"_s)) << "a cancel unloads nothing";
    EXPECT_TRUE(MainDatabase.isOpen());
}

TEST_F(BackupCommands, OverwriteAnsweredNoWritesNothing)
{
    const QString path = at(u"media/Backup.pnd"_s);
    QDir().mkpath(at(u"media"_s));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older");
    }
    scriptedPrompts().answerFile(path);
    scriptedPrompts().answer(vbNo);

    run("mnuBackUp");

    const auto& asked = scriptedPrompts().asked;
    // The file dialog and the question to replace are all that may come up; a third entry would
    // mean the command went on after the No.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1).title, u"Back Up Database"_s);
    EXPECT_EQ(asked.at(1).text, path + u"\r\nThis file already exists.\r\n\r\nReplace existing file?"_s);
    EXPECT_EQ(asked.at(1).style, vbYesNo);
    EXPECT_EQ(contents(path), "older");
    EXPECT_TRUE(IsLoaded(u"frmAddressRpt"_s));
    EXPECT_TRUE(MainDatabase.isOpen());
}

// Back Up onto the database's own file or its images database, by whatever
// name the user reaches it, is refused in one box before the question to
// replace it: the file others have open stays the very file it was.
TEST_F(BackupCommands, BackUpOntoTheDatabasesOwnFilesIsRefused)
{
    const QString database = MainDatabase.path();
    const QString images = GetImagesDatabase();
    ASSERT_TRUE(QFileInfo(images).isFile());
    QDir().mkpath(at(u"media"_s));
    // The link has a path of its own but leads to the database file, so comparing the path texts
    // alone would not find the match.
    ASSERT_TRUE(QFile::link(database, at(u"media/link.pnd"_s)));
    // The last member is the wording expected in the box, which tells the main database from the
    // images database.
    const struct
    {
        const char* name;
        QString path;
        const char* which;
    } cases[] = {
        {"the database file", database, "database file"},
        {"in other letter case", QFileInfo(database).absolutePath() + u'/'
                                     + QFileInfo(database).fileName().toUpper(),
         "database file"},
        {"through a link", at(u"media/link.pnd"_s), "database file"},
        {"the images database", images, "images database file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat before = {};
        // The inode number identifies the file itself. A new file put in place under the same name
        // would keep the path but show another number.
        ASSERT_EQ(::stat(QFile::encodeName(database).constData(), &before), 0);
        const QByteArray bytes = contents(images);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answerFile(c.path);
        scriptedPrompts().answer(vbOK);

        run("mnuBackUp");

        const auto& asked = scriptedPrompts().asked;
        ASSERT_EQ(asked.size(), 2) << "one box, and no question to replace the file";
        EXPECT_EQ(asked.at(1).title, u"Back Up Database"_s);
        EXPECT_EQ(asked.at(1).text,
                  u"The file you are trying to back up to is the same as your %1.  Please choose "
                  "another file for the backup."_s.arg(QString::fromLatin1(c.which)));
        struct stat after = {};
        ASSERT_EQ(::stat(QFile::encodeName(database).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the database file was replaced";
        EXPECT_EQ(contents(images), bytes);
        EXPECT_TRUE(MainDatabase.isOpen());
        EXPECT_TRUE(IsLoaded(u"frmAddressRpt"_s)) << "refused before anything is unloaded";
    }

    // Called on its own, the backup refuses it as well, with the database open.
    scriptedPrompts().asked.clear();
    // No file dialog comes first here, so the refusal is the only prompt and stands at position 0.
    QString path = database;
    scriptedPrompts().answer(vbOK);
    BackupDatabase(path);
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.at(0).title, u"Back Up Database"_s);
    EXPECT_TRUE(MainDatabase.isOpen());
}

TEST_F(BackupCommands, RestoreOfAMissingFileIsRefusedBeforeAnythingIsUnloaded)
{
    scriptedPrompts().answerFile(at(u"nowhere/Backup.pnd"_s));
    scriptedPrompts().answer(vbOK);

    run("mnuRestore");

    const auto& asked = scriptedPrompts().asked;
    // The dialog and the error box only: the missing file is found before any question about going
    // on with the restore.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(1).title, u"File not found"_s);
    EXPECT_EQ(asked.at(1).text, u"The file does not exist"_s);
    EXPECT_EQ(asked.at(1).style, vbOKOnly | vbCritical);
    EXPECT_TRUE(IsLoaded(u"frmAddressRpt"_s));
    EXPECT_TRUE(MainDatabase.isOpen());
}

// A backup under a bare name is a ".pnd" file; the restore offers the same
// default file back and puts its rows in place.
TEST_F(BackupCommands, BackupUnderABareNameAndRestoreOfTheDefaultFile)
{
    scriptedPrompts().answerFile(DataFolder + u"backup/Saved"_s);
    // Answers the box that follows a finished backup.
    scriptedPrompts().answer(vbNo);
    run("mnuBackUp");
    EXPECT_TRUE(FileExists(DataFolder + u"backup/Saved.pnd"_s));
    EXPECT_FALSE(IsLoaded(u"frmAddressRpt"_s)) << "the other windows are unloaded before the backup";
    EXPECT_EQ(CurrentActivity, u" "_s);
    Form* book = Forms::find(u"AddressBook"_s);
    ASSERT_NE(book, nullptr);
    EXPECT_TRUE(book->isVisible());
    ASSERT_TRUE(MainDatabase.isOpen());

    // This second backup writes the file that the restore below reads.
    scriptedPrompts().answerFile(defaultFile());
    scriptedPrompts().answer(vbNo);
    run("mnuBackUp");
    // Counted after the backup and before the insert, so it is also the count inside the backup.
    // With 3 rows here the insert makes 4, and the restore has to bring back 3.
    const qint64 before = households(MainDatabase);
    MainDatabase.execute(u"insert into Roof (RoofNumber, RoofName) values (50, 'Later')"_s);

    scriptedPrompts().asked.clear();
    scriptedPrompts().answerFile(defaultFile());
    // Yes lets the restore go ahead and OK closes "Restore Complete"; with the file dialog that
    // makes the three prompts counted below.
    scriptedPrompts().answer(vbYes);
    scriptedPrompts().answer(vbOK);
    run("mnuRestore");

    // On a failure the text of the last prompt is printed, which shows the box that came up
    // instead.
    ASSERT_EQ(scriptedPrompts().asked.size(), 3) << qPrintable(scriptedPrompts().asked.last().text);
    EXPECT_EQ(scriptedPrompts().asked.at(2).title, u"Restore Complete"_s);
    ASSERT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), before);
}

// The question lists each CD writer beside the folders; one chosen takes
// the backup, under the name typed, onto the disc in it.
TEST_F(BackupCommands, ACdWriterBesideTheFoldersTakesTheBackupOntoItsDisc)
{
    QTemporaryDir discs;
    const QString image = discs.filePath(u"disc.iso"_s);
    // A "stdio:" address makes an ordinary file act as the disc, so no drive is needed. The
    // function holds image by reference and must not be called once this test has returned.
    setCdWriterScan([&] { return QList<cdburn::Writer>{{u"Test"_s, u"Image"_s, u"stdio:"_s + image}}; });
    installCdBackup();
    // Has to equal the entry offered in the dialog: for an image at /tmp/x/disc.iso it reads "CD
    // writer: Test Image (stdio:/tmp/x/disc.iso)".
    const QString place = u"CD writer: Test Image (stdio:"_s + image + u')';
    scriptedPrompts().answerPlace(place, DataFolder + u"backup/Saved"_s);
    scriptedPrompts().answer(vbNo);

    run("mnuBackUp");

    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.at(0).file.places, QStringList{place});
    EXPECT_EQ(asked.at(1).title, u"Back Up Complete"_s);
    QProcess xorriso;
    // A separate program lists the files on the image. The backup is expected in the root as
    // '/Saved.pnd', with the typed folder dropped and the extension added.
    xorriso.start(u"xorriso"_s, {u"-indev"_s, image, u"-find"_s, u"/"_s, u"-type"_s, u"f"_s});
    xorriso.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(xorriso.readAllStandardOutput()).contains(u"'/Saved.pnd'"_s));
    EXPECT_TRUE(MainDatabase.isOpen());
    // Takes out the scan that refers to this test's local variables, and the backup target along
    // with it.
    setCdWriterScan({});
    setCdBackupTarget({});
}

// Started with a database file (quoted, with a blank in its path), the
// program shows it in the viewer and ends without opening its own database.
class StartWithFile : public ShellTest
{
protected:
    void TearDown() override
    {
        setDataViewerHook({});
        // The text outlives the test; left in place, it would hand the next start a file to view.
        CommandLineText.clear();
        ShellTest::TearDown();
    }
};

TEST_F(StartWithFile, TheViewerShowsTheFileAndTheProgramEnds)
{
    const QString path = at(u"my backups/Backup.pnd"_s);
    QDir().mkpath(at(u"my backups"_s));
    schema::writeStartingMainDatabase(path);
    // The quotes keep the path in one piece in spite of the blank in "my backups".
    CommandLineText = u"\""_s + path + u"\""_s;
    setDataViewerHook([](const QString& file) { CallViewData(file); });
    // Stays at -1 if the viewer never comes up, which tells that case from a viewer with an empty
    // list.
    int listed = -1;
    QTimer poll;
    // The viewer is modal and holds up the start until it is closed, so it has to be read and
    // closed from a timer running inside its event loop. Until it is shown modally, each timeout
    // returns and the next one looks again.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* viewer = qobject_cast<frmShowData*>(Forms::find(u"frmShowData"_s));
        if (viewer == nullptr || !viewer->isShownModally())
            return;
        // Stopped before the click, so that no further timeout reaches a viewer that is closing.
        poll.stop();
        listed = viewer->rows->rowCount();
        viewer->cmdClose->click();
    });
    // Has to be running before the main window is created, since that call doesn't come back while
    // the viewer is open.
    poll.start(0);

    // ProgramEnd is how the end of the program reaches a test, so it is caught here and the checks
    // below look at what is left.
    try {
        Forms::create<frmMDI>();
    } catch (const ProgramEnd&) {
    }

    EXPECT_EQ(listed, 1);
    EXPECT_FALSE(IsLoaded(u"frmMDI"_s));
    EXPECT_FALSE(MainDatabase.isOpen());
}

} // namespace
} // namespace pendrel::test

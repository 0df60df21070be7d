// The backup onto a CD: the status window's write and its messages, and the
// backup through a CD writer. Pseudo-drives stand in for the writers: an
// image file for a blank disc, a read-only file descriptor for a written
// one, a missing folder for no drive and the null drive for an empty tray.

#include "exchange/backup/backuprestore.h"
#include "exchange/cd/cdbackup.h"
#include "exchange/cd/frmcd.h"
#include "exchange/tests/backupfixture.h"
#include "foundation/files/folders.h"
#include "platform/forms/forms.h"
#include "platform/shellfolders/pathnames.h"

#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace pendrel {

using namespace Qt::StringLiterals;
using test::scriptedPrompts;

namespace {

const QString kNotAWriter = u"The selected drive is not a CD-Writer.  You can only save to a CD-Rom Drive that has "
                            "Writing capabilities"_s;
const QString kNoBlankDisc = u"There doesn't appear to be a blank, writable CD in the drive.  You must use a blank "
                             "disk to create your backup."_s;
const QString kNotBlank = u"The disk in the drive is not blank. You must use a blank disk to create your backup."_s;

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The file `name` in the root of a disc image, as xorriso extracts it.
QByteArray fileOnDisc(const QString& image, const QString& name)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(u"extracted"_s);
    QProcess::execute(u"xorriso"_s, {u"-osirrox"_s, u"on"_s, u"-indev"_s, image, u"-extract"_s, u'/' + name, target});
    return bytesOf(target);
}

// A disc in a pseudo-drive: its address and, for a written one, the file
// descriptor that holds it.
class Discs
{
public:
    ~Discs()
    {
        for (int fd : std::as_const(mDescriptors))
            ::close(fd);
    }

    QString path(const QString& name) const { return mFolder.filePath(name); }
    QString blank(const QString& name) const { return u"stdio:"_s + path(name); }
    QString noDrive() const { return u"stdio:"_s + path(u"missing/disc.iso"_s); }
    static QString emptyTray() { return u"stdio:"_s; }

    QString written()
    {
        QFile file(path(u"written.iso"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(64 * 1024, 'x'));
        file.close();
        const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_RDONLY);
        mDescriptors.append(fd);
        return u"stdio:/dev/fd/%1"_s.arg(fd);
    }

private:
    QTemporaryDir mFolder;
    QList<int> mDescriptors;
};

// The status texts the window showed, in order, and whether it was ever
// visible.
struct StatusSeen
{
    QStringList texts;
    bool shown = false;
};

void watch(FrmCD* window, StatusSeen& seen)
{
    class Watcher : public QObject
    {
    public:
        Watcher(FrmCD* window, StatusSeen& seen) : QObject(window), mWindow(window), mSeen(seen)
        {
            window->Label1->installEventFilter(this);
            window->installEventFilter(this);
        }
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == mWindow && event->type() == QEvent::Show)
                mSeen.shown = true;
            if (watched == mWindow->Label1 && event->type() == QEvent::Paint
                && (mSeen.texts.isEmpty() || mSeen.texts.last() != mWindow->Label1->text()))
                mSeen.texts.append(mWindow->Label1->text());
            return false;
        }

    private:
        FrmCD* mWindow;
        StatusSeen& mSeen;
    };
    new Watcher(window, seen);
}

class CdStatusWindow : public ::testing::Test
{
protected:
    void TearDown() override { CdDriveManager::setLibraryMissing(false); }

    QString backupFile()
    {
        QFile file(discs.path(u"Backup.pnd"_s));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(3 * 1024 * 1024, 'b'));
        return file.fileName();
    }

    Discs discs;
};

} // namespace

TEST_F(CdStatusWindow, EachWayAWriteEndsWithItsMessage)
{
    struct Case
    {
        const char* what;
        QString drive;
        QString file;
        bool libraryMissing;
        QString message;  // "" for none
        bool shown;
    };
    const QString file = backupFile();
    const Case cases[] = {
        {"no writing library", discs.blank(u"a.iso"_s), file, true,
         u"Error.  Unable to load CD-Rom writing DLL."_s, false},
        {"a file that cannot be read", discs.blank(u"b.iso"_s), discs.path(u"none.pnd"_s), false,
         u"Unable to save the save the database to CD."_s, false},
        {"no drive", discs.noDrive(), file, false, kNotAWriter, false},
        {"an empty tray", Discs::emptyTray(), file, false, kNoBlankDisc, false},
        {"a written disc", discs.written(), file, false, kNotBlank, false},
        {"a failing write", u"stdio:/dev/full"_s, file, false,
         u"There was an error writing to CD.  Error: Write error (buffer underrun?)"_s, true},
        {"a blank disc", discs.blank(u"c.iso"_s), file, false, QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scriptedPrompts().asked.clear();
        CdDriveManager::setLibraryMissing(c.libraryMissing);
        if (!c.message.isEmpty())
            scriptedPrompts().answer(vbOK);
        QPointer<FrmCD> window = Forms::create<FrmCD>();
        window->setVisible(false);
        StatusSeen seen;
        watch(window, seen);

        EXPECT_EQ(window->BackupToCD(c.drive, c.file), c.message.isEmpty());

        const auto& asked = scriptedPrompts().asked;
        ASSERT_EQ(asked.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(asked[0].text, c.message);
            EXPECT_EQ(asked[0].title, u"CD Error"_s);
            EXPECT_EQ(asked[0].style, vbOKOnly | vbExclamation);
        }
        EXPECT_EQ(seen.shown, c.shown);
        Forms::unload(window);
    }
    // The disc that was blank holds the file now.
    EXPECT_EQ(fileOnDisc(discs.path(u"c.iso"_s), u"Backup.pnd"_s), bytesOf(file));
}

TEST_F(CdStatusWindow, TheStatusFollowsTheWriteAndTheWindowCanWriteAgain)
{
    const QString file = backupFile();
    QPointer<FrmCD> window = Forms::create<FrmCD>();
    window->setVisible(false);
    StatusSeen seen;
    watch(window, seen);
    ASSERT_TRUE(window->BackupToCD(discs.blank(u"first.iso"_s), file));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Label1->text(), u"Finished Writing."_s);
    // Every text shown, in the order of the write's events (a text may be
    // painted over before the screen shows it).
    const QStringList order = {u"Starting to Write."_s, u"Writing data."_s,
                               u"Closing Session.  This may take a minute."_s, u"Finished Writing."_s};
    qsizetype last = -1;
    for (const QString& text : std::as_const(seen.texts)) {
        const qsizetype at = order.indexOf(text);
        ASSERT_GE(at, last) << text.toStdString();
        last = at;
    }
    EXPECT_EQ(last, 3);

    // The manager is made afresh after the write released it.
    window->cManager().ReleaseDrive(discs.blank(u"first.iso"_s));
    EXPECT_TRUE(window->BackupToCD(discs.blank(u"second.iso"_s), file));
    EXPECT_EQ(fileOnDisc(discs.path(u"second.iso"_s), u"Backup.pnd"_s), bytesOf(file));

    const QImage shot = window->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    shot.save(QDir::temp().filePath(u"FrmCD.png"_s));
    EXPECT_EQ(window->windowTitle(), u"CD Status"_s);
    Forms::unload(window);
}

TEST(CdWriteResults, TheTextEachCodeKeepsForTheErrorBox)
{
    const std::pair<int, const char*> texts[] = {
        {0, "Invalid write parameters mode page"}, {1, "Write error (buffer underrun?)"},
        {2, "File access error"}, {3, "Closing track failed"}, {4, "Closing session failed"},
        {5, "Synchronizing cache failed"}, {6, ""}, {7, "Disk isn't empty"}, {8, "ISO creation failed"},
        {9, ""}, {10, "Finished"}, {11, ""}, {-1, ""},
    };
    for (const auto& [code, text] : texts)
        EXPECT_EQ(writeResultText(code), QString::fromLatin1(text)) << code;
}

// ---------------------------------------------------------------------------
// The backup through a CD writer

namespace {

class CdBackupTest : public BackupTest
{
protected:
    void SetUp() override
    {
        BackupTest::SetUp();
        installCdBackup();
        writerAddress = discs.blank(u"disc.iso"_s);
        setCdWriterScan([this] { return QList<cdburn::Writer>{{u"Test"_s, u"Image"_s, writerAddress}}; });
        CdWriters();
    }

    void TearDown() override
    {
        setCdWriterScan({});
        setCdBackupTarget({});
        BackupTest::TearDown();
    }

    QString staging(const QString& name) const
    {
        return resolvePathCase(GetAppFolder(nullptr) + u"data/backup/"_s + name);
    }

    Discs discs;
    QString writerAddress;
};

} // namespace

TEST_F(CdBackupTest, ABackupOntoABlankDiscIsReadBackAndVerified)
{
    scriptedPrompts().answer(vbNo);
    QString path = cdTargetPath(writerAddress, u"Backup.pnd"_s);

    BackupDatabase(path);

    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, u"Back Up Complete"_s);
    EXPECT_TRUE(asked[0].text.contains(u"\r\n2 records were backed up and verified!"_s)) << asked[0].text.toStdString();
    // The staging copy went onto the disc, and the check read the disc's file.
    const QByteArray onDisc = fileOnDisc(discs.path(u"disc.iso"_s), u"Backup.pnd"_s);
    EXPECT_EQ(onDisc, bytesOf(staging(u"Backup.pnd"_s)));
    EXPECT_NE(path, staging(u"Backup.pnd"_s));
    EXPECT_EQ(bytesOf(path), onDisc);
    EXPECT_EQ(households(path), 2);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_FALSE(Forms::find(u"FrmCD"_s));
}

// Whatever its name, the disc's file is a staging copy read through the
// engine, the database's own name included: the database file itself may
// lack saves still in the log beside it.
TEST_F(CdBackupTest, EveryNameGoesOntoTheDiscAsAStagingCopy)
{
    const char* const names[] = {"qlnpnd.mdb", "QLNPND.MDB", "Copy.mdb"};
    int disc = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        writerAddress = discs.blank(u"disc%1.iso"_s.arg(++disc));
        CdWriters();
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbNo);
        const QString fileName = QString::fromLatin1(name);
        // A staged file of the name in another letter case would take the
        // copy under its own name.
        QDir(staging(QString())).removeRecursively();
        QString path = cdTargetPath(writerAddress, fileName);

        BackupDatabase(path);

        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Back Up Complete"_s);
        EXPECT_EQ(bytesOf(path), bytesOf(staging(fileName)));
        EXPECT_EQ(bytesOf(path), fileOnDisc(cdburn::readablePath(writerAddress), fileName));
        EXPECT_EQ(households(path), 2);
    }
}

TEST_F(CdBackupTest, AFailedWriteSaysSoOnceAndReopensTheDatabase)
{
    writerAddress = Discs::emptyTray();
    CdWriters();
    scriptedPrompts().answer(vbOK);
    QString path = cdTargetPath(writerAddress, u"Backup.pnd"_s);

    BackupDatabase(path);

    const auto& asked = scriptedPrompts().asked;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, kNoBlankDisc);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(households(MainDatabase), 2);
    EXPECT_FALSE(Forms::find(u"FrmCD"_s));
}

TEST_F(CdBackupTest, OnlyAWriterTheScanFoundMakesATargetACd)
{
    EXPECT_EQ(cdWriterOf(cdTargetPath(writerAddress, u"Backup.pnd"_s)), writerAddress);
    EXPECT_TRUE(cdWriterOf(cdTargetPath(discs.blank(u"other.iso"_s), u"Backup.pnd"_s)).isEmpty());
    EXPECT_TRUE(cdWriterOf(at(u"backup/Backup.pnd"_s)).isEmpty());
    EXPECT_TRUE(cdWriterOf(u"Backup.pnd"_s).isEmpty());
}

} // namespace pendrel

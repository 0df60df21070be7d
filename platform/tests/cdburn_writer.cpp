// Writing a data disc through pseudo-drives: image files stand for blank
// discs, a read-only file descriptor for a written one, a missing folder for
// no drive and the null drive for an empty tray.

#include "platform/cdburn/cdlibrary.h"
#include "platform/cdburn/datacdwriter.h"
#include "platform/cdburn/discimage.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace pendrel;
using namespace pendrel::cdburn;
using namespace Qt::StringLiterals;

namespace {

// Keeps every image and source file in a temporary folder, and records each address and descriptor
// handed out so that TearDown can give them back. The folder is a member, so it goes only after
// TearDown has released the drives.
class CdWriterTest : public ::testing::Test
{
protected:
    // A fatal failure here makes gtest skip the test body; TearDown still runs.
    void SetUp() override { ASSERT_TRUE(startLibrary()); }

    void TearDown() override
    {
        // Drives go before descriptors: a written disc's address names its descriptor by number,
        // which must stay open while the drive is held. An address may be listed twice and is then
        // released twice.
        for (const QString& address : std::as_const(mUsed))
            releaseDrive(address);
        for (int fd : std::as_const(mDescriptors))
            ::close(fd);
    }

    QString path(const QString& name) const { return mDir.filePath(name); }

    QString address(const QString& name)
    {
        mUsed.append(u"stdio:"_s + path(name));
        return mUsed.last();
    }

    // A file of `size` random bytes.
    QString makeFile(const QString& name, qsizetype size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        // The fixed seed gives the same bytes on each run, so a failure can be repeated.
        QRandomGenerator gen(7);
        for (char& c : bytes)
            c = char(gen.bounded(256));
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // A written disc: a file opened read-only.
    QString writtenDisc()
    {
        // Random bytes hold no file system, which the test of reading from a disc that is no image
        // relies on.
        const QString file = makeFile(u"written.iso"_s, 64 * 1024);
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
        EXPECT_GE(fd, 0);
        mDescriptors.append(fd);
        mUsed.append(u"stdio:/dev/fd/%1"_s.arg(fd));
        return mUsed.last();
    }

    static QByteArray contents(const QString& file)
    {
        QFile in(file);
        // A file that cannot be opened reads as empty, which never equals a source of several
        // megabytes.
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    static QString run(const QStringList& arguments)
    {
        // Only standard output comes back, not the exit code, so callers judge by the listing or
        // by the extracted file.
        QProcess xorriso;
        xorriso.start(u"xorriso"_s, arguments);
        xorriso.waitForFinished(60000);
        return QString::fromUtf8(xorriso.readAllStandardOutput());
    }

    QTemporaryDir mDir;
    QStringList mUsed;
    QList<int> mDescriptors;
};

TEST_F(CdWriterTest, WritesAFileOntoABlankDiscWithTheFourEventsInOrder)
{
    const QString source = makeFile(u"Backup.pnd"_s, 6 * 1024 * 1024);
    const QString drive = address(u"blank.iso"_s);
    // The image file does not exist yet: a new name in an existing folder counts as a blank disc.
    ASSERT_EQ(readDisc(drive).status, DiscStatus::Blank);

    DiscImage image;
    image.options.rockRidge = true;
    ASSERT_TRUE(image.addFile(source, u"\\"_s));
    DataCdWriter writer;
    writer.setImage(&image);
    QStringList events;
    QList<int> progress;
    QObject::connect(&writer, &DataCdWriter::StartWriting, [&] { events << u"start"_s; });
    QObject::connect(&writer, &DataCdWriter::WriteProgress, [&](int percent) {
        // A run of reports is entered once, so the expected list does not depend on how many there
        // are. A report after "closing" would add a second "progress" and fail the comparison.
        if (events.isEmpty() || events.last() != u"progress"_s)
            events << u"progress"_s;
        progress << percent;
    });
    QObject::connect(&writer, &DataCdWriter::ClosingSession, [&] { events << u"closing"_s; });
    QObject::connect(&writer, &DataCdWriter::Finished, [&] { events << u"finished"_s; });
    // Speeds as a drive is given them; a pseudo-drive writes at that pace.
    ASSERT_TRUE(setSpeeds(drive, 65535, 65535));

    EXPECT_EQ(writer.write(drive), WriteFinished);
    EXPECT_EQ(events, (QStringList{u"start"_s, u"progress"_s, u"closing"_s, u"finished"_s}));
    ASSERT_FALSE(progress.isEmpty());
    // Equal neighbours pass: 0, 40, 40, 100 is in order, 40, 30 is not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << progress.size();
    EXPECT_EQ(progress.last(), 100);
    releaseDrive(drive);

    // The disc holds the file under its own name, byte for byte.
    EXPECT_TRUE(run({u"-indev"_s, path(u"blank.iso"_s), u"-find"_s, u"/"_s, u"-type"_s, u"f"_s})
                    .contains(u"'/Backup.pnd'"_s));
    // xorriso copies files out of an image only with -osirrox on.
    run({u"-osirrox"_s, u"on"_s, u"-indev"_s, path(u"blank.iso"_s), u"-extract"_s, u"/Backup.pnd"_s,
         path(u"extracted"_s)});
    EXPECT_EQ(contents(path(u"extracted"_s)), contents(source));
    ASSERT_TRUE(readFileFromDisc(drive, u"Backup.pnd"_s, path(u"read back"_s)));
    EXPECT_EQ(contents(path(u"read back"_s)), contents(source));
    // A name that is not on the disc must fail without leaving an empty target file behind.
    EXPECT_FALSE(readFileFromDisc(drive, u"Other.pnd"_s, path(u"other"_s)));
    EXPECT_FALSE(QFile::exists(path(u"other"_s)));
}

TEST_F(CdWriterTest, DrivesAndDiscsAsTheyAreFound)
{
    struct Case
    {
        const char* what;
        QString address;
        bool found;
        DiscStatus status;
        int written;
    };
    const QString source = makeFile(u"data.pnd"_s, 10 * 1024);
    // The helpers run while the table is built, so the written disc's file and descriptor exist
    // before the first case. The full device reads as blank; only the write itself brings out its
    // failure.
    const Case cases[] = {
        {"blank", address(u"new.iso"_s), true, DiscStatus::Blank, WriteFinished},
        {"written", writtenDisc(), true, DiscStatus::Full, DiscNotEmpty},
        {"no drive", address(u"missing/folder.iso"_s), false, DiscStatus::NoDrive, FileAccessFailed},
        {"empty tray", u"stdio:"_s, true, DiscStatus::NoDisc, NoBlankDisc},
        {"full device", u"stdio:/dev/full"_s, true, DiscStatus::Blank, WriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for the two addresses given as plain text; the helpers have already recorded the
        // others.
        mUsed.append(c.address);
        const DriveInfo drive = readDrive(c.address);
        EXPECT_EQ(drive.found, c.found);
        EXPECT_EQ(drive.capabilities != 0, c.found);
        EXPECT_EQ(readDisc(c.address).status, c.status);
        EXPECT_FALSE(readDisc(c.address).rewritable);
        DiscImage image;
        image.options.rockRidge = true;
        ASSERT_TRUE(image.addFile(source, u"/"_s));
        DataCdWriter writer;
        writer.setImage(&image);
        int finished = 0;
        QObject::connect(&writer, &DataCdWriter::Finished, [&] { ++finished; });
        EXPECT_EQ(writer.write(c.address), c.written);
        // Finished comes exactly once after a successful write and not at all after a failed one.
        EXPECT_EQ(finished, c.written == WriteFinished ? 1 : 0);
    }
    EXPECT_FALSE(setSpeeds(address(u"missing/folder.iso"_s), 0, 0));
}

// A file gone by the time the disc is written ends the write as a failed
// image: the disc never reports finished with zeros in the file's place.
TEST_F(CdWriterTest, AFileGoneBeforeTheWriteFailsTheImage)
{
    const QString source = makeFile(u"gone.pnd"_s, 100000);
    DiscImage image;
    image.options.rockRidge = true;
    ASSERT_TRUE(image.addFile(source, u"/"_s));
    // Removed only after addFile has accepted it, so the failure has to come from the write.
    QFile::remove(source);
    DataCdWriter writer;
    writer.setImage(&image);
    int finished = 0;
    QObject::connect(&writer, &DataCdWriter::Finished, [&] { ++finished; });
    EXPECT_EQ(writer.write(address(u"gone.iso"_s)), ImageCreationFailed);
    EXPECT_EQ(finished, 0);
}

TEST_F(CdWriterTest, AnImageTakesReadableFilesIntoExistingFolders)
{
    const QString source = makeFile(u"data.pnd"_s, 100);
    DiscImage image;
    EXPECT_FALSE(image.addFile(path(u"no such file"_s), u"/"_s));
    EXPECT_FALSE(image.addFile(mDir.path(), u"/"_s));
    EXPECT_FALSE(image.addFile(source, u"/no folder"_s));
    EXPECT_TRUE(image.addFile(source, u"\\"_s));
    // "\\" and "/" name the same root folder, so the second add meets the first one's name.
    EXPECT_FALSE(image.addFile(source, u"/"_s)) << "the name is taken";
}

TEST_F(CdWriterTest, NothingIsReadFromADiscThatIsNoImage)
{
    // Three cases in turn: an empty tray, a disc of random bytes, and a blank disc nothing was
    // written to.
    EXPECT_FALSE(readFileFromDisc(u"stdio:"_s, u"a"_s, path(u"a"_s)));
    EXPECT_FALSE(readFileFromDisc(writtenDisc(), u"written.iso"_s, path(u"b"_s)));
    EXPECT_FALSE(readFileFromDisc(address(u"none.iso"_s), u"a"_s, path(u"c"_s)));
    EXPECT_FALSE(QFile::exists(path(u"a"_s)) || QFile::exists(path(u"b"_s)) || QFile::exists(path(u"c"_s)));
}

TEST(CdWriters, DescribedAsTheSaveQuestionListsThem)
{
    // The values are given by position: the first two are joined by a blank, the third goes in
    // brackets.
    const Writer writer{u"ACME"_s, u"DVD-RW 24x"_s, u"/dev/sr0"_s};
    EXPECT_EQ(writer.description(), u"CD writer: ACME DVD-RW 24x (/dev/sr0)"_s);
    EXPECT_EQ(readablePath(u"/dev/sr0"_s), u"/dev/sr0"_s);
    // The "stdio:" prefix is dropped, while a plain device path stays as it is.
    EXPECT_EQ(readablePath(u"stdio:/tmp/a.iso"_s), u"/tmp/a.iso"_s);
}

} // namespace

// Existence tests, creating folders, copying and renaming files and the UTC
// clocks.

#include "foundation/debuglog/debuglog.h"
#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"
#include "tests/support/childprocess.h"
#include "tests/support/outcomes.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

using pendrel::test::raisedBy;


// Runs a statement in a child process, in `folder` and as an ordinary user
// (the tests run as root, whom file permissions do not stop; paths are then
// given relative to `folder`), and gives the number it raised, or -1 when the
// child could not be set up.
int raisedByOrdinaryUser(const QString& folder, const std::function<void()>& statement)
{
    // The number comes back as the child's result. What the statement changes in memory stays in
    // the child, while its changes to files are there for the parent to check.
    return test::runAsOrdinaryUser(folder, [&] { return raisedBy(statement); });
}

// Each test works in a temporary folder of its own, and the helpers take paths relative to it.
// They use a name just as it is written, so a check through them or through QFileInfo sees the
// real letter case on disk, while the routines under test may match names in any case.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString at(const char* relative) const { return root + u'/' + QString::fromUtf8(relative); }

    // The file is closed when the helper returns, so its bytes are on disk before the test goes
    // on. A failed ASSERT leaves only the helper, not the test.
    void write(const char* relative, const QByteArray& bytes) const
    {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A file that cannot be opened reads as "<missing>", which keeps it apart from an empty one.
    QByteArray read(const char* relative) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void setWritten(const char* relative, const QDateTime& moment) const
    {
        QFile file(at(relative));
        // The time can be set only on an open file, and opening it with WriteOnly would empty it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(moment, QFileDevice::FileModificationTime));
    }

    // Has to stand before `root`, which is initialised from it. The folder and what is in it are
    // removed together with the fixture.
    QTemporaryDir dir;
    const QString root = dir.path();
};

TEST_F(FilesTest, ExistenceTestsTellFilesFromFolders)
{
    write("letter.txt", "x");
    QDir().mkpath(at("Data"));
    const struct { QString path; bool file, folder, any; } cases[] = {
        {at("letter.txt"), true, false, true},
        {at("Data"), false, true, true},
        {at("Data/"), false, true, true},
        {at("missing.txt"), false, false, false},
        {at("missing/inner.txt"), false, false, false},
        {at("LETTER.TXT"), true, false, true},   // names in any case
        {at("data"), false, true, true},
        {root + QStringLiteral("\\Data\\"), false, true, true},
        {QString(), false, false, false},
    };
    // In each row `any` is true just where `file` or `folder` is, so the three functions also have
    // to agree with one another.
    for (const auto& c : cases) {
        EXPECT_EQ(FileExists(c.path), c.file) << c.path.toStdString();
        EXPECT_EQ(DirExists(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(PathExists(c.path), c.any) << c.path.toStdString();
    }
}

TEST_F(FilesTest, CreateFolderMakesEachMissingLevel)
{
    QDir().mkpath(at("A"));
    CreateFolder(at("A/B/C"));
    EXPECT_TRUE(QFileInfo(at("A/B")).isDir());
    EXPECT_TRUE(QFileInfo(at("A/B/C")).isDir());

    // Levels that exist, in whatever case, are left alone; a trailing
    // separator adds nothing.
    CreateFolder(at("a/b/C/D/"));
    // "a/b/C" was matched to the existing A/B/C, so D is the one new level. On a file system that
    // tells letter case apart, a plain mkdir would have started a second tree at "a", which the
    // next line rules out.
    EXPECT_TRUE(QFileInfo(at("A/B/C/D")).isDir());
    EXPECT_FALSE(QFileInfo::exists(at("a")));
    // Backslashes separate levels just as slashes do.
    CreateFolder(root + QStringLiteral("\\A\\B\\C\\E"));
    EXPECT_TRUE(QFileInfo(at("A/B/C/E")).isDir());

    // A path without separator creates nothing.
    QDir::setCurrent(root);
    CreateFolder(QStringLiteral("Single"));
    // The current folder is now `root`, so a folder made from the bare name would show up here.
    EXPECT_FALSE(QFileInfo::exists(at("Single")));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, FolderThatCannotBeMadeGoesToTheErrorHandler)
{
    write("blocker", "a file where a folder should go");
    // One answer for each level that fails: Ignore lets CreateFolder go on after "blocker" and
    // fail once more at "Sub".
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    CreateFolder(at("blocker/Sub"));

    // Has to be an ASSERT, because the lines below index both entries.
    ASSERT_EQ(scriptedPrompts().asked.size(), 2);
    // The level exists as a file; the one below it has no folder above it.
    EXPECT_TRUE(scriptedPrompts().asked.at(0).text.contains(u"Error: 75"));
    EXPECT_TRUE(scriptedPrompts().asked.at(1).text.contains(u"Error: 76"));
    EXPECT_EQ(scriptedPrompts().asked.at(0).title, QStringLiteral("Error 75 in CreateFolder"));
    EXPECT_TRUE(scriptedPrompts().asked.at(0).text.contains(u"Module: Common"));
}

TEST_F(FilesTest, MkDirRaisesTheRuntimeErrors)
{
    QDir().mkpath(at("There"));
    const struct { QString path; int error; } cases[] = {
        {at("There"), 75},
        {at("Missing/Below"), 76},
        {at("New"), 0},
    };
    for (const auto& c : cases) {
        // Stays 0 when MkDir returns normally, so one comparison covers both success and failure.
        int raised = 0;
        try {
            MkDir(c.path);
        } catch (const AppError& error) {
            raised = error.number();
        }
        EXPECT_EQ(raised, c.error) << c.path.toStdString();
    }
    EXPECT_TRUE(QFileInfo(at("New")).isDir());
}

// Programs starting at the same instant each make the folder they need unless
// it is there: whoever makes it first, none of them is told it exists.
TEST_F(FilesTest, FolderMadeByProgramsAtOnceIsNeverAnError)
{
    constexpr int kPrograms = 4;
    constexpr int kRounds = 30;
    // The outcomes travel as exit statuses, which are all that the parent reads from a child.
    enum Outcome { Found = 0, MadeAfterSeeingItMissing = 1, Raised = 2 };
    int overlapping = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = at("Round%1").arg(round);
        // Nothing is ever written to this pipe. The children block in read until the last write
        // end is closed, and the end of file then releases them together.
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kPrograms; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Each child inherits a copy of the write end. If one kept it open, the pipe would
                // never reach its end and the children would wait for ever.
                close(gate[1]);
                char go;
                (void)!::read(gate[0], &go, 1);   // every program starts when the gate opens
                // Looked at just before the call. A child that saw the folder missing and still
                // returned without an exception either made it or was overtaken by another and not
                // troubled by it.
                const bool missing = !QFileInfo(folder).exists();
                try {
                    makeFolderUnlessThere(folder);
                } catch (const AppError&) {
                    // _exit ends the child on the spot. Returning from here would unwind the
                    // copied test, whose fixture would remove the temporary folder that the parent
                    // is still using.
                    _exit(Raised);
                }
                _exit(missing ? MadeAfterSeeingItMissing : Found);
            }
            children.push_back(child);
        }
        close(gate[0]);
        close(gate[1]);   // opens the gate for all at once
        int sawItMissing = 0;
        for (const pid_t child : children) {
            int status = 0;
            // Waiting for each child makes sure that the folder is checked only after all of them
            // are done, and leaves no zombies behind from round to round.
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_NE(WEXITSTATUS(status), Raised) << "round " << round;
            sawItMissing += WEXITSTATUS(status) == MadeAfterSeeingItMissing;
        }
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // A round counts when at least two children saw the folder missing. With one, the others
        // came after it was made and nothing was raced.
        overlapping += sawItMissing > 1;
    }
    // The programs really raced: in some round several found the folder
    // missing before one of them made it.
    EXPECT_GT(overlapping, 0);
}

TEST_F(FilesTest, CopyFileReplacesTheDestinationWhole)
{
    write("source.mdb", "new contents");
    write("target.mdb", "older and longer contents");
    const QDateTime written(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    setWritten("source.mdb", written);

    CopyFile(at("source.mdb"), at("target.mdb"));
    // The old contents are 25 bytes and the new ones 12, so a copy written over the old file
    // without cutting it would leave a tail of 13 bytes.
    EXPECT_EQ(read("target.mdb"), QByteArray("new contents"));
    // The copy takes over the source's time of last write rather than the time of copying.
    EXPECT_EQ(QFileInfo(at("target.mdb")).lastModified().toUTC(), written);
    // Nothing is left behind beside it.
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A new file; a destination written in other case replaces the file
    // that is there rather than making a twin.
    CopyFile(at("source.mdb"), at("fresh.mdb"));
    EXPECT_EQ(read("fresh.mdb"), QByteArray("new contents"));
    write("Main.MDB", "old");
    CopyFile(at("SOURCE.mdb"), at("main.mdb"));
    // The old spelling is opened here, so this shows that the existing file itself got the new
    // contents. The next line shows that no second file was made under the spelling passed in.
    EXPECT_EQ(read("Main.MDB"), QByteArray("new contents"));
    EXPECT_FALSE(QFileInfo::exists(at("main.mdb")));
}

TEST_F(FilesTest, CopyFileThatCannotBeMadeIsSilent)
{
    write("target.mdb", "kept");
    write("source.mdb", "new");
    QDir().mkpath(at("Folder"));

    CopyFile(at("missing.mdb"), at("target.mdb"));           // no source
    CopyFile(at("Folder"), at("target.mdb"));                // a folder as source
    CopyFile(at("source.mdb"), at("nowhere/target.mdb"));    // no destination folder
    CopyFile(at("source.mdb"), at("Folder"));                // a folder in the way
    CopyFile(at("target.mdb"), at("target.mdb"));            // onto itself

    // Three of the five calls name target.mdb as their destination, so its bytes show that neither
    // a failing copy nor one onto itself empties the file first.
    EXPECT_EQ(read("target.mdb"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(at("nowhere")));
    EXPECT_TRUE(QFileInfo(at("Folder")).isDir());
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, CopyFileNotesAFailedCopyInTheDebugLog)
{
    write("source.mdb", "new");
    // The log outlives a single test, so notes from earlier ones have to be cleared before its
    // text can be judged.
    DebugLog::setText(QString());
    CopyFile(at("source.mdb"), at("nowhere/target.mdb"));
    EXPECT_TRUE(DebugLog::text().contains(u"nowhere/target.mdb not made: error 76 Path not found"))
        << DebugLog::text().toStdString();

    DebugLog::setText(QString());
    CopyFile(at("source.mdb"), at("target.mdb"));
    // A copy onto itself counts as made and leaves no note either.
    CopyFile(at("source.mdb"), at("source.mdb"));
    EXPECT_EQ(DebugLog::text(), QString()) << "copies that were made leave no note";
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, CheckedCopyAndRenameRaiseTheRuntimeErrors)
{
    write("source.mdb", "new");
    write("target.mdb", "kept");
    QDir().mkpath(at("Folder"));
    using Routine = void (*)(const QString&, const QString&);
    // 53 is a file missing from a folder that exists, 76 a missing folder on either side, and 75 a
    // folder standing where a file is needed. 0 means that nothing was raised.
    const struct
    {
        const char* name;
        Routine routine;
        const char* source;
        const char* destination;
        int error;
    } cases[] = {
        {"copy, no source", copyFileChecked, "missing.mdb", "target.mdb", 53},
        {"copy, no source folder", copyFileChecked, "nowhere/source.mdb", "target.mdb", 76},
        {"copy, no destination folder", copyFileChecked, "source.mdb", "nowhere/x.mdb", 76},
        {"copy, a folder as source", copyFileChecked, "Folder", "target.mdb", 75},
        {"copy, a folder in the way", copyFileChecked, "source.mdb", "Folder", 75},
        {"copy onto itself", copyFileChecked, "target.mdb", "TARGET.mdb", 0},
        {"rename, no source", renameFileOver, "missing.mdb", "target.mdb", 53},
        {"rename, no source folder", renameFileOver, "nowhere/source.mdb", "target.mdb", 76},
        {"rename, no destination folder", renameFileOver, "source.mdb", "nowhere/x.mdb", 76},
        {"rename, a folder in the way", renameFileOver, "source.mdb", "Folder", 75},
        {"rename onto itself", renameFileOver, "target.mdb", "target.mdb", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(raisedBy([&] { c.routine(at(c.source), at(c.destination)); }), c.error)
            << c.name;
        // No row may change either file, whether it fails or names one file twice. That also gives
        // each row the same starting state as the first.
        EXPECT_EQ(read("target.mdb"), QByteArray("kept")) << c.name;
        EXPECT_EQ(read("source.mdb"), QByteArray("new")) << c.name;
    }

    // Made: the copy replaces the destination whole; the rename replaces it
    // by the source, found in any letter case.
    EXPECT_EQ(raisedBy([&] { copyFileChecked(at("source.mdb"), at("copy.mdb")); }), 0);
    EXPECT_EQ(read("copy.mdb"), QByteArray("new"));
    // "COPY.mdb" finds copy.mdb and "Target.MDB" finds target.mdb. The replaced file keeps its
    // spelling on disk, as the reads and the listing below show.
    EXPECT_EQ(raisedBy([&] { renameFileOver(at("COPY.mdb"), at("Target.MDB")); }), 0);
    EXPECT_EQ(read("target.mdb"), QByteArray("new"));
    EXPECT_FALSE(QFileInfo::exists(at("copy.mdb")));
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden), QStringList({u"source.mdb"_qs, u"target.mdb"_qs}));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, ALargeFileIsReplacedWhole)
{
    // A large file that a copy or rename replaces, renamed beside the event
    // thread, is replaced as a small one is: nothing stays open or beside it.
    const auto openDescriptors = [] {
        // On Linux this folder has one entry for each open descriptor of the process. Listing it
        // opens a descriptor too, but does so in each count, so two counts can still be compared.
        // System takes in entries such as pipes and sockets.
        return QDir(u"/proc/self/fd"_qs)
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size();
    };
    const auto writeLarge = [&](const char* relative) {
        write(relative, "older");
        // Stretches the file to 20 MiB (20 shifted left by 20 bits is 20971520 bytes) without
        // writing the data; the added part reads as zeros.
        ASSERT_EQ(::truncate(QFile::encodeName(at(relative)).constData(), off_t(20) << 20), 0);
    };
    write("source.mdb", "new");
    using Routine = void (*)(const QString&, const QString&);
    const struct
    {
        const char* name;
        Routine routine;
        const char* source;
    } cases[] = {
        {"copy", copyFileChecked, "source.mdb"},
        {"rename", renameFileOver, "moved.mdb"},
    };
    for (const auto& c : cases) {
        writeLarge("target.mdb");
        // Written again for each row. The copy leaves it unused and the rename, which comes last,
        // uses it up, so two files remain at the end.
        write("moved.mdb", "new");
        const qsizetype before = openDescriptors();
        EXPECT_EQ(raisedBy([&] { c.routine(at(c.source), at("target.mdb")); }), 0) << c.name;
        EXPECT_EQ(read("target.mdb"), QByteArray("new")) << c.name;
        // Counted as soon as the routine returns: a descriptor still held on the large file that
        // was replaced would show as one more than before.
        EXPECT_EQ(openDescriptors(), before) << c.name;
    }
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden),
              QStringList({u"source.mdb"_qs, u"target.mdb"_qs}));
}

TEST_F(FilesTest, ReadOnlyDestinationsAreLeftAsTheyWere)
{
    // A read-only file in a folder anyone may write to, and a folder no one
    // may write to.
    QDir().mkpath(at("Open"));
    QDir().mkpath(at("Closed"));
    write("source.mdb", "new");
    write("Open/readonly.mdb", "kept");
    write("Closed/target.mdb", "kept");
    for (const char* path : {"Open", "Closed", "Open/readonly.mdb", "source.mdb"})
        ASSERT_EQ(::chmod(QFile::encodeName(at(path)).constData(), 0777), 0);
    // Under POSIX rules, renaming over a file needs write permission on its folder, not on the
    // file. Open grants that, so a bare rename would replace readonly.mdb; the error expected for
    // it has to come from the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(at("Open/readonly.mdb")).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(at("Closed")).constData(), 0555), 0);

    using Routine = void (*)(const QString&, const QString&);
    const struct
    {
        const char* name;
        Routine routine;
        const char* destination;
    } cases[] = {
        {"copy over a read-only file", copyFileChecked, "Open/readonly.mdb"},
        {"copy into a read-only folder", copyFileChecked, "Closed/target.mdb"},
        {"new copy in a read-only folder", copyFileChecked, "Closed/new.mdb"},
        {"rename over a read-only file", renameFileOver, "Open/readonly.mdb"},
        {"rename into a read-only folder", renameFileOver, "Closed/target.mdb"},
    };
    for (const auto& c : cases) {
        const int raised = raisedByOrdinaryUser(root, [&] {
            c.routine(u"source.mdb"_qs, QString::fromLatin1(c.destination));
        });
        // A read-only file and a read-only folder give the same number. A child that could not be
        // set up gives -1 and fails the row too, so it cannot pass for a refusal.
        EXPECT_EQ(raised, 70) << c.name;
    }
    EXPECT_EQ(read("Open/readonly.mdb"), QByteArray("kept"));
    EXPECT_EQ(read("Closed/target.mdb"), QByteArray("kept"));
    EXPECT_EQ(read("source.mdb"), QByteArray("new"));
    // The listings show that no half-made copy stayed in either folder and that new.mdb was not
    // created.
    EXPECT_EQ(QDir(at("Open")).entryList(QDir::Files | QDir::Hidden), QStringList{u"readonly.mdb"_qs});
    EXPECT_EQ(QDir(at("Closed")).entryList(QDir::Files | QDir::Hidden), QStringList{u"target.mdb"_qs});
    ::chmod(QFile::encodeName(at("Closed")).constData(), 0755);
}

TEST_F(FilesTest, CheckedCopyOntoAFullDiskRaises61)
{
    // A small file system of its own, mounted where only a child process
    // sees it.
    write("big.mdb", QByteArray(256 * 1024, 'x'));
    // The checks run in the child, where a failed expectation would not reach the parent's test,
    // so each returns a number of its own; 254 means that the file to be kept could not be
    // written. The big file must exceed the room on the small file system, or the copy would
    // succeed and give 0.
    const int result = test::runOnSmallFileSystem(at("Small"), 64, [&] {
        {
            // The inner scope closes the file, which puts its four bytes on disk before the copy
            // starts.
            QFile kept(at("Small/target.mdb"));
            if (!kept.open(QIODevice::WriteOnly) || kept.write("kept") != 4)
                return 254;
        }
        // Held back until the destination and the folder have been checked, because the right
        // error with a damaged destination is still a failure.
        const int raised = raisedBy([&] { copyFileChecked(at("big.mdb"), at("Small/target.mdb")); });
        QFile kept(at("Small/target.mdb"));
        if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "kept")
            return 253;
        if (QDir(at("Small")).entryList(QDir::Files | QDir::Hidden).size() != 1)
            return 252;
        return raised;
    });
    // A negative result means that the mount was not possible, which says nothing about the copy,
    // so the test is skipped rather than failed.
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 61) << "253: the destination changed; 252: a file left behind";
}

TEST_F(FilesTest, SystemCreateDateIsTheLastWriteInUtc)
{
    write("backup1.pnd", "x");
    // The 750 milliseconds are dropped, not rounded: 23:59:58.750 is expected back as 23:59:58.
    // Rounding would give 23:59:59.
    const QDateTime written(QDate(2011, 10, 1), QTime(23, 59, 58, 750), Qt::UTC);
    setWritten("backup1.pnd", written);
    EXPECT_EQ(SystemCreateDate(at("backup1.pnd")),
              QDateTime(QDate(2011, 10, 1), QTime(23, 59, 58), Qt::UTC));
    EXPECT_EQ(SystemCreateDate(at("BACKUP1.PND")).time(), QTime(23, 59, 58));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, SystemCreateDateOfAMissingFileSaysSo)
{
    scriptedPrompts().answer(vbOK);
    // The caller gets the zero date as well as the message, so a failure can be told from the
    // returned value.
    EXPECT_EQ(SystemCreateDate(at("missing.pnd")), ZeroDate());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_FALSE(scriptedPrompts().asked.first().isMsgBox2);
    EXPECT_EQ(scriptedPrompts().asked.first().text, QStringLiteral("Can't open the file."));
    EXPECT_EQ(scriptedPrompts().asked.first().style, int(vbExclamation));
    // Midnight on 30 December 1899 is day zero of OLE Automation dates. It is pinned here because
    // the other checks compare only with ZeroDate itself.
    EXPECT_EQ(ZeroDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));

    // A folder is not a file that can be opened.
    QDir().mkpath(at("Backups"));
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(SystemCreateDate(at("Backups")), ZeroDate());
    // The list still holds the box for the missing file, so 2 means one more for the folder.
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
}

TEST(GetSystemNow, IsUtcToTheSecond)
{
    // Two hours east of UTC, with milliseconds.
    setFixedNow(QDateTime(QDate(2026, 1, 1), QTime(1, 30, 15, 999), Qt::OffsetFromUTC, 7200));
    // The offset of 7200 seconds takes 1:30:15 on 1 January back to 23:30:15 on 31 December, so
    // day, month and year change too. The 999 milliseconds are cut off rather than rounded up to
    // 16 seconds.
    const QDateTime now = GetSystemNow();
    setFixedNow(std::nullopt);
    EXPECT_EQ(now, QDateTime(QDate(2025, 12, 31), QTime(23, 30, 15), Qt::UTC));
    // QDateTime compares moments, so the same instant held in another zone would pass the line
    // above; the time spec needs a check of its own.
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_EQ(now.time().msec(), 0);
}

} // namespace

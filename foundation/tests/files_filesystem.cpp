// Existence tests, creating folders, copying files and the UTC clocks.

#include "foundation/files/files.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString at(const char* relative) const { return root + u'/' + QString::fromUtf8(relative); }

    void write(const char* relative, const QByteArray& bytes) const
    {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const char* relative) const
    {
        QFile file(at(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void setWritten(const char* relative, const QDateTime& moment) const
    {
        QFile file(at(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(moment, QFileDevice::FileModificationTime));
    }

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
    EXPECT_TRUE(QFileInfo(at("A/B/C/D")).isDir());
    EXPECT_FALSE(QFileInfo::exists(at("a")));
    CreateFolder(root + QStringLiteral("\\A\\B\\C\\E"));
    EXPECT_TRUE(QFileInfo(at("A/B/C/E")).isDir());

    // A path without separator creates nothing.
    QDir::setCurrent(root);
    CreateFolder(QStringLiteral("Single"));
    EXPECT_FALSE(QFileInfo::exists(at("Single")));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, FolderThatCannotBeMadeGoesToTheErrorHandler)
{
    write("blocker", "a file where a folder should go");
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    scriptedPrompts().answer(QStringLiteral("Ignore"));
    CreateFolder(at("blocker/Sub"));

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

TEST_F(FilesTest, CopyFileReplacesTheDestinationWhole)
{
    write("source.mdb", "new contents");
    write("target.mdb", "older and longer contents");
    const QDateTime written(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC);
    setWritten("source.mdb", written);

    CopyFile(at("source.mdb"), at("target.mdb"));
    EXPECT_EQ(read("target.mdb"), QByteArray("new contents"));
    EXPECT_EQ(QFileInfo(at("target.mdb")).lastModified().toUTC(), written);
    // Nothing is left behind beside it.
    EXPECT_EQ(QDir(root).entryList(QDir::Files).size(), 2);

    // A new file; a destination written in other case replaces the file
    // that is there rather than making a twin.
    CopyFile(at("source.mdb"), at("fresh.mdb"));
    EXPECT_EQ(read("fresh.mdb"), QByteArray("new contents"));
    write("Main.MDB", "old");
    CopyFile(at("SOURCE.mdb"), at("main.mdb"));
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

    EXPECT_EQ(read("target.mdb"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(at("nowhere")));
    EXPECT_TRUE(QFileInfo(at("Folder")).isDir());
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FilesTest, SystemCreateDateIsTheLastWriteInUtc)
{
    write("backup1.pnd", "x");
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
    EXPECT_EQ(SystemCreateDate(at("missing.pnd")), ZeroDate());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_FALSE(scriptedPrompts().asked.first().isMsgBox2);
    EXPECT_EQ(scriptedPrompts().asked.first().text, QStringLiteral("Can't open the file."));
    EXPECT_EQ(scriptedPrompts().asked.first().style, int(vbExclamation));
    EXPECT_EQ(ZeroDate(), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));

    // A folder is not a file that can be opened.
    QDir().mkpath(at("Backups"));
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(SystemCreateDate(at("Backups")), ZeroDate());
    EXPECT_EQ(scriptedPrompts().asked.size(), 2);
}

TEST(GetSystemNow, IsUtcToTheSecond)
{
    // Two hours east of UTC, with milliseconds.
    setFixedNow(QDateTime(QDate(2026, 1, 1), QTime(1, 30, 15, 999), Qt::OffsetFromUTC, 7200));
    const QDateTime now = GetSystemNow();
    setFixedNow(std::nullopt);
    EXPECT_EQ(now, QDateTime(QDate(2025, 12, 31), QTime(23, 30, 15), Qt::UTC));
    EXPECT_EQ(now.timeSpec(), Qt::UTC);
    EXPECT_EQ(now.time().msec(), 0);
}

} // namespace

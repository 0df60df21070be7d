// Where each shell folder lies, how it is moved, and how stored paths are
// matched to the files on disk.

#include "platform/shellfolders/pathnames.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;

namespace {

// Moved folders and the program folder are state of the whole process, outliving a single test, so
// the fixture undoes them after each one.
class ShellFolders : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // An empty path takes a move away, so the next lookup gives the default again. A folder
        // that a new test moves has to stand in this list, or its path leaks into later tests.
        for (int folder : {CSIDL_PERSONAL, CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA,
                           CSIDL_PROGRAM_FILES, CSIDL_PROFILE, CSIDL_SYSTEMX86,
                           CSIDL_COMMON_DOCUMENTS})
            setShellFolderPath(folder, QString());
        setProgramFolder(QString());
        qunsetenv("PENDREL_SHARED_DIR");
    }

    const QString home = test::sandboxRoot() + QStringLiteral("/home");
};

TEST_F(ShellFolders, DefaultsLieInTheUsersFolders)
{
    // The stock folder is expected relative to programFolder(), so the table does not fix where
    // the program itself lies. Numbers without a folder, 0 and 36 here, give an empty string
    // rather than an error.
    const struct { int folder; QString expected; } cases[] = {
        {CSIDL_PERSONAL, home + QStringLiteral("/Documents")},
        {CSIDL_APPDATA, home + QStringLiteral("/.local/share")},
        {CSIDL_LOCAL_APPDATA, home + QStringLiteral("/.local/state")},
        {CSIDL_PROFILE, home},
        {CSIDL_PROGRAM_FILES, test::sandboxRoot() + QStringLiteral("/shared")},
        {CSIDL_SYSTEMX86, programFolder() + QStringLiteral("/stock")},
        {0, QString()},
        {36, QString()},  // a folder the program never asks for
    };
    for (const auto& c : cases) {
        // The folder number is printed because all rows fail on this same line.
        EXPECT_EQ(shellFolderPath(c.folder), c.expected) << c.folder;
    }
    // The user's own folders are there once asked for.
    EXPECT_TRUE(QFileInfo(shellFolderPath(CSIDL_PERSONAL)).isDir());
    EXPECT_TRUE(QFileInfo(shellFolderPath(CSIDL_LOCAL_APPDATA)).isDir());
}

TEST_F(ShellFolders, SharedFolderComesFromTheEnvironmentOrTheUsersData)
{
    // Where this folder can be written, the fallback to the user's data expected below would not
    // hold. The check comes before the environment is touched, so a skip leaves nothing to put
    // back.
    if (QFileInfo(QStringLiteral("/var/lib/pendrel")).isWritable())
        GTEST_SKIP() << "this machine has a shared folder set up";
    const QByteArray sandboxShared = qgetenv("PENDREL_SHARED_DIR");
    qunsetenv("PENDREL_SHARED_DIR");
    const QString ownDefault = home + QStringLiteral("/.local/share/pendrel-shared");
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_APPDATA), ownDefault);
    // Nothing here makes the folder: the lookup just before must have done so.
    EXPECT_TRUE(QFileInfo(ownDefault).isDir());
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_DOCUMENTS), ownDefault);

    const QString chosen = test::sandboxRoot() + QStringLiteral("/office share");
    // The variable changes between two lookups in one process, so its value must be read anew and
    // not remembered from the first. Both trailing slashes have to come off, and the blank in the
    // name has to survive.
    qputenv("PENDREL_SHARED_DIR", (chosen + QStringLiteral("//")).toLocal8Bit());
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_APPDATA), chosen);
    EXPECT_TRUE(QFileInfo(chosen).isDir());
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_DOCUMENTS), chosen);
    qputenv("PENDREL_SHARED_DIR", sandboxShared);
}

TEST_F(ShellFolders, FoldersCanBeMovedAndPutBack)
{
    const QString moved = test::sandboxRoot() + QStringLiteral("/moved/docs");
    // Neither "moved" nor "docs" exists yet, so the lookup must make the whole chain, and it
    // answers without the trailing slash.
    setShellFolderPath(CSIDL_PERSONAL, moved + QStringLiteral("/"));
    EXPECT_EQ(shellFolderPath(CSIDL_PERSONAL), moved);
    EXPECT_TRUE(QFileInfo(moved).isDir());

    // Installed folders are only read, never made.
    const QString stock = test::sandboxRoot() + QStringLiteral("\\nowhere\\stock\\");
    setShellFolderPath(CSIDL_SYSTEMX86, stock);
    EXPECT_EQ(shellFolderPath(CSIDL_SYSTEMX86), test::sandboxRoot() + QStringLiteral("/nowhere/stock"));
    // Looking at the parent shows that not even the first level of the path was made.
    EXPECT_FALSE(QFileInfo::exists(test::sandboxRoot() + QStringLiteral("/nowhere")));

    // All users' documents follow the shared folder.
    setShellFolderPath(CSIDL_COMMON_APPDATA, test::sandboxRoot() + QStringLiteral("/common"));
    // Only the application data folder was moved; the documents folder has no path of its own and
    // so takes the same one.
    EXPECT_EQ(shellFolderPath(CSIDL_COMMON_DOCUMENTS), test::sandboxRoot() + QStringLiteral("/common"));

    setProgramFolder(test::sandboxRoot() + QStringLiteral("/prog/"));
    EXPECT_EQ(programFolder(), test::sandboxRoot() + QStringLiteral("/prog"));
    // A path set for the stock folder itself outranks the one derived from the program folder.
    // Once it is cleared, the answer is built from the current program folder, giving
    // "/prog/stock".
    EXPECT_EQ(shellFolderPath(CSIDL_SYSTEMX86), test::sandboxRoot() + QStringLiteral("/nowhere/stock"));
    setShellFolderPath(CSIDL_SYSTEMX86, QString());
    EXPECT_EQ(shellFolderPath(CSIDL_SYSTEMX86), test::sandboxRoot() + QStringLiteral("/prog/stock"));

    setShellFolderPath(CSIDL_PERSONAL, QString());
    EXPECT_EQ(shellFolderPath(CSIDL_PERSONAL), home + QStringLiteral("/Documents"));
    setProgramFolder(QString());
    EXPECT_FALSE(programFolder().isEmpty());
}

TEST(PathNames, StoredPathsFindTheEntriesOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    QDir().mkpath(root + QStringLiteral("/Data/Backup"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(root + QStringLiteral("/Data/qlnpnd.mdb")).open(QIODevice::WriteOnly);
    // Two names that differ only in case: the exact one wins.
    QFile(root + QStringLiteral("/Data/Twin.txt")).open(QIODevice::WriteOnly);
    // This needs a file system that tells case apart; elsewhere both names would reach one file
    // and the twin rows below would prove nothing.
    QFile(root + QStringLiteral("/Data/twin.txt")).open(QIODevice::WriteOnly);

    // Each part of a path is matched in turn. In "/data/new/file.txt" the first part becomes
    // "Data", while "new/file.txt", which is not on disk, stays as given. A trailing separator is
    // kept, as "\DATA\backup\" shows by turning into "/Data/Backup/".
    const struct { QString given; QString expected; } cases[] = {
        {root + QStringLiteral("/Data/qlnpnd.mdb"), root + QStringLiteral("/Data/qlnpnd.mdb")},
        {root + QStringLiteral("/data/QLNPND.MDB"), root + QStringLiteral("/Data/qlnpnd.mdb")},
        {root + QStringLiteral("\\DATA\\backup\\"), root + QStringLiteral("/Data/Backup/")},
        {root + QStringLiteral("/data/new/file.txt"), root + QStringLiteral("/Data/new/file.txt")},
        {root + QStringLiteral("/data/twin.txt"), root + QStringLiteral("/Data/twin.txt")},
        {root + QStringLiteral("/Data/Twin.txt"), root + QStringLiteral("/Data/Twin.txt")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resolvePathCase(c.given), c.expected) << c.given.toStdString();
    }
    // Only the backslashes change; the drive letter and the slash already there stay.
    EXPECT_EQ(normalizeSeparators(QStringLiteral("C:\\a\\b/c")), QStringLiteral("C:/a/b/c"));
}

} // namespace

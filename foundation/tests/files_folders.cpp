// The shell folders, the per-user application folder, the temporary folder,
// the folder chooser and reading one profile value.

#include "foundation/files/appfolders.h"
#include "foundation/files/folders.h"
#include "foundation/files/inifile.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/sandbox.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using pendrel::test::scriptedPrompts;

namespace {

// Runs the folder functions against a temporary directory that stands in for the program folder
// and for Documents. SetUp points the process-wide program folder and shell folder settings into
// that directory, a test may redirect more of them, and TearDown clears them again. The tests then
// compare the returned path text, trailing separator included, with what is on disk. Where a
// folder cannot be made, the answer has to be queued in scriptedPrompts before the call, because
// the prompt comes up while the call is running.
class FoldersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the program folder is made here. Documents is just a path, so GetAppFolder has to
        // create the missing parent as well.
        QDir().mkpath(program);
        setProgramFolder(program);
        setShellFolderPath(CSIDL_PERSONAL, documents);
    }

    void TearDown() override
    {
        setProgramFolder(QString());
        // These settings outlive the fixture object. A test that redirects another folder id needs
        // that id added to this list, or later tests would be sent into a directory that has been
        // deleted.
        for (int folder : {CSIDL_PERSONAL, CSIDL_PROFILE, CSIDL_SYSTEMX86})
            setShellFolderPath(folder, QString());
        // The chooser set in BrowseForFolderGivesTheChoice captures locals of that test by
        // reference, so it must not stay installed after the test ends.
        setFolderChooser(nullptr);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        // The file is opened without text translation, so "\r\n" reaches the disk as given. It is
        // closed when the function returns, before the code under test reads it. A failed
        // ASSERT_TRUE leaves only this helper, not the calling test.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Must stay declared before the two paths below, which are initialised from dir.path() in
    // order of declaration.
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/program");
    const QString documents = dir.path() + QStringLiteral("/Documents");
};

TEST_F(FoldersTest, SpecialFoldersEndWithOneSeparator)
{
    setShellFolderPath(CSIDL_PROFILE, QStringLiteral("/"));
    setShellFolderPath(CSIDL_SYSTEMX86, program + QStringLiteral("/stock/"));
    // Documents is set without a separator and gains one, while "/" and "/stock/" already end in
    // one and must not get a second. The unknown id 12345 gives an empty string, not a lone "/".
    const struct { int folder; QString expected; } cases[] = {
        {CSIDL_PERSONAL, documents + u'/'},
        {CSIDL_PROFILE, QStringLiteral("/")},          // the root keeps its own
        {CSIDL_SYSTEMX86, program + QStringLiteral("/stock/")},
        {CSIDL_APPDATA, test::sandboxRoot() + QStringLiteral("/home/.local/share/")},
        {12345, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetSpecialFolder(nullptr, c.folder), c.expected) << c.folder;
    }
}

TEST_F(FoldersTest, AppFolderIsMadeOnceUnderDocuments)
{
    const QString expected = documents + QStringLiteral("/Korvex Pendrel/");
    EXPECT_EQ(GetAppFolder(nullptr), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The marker file shows that the second call finds the existing folder and leaves its contents
    // alone.
    write(expected + QStringLiteral("kept.txt"), "x");
    EXPECT_EQ(GetAppFolder(nullptr), expected);
    EXPECT_TRUE(QFileInfo::exists(expected + QStringLiteral("kept.txt")));
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(FoldersTest, AppFolderOfTheOfficeEditionCarriesOE)
{
    // An empty file is enough: the presence of oe.INI selects the edition, not its contents.
    write(program + QStringLiteral("/oe.INI"), "");
    EXPECT_EQ(GetAppFolder(nullptr), documents + QStringLiteral("/Korvex Pendrel OE/"));
    EXPECT_TRUE(QFileInfo(documents + QStringLiteral("/Korvex Pendrel OE")).isDir());
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("/Korvex Pendrel")));
}

TEST_F(FoldersTest, AppFolderKeepsTheCaseOnDisk)
{
    // The folder on disk differs from the product name only in case. The result must carry the
    // spelling found there, since on a case-sensitive file system the product spelling would name
    // a second folder.
    QDir().mkpath(documents + QStringLiteral("/korvex pendrel"));
    EXPECT_EQ(GetAppFolder(nullptr), documents + QStringLiteral("/korvex pendrel/"));
}

TEST_F(FoldersTest, AppFolderThatCannotBeMadeGoesToTheErrorHandler)
{
    // The documents folder lies below a file, so it cannot exist.
    write(dir.path() + QStringLiteral("/blocker"), "x");
    setShellFolderPath(CSIDL_PERSONAL, dir.path() + QStringLiteral("/blocker/Documents"));
    scriptedPrompts().answer(QStringLiteral("Cancel"));
    EXPECT_EQ(GetAppFolder(nullptr), QString());
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked.first().title, QStringLiteral("Error 76 in GetAppFolder"));
}

TEST_F(FoldersTest, TempAndUserFolders)
{
    EXPECT_EQ(GetTempDir(), test::sandboxRoot() + QStringLiteral("/tmp/"));
    EXPECT_EQ(GetUserLocalSettings(), test::sandboxRoot() + QStringLiteral("/home/.local/state"));
    const QString shared = GetAllUserAppData();
    EXPECT_FALSE(shared.isEmpty());
    EXPECT_FALSE(shared.endsWith(u'/'));
    // The shared folder is compared with the platform lookup instead of a literal path, as it is
    // not redirected by this fixture.
    EXPECT_EQ(shared, shellFolderPath(CSIDL_COMMON_APPDATA));
}

TEST_F(FoldersTest, BrowseForFolderGivesTheChoice)
{
    // A marker that is not null and is not dereferenced. Finding nullptr afterwards proves that
    // the chooser ran and was handed the owner.
    QWidget* seenOwner = reinterpret_cast<QWidget*>(1);
    QString answer = documents;
    // Capturing by reference lets the test change the answer between calls without installing a
    // new chooser.
    setFolderChooser([&](QWidget* owner) {
        seenOwner = owner;
        return answer;
    });
    EXPECT_EQ(BrowseForFolder(nullptr), documents);
    EXPECT_EQ(seenOwner, nullptr);
    answer.clear();  // cancelled
    EXPECT_EQ(BrowseForFolder(nullptr), QString());
}

TEST_F(FoldersTest, ReadFromIniFindsTheFileInItsFolder)
{
    // Both files hold the key "Size 10 - Envelope" with different values, so the value read tells
    // which file was used. One has "\r\n" line ends and the other "\n", and neither may leak into
    // the result.
    write(program + QStringLiteral("/envix.cfg"),
          "[Details]\r\n5264 - Shipping=Labels,1\r\nSize 10 - Envelope=Envelopes,2\r\n");
    const QString stock = program + QStringLiteral("/stock");
    QDir().mkpath(stock);
    write(stock + QStringLiteral("/envix.cfg"), "[Details]\nSize 10 - Envelope=From stock\n");

    // The length counts one place more than the text that comes back: with 6, "Envelopes,2" is cut
    // to the five characters "Envel". A missing key and a missing folder both give empty text.
    const struct { const char* key; QString folder; int length; const char* expected; } cases[] = {
        {"5264 - Shipping", QString(), 255, "Labels,1"},             // the program folder
        {"Size 10 - Envelope", stock, 255, "From stock"},
        {"Size 10 - Envelope", stock + u'/', 255, "From stock"},     // no doubled separator
        {"Size 10 - Envelope", stock + QStringLiteral("\\"), 255, "From stock"},
        {"Size 10 - Envelope", QString(), 6, "Envel"},
        {"Missing", QString(), 255, ""},
        {"Size 10 - Envelope", dir.path() + QStringLiteral("/none"), 255, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadFromINI(QStringLiteral("Details"), QString::fromUtf8(c.key),
                              QStringLiteral("envix.cfg"), c.length, c.folder),
                  QString::fromUtf8(c.expected))
            << c.key << " in " << c.folder.toStdString();
    }
}

TEST(AppFolders, ProductNames)
{
    // Plain concatenation gives the folder name, so the suffix has to bring its own leading space.
    EXPECT_EQ(ProductName, QStringLiteral("Korvex Pendrel"));
    EXPECT_EQ(ProductName + OfficeFolderSuffix, QStringLiteral("Korvex Pendrel OE"));
}

} // namespace

// The edition test: the marker file decides during start-up, the kept
// answer holds afterwards.

#include "foundation/edition/edition.h"
#include "platform/shellfolders/shellfolders.h"

#include "foundation/programstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace pendrel;

namespace {

// The tests steer the edition test through global state: the start-up flag, the kept answer and
// the program folder, which points at a temporary folder of the fixture's own. SetUp and TearDown
// put the flag and the answer back to false, so no test sees what another decided. The hook
// records the menu calls in order.
class Edition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        StartupInProgress = false;
        CachedOfficeEdition = false;
        setProgramFolder(mFolder.path());
        setEditCustomMenuHook([this](bool visible) { mMenuCalls.push_back(visible); });
    }

    void TearDown() override
    {
        StartupInProgress = false;
        CachedOfficeEdition = false;
        setProgramFolder(QString());
        // The hook captures this fixture's address, so it has to go before the fixture does.
        setEditCustomMenuHook({});
    }

    // Leaves an empty file, since the marker counts by its name alone. A failed ASSERT leaves only
    // this helper, and the test goes on.
    void putFile(const QString& name)
    {
        QFile file(mFolder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir mFolder;
    std::vector<bool> mMenuCalls;
};

} // namespace

TEST_F(Edition, MarkerNameMatchesInAnyLetterCase)
{
    struct Case
    {
        const char* fileName;
        bool office;
    };
    const Case cases[] = {
        {"oe.INI", true},
        {"OE.ini", true},
        {"oe.ini", true},
        {"Oe.Ini", true},
        {"oe.ini.bak", false},
        {"xoe.ini", false},
        {"oe", false},
    };
    for (const Case& c : cases) {
        // Each name gets a fresh folder; a marker left by an earlier row would make the later ones
        // true.
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QFile file(folder.filePath(QString::fromLatin1(c.fileName)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        setProgramFolder(folder.path());
        StartupInProgress = true;
        EXPECT_EQ(IsThisOfficeEdition(), c.office) << c.fileName;
        // A false answer is kept as well: the row "oe.ini.bak" has to turn the true kept by
        // "Oe.Ini" back to false.
        EXPECT_EQ(CachedOfficeEdition, c.office) << c.fileName;
    }
}

TEST_F(Edition, FolderNamedLikeTheMarkerIsNoMarker)
{
    ASSERT_TRUE(QDir(mFolder.path()).mkdir(QStringLiteral("oe.INI")));
    StartupInProgress = true;
    EXPECT_FALSE(IsThisOfficeEdition());
}

TEST_F(Edition, TestedAtEveryCallDuringStartupAndKeptAfterIt)
{
    StartupInProgress = true;
    EXPECT_FALSE(IsThisOfficeEdition());
    putFile(QStringLiteral("oe.INI"));
    // The file made since the last call is seen, so the kept false is not used while start-up
    // lasts.
    EXPECT_TRUE(IsThisOfficeEdition());
    StartupInProgress = false;

    // Removing the marker after start-up changes nothing.
    ASSERT_TRUE(QFile::remove(mFolder.filePath(QStringLiteral("oe.INI"))));
    EXPECT_TRUE(IsThisOfficeEdition());
    EXPECT_TRUE(IsThisOfficeEdition());

    // Nor does adding it back to a Home start.
    StartupInProgress = true;
    // A new start-up looks at the folder again, and the kept true gives way to false.
    EXPECT_FALSE(IsThisOfficeEdition());
    StartupInProgress = false;
    putFile(QStringLiteral("oe.INI"));
    EXPECT_FALSE(IsThisOfficeEdition());
}

TEST_F(Edition, FalseBeforeStartupEvenInOfficeFolder)
{
    putFile(QStringLiteral("oe.INI"));
    // With the flag off the folder does not count: the answer is the false that SetUp stored.
    EXPECT_FALSE(IsThisOfficeEdition());
    EXPECT_TRUE(mMenuCalls.empty());
}

TEST_F(Edition, MenuItemShownOrHiddenOnlyDuringStartup)
{
    StartupInProgress = true;
    IsThisOfficeEdition();
    putFile(QStringLiteral("oe.INI"));
    IsThisOfficeEdition();
    StartupInProgress = false;
    IsThisOfficeEdition();
    // Three calls leave two entries: false without the marker, true with it, and nothing for the
    // call after start-up.
    EXPECT_EQ(mMenuCalls, (std::vector<bool>{false, true}));
}

TEST_F(Edition, ProgramFolderNotCurrentFolder)
{
    // The default folder is the test program's own, which holds no marker;
    // a marker in the current folder must not count.
    setProgramFolder(QString());
    putFile(QStringLiteral("oe.INI"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(mFolder.path()));
    StartupInProgress = true;
    const bool office = IsThisOfficeEdition();
    StartupInProgress = false;
    // The current folder belongs to the whole process and must not stay inside a folder that is
    // about to be deleted.
    QDir::setCurrent(previous);
    EXPECT_FALSE(office);
}

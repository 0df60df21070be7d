// Where the Office edition's main database lies (text option 12 and its
// placeholder) and how a missing image database is put back.

#include "data/datastate.h"
#include "data/folders/databasefolders.h"
#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/files/appfolders.h"
#include "foundation/options/databases.h"
#include "foundation/options/options.h"
#include "foundation/programstate.h"
#include "platform/dao/database.h"
#include "platform/shellfolders/shellfolders.h"
#include "tests/support/printers.h"
#include "tests/support/scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

using test::scriptedPrompts;

// Option 12 as stored, and the location it gives with DataFolder
// "/home/user/Data/" and AllUserAppData "/srv/shared".
struct LocationCase
{
    const char* stored;   // nullptr: no row for option 12
    const char* expected;
};

// The first three rows fall back to DataFolder: no row, an empty text and blanks alone count as
// the same. Blanks around a path are cut, but a path that names the file itself comes back whole,
// with no slash added. In the last row both placeholders are replaced, and the double slash this
// gives is not folded into one.
const LocationCase kLocations[] = {
    {nullptr, "/home/user/Data/"},
    {"", "/home/user/Data/"},
    {"    ", "/home/user/Data/"},
    {"  /mnt/office/pendrel/  ", "/mnt/office/pendrel/"},
    {"/mnt/office/pendrel/qlnpnd.mdb", "/mnt/office/pendrel/qlnpnd.mdb"},
    {"<AllUserAppData>/Quillon Software/Korvex Pendrel OE/Data/",
     "/srv/shared/Quillon Software/Korvex Pendrel OE/Data/"},
    // Stored by older versions with backslashes.
    {"<AllUserAppData>\\Quillon Software\\Data\\", "/srv/shared/Quillon Software/Data/"},
    // Only the placeholder in its own letter case is replaced.
    {"<allUserAppData>/Data/", "<allUserAppData>/Data/"},
    {"<AllUserAppData>/a/<AllUserAppData>/", "/srv/shared/a//srv/shared/"},
};

// The location depends on global variables, so each case sets all of them anew. The test framework
// builds a new fixture per case, which gives each its own folder and options file.
class OfficeDatabaseLocation : public ::testing::TestWithParam<LocationCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        // The options database has to be open with its tables in place before the test body stores
        // option 12 in it.
        OptionsDatabase = dao::Database::create(mDir.filePath(u"options.mdb"_s));
        schema::createOptionsDatabase(OptionsDatabase);
        CachedOfficeEdition = true;
        DataFolder = u"/home/user/Data/"_s;
        AllUserAppData = u"/srv/shared"_s;
    }
    void TearDown() override
    {
        // The globals outlive the fixture, so the database is closed here, before mDir goes and
        // deletes the file under it.
        OptionsDatabase.close();
        CachedOfficeEdition = false;
        DataFolder.clear();
        AllUserAppData.clear();
    }

    QTemporaryDir mDir;
};

TEST_P(OfficeDatabaseLocation, ComesFromOption12OrTheDataFolder)
{
    const LocationCase& c = GetParam();
    // With nullptr nothing is stored, which keeps the missing row apart from the row that holds an
    // empty text.
    if (c.stored != nullptr)
        SetSOption(12, QString::fromUtf8(c.stored));
    EXPECT_EQ(GetOfficeEditionDatabaseLocation(), QString::fromUtf8(c.expected));
    // The stored option itself is left as it was.
    if (c.stored != nullptr) {
        // Trimming, slash turning and replacement apply to the returned text only: "
        // /mnt/office/pendrel/  " is read back with its blanks.
        EXPECT_EQ(GetSOption(12), QString::fromUtf8(c.stored));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OfficeDatabaseLocation, ::testing::ValuesIn(kLocations));

// The image database beside the main database, and the two places a missing
// one is put back from.
class ImagesDatabase : public ::testing::Test
{
protected:
    // Only folders are made here and no image file, so a test that writes nothing starts with the
    // image database missing everywhere.
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        for (const char* folder : {"program/data", "appdata/Korvex Pendrel/Backups", "main"})
            QDir(mRoot.path()).mkpath(QString::fromLatin1(folder));
        setProgramFolder(mRoot.filePath(u"program"_s));
        setShellFolderPath(CSIDL_APPDATA, mRoot.filePath(u"appdata"_s));
        AppSubFolder = ProductName;
        // Only the path is set. The main database itself is never created, as its folder is all
        // these tests need.
        MainDatabasePath = mRoot.filePath(u"main/qlnpnd.mdb"_s);
        // The hook captures this fixture, so TearDown has to replace it before the fixture is
        // destroyed.
        setShutDownHook([this] { ++mShutDowns; });
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        setShellFolderPath(CSIDL_APPDATA, QString());
        setShutDownHook({});
        AppSubFolder.clear();
        MainDatabasePath.clear();
    }

    // The folder must exist already. A failed ASSERT leaves only this helper, and the calling test
    // runs on.
    void write(const QString& relative, const QByteArray& content)
    {
        QFile file(mRoot.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read(const QString& path)
    {
        QFile file(path);
        // The marker text keeps a file that can't be opened apart from an empty one, and equals
        // none of the expected contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir mRoot;
    int mShutDowns = 0;
};

// Which copies exist, and which one the image database holds afterwards.
struct ImagesCase
{
    const char* name;
    bool beside;
    bool backup;
    bool program;
    // Each copy is written with the name of its place as content, so reading the result back tells
    // which copy was used.
    const char* expected;
};

TEST_F(ImagesDatabase, IsTakenFromTheFirstPlaceThatHasIt)
{
    const ImagesCase cases[] = {
        {"beside the main database", true, true, true, "beside"},
        {"from the automatic backup", false, true, true, "backup"},
        {"from the program's data folder", false, false, true, "program"},
    };
    for (const ImagesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one folder, and the call in one case leaves main/Images.mdb behind.
        // Without this removal the next case would find that file beside the main database and
        // never reach the backup.
        for (const char* file : {"main/Images.mdb", "appdata/Korvex Pendrel/Backups/images.mdb",
                                 "program/data/images.mdb"})
            QFile::remove(mRoot.filePath(QString::fromLatin1(file)));
        if (c.beside)
            write(u"main/Images.mdb"_s, "beside");
        if (c.backup)
            write(u"appdata/Korvex Pendrel/Backups/images.mdb"_s, "backup");
        if (c.program)
            write(u"program/data/images.mdb"_s, "program");

        const QString path = GetImagesDatabase();
        // The name is always Images.mdb with a capital I, although both source copies are written
        // in small letters.
        EXPECT_EQ(path, mRoot.filePath(u"main/Images.mdb"_s));
        EXPECT_EQ(read(path), QByteArray(c.expected));
    }
    EXPECT_EQ(mShutDowns, 0);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
}

TEST_F(ImagesDatabase, FoundBesideTheMainDatabaseInAnyLetterCase)
{
    write(u"main/IMAGES.MDB"_s, "beside");
    write(u"program/data/images.mdb"_s, "program");
    EXPECT_EQ(GetImagesDatabase(), mRoot.filePath(u"main/IMAGES.MDB"_s));
    // On a case-sensitive file system the two names are separate files, so this shows that no
    // second copy was put down from the program's folder.
    EXPECT_FALSE(QFile::exists(mRoot.filePath(u"main/Images.mdb"_s)));
}

TEST_F(ImagesDatabase, MissingEverywhereEndsTheProgram)
{
    // The answer is queued first, because the message box is asked for inside the call below.
    scriptedPrompts().answer(vbOK);
    EXPECT_EQ(GetImagesDatabase(), QString());
    // A fatal check, since first() needs a list that is not empty.
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    const auto& box = scriptedPrompts().asked.first();
    EXPECT_EQ(box.title, u"Image Database not found"_s);
    EXPECT_EQ(box.text, u"The Images.mdb file could not be located.  Please re-install Korvex Pendrel."_s);
    EXPECT_EQ(box.style, vbOKOnly | vbCritical);
    EXPECT_EQ(mShutDowns, 1);
    EXPECT_FALSE(QFile::exists(mRoot.filePath(u"main/Images.mdb"_s)));
}

} // namespace
} // namespace pendrel

// A damaged legacy Jet file at start, as the main database and as the options
// database: the opening's own message, the file left as it was, nothing else
// left behind, and a normal start once the file is moved away. So too for a
// file that reads through whole but cannot be converted.

#include "data/tests/setupfixture.h"
#include "data/legacy/jetconversion.h"
#include "data/startup/setup.h"
#include "platform/errors/apperror.h"
#include "platform/jet/jetfilecopy.h"
#include "tests/support/damagedjet.h"
#include "tests/support/sandbox.h"

#include <gtest/gtest.h>

namespace pendrel {
namespace {

using test::scriptedPrompts;

class DamagedLegacyFileAtStart : public SetupTest,
                                 public ::testing::WithParamInterface<test::DamagedJetCopy>
{
protected:
    // The data folder's files, without the journals of the open options.
    QStringList dataFiles() const
    {
        QStringList names = QDir(dataFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.removeIf([](const QString& name) {
            return name.startsWith(u"options.mdb-"_s, Qt::CaseInsensitive);
        });
        return names;
    }

    // Starts with the damaged file at `name` in the data folder twice (the
    // second start finds nothing the first one left), expecting one message
    // titled `title` each time and the data folder to hold `files`; then
    // starts normally once the file is gone.
    void startWithDamagedFile(const QString& name, const QString& title, const QStringList& files)
    {
        SCOPED_TRACE(GetParam().damage);
        shipStartingFiles();
        QDir().mkpath(dataFolder() + u"Backup"_s);
        const QString path = dataFolder() + name;
        test::writeDamagedJetCopy(GetParam(), path);
        const QByteArray damaged = test::fileBytes(path);

        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            scriptedPrompts().asked.clear();
            scriptedPrompts().answer(vbOK);
            mShutDowns = 0;
            ShuttingDown = false;

            pendrel::Setup();

            EXPECT_EQ(titlesAsked(), QStringList{title});
            EXPECT_EQ(mShutDowns, 1);
            EXPECT_FALSE(MainDatabase.isOpen());
            EXPECT_EQ(test::fileBytes(path), damaged) << "the file is left as it was";
            EXPECT_EQ(dataFiles(), files);
            EXPECT_TRUE(QDir(dataFolder() + u"Backup"_s).isEmpty());
            MainDatabase.close();
            OptionsDatabase.close();
        }

        QFile::remove(path);
        scriptedPrompts().asked.clear();
        mShutDowns = 0;
        ShuttingDown = false;
        pendrel::Setup();
        EXPECT_TRUE(scriptedPrompts().asked.isEmpty());
        EXPECT_EQ(mShutDowns, 0);
        EXPECT_TRUE(OptionsDatabase.isOpen());
        EXPECT_TRUE(MainDatabase.isOpen());
    }
};

TEST_P(DamagedLegacyFileAtStart, AsTheMainDatabase)
{
    startWithDamagedFile(u"qlnpnd.mdb"_s, u"Invalid Database"_s,
                         {u"Backup"_s, u"options.mdb"_s, u"qlnpnd.mdb"_s});
}

TEST_P(DamagedLegacyFileAtStart, AsTheOptionsDatabase)
{
    startWithDamagedFile(u"options.mdb"_s, u"Invalid Options Database"_s,
                         {u"Backup"_s, u"options.mdb"_s});
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedLegacyFileAtStart,
                         ::testing::ValuesIn(test::damagedJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

INSTANTIATE_TEST_SUITE_P(Unconvertible, DamagedLegacyFileAtStart,
                         ::testing::ValuesIn(test::unconvertibleJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

// The copies above that cannot be converted pass the start's check, which
// reads all of a file: only the conversion finds what is wrong with them.
TEST(UnconvertibleLegacyFiles, PassTheCheckAndFailTheConversion)
{
    QTemporaryDir dir;
    for (const test::DamagedJetCopy& copy : test::unconvertibleJetCopies()) {
        SCOPED_TRACE(copy.damage);
        const QString path = dir.filePath(u"legacy.mdb"_s);
        test::writeDamagedJetCopy(copy, path);
        EXPECT_NO_THROW(checkJetFile(path));
        int error = 0;
        try {
            convertJetDatabase(path, dir.filePath(u"converted.mdb"_s));
        } catch (const AppError& raised) {
            error = raised.number();
        }
        EXPECT_TRUE(error == 3259 || error == kDamagedJetFile) << error;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"legacy.mdb"_s});
    }
}

} // namespace
} // namespace pendrel

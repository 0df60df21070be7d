// What runs at the end of the program once its databases are closed: not
// what is still queued, and nothing that reads the database file.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "exchange/backup/autobackup.h"
#include "foundation/common/isloaded.h"
#include "foundation/options/options.h"
#include "shell/programwiring.h"
#include "shell/shellhooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The files this process holds open whose path is `path`.
int openDescriptorsOf(const QString& path)
{
    const QString wanted = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir descriptors(u"/proc/self/fd"_s);
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::AllEntries | QDir::System))
        if (entry.isSymLink() && entry.symLinkTarget() == wanted)
            ++count;
    return count;
}

class EndOfTheRun : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
    }

    void TearDown() override
    {
        setAutoBackupHook([] { AutoBackup(); });
        ShellTest::TearDown();
    }
};

// What falls due or is queued as the databases close (a timer, a window's
// queued call, a click that came late) waits: the end's last steps, the
// automatic backup and its log lines among them, run without it.
TEST_P(EndOfTheRun, NothingQueuedRunsOnceTheDatabasesAreClosed)
{
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    bool ending = true;
    QStringList ranDuringTheEnd;
    bool backedUp = false;
    setAutoBackupHook([&] {
        EXPECT_FALSE(MainDatabase.isOpen());
        QTimer::singleShot(0, [&] {
            if (ending)
                ranDuringTheEnd << u"timer"_s;
        });
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                if (ending)
                    ranDuringTheEnd << u"queued call"_s;
            },
            Qt::QueuedConnection);
        AutoBackup();
        backedUp = true;
    });
    EXPECT_TRUE(shutDown());
    ending = false;
    QCoreApplication::processEvents();
    EXPECT_TRUE(backedUp);
    EXPECT_EQ(ranDuringTheEnd, QStringList());
}

// A report left open at the end reads its rows through a connection of its
// own, page by page as the viewer lays them out: the report lets go of it as
// its window goes, so that nothing reads the file once the program has
// closed its databases, and the program starts again on it at once (in the
// Office edition a connection left behind holds the file as another user's).
TEST_P(EndOfTheRun, AReportOpenAtTheEndLetsGoOfTheDatabaseFile)
{
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    MainDatabase.execute(
        u"with recursive n(i) as (select 1000 union all select i + 1 from n where i < 6000) "
        "insert into Roof (RoofNumber, RoofName, sortName, LastName) "
        "select i, 'Lee' || i, 'Lee' || i, 'Lee' || i from n"_s);
    SetNOption(903, 0);   // no report hint
    const QString mainPath = MainDatabase.path();
    main->mnuAddress_Click();
    ASSERT_TRUE(IsLoaded(u"frmAddressRpt"_s));
    ASSERT_GT(openDescriptorsOf(mainPath), 1) << "the report reads through no connection of its own";

    EXPECT_TRUE(shutDown());
    EXPECT_EQ(openDescriptorsOf(mainPath), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(openDescriptorsOf(mainPath), 0);

    setProgramEnding(false);
    ShuttingDown = false;
    Forms::clear();
    EXPECT_TRUE(start()->isFormLoaded());
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(shutDown());
}

// A run whose image library is gone, with no copy left to put back, ends
// once: the automatic backup at the end is told it is missing and goes on,
// rather than asking the ending, already under way, to begin again.
TEST_P(EndOfTheRun, AnImageLibraryMissingEverywhereEndsTheRunOnce)
{
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    const QString folder = QFileInfo(MainDatabase.path()).absolutePath();
    for (const QString& name : QDir(folder).entryList({u"images.mdb"_s}, QDir::Files))
        ASSERT_TRUE(QFile::remove(QDir(folder).filePath(name)));
    ASSERT_TRUE(QFile::remove(at(u"program/data/images.mdb"_s)));
    scriptedPrompts().asked.clear();
    int backups = 0;
    setAutoBackupHook([&] {
        ++backups;
        AutoBackup();
    });

    EXPECT_TRUE(shutDown());
    EXPECT_EQ(backups, 1);
    EXPECT_TRUE(scriptedPrompts().asked.isEmpty())
        << scriptedPrompts().asked.value(0).title.toStdString();
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_TRUE(QFile::exists(automaticBackupPath(1)));
}

INSTANTIATE_TEST_SUITE_P(Editions, EndOfTheRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

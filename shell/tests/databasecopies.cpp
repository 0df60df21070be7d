// The copies the program makes of a database file while another program
// keeps its last saves in the log beside it: the Office edition's first start
// taking in the Home edition's file, Browse for new Database Location, File >
// Back Up and the backup onto a CD, each through the program's own windows as
// its start wires them. Every household that program saved is in the copy.

#include "shell/tests/shellfixture.h"

#include "data/schema/startingfiles.h"
#include "exchange/backup/backuprestore.h"
#include "exchange/cd/cdbackup.h"
#include "foundation/files/folders.h"
#include "platform/dao/recordset.h"
#include "platform/forms/formcatalog.h"
#include "shell/addressbookhost.h"
#include "shell/frmoptions.h"
#include "shell/programwiring.h"
#include "shell/shellhooks.h"
#include "tests/support/childprocess.h"
#include "tests/support/killedwriter.h"

#include <QAction>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

// The households the other program saves, numbered on from the first.
constexpr int kSaved = 25;
constexpr int kFirstSaved = 5001;

// Saves kSaved households into the database, one save each, in the log
// (the file in WAL mode, as the Home edition keeps it).
bool saveHouseholds(dao::Database& db)
{
    for (int n = kFirstSaved; n < kFirstSaved + kSaved; ++n)
        db.execute(u"insert into Roof (RoofNumber, RoofName, SortName) values (?, ?, ?)"_s,
                   {n, u"Saved %1"_s.arg(n), u"Saved %1"_s.arg(n)});
    return QFileInfo(db.path() + u"-wal"_s).size() > 0;
}

// The households a database file holds, read as a file of its own.
qint64 householdsIn(const QString& path)
{
    dao::Database db(path, {.untouched = true});
    dao::Recordset rs =
        db.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot);
    return rs.field(u"n"_s).toLongLong();
}

// The program as its start wires it, with a folder for what it copies to.
class ProgramCopies : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
    }

    void TearDown() override
    {
        shutDown();
        setFolderChooser({});
        setCdWriterScan({});
        setCdBackupTarget({});
        FormCatalog::clear();
        registerAddressBook(true, {});
        registerAddressBook(false, {});
        setDataViewerHook({});
        ShellTest::TearDown();
    }

public:
    QTemporaryDir media;
};

// One way the program copies the database: in which edition, and how, given
// the running program; it gives the file that holds the copy.
struct CopyWay
{
    const char* name;
    bool office;
    std::function<QString(ProgramCopies&, frmMDI*)> copy;
};

void PrintTo(const CopyWay& way, std::ostream* out)
{
    *out << way.name;
}

class DatabaseCopies : public ProgramCopies, public ::testing::WithParamInterface<CopyWay>
{
};

// The other program has the main database open and keeps its saves in the
// log; the program starts on it, and the copy is made.
TEST_P(DatabaseCopies, TheCopyHoldsTheSavesStillInTheLog)
{
    const CopyWay& way = GetParam();
    useEdition(way.office);
    ASSERT_TRUE(start()->isFormLoaded());
    const QString database = MainDatabasePath;
    ASSERT_TRUE(shutDown());
    const qint64 before = householdsIn(database);

    std::unique_ptr<dao::Database> other;
    const HoldingChild otherProgram([&] {
        other = std::make_unique<dao::Database>(database);
        return saveHouseholds(*other);
    });
    ASSERT_TRUE(otherProgram.holding());

    setProgramEnding(false);
    ShuttingDown = false;
    Forms::clear();
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    scriptedPrompts().asked.clear();

    const QString copy = way.copy(*this, main);

    ASSERT_TRUE(QFileInfo::exists(copy)) << qPrintable(copy);
    EXPECT_EQ(householdsIn(copy), before + kSaved);
}

const CopyWay kWays[] = {
    {"BrowseForNewDatabaseLocation", true,
     [](ProgramCopies& test, frmMDI*) {
         const QString folder = test.media.filePath(u"moved"_s);
         QDir().mkpath(folder);
         setFolderChooser([folder](QWidget*) { return folder; });
         auto* dialog = Forms::create<frmOptions>();
         dialog->show();
         dialog->btnBrowse_Click();
         EXPECT_EQ(MainDatabasePath, folder + u"/qlnpnd.mdb"_s);
         return folder + u"/qlnpnd.mdb"_s;
     }},
    {"BackUp", false,
     [](ProgramCopies& test, frmMDI* main) {
         const QString path = test.media.filePath(u"Backup.pnd"_s);
         scriptedPrompts().answerFile(path);
         scriptedPrompts().answer(vbNo);
         main->menuItem(u"mnuBackUp"_s)->trigger();
         EXPECT_EQ(scriptedPrompts().asked.value(1).title, u"Back Up Complete"_s);
         return path;
     }},
    {"BackUpOntoACd", false,
     [](ProgramCopies& test, frmMDI* main) {
         const QString image = test.media.filePath(u"disc.iso"_s);
         setCdWriterScan([image] {
             return QList<cdburn::Writer>{{u"Test"_s, u"Image"_s, u"stdio:"_s + image}};
         });
         installCdBackup();
         scriptedPrompts().answerPlace(u"CD writer: Test Image (stdio:"_s + image + u')',
                                       DataFolder + u"backup/qlnpnd.mdb"_s);
         scriptedPrompts().answer(vbNo);
         main->menuItem(u"mnuBackUp"_s)->trigger();
         EXPECT_EQ(scriptedPrompts().asked.value(1).title, u"Back Up Complete"_s);
         const QString extracted = test.media.filePath(u"fromdisc.mdb"_s);
         QProcess::execute(u"xorriso"_s, {u"-osirrox"_s, u"on"_s, u"-indev"_s, image, u"-extract"_s,
                                          u"/qlnpnd.mdb"_s, extracted});
         return extracted;
     }},
};

INSTANTIATE_TEST_SUITE_P(Ways, DatabaseCopies, ::testing::ValuesIn(kWays),
                         [](const auto& info) { return std::string(info.param.name); });

// Another user's program was killed in the middle of a save and left its
// journal beside the shared file; the copy takes the committed state, as
// any reader does, and no raw box comes up.
class CopiesPastAKilledSave : public ProgramCopies,
                              public ::testing::WithParamInterface<CopyWay>
{
};

TEST_P(CopiesPastAKilledSave, TheCopyHoldsTheCommittedState)
{
    const CopyWay& way = GetParam();
    useEdition(way.office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    const qint64 before = householdsIn(MainDatabasePath);
    ASSERT_TRUE(killWriterMidSave(
        MainDatabasePath,
        "with recursive n(i) as (select 5001 union all select i + 1 from n where i < 5025) "
        "insert into Roof (RoofNumber, RoofName, SortName) select i, 'Saved ' || i, 'Saved ' || i "
        "from n",
        "with recursive n(i) as (select 6001 union all select i + 1 from n where i < 9000) "
        "insert into Roof (RoofNumber, RoofName, SortName, Notes) "
        "select i, 'Unsaved ' || i, 'Unsaved ' || i, printf('%.300c', 'u') from n"));
    scriptedPrompts().asked.clear();

    const QString copy = way.copy(*this, main);

    ASSERT_TRUE(QFileInfo::exists(copy)) << qPrintable(copy);
    EXPECT_EQ(householdsIn(copy), before + 25);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_EQ(householdsIn(MainDatabasePath), before + 25);
}

INSTANTIATE_TEST_SUITE_P(Ways, CopiesPastAKilledSave,
                         ::testing::Values(CopyWay{"BrowseForNewDatabaseLocation", true,
                                                   kWays[0].copy},
                                           CopyWay{"BackUp", true, kWays[1].copy}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Home edition's program ended without putting its last saves from the
// log into its file; the Office edition's first start takes the file in, and
// every household is there.
TEST_F(ProgramCopies, TheOfficeFirstStartTakesInTheHomeSavesStillInTheLog)
{
    const QString home = at(u"documents/"_s + ProductName + u"/Data/qlnpnd.mdb"_s);
    QDir().mkpath(QFileInfo(home).absolutePath());
    schema::writeStartingMainDatabase(home);
    const qint64 before = householdsIn(home);
    const int saved = runWithin(60, [&] {
        // Never closed: the child ends as a program that is killed, and
        // nothing puts the log into the file.
        auto* homeProgram = new dao::Database(home);
        return saveHouseholds(*homeProgram) ? 0 : 1;
    });
    ASSERT_EQ(saved, 0);
    ASSERT_GT(QFileInfo(home + u"-wal"_s).size(), 0) << "the saves are in the log alone";

    useEdition(true);
    scriptedPrompts().answer(vbYes);
    ASSERT_TRUE(start()->isFormLoaded());

    ASSERT_EQ(scriptedPrompts().asked.value(0).title, u"Confirm Database Copy"_s);
    dao::Recordset rs = MainDatabase.openRecordset(u"select count(*) as n from Roof"_s,
                                                   dao::RecordsetType::Snapshot);
    EXPECT_EQ(rs.field(u"n"_s).toLongLong(), before + kSaved);
}

} // namespace
} // namespace pendrel::test

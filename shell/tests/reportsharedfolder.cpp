// An Office address or detail report paging through 100,000 households of a
// database that two accounts share in a folder (rollback journal), while
// the other account saves households one every 100 ms, or imports: the
// saves go through at once and the import stores every record. Each account
// is a process of its own, working through the program's own code.

#include "addressbook/office/officerecords.h"
#include "data/datastate.h"
#include "data/opening/mainopenoptions.h"
#include "data/schema/schema.h"
#include "exchange/import/recordimporter.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "foundation/programstate.h"
#include "foundation/shellstate.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/transactionguard.h"
#include "platform/errors/apperror.h"
#include "platform/printer/printer.h"
#include "platform/printer/recordingprinter.h"
#include "platform/report/reportdesign.h"
#include "platform/report/reportrenderer.h"
#include "reports/addressreports/addressreportbuild.h"
#include "reports/designs/addressdesigns.h"
#include "reports/designs/designinstances.h"
#include "shell/startuprepair.h"
#include "tests/support/childprocess.h"
#include "tests/support/shareddatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include <sys/mman.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

constexpr int kBook = 100000;
constexpr int kImported = 40000;
constexpr int kMostSaves = 1000;
// A save is a moment's write; one that waited for the report's paging would
// wait seconds and then fail. The bound is loose for a loaded machine: the
// figure itself is the benchmark's.
constexpr qint64 kLongestSaveMs = 500 * 3;
constexpr auto kPatience = std::chrono::seconds(240);

using Clock = std::chrono::steady_clock;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// What the accounts' processes tell the test, in memory they share.
struct Shared
{
    struct Save
    {
        qint64 begun = 0;
        qint64 ended = 0;
        qint64 rowsBefore = 0;   // the rows the report had laid out as the save began
        qint64 rowsAfter = 0;    // and as it ended
        int report = 0;          // the report paging then: 1 address, 2 detail
        int error = 0;           // the error the save met, 0 none
    };
    std::atomic<int> report{0};          // paging: 0 not yet, 1 address, 2 detail
    std::atomic<qint64> rows{0};         // rows laid out, both reports together
    std::atomic<bool> paged{false};      // the pager is through
    std::atomic<int> pagerFailed{0};
    std::atomic<int> saveCount{0};
    Save saves[kMostSaves];
    // The import.
    std::atomic<int> importRow{0};
    qint64 rowsAtImportStart = -1;
    qint64 rowsAtImportEnd = -1;
    int importRowWhenPaged = -1;   // the import's record as the paging ended
    qint64 longestRecordMs = -1;   // the longest the import took over one record
    bool importWhole = false;
    int counted = -1;
    int notImported = -1;
    int stored = -1;
};

qint64 number(dao::Database& db, const QString& sql, const QList<dao::Value>& params = {})
{
    dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot, params);
    return rs.eof() || rs.field(u"n"_s).isNull() ? 0 : rs.field(u"n"_s).toLongLong();
}

PrinterPaper letter()
{
    PrinterPaper paper;
    paper.number = 1;
    paper.name = u"Letter"_s;
    paper.tenthsMm = QSize(2159, 2794);
    return paper;
}

// The report's view without a window: the pager lays the pages out itself,
// as the viewer does between the window's events.
class NoView : public AddressReportView
{
public:
    void setCaption(const QString&) override {}
    void setHelpTopic(int) override {}
    void setBusy(bool) override {}
    void zoomViewer(int) override {}
    void maximize() override {}
    void viewReport(report::ReportDesign&) override {}
    void makeVisible() override {}
};

class OfficeReportSharedFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mRoot.isValid());
        mShared = static_cast<Shared*>(::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                              MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        ASSERT_NE(mShared, MAP_FAILED);
        new (mShared) Shared;
        makeSharedDatabase(folder(), database(), kBook);
        // Some households as an older program or an import left them, their
        // title and names Null: the report stores them as empty texts.
        dao::Database db(database(), mainDatabaseOpenOptions());
        db.execute(u"update Roof set Title = null, FirstName = null where RoofNumber % 7 = 0"_s);
    }

    void TearDown() override
    {
        if (mShared != MAP_FAILED && mShared)
            ::munmap(mShared, sizeof(Shared));
    }

    QString folder() const { return mRoot.filePath(u"shared"_s); }
    QString database() const { return folder() + u"/qlnpnd.mdb"_s; }

    void openMainDatabase()
    {
        CachedOfficeEdition = true;
        StartupInProgress = false;
        MainDatabase = dao::Database(database(), mainDatabaseOpenOptions());
        MainDatabasePath = database();
    }

    // One account shows the reports of the activities, one after the other,
    // every household selected, and pages each to its end.
    std::function<int()> pager(QList<QString> activities)
    {
        return [this, activities] {
            openMainDatabase();
            OptionsDatabase = dao::Database::create(folder() + u"/options-pager.mdb"_s);
            schema::createOptionsDatabase(OptionsDatabase);
            LoadSelections();
            auto device = std::make_shared<RecordingPrinter>();
            device->paperList = {letter()};
            installPrinters({device});
            printer().setPaperSize(1);
            printer().setOrientation(1);
            forgetDesignInstances();
            registerAddressDesigns();
            NoView view;
            int which = 0;
            for (const QString& activity : activities) {
                CurrentActivity = activity;
                report::ReportDesign* design = nullptr;
                RefreshOEReport(view, design);
                if (design == nullptr) {
                    mShared->pagerFailed = 1;
                    break;
                }
                report::ReportRenderer renderer(*design);
                mShared->report = ++which;
                while (renderer.layoutRows(32))
                    mShared->rows += 32;
            }
            mShared->importRowWhenPaged = mShared->importRow;
            mShared->paged = true;
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    void waitForPaging()
    {
        const Clock::time_point giveUp = Clock::now() + kPatience;
        while ((mShared->report == 0 || mShared->rows == 0) && !mShared->paged
               && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The other account saves a new household, as the address book stores
    // it, every 100 ms while the reports page.
    std::function<int()> saver()
    {
        return [this] {
            openMainDatabase();
            waitForPaging();
            const Clock::time_point giveUp = Clock::now() + kPatience;
            while (!mShared->paged && Clock::now() < giveUp && mShared->saveCount < kMostSaves) {
                Shared::Save save;
                save.report = mShared->report;
                save.rowsBefore = mShared->rows;
                save.begun = nowMs();
                const QString name = u"Saved %1"_s.arg(mShared->saveCount + 1);
                try {
                    dao::TransactionGuard transaction(MainDatabase);
                    writeRoof(0, {{u"RoofName"_s, name}, {u"sortName"_s, name}});
                    transaction.commit();
                } catch (const AppError& error) {
                    save.error = error.number();
                }
                save.ended = nowMs();
                save.rowsAfter = mShared->rows;
                mShared->saves[mShared->saveCount] = save;
                ++mShared->saveCount;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    // The other account imports new listings while the report pages.
    std::function<int()> importer()
    {
        return [this] {
            openMainDatabase();
            waitForPaging();
            mShared->rowsAtImportStart = mShared->rows;
            ImportSeams seams;
            seams.askDuplicate = [](const QString&) { return u"add"_s; };
            seams.progress = [this](int32_t row, int32_t) { mShared->importRow = row; };
            // A record whose commit waited for the report's paging takes
            // seconds.
            qint64 longest = 0;
            qint64 last = nowMs();
            seams.yield = [&] {
                const qint64 now = nowMs();
                longest = std::max(longest, now - last);
                last = now;
            };
            ImportRun run(seams);
            for (int row = 1; row <= kImported && run.Status != importstatus::Cancel; ++row) {
                ImportRecord record;
                record.RoofName = u"Imported %1"_s.arg(row);
                record.sortName = record.RoofName;
                record.City = u"Shelbyville"_s;
                run.ImportPNDRecord(record, row, kImported);
            }
            mShared->importWhole = run.finish();
            mShared->longestRecordMs = std::max(longest, nowMs() - last);
            mShared->rowsAtImportEnd = mShared->rows;
            mShared->counted = run.Counts.Imported;
            mShared->notImported = int(run.NotImported);
            mShared->stored = int(number(
                MainDatabase, u"select count(*) as n from Roof where City = 'Shelbyville'"_s));
            return ::testing::Test::HasFailure() ? 1 : 0;
        };
    }

    // What the file holds is whole, and the report stored no Null names.
    void expectWholeFile()
    {
        dao::Database db(database(), mainDatabaseOpenOptions());
        QStringList problems;
        EXPECT_TRUE(db.integrityCheck(&problems)) << problems.join(u"; "_s).toStdString();
        EXPECT_EQ(number(db, u"select count(*) as n from Roof where RoofNumber <= ? and"
                             " (Title is null or FirstName is null)"_s,
                         {kBook}),
                  0);
    }

    QTemporaryDir mRoot;
    Shared* mShared = nullptr;
};

TEST_F(OfficeReportSharedFolder, AnotherAccountsSavesGoThroughWhileTheReportsPage)
{
    AccountChild pages(folder(), kAlice, pager({u"A"_s, u"D"_s}));
    AccountChild saves(folder(), kBob, saver());
    EXPECT_EQ(pages.result(), 0);
    EXPECT_EQ(saves.result(), 0);
    EXPECT_EQ(mShared->pagerFailed.load(), 0);
    EXPECT_GE(mShared->rows.load(), 2 * kBook);

    qint64 longest = 0;
    int overlapped[3] = {0, 0, 0};
    for (int i = 0; i < mShared->saveCount; ++i) {
        const Shared::Save& save = mShared->saves[i];
        EXPECT_EQ(save.error, 0) << "save " << i + 1;
        longest = std::max(longest, save.ended - save.begun);
        // The report laid out rows while the save was under way.
        if (save.rowsAfter > save.rowsBefore)
            ++overlapped[save.report];
    }
    EXPECT_LT(longest, kLongestSaveMs);
    EXPECT_GE(overlapped[1], 3) << "saves while the address report paged";
    EXPECT_GE(overlapped[2], 3) << "saves while the detail report paged";
    RecordProperty("longest_save_ms", int(longest));

    dao::Database db(database(), mainDatabaseOpenOptions());
    EXPECT_EQ(number(db, u"select count(*) as n from Roof where RoofName like 'Saved %'"_s),
              mShared->saveCount.load());
    expectWholeFile();
}

TEST_F(OfficeReportSharedFolder, AnImportWhileTheDetailReportPagesStoresEveryRecord)
{
    AccountChild pages(folder(), kAlice, pager({u"D"_s}));
    AccountChild import(folder(), kBob, importer());
    EXPECT_EQ(pages.result(), 0);
    EXPECT_EQ(import.result(), 0);
    EXPECT_EQ(mShared->pagerFailed.load(), 0);

    // The report was paging when the import began and laid out rows while
    // it ran; the import wrote records before the paging ended.
    EXPECT_GT(mShared->rowsAtImportStart, 0);
    EXPECT_GT(mShared->rowsAtImportEnd, mShared->rowsAtImportStart)
        << "the report did not page while the import ran";
    EXPECT_GT(mShared->importRowWhenPaged, 0) << "the import wrote nothing while the report paged";

    EXPECT_LT(mShared->longestRecordMs, kLongestSaveMs);
    RecordProperty("longest_record_ms", int(mShared->longestRecordMs));

    EXPECT_TRUE(mShared->importWhole);
    EXPECT_EQ(mShared->notImported, 0);
    EXPECT_EQ(mShared->counted, kImported);
    EXPECT_EQ(mShared->stored, kImported);
    expectWholeFile();
}

} // namespace
} // namespace pendrel::test

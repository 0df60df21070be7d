// The start-up of the main window in each edition, the address-type repair,
// and every way the run ends: what is saved and closed.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "data/schema/schema.h"
#include "exchange/backup/autobackup.h"
#include "foundation/common/isloaded.h"
#include "foundation/errors/steps.h"
#include "foundation/msgbox/msgbox2.h"
#include "platform/errors/apperror.h"
#include "platform/runtime/clock.h"
#include "shell/formunloading.h"
#include "shell/shellhooks.h"
#include "foundation/options/options.h"
#include "foundation/windows/mainwindowlimits.h"
#include "platform/dao/recordset.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "shell/frminit.h"
#include "shell/programversion.h"
#include "shell/startuprepair.h"
#include "tests/support/childprocess.h"
#include "tests/support/sandbox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

#include <sqlite3.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class StartUp : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    // Starts the program where the start is to end it; true when it ended.
    bool startEnds()
    {
        try {
            start();
        } catch (const ProgramEnd&) {
            return true;
        }
        return false;
    }

    // Clears what an ended run leaves, so that the program can start again.
    static void clearEndedRun()
    {
        setProgramEnding(false);
        ShuttingDown = false;
        StartupInProgress = false;
        Forms::clear();
    }

    // Answers the message that ends the start: OK, or Exit where the Office
    // edition asks how to go on from a main database it refused (it can
    // always offer another folder).
    static void answerEnding(const QString& title)
    {
        if (GetParam()
            && (title == u"Invalid Database"_s || title == u"Permission Needed"_s
                || title == u"Unknown Database Version"_s))
            scriptedPrompts().answer(u"Exit"_s);
        else
            scriptedPrompts().answer(vbOK);
    }

    // A first run of the edition, which puts both databases in place and
    // ends: their paths.
    std::pair<QString, QString> firstRun()
    {
        useEdition(GetParam());
        start();
        const std::pair<QString, QString> paths{MainDatabase.path(), OptionsDatabase.path()};
        EXPECT_TRUE(shutDown());
        clearEndedRun();
        return paths;
    }
};

TEST_P(StartUp, SetsEditionNamesTitleAndOpensBothDatabases)
{
    const bool office = GetParam();
    useEdition(office);
    frmMDI* main = start();

    ASSERT_TRUE(main->isFormLoaded());
    EXPECT_FALSE(StartupInProgress);
    EXPECT_EQ(AppSubFolder, office ? u"Korvex Pendrel OE"_s : u"Korvex Pendrel"_s);
    EXPECT_EQ(EditionCode, office ? u"pno"_s : u"pnd"_s);
    EXPECT_TRUE(HelpFilePath.endsWith(office ? u"help/pnohelp.idx"_s : u"help/pndhelp.idx"_s))
        << HelpFilePath.toStdString();
    EXPECT_EQ(main->windowTitle(),
              (office ? u"Korvex Pendrel Office Edition "_s : u"Korvex Pendrel "_s) + u"5.2.35"_s);
    EXPECT_TRUE(MainDatabase.isOpen());
    EXPECT_TRUE(OptionsDatabase.isOpen());
    EXPECT_EQ(main->menuItem(u"mnuEditCustom"_s)->isVisible(), office);
    EXPECT_FALSE(main->menuItem(u"mnuReportHelp"_s)->isVisible());
    EXPECT_TRUE(main->isVisible());
    // First start, nothing stored: full screen.
    EXPECT_TRUE(main->isMaximized());
    EXPECT_FALSE(IsLoaded(u"frmInit"_s));
    EXPECT_TRUE(IsLoaded(office ? u"frmAboutOE"_s : u"frmAbout"_s));
    // Every household and individual is selected for the reports.
    auto count = [](dao::Database& db, const QString& sql) {
        dao::Recordset rs = db.openRecordset(sql, dao::RecordsetType::Snapshot);
        return rs.field(u"n"_s).toLongLong();
    };
    EXPECT_GT(count(MainDatabase, u"select count(*) as n from Roof"_s), 0);
    EXPECT_EQ(count(OptionsDatabase, u"select count(*) as n from RoofSelections"_s),
              count(MainDatabase, u"select count(*) as n from Roof"_s));
    EXPECT_EQ(count(OptionsDatabase, u"select count(*) as n from PersonSelections"_s),
              count(MainDatabase, u"select count(*) as n from Person where PersonNumber > 0"_s));
    EXPECT_TRUE(shutDown());
}

TEST_P(StartUp, ExitSavesStockAndGeometryAndClosesBothDatabases)
{
    const bool office = GetParam();
    useEdition(office);
    frmMDI* main = start();
    ASSERT_TRUE(main->isFormLoaded());
    CurrentStock = u"5160 - Address"_s;
    bool backedUp = false;
    setAutoBackupHook([&] {
        backedUp = true;
        // The backup runs once both databases are closed.
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_FALSE(OptionsDatabase.isOpen());
    });
    const QString optionsPath = OptionsDatabase.path();
    const QString mainPath = MainDatabase.path();

    bool ended = false;
    try {
        main->mnuExitProgram_Click();
    } catch (const ProgramEnd&) {
        ended = true;
    }
    setAutoBackupHook({});
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ShuttingDown);
    EXPECT_FALSE(ReturnToAddressBook);
    EXPECT_TRUE(backedUp);
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_FALSE(OptionsDatabase.isOpen());
    EXPECT_TRUE(Forms::loaded().isEmpty());

    // Reopen where the options live and read what the run left.
    MainDatabase = dao::Database(mainPath);
    OptionsDatabase = dao::Database(optionsPath);
    EXPECT_EQ(GetSOption(1), u"5160 - Address"_s);
    for (int option : {705, 706, 707, 708, 709})
        EXPECT_NE(GetNOption(option, -99), -99) << option;
    EXPECT_EQ(GetNOption(709, -99), 2);
    EXPECT_GT(GetNOption(707, 0), 0);
}

// A database that cannot be opened ends the start-up with the one message
// that says why: no procedure after it runs against a closed database, so
// no error report follows, and no window but the message is left.
TEST_P(StartUp, DatabaseThatCannotBeOpenedEndsTheStartWithOneMessage)
{
    const bool office = GetParam();
    useEdition(office);
    const QString data = at(u"documents/"_s) + (office ? u"Korvex Pendrel OE"_s : u"Korvex Pendrel"_s)
                         + u"/Data/"_s;
    const struct
    {
        const char* file;
        const char* title;
    } cases[] = {
        {"qlnpnd.mdb", "Invalid Database"},
        {"options.mdb", "Invalid Options Database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QDir(data).removeRecursively();
        QDir().mkpath(data);
        QFile file(data + QString::fromLatin1(c.file));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Name,Address\r\nSmith,Main Street\r\n");
        file.close();
        scriptedPrompts().asked.clear();
        answerEnding(QString::fromLatin1(c.title));

        EXPECT_TRUE(startEnds());
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, QString::fromLatin1(c.title));
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_FALSE(OptionsDatabase.isOpen());
        EXPECT_TRUE(Forms::loaded().isEmpty());
        clearEndedRun();
    }
}

// Holds a write transaction on a database file from another connection, as
// another user's save that does not end would, until it goes away.
class HeldWrite
{
public:
    explicit HeldWrite(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &mDb);
        sqlite3_busy_timeout(mDb, 5000);
        mHolding = sqlite3_exec(mDb, "BEGIN IMMEDIATE; CREATE TABLE heldbyanother (x);",
                                nullptr, nullptr, nullptr)
                   == SQLITE_OK;
    }
    ~HeldWrite()
    {
        sqlite3_exec(mDb, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(mDb);
    }
    bool holding() const { return mHolding; }

private:
    sqlite3* mDb = nullptr;
    bool mHolding = false;
};

// Another user's write on the options or the main database that outlasts
// every wait: the start-up opens what it can, waits where it meets the
// lock, then says once which file is in use and ends. No error report.
TEST_P(StartUp, FileHeldByAnotherUserEndsTheStartWithOneMessage)
{
    const bool office = GetParam();
    useEdition(office);
    // A first run puts both databases in place.
    ASSERT_TRUE(start()->isFormLoaded());
    const QString held[] = {OptionsDatabase.path(), MainDatabase.path()};
    EXPECT_TRUE(shutDown());

    for (const QString& path : held) {
        SCOPED_TRACE(path.toStdString());
        clearEndedRun();
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        HeldWrite other(path);
        ASSERT_TRUE(other.holding());

        EXPECT_TRUE(startEnds());
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Database In Use"_s);
        EXPECT_TRUE(scriptedPrompts().asked[0].text.startsWith(
            u"The database:\r\n\r\n"_s + path + u"\r\n\r\nis locked by another user"_s))
            << scriptedPrompts().asked[0].text.toStdString();
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_FALSE(OptionsDatabase.isOpen());
        EXPECT_TRUE(Forms::loaded().isEmpty());
    }
    clearEndedRun();
}

// A main database the start refuses leaves its folder as it was through the
// whole run, the automatic backup at its end included: no image database is
// put beside it. A file the user may only read is refused for an ordinary
// user, in a child process.
TEST_P(StartUp, RefusedMainDatabaseLeavesItsFolderAsItWas)
{
    const bool office = GetParam();
    useEdition(office);
    const QString data = at(u"documents/"_s) + (office ? u"Korvex Pendrel OE"_s : u"Korvex Pendrel"_s)
                         + u"/Data/"_s;
    const QString main = data + u"qlnpnd.mdb"_s;
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        const char* title;
        bool ordinaryUser;
    } cases[] = {
        {"unknown version",
         [&] {
             dao::Database db(main);
             db.execute(u"DELETE FROM ProgramVersion"_s);
             db.execute(u"DROP TABLE Font"_s);
         },
         "Unknown Database Version", false},
        {"read-only",
         [&] { QFile::setPermissions(main, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther); },
         "Permission Needed", true},
    };
    setAutoBackupHook([] { AutoBackup(); });
    const auto noBackup = qScopeGuard([] { setAutoBackupHook({}); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folders and files an earlier run left.
        QDir(data).removeRecursively();
        QDir().mkpath(data + u"Backup"_s);
        schema::writeStartingMainDatabase(main);
        schema::writeStartingOptionsDatabase(data + u"options.mdb"_s);
        openToEveryone(at(QString()));
        c.spoil();
        const std::string before = folderListing(data);

        const auto run = [&] {
            scriptedPrompts().asked.clear();
            answerEnding(QString::fromLatin1(c.title));
            const bool ended = startEnds();
            const bool told = scriptedPrompts().asked.size() == 1
                              && scriptedPrompts().asked[0].title == QString::fromLatin1(c.title);
            clearEndedRun();
            return ended && told;
        };
        if (c.ordinaryUser) {
            const int result = test::runAsOrdinaryUser(data, [&] { return run() ? 0 : 1; });
            ASSERT_NE(result, -1) << "no ordinary user's process could be started";
            EXPECT_EQ(result, 0) << "the start did not end with the one message";
        } else {
            EXPECT_TRUE(run());
        }
        EXPECT_EQ(folderListing(data), before);
    }
}

// Sees the main window shown and hidden.
class ShowsAndHides : public QObject
{
public:
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<frmMDI*>(watched)
            && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
            seen.append(event->type() == QEvent::Show ? u"show"_s : u"hide"_s);
        return false;
    }
};

// A start that cannot open the main database for good is not the end: a
// database damaged beyond repair, or one whose version cannot be told, goes
// on from the newest automatic backup to the main window, the refused file
// kept beside it as it was. (A shared database the user may not change:
// sharedfolder.cpp.)
TEST_P(StartUp, RefusedMainDatabaseGoesOnFromTheBackupToTheMainWindow)
{
    const auto [mainPath, optionsPath] = firstRun();
    setFixedNow(QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
    const auto freeClock = qScopeGuard([] { setFixedNow(std::nullopt); });

    // The newest automatic backup holds a household the database lost.
    const QString backup = automaticBackupPath(1);
    QDir().mkpath(QFileInfo(backup).absolutePath());
    ASSERT_TRUE(QFile::copy(mainPath, backup));
    {
        dao::Database db(backup);
        db.execute(u"insert into Roof (RoofNumber, RoofName, sortName) values (77, "
                   "'The Backup Family', 'Backup Family')"_s);
    }
    const QByteArray asLeft = fileBytes(mainPath);
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        QString title;
        QString kept;
    } cases[] = {
        {"damaged", [&] { QFile(mainPath).resize(QFileInfo(mainPath).size() / 2); },
         u"Invalid Database"_s, u"qlnpnd damaged 2024-05-01.mdb"_s},
        {"unknown version",
         [&] {
             dao::Database db(mainPath);
             db.execute(u"DELETE FROM ProgramVersion"_s);
             db.execute(u"DROP TABLE Font"_s);
         },
         u"Unknown Database Version"_s, u"qlnpnd unknown version 2024-05-01.mdb"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(mainPath);
        {
            QFile file(mainPath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(asLeft);
        }
        c.spoil();
        const QByteArray refused = fileBytes(mainPath);
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(u"Use Backup"_s);

        frmMDI* main = start();

        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, c.title);
        ASSERT_TRUE(main->isFormLoaded());
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(MainDatabase.path(), mainPath);
        // The backup's household is the main window's: there, and selected
        // for the reports as every household is at the start.
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select count(*) as n from Roof where RoofName = 'The Backup Family'"_s,
            dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs.field(u"n"_s).toLongLong(), 1);
        rs.close();
        rs = OptionsDatabase.openRecordset(
            u"select count(*) as n from RoofSelections where RoofNumber = 77"_s,
            dao::RecordsetType::Snapshot);
        EXPECT_EQ(rs.field(u"n"_s).toLongLong(), 1);
        rs.close();
        EXPECT_EQ(fileBytes(QFileInfo(mainPath).absolutePath() + u'/' + c.kept), refused);
        EXPECT_TRUE(shutDown());
        clearEndedRun();
    }
}

// The start shows the main window and never hides it again, maximised or
// in its stored place: a window hidden and shown again at once can be left
// unmapped by the window manager, the program running on with nothing on
// the screen.
TEST_P(StartUp, MainWindowIsNeverHiddenOnceShown)
{
    firstRun();
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        ShowsAndHides watch;
        qApp->installEventFilter(&watch);
        frmMDI* main = start();
        qApp->removeEventFilter(&watch);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(main->isMaximized(), maximized);
        EXPECT_EQ(watch.seen, QStringList{u"show"_s}) << watch.seen.join(u',').toStdString();
        // The next start comes up in a stored place, not maximised.
        SetNOption(704, 0);
        main->showNormal();
        EXPECT_TRUE(shutDown());
        clearEndedRun();
    }
}

// What the start shows when it asks anything: the box, with the splash
// (which stays above every other window) out of its way, whatever the
// splash said then; and no main window yet.
TEST_P(StartUp, EveryStartUpBoxShowsWithTheSplashOutOfItsWay)
{
    const auto [mainPath, optionsPath] = firstRun();
    // The files as the first run left them, put back after each case.
    for (const QString& path : {mainPath, optionsPath})
        ASSERT_TRUE(QFile::copy(path, path + u".kept"_s));
    std::optional<dao::Database> exclusiveHolder;
    std::optional<HeldWrite> writer;
    const struct
    {
        const char* name;
        std::function<void()> spoil;
        const char* title;
        const char* splashCaption;
    } cases[] = {
        {"main database held",
         [&] {
             dao::OpenOptions exclusive;
             exclusive.exclusive = true;
             exclusiveHolder.emplace(mainPath, exclusive);
         },
         "Database In Use", "Opening Database"},
        {"main database cut short",
         [&] { QFile(mainPath).resize(QFileInfo(mainPath).size() / 2); },
         "Invalid Database", "Compacting Database"},
        {"options database no database",
         [&] {
             QFile file(optionsPath);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("Name,Address\r\n");
         },
         "Invalid Options Database", "Initializing Program"},
        {"options database held", [&] { writer.emplace(optionsPath); }, "Database In Use",
         "Opening Database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        bool splashLoaded = false;
        bool splashVisible = true;
        bool mainVisible = true;
        QString caption;
        scriptedPrompts().asked.clear();
        answerEnding(QString::fromLatin1(c.title));
        scriptedPrompts().onAsk = [&] {
            auto* splash = qobject_cast<frmInit*>(Forms::find(u"frmInit"_s));
            splashLoaded = splash != nullptr;
            splashVisible = splash && splash->isVisible();
            caption = splash ? splash->lblInit->text() : QString();
            mainVisible = frmMDI::instance() && frmMDI::instance()->isVisible();
        };

        EXPECT_TRUE(startEnds());
        scriptedPrompts().onAsk = nullptr;
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, QString::fromLatin1(c.title));
        EXPECT_TRUE(splashLoaded);
        EXPECT_FALSE(splashVisible) << "the splash covers the box";
        EXPECT_EQ(caption, QString::fromLatin1(c.splashCaption));
        EXPECT_FALSE(mainVisible);

        exclusiveHolder.reset();
        writer.reset();
        clearEndedRun();
        for (const QString& path : {mainPath, optionsPath}) {
            for (const char* file : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1StringView(file));
            ASSERT_TRUE(QFile::copy(path + u".kept"_s, path));
        }
    }
}

// Another user's write on the options database outlasts every wait: the
// start waits for it before the main window shows, with the splash up, and
// what the user clicks meanwhile waits too, so that nothing runs in between
// and the box comes after the same waits.
TEST_P(StartUp, HeldOptionsDatabaseIsWaitedForBeforeTheWindowShows)
{
    const auto [mainPath, optionsPath] = firstRun();
    HeldWrite other(optionsPath);
    ASSERT_TRUE(other.holding());
    int waits = 0;
    bool windowShownWhileWaiting = false;
    bool splashShownWhileWaiting = true;
    bool queuedWorkRan = false;
    int clicksDelivered = 0;
    // Counts the clicks that reach the main window.
    struct ClickCounter : QObject
    {
        int* count;
        explicit ClickCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++*count;
            return false;
        }
    } counter(&clicksDelivered);
    setHeldFileSleeper([&](int) {
        ++waits;
        frmMDI* main = frmMDI::instance();
        ASSERT_NE(main, nullptr);
        windowShownWhileWaiting = windowShownWhileWaiting || main->isVisible();
        const Form* splash = Forms::find(u"frmInit"_s);
        splashShownWhileWaiting = splashShownWhileWaiting && splash && splash->isVisible();
        // A click on the window and a report asked from its menu, queued as
        // the user makes them while the start waits.
        QWidget* area = main->mdiArea()->viewport();
        area->installEventFilter(&counter);
        const QPointF at(area->width() / 2.0, area->height() / 2.0);
        QCoreApplication::postEvent(area, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                          area->mapToGlobal(at), Qt::LeftButton,
                                                          Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(area, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                          area->mapToGlobal(at), Qt::LeftButton,
                                                          Qt::NoButton, Qt::NoModifier));
        QTimer::singleShot(0, main, [&] { queuedWorkRan = true; });
        QMetaObject::invokeMethod(main->menuItem(u"mnuBirthDates"_s), &QAction::trigger,
                                  Qt::QueuedConnection);
    });
    bool workRanBeforeTheBox = true;
    bool windowShownAtTheBox = true;
    scriptedPrompts().answer(vbOK);
    scriptedPrompts().onAsk = [&] {
        workRanBeforeTheBox = queuedWorkRan || clicksDelivered > 0;
        windowShownAtTheBox = frmMDI::instance() && frmMDI::instance()->isVisible();
    };

    EXPECT_TRUE(startEnds());
    scriptedPrompts().onAsk = nullptr;
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].title, u"Database In Use"_s);
    EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(optionsPath));
    EXPECT_GT(waits, 0);
    EXPECT_FALSE(windowShownWhileWaiting);
    EXPECT_TRUE(splashShownWhileWaiting);
    EXPECT_FALSE(windowShownAtTheBox);
    EXPECT_FALSE(workRanBeforeTheBox);
    EXPECT_TRUE(Forms::loaded().isEmpty());
    clearEndedRun();
}

// How another program holds the main database: as the program opens it
// exclusively, in a transaction that took the whole file, in SQLite's
// exclusive locking mode, and as a long write that keeps writing once its
// cache spilled into the file (a large import).
enum class Hold { ExclusiveOpen, ExclusiveTransaction, ExclusiveLockingMode, SpillingWrite };

// Holds the main database from a child process in one of those ways for as
// long as this lives.
class ChildHolder : public HoldingChild
{
public:
    ChildHolder(const QString& path, Hold hold)
        : HoldingChild([path, hold] { return take(path, hold); },
                       [hold] {
                           if (hold == Hold::SpillingWrite)
                               addRows(1);
                       })
    {
    }

private:
    static inline sqlite3* sDb = nullptr;   // the child's connection

    static bool run(const char* sql)
    {
        return sqlite3_exec(sDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    static void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            run("INSERT INTO heldbyanother VALUES (randomblob(2000))");
    }
    static bool take(const QString& path, Hold hold)
    {
        if (hold == Hold::ExclusiveOpen) {
            dao::OpenOptions exclusive;
            exclusive.exclusive = true;
            static dao::Database db;
            db = dao::Database(path, exclusive);
            return db.isOpen();
        }
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &sDb, SQLITE_OPEN_READWRITE,
                            nullptr)
            != SQLITE_OK)
            return false;
        switch (hold) {
        case Hold::ExclusiveTransaction:
            return run("BEGIN EXCLUSIVE");
        case Hold::ExclusiveLockingMode:
            return run("PRAGMA locking_mode = EXCLUSIVE; BEGIN IMMEDIATE;"
                       "CREATE TABLE IF NOT EXISTS heldbyanother (x); COMMIT");
        default:
            if (!run("PRAGMA cache_size = 10; BEGIN IMMEDIATE;"
                     "CREATE TABLE IF NOT EXISTS heldbyanother (x)"))
                return false;
            addRows(100);
            return true;
        }
    }
};

// Whatever way another program holds the main database, the start ends with
// one message after about as long as the opening's ten tries take, however
// busy the holder keeps the file. The waits between tries do not sleep
// here: they count, with the real time spent, as the start's time.
TEST_P(StartUp, MainDatabaseHeldAnyWayEndsTheStartInBoundedTime)
{
    const auto [mainPath, optionsPath] = firstRun();
    const struct
    {
        const char* name;
        Hold hold;
    } cases[] = {
        {"exclusive open", Hold::ExclusiveOpen},
        {"exclusive transaction", Hold::ExclusiveTransaction},
        {"exclusive locking mode", Hold::ExclusiveLockingMode},
        {"long write spilled into the file", Hold::SpillingWrite},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qint64 waitedMs = 0;
        setHeldFileSleeper([&](int ms) { waitedMs += ms; });
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        {
            ChildHolder other(mainPath, c.hold);
            ASSERT_TRUE(other.holding());
            QElapsedTimer clock;
            clock.start();
            EXPECT_TRUE(startEnds());
            const qint64 startMs = clock.elapsed() + waitedMs;
            RecordProperty(c.name, int(startMs));
            // The ten tries take about ten seconds; tries that each wait out
            // the engine's busy wait as well take twice as long, and a start
            // that waits for the holder a minute.
            EXPECT_LT(startMs, 15000);
        }
        ASSERT_EQ(scriptedPrompts().asked.size(), 1);
        EXPECT_EQ(scriptedPrompts().asked[0].title, u"Database In Use"_s);
        EXPECT_TRUE(scriptedPrompts().asked[0].text.contains(mainPath))
            << scriptedPrompts().asked[0].text.toStdString();
        EXPECT_FALSE(MainDatabase.isOpen());
        clearEndedRun();
    }
}

// A disk that a restore filled: the next start says so once, in the
// program's words, and goes on to the address book, which lists every
// household; nothing the start could not write is asked about again.
TEST_P(StartUp, FullDiskIsToldOnceAndTheStartGoesOnReading)
{
    registerAddressBookRoom();
    useEdition(GetParam());
    constexpr int kHouseholds = 20000;
    // The documents folder, which holds the databases, on a small disk of its
    // own; the program, which paints, runs in that child alone.
    const int result = test::runOnSmallFileSystem(at(u"documents"_s), 16384, [&] {
        start();
        if (!MainDatabase.isOpen())
            return 10;
        const QString optionsPath = OptionsDatabase.path();
        addHouseholds(1000, kHouseholds);
        if (!shutDown())
            return 11;
        clearEndedRun();
        // The disk full but for a little room, as a restore leaves it.
        {
            QFile filler(at(u"documents/filler"_s));
            if (!filler.open(QIODevice::WriteOnly))
                return 12;
            const QByteArray block(4096, 'x');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
            filler.close();
            filler.resize(qMax<qint64>(0, filler.size() - 96 * 1024));
        }
        scriptedPrompts().asked.clear();
        scriptedPrompts().answer(vbOK);
        frmMDI* main = start();

        EXPECT_TRUE(main->isFormLoaded() && main->isVisible());
        EXPECT_FALSE(StartupInProgress);
        const auto& asked = scriptedPrompts().asked;
        EXPECT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.value(0).title, u"Not Enough Room"_s);
        EXPECT_FALSE(asked.value(0).isMsgBox2) << "no Abort, Retry or Ignore";
        EXPECT_EQ(asked.value(0).text,
                  u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
                      + QFileInfo(optionsPath).absolutePath()
                      + u"\r\n\r\nKorvex Pendrel shows your records, but it cannot save "
                        "changes there until there is room.  Make room on that disk, then start "
                        "Korvex Pendrel again."_s);
        EXPECT_TRUE(MainDatabase.isOpen());
        Form* book = loadedAddressBook();
        EXPECT_TRUE(book && book->isVisible());
        const auto* listing = qobject_cast<const QAbstractItemView*>(lstAddressBook(book));
        EXPECT_TRUE(listing && listing->model()->rowCount() >= kHouseholds)
            << "the address book lists " << (listing ? listing->model()->rowCount() : -1);
        scriptedPrompts().asked.clear();
        EXPECT_TRUE(shutDown());
        return ::testing::Test::HasFailure() ? 1 : 0;
    });
    if (result < 0)
        GTEST_SKIP() << "no file system of its own can be mounted here";
    EXPECT_EQ(result, 0)
        << "see the child's report above (10: no first start; 11: it did not end; 12: not filled)";
}

INSTANTIATE_TEST_SUITE_P(Editions, StartUp, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

class EndOfRun : public ShellTest
{
protected:
    // A loop started after the end must still run: ending outside the event
    // loop must not leave Qt ending every later loop at once.
    static bool laterLoopRuns()
    {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&loop] { loop.exit(7); });
        return loop.exec() == 7;
    }
};

// Closing the window, the session's end and an Abort answer take the same
// unload sequence as Exit.
TEST_F(EndOfRun, EveryEndingSavesAndCloses)
{
    const struct { const char* name; int way; } ways[] = {
        {"close box", 0}, {"session end", 1}, {"error answer Abort", 2}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ShuttingDown = false;
        setProgramEnding(false);
        frmMDI* main = start();
        ASSERT_TRUE(main->isFormLoaded());
        CurrentStock = QString::fromLatin1(way.name);
        const QString mainPath = MainDatabase.path();
        try {
            if (way.way == 0)
                main->close();
            else if (way.way == 1)
                main->sessionEnding();
            else {
                scriptedPrompts().answer(u"Abort"_s);
                runProcedure(u"failing", u"test", [](Steps& step) {
                    step(10, [] { raiseError(5); });
                });
            }
        } catch (const ProgramEnd&) {
        }
        EXPECT_TRUE(ShuttingDown);
        EXPECT_FALSE(MainDatabase.isOpen());
        EXPECT_FALSE(OptionsDatabase.isOpen());
        EXPECT_TRUE(Forms::loaded().isEmpty());
        EXPECT_TRUE(laterLoopRuns());
        // Nothing is left beside the file that would make the next start
        // take the run for an unclean one and check the whole file.
        EXPECT_FALSE(QFile::exists(mainPath + u"-wal"_s));
        EXPECT_FALSE(QFile::exists(mainPath + u"-journal"_s));
        MainDatabase = dao::Database(mainPath);
        EXPECT_EQ(GetSOption(1), QString::fromLatin1(way.name));
        EXPECT_EQ(GetNOption(709, -99), 2);
        MainDatabase.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window that will not close: named in the closing message when the main
// window is closed, and an immediate end without saving under ShutDown.
class Stubborn : public Form
{
public:
    Stubborn() : Form(u"frmStubborn"_s) {}
    bool refuse = true;

protected:
    void Form_QueryUnload(bool& cancel, UnloadMode) override { cancel = refuse; }
};

TEST_F(EndOfRun, WindowThatStaysIsNamedWhenTheMainWindowCloses)
{
    frmMDI* main = start();
    auto* stubborn = Forms::create<Stubborn>();
    scriptedPrompts().answer(vbOK);
    main->close();
    ASSERT_EQ(scriptedPrompts().asked.size(), 1);
    EXPECT_EQ(scriptedPrompts().asked[0].text, u"Something made frmStubborn  not close correctly"_s);
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_FALSE(OptionsDatabase.isOpen());
    stubborn->refuse = false;
}

TEST_F(EndOfRun, ShutDownWithAWindowThatStaysEndsAtOnceWithDatabasesClosed)
{
    frmMDI* main = start();
    const QString mainPath = MainDatabase.path();
    CurrentStock = u"unsaved"_s;
    auto* stubborn = Forms::create<Stubborn>();
    EXPECT_TRUE(shutDown());
    EXPECT_TRUE(main->isFormLoaded());
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_FALSE(OptionsDatabase.isOpen());
    MainDatabase = dao::Database(mainPath);
    EXPECT_NE(GetSOption(1), u"unsaved"_s);
    EXPECT_EQ(GetNOption(709, -99), -99);
    stubborn->refuse = false;
}

// The splash gets out of the way of every question and comes back once the
// start goes on after the answer (after "Database was successfully
// repaired", say); a splash that was not shown stays hidden.
TEST_F(EndOfRun, SplashStepsAsideForEachQuestionAndComesBack)
{
    auto* splash = Forms::create<frmInit>();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        splash->setVisible(shown);
        bool visibleWhileAsked = true;
        scriptedPrompts().onAsk = [&] { visibleWhileAsked = splash->isVisible(); };
        scriptedPrompts().answer(vbOK);
        scriptedPrompts().answer(u"OK"_s);
        MsgBox(u"Database was successfully repaired"_s, vbOKOnly, u"Repair Complete"_s);
        EXPECT_FALSE(visibleWhileAsked);
        bool showAgain = false;
        MsgBox2(u"Reminders"_s, u"OK"_s, u"Reminder Alert"_s, 0, showAgain);
        EXPECT_FALSE(visibleWhileAsked);
        QCoreApplication::processEvents();
        EXPECT_EQ(splash->isVisible(), shown);
    }
    scriptedPrompts().onAsk = nullptr;
    Forms::unload(splash);
}

TEST_F(EndOfRun, UnloadFormsKeepsMainAndKeptWindowAndHideFormsLoadsNothing)
{
    frmMDI* main = start();
    auto* kept = Forms::create<Form>(u"frmKept"_s);
    Forms::create<Form>(u"frmOther"_s);
    ReturnToAddressBook = false;
    ReturnActivity = u"L"_s;
    UnloadForms(kept);
    EXPECT_TRUE(main->isFormLoaded());
    EXPECT_TRUE(kept->isFormLoaded());
    EXPECT_FALSE(IsLoaded(u"frmOther"_s));
    EXPECT_TRUE(ReturnToAddressBook);
    EXPECT_TRUE(ReturnActivity.isEmpty());

    auto* labels = Forms::create<Form>(u"frmLabels"_s);
    main->setChildVisible(labels, true);
    const int before = int(Forms::loaded().size());
    HideForms();
    EXPECT_TRUE(labels->isFormLoaded());
    EXPECT_FALSE(labels->isVisible());
    EXPECT_EQ(int(Forms::loaded().size()), before);
    EXPECT_TRUE(shutDown());
}

TEST_F(EndOfRun, MainWindowCannotBeDraggedBelowItsMinimum)
{
    frmMDI* main = start();
    main->showNormal();
    main->resize(100, 100);
    EXPECT_GE(main->frameGeometry().width(), MainWindowMinimumSize.width());
    EXPECT_GE(main->frameGeometry().height(), MainWindowMinimumSize.height());
    EXPECT_TRUE(shutDown());
}

// The address-type repair on a fixture database.
class RoofTypeRepair : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        schema::writeStartingMainDatabase(at(u"fixture.mdb"_s));
        MainDatabase = dao::Database(at(u"fixture.mdb"_s));
        MainDatabase.execute(u"delete from RoofTypeAssignment"_s);
        MainDatabase.execute(u"delete from Person"_s);
        MainDatabase.execute(u"delete from Roof"_s);
    }

    void addRoof(int number, std::initializer_list<int> types)
    {
        MainDatabase.execute(u"insert into Roof (RoofNumber, LastName) values (?, ?)"_s,
                             {number, u"R"_s + QString::number(number)});
        for (int type : types)
            MainDatabase.execute(u"insert into RoofTypeAssignment (RoofNumber, RoofType) values (?, ?)"_s,
                                 {number, type});
    }

    QList<int> typesOf(int number)
    {
        QList<int> types;
        dao::Recordset rs = MainDatabase.openRecordset(
            u"select RoofType from RoofTypeAssignment where RoofNumber = ? order by RoofType"_s,
            dao::RecordsetType::Snapshot, {number});
        for (; !rs.eof(); rs.moveNext())
            types << int(rs.field(u"RoofType"_s).toLongLong());
        return types;
    }

    int assignmentCount()
    {
        dao::Recordset rs = MainDatabase.openRecordset(u"select count(*) as n from RoofTypeAssignment"_s,
                                                       dao::RecordsetType::Snapshot);
        return int(rs.field(u"n"_s).toLongLong());
    }
};

TEST_F(RoofTypeRepair, EveryHouseholdKeepsOneRowAndTypeZeroOnlyAlone)
{
    addRoof(1, {});
    addRoof(2, {0, 3});
    addRoof(3, {0});
    addRoof(4, {2, 3});
    FixRoofTypes();
    EXPECT_EQ(typesOf(1), QList<int>({0}));
    EXPECT_EQ(typesOf(2), QList<int>({3}));
    EXPECT_EQ(typesOf(3), QList<int>({0}));
    EXPECT_EQ(typesOf(4), QList<int>({2, 3}));
}

TEST_F(RoofTypeRepair, EmptyRoofChangesNothing)
{
    FixRoofTypes();
    EXPECT_EQ(assignmentCount(), 0);
}

} // namespace
} // namespace pendrel::test

namespace pendrel::test {
namespace {

TEST_F(EndOfRun, ResizeFitsTheAddressBookIntoTheClientArea)
{
    registerAddressBook(false, {[] { return new FakeBook(u"AddressBook"_s); }, {}, {},
                                [](Form* f) -> QWidget* { return static_cast<FakeBook*>(f)->list; }});
    frmMDI* main = start();
    Form* book = Forms::find(u"AddressBook"_s);
    ASSERT_NE(book, nullptr);
    QWidget* frame = book->parentWidget();
    ASSERT_NE(frame, nullptr);
    const QSize inner = main->mdiArea()->viewport()->size();

    frame->setGeometry(-40, -30, inner.width() + 200, inner.height() + 100);
    main->MDIForm_Resize();
    EXPECT_EQ(frame->width(), inner.width());
    EXPECT_EQ(frame->height(), inner.height());
    EXPECT_EQ(frame->pos(), QPoint(0, 0));

    // A narrower window is left as it is.
    frame->resize(inner.width() / 2, inner.height() / 2);
    main->MDIForm_Resize();
    EXPECT_EQ(frame->size(), QSize(inner.width() / 2, inner.height() / 2));
    registerAddressBook(false, {});
    EXPECT_TRUE(shutDown());
}

} // namespace
} // namespace pendrel::test

namespace pendrel::test {
namespace {

TEST_F(EndOfRun, StartWhileEndingDoesNothing)
{
    ShuttingDown = true;
    frmMDI* main = start();
    EXPECT_FALSE(MainDatabase.isOpen());
    EXPECT_FALSE(OptionsDatabase.isOpen());
    EXPECT_FALSE(StartupInProgress);
    EXPECT_FALSE(IsLoaded(u"frmInit"_s));
    EXPECT_FALSE(main->isVisible());
}

} // namespace
} // namespace pendrel::test

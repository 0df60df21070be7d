// A start on a disk with little or no room left: the databases that cannot be
// opened, or the damaged one that cannot be repaired there, are told as a
// full disk and left exactly as they were, at every amount of room where
// opening or repairing can fail.

#include "shell/tests/shellfixture.h"

#include "data/folders/databasefolders.h"
#include "platform/dao/recordset.h"
#include "platform/dao/statement.h"
#include "shell/addressbookhost.h"
#include "shell/addressbookroom.h"
#include "shell/frminit.h"
#include "tests/support/childprocess.h"

#include <QAbstractItemView>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMap>

#include <optional>

#include <sys/statvfs.h>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

constexpr int kHouseholds = 1500;
// The small disk: room for the databases with plenty to spare before it is
// filled.
constexpr int kDiskKilobytes = 4096;
// Beyond this much room every start must get through.
constexpr qint64 kRoomLimit = 2 * 1024 * 1024;

const QString kEndingText =
    u"\r\n\r\nKorvex Pendrel cannot open your records until there is room there.  Make room on "
    "that disk, then start Korvex Pendrel again."_s;
const QString kGoingOnText =
    u"\r\n\r\nKorvex Pendrel shows your records, but it cannot save changes there until there "
    "is room.  Make room on that disk, then start Korvex Pendrel again."_s;

// The smallest block the file system holding the folder gives a file: room
// is scanned in steps of it, so that no amount at which opening fails is
// passed over.
qint64 blockSize(const QString& folder)
{
    struct statvfs disk = {};
    return ::statvfs(QFile::encodeName(folder).constData(), &disk) == 0 && disk.f_frsize > 0
               ? qint64(disk.f_frsize)
               : 4096;
}

// Every file below the folder, by its path there, with its bytes; the filler
// left out.
QMap<QString, QByteArray> filesUnder(const QString& folder, const QString& filler)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == filler)
            continue;
        QFile file(path);
        files.insert(path.mid(folder.size()), file.open(QIODevice::ReadOnly) ? file.readAll()
                                                                             : QByteArray("?"));
    }
    return files;
}

// The names that differ between two listings, for a failure's message.
QString differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList names;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), "\x01missing") != it.value())
            names << it.key() + (after.contains(it.key()) ? u" changed"_s : u" gone"_s);
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            names << it.key() + u" new"_s;
    return names.join(u", "_s);
}

int households(dao::Database& db)
{
    dao::Recordset rs = db.openRecordset(u"select count(*) as n from Roof"_s,
                                         dao::RecordsetType::Snapshot);
    return int(rs.field(u"n"_s).toLongLong());
}

// Overwrites the first page of one of Roof's indexes: every row stays
// readable, and the file no longer passes the opening's check.
bool damageAnIndex(const QString& path)
{
    int page = 0;
    int pageSize = 0;
    {
        dao::OpenOptions asItIs;
        asItIs.keepJournalMode = true;
        dao::Database db(path, asItIs);
        dao::Statement index(db.connection()->handle(),
                             u"SELECT rootpage FROM sqlite_schema WHERE type = 'index' "
                             "AND tbl_name = 'Roof' AND rootpage > 1 ORDER BY rootpage DESC"_s,
                             dao::SqlContext::Read);
        if (index.step())
            page = int(index.value(0).toLongLong());
        dao::Statement size(db.connection()->handle(), u"PRAGMA page_size"_s,
                            dao::SqlContext::Read);
        if (size.step())
            pageSize = int(size.value(0).toLongLong());
    }
    QFile file(path);
    return page > 1 && pageSize > 0 && file.open(QIODevice::ReadWrite)
           && file.seek(qint64(page - 1) * pageSize)
           && file.write(QByteArray(pageSize, '\x5A')) == pageSize;
}

// What the user was asked at one start, and what the start had reached then.
struct Told
{
    QString title;
    QString text;
    bool isMsgBox2 = false;
    QString buttons;          // a question's own buttons
    QString splash;           // the splash window's caption at the time
    bool optionsOpen = false;
};

class FullDiskStart : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        registerAddressBookRoom();
        useEdition(GetParam());
    }

    static void clearEndedRun()
    {
        setProgramEnding(false);
        ShuttingDown = false;
        StartupInProgress = false;
        Forms::clear();
    }

    // Runs the body in a child that has the documents folder, which holds
    // the databases, on a small disk of its own; `codes` says what the
    // body's own failures mean.
    void onSmallDisk(const std::function<int()>& body, const char* codes)
    {
        const int result = runOnSmallFileSystem(documents(), kDiskKilobytes, body);
        if (result < 0)
            GTEST_SKIP() << "no file system of its own can be mounted here";
        EXPECT_EQ(result, 0) << "see the child's report above (" << codes << ")";
    }

    // Starts the program and ends the run, whatever the start did: what the
    // user was asked, and whether the start ended the program itself. A
    // question is answered with `choice` where it offers it, else Exit:
    // nothing is answered that would set a file aside unless the test
    // chooses it.
    QList<Told> startAndEnd(bool* ended = nullptr, const std::function<void()>& whileRunning = {},
                            const QString& choice = u"Exit"_s)
    {
        QList<Told> told;
        scriptedPrompts().asked.clear();
        scriptedPrompts().onAsk = [&] {
            const auto& asked = scriptedPrompts().asked.last();
            auto* splash = qobject_cast<frmInit*>(Forms::find(u"frmInit"_s));
            told.append({asked.title, asked.text, asked.isMsgBox2, asked.buttons,
                         splash ? splash->lblInit->text() : QString(), OptionsDatabase.isOpen()});
            if (asked.isMsgBox2)
                scriptedPrompts().answer(asked.buttons.split(u',').contains(choice) ? choice
                                                                                    : u"Exit"_s);
            else
                scriptedPrompts().answer(vbOK);
        };
        bool programEnded = false;
        try {
            start();
        } catch (const ProgramEnd&) {
            programEnded = true;
        }
        scriptedPrompts().onAsk = {};
        if (!programEnded) {
            if (whileRunning)
                whileRunning();
            shutDown();
        }
        clearEndedRun();
        if (ended)
            *ended = programEnded;
        return told;
    }

    // As startAndEnd, with `room` bytes left on the small disk while the
    // program runs; nothing when the disk could not be filled so.
    std::optional<QList<Told>> startWithRoom(qint64 room, bool* ended = nullptr,
                                             const std::function<void()>& whileRunning = {},
                                             const QString& choice = u"Exit"_s)
    {
        if (room > kRoomLimit || fillLeaving(filler(), room) < room)
            return std::nullopt;
        const QList<Told> told = startAndEnd(ended, whileRunning, choice);
        QFile::remove(filler());
        return told;
    }

    // A first start on the small disk, with households added and an
    // automatic backup (which a refused database would offer to start from):
    // the number of households.
    int firstStart()
    {
        start();
        if (!MainDatabase.isOpen())
            return -1;
        addHouseholds(1000, kHouseholds);
        const int count = households(MainDatabase);
        mainPath = MainDatabase.path();
        dataFolder = QFileInfo(mainPath).absolutePath();
        const QString backup = automaticBackupPath(1);
        if (!shutDown())
            return -1;
        clearEndedRun();
        QDir().mkpath(QFileInfo(backup).absolutePath());
        QFile::remove(backup);
        return QFile::copy(mainPath, backup) ? count : -1;
    }

    // The full disk told as the user sees it, naming the databases' folder,
    // for a start that ended or went on.
    QString fullDiskText(bool ended) const
    {
        return u"There is not enough room on the disk that holds the folder:\r\n\r\n"_s
               + dataFolder + (ended ? kEndingText : kGoingOnText);
    }

    // One start told the full disk and nothing else, and left the small disk
    // as it was (expectLeftAsItWas); false when it told more or less.
    bool toldTheFullDiskAlone(const QList<Told>& told, bool ended,
                              const QMap<QString, QByteArray>& before) const
    {
        EXPECT_EQ(told.size(), 1) << "the first: " << told.value(0).title.toStdString();
        if (told.size() != 1)
            return false;
        EXPECT_EQ(told[0].title, u"Not Enough Room"_s);
        EXPECT_FALSE(told[0].isMsgBox2) << "no Abort, Retry or Ignore";
        EXPECT_EQ(told[0].text, fullDiskText(ended));
        expectLeftAsItWas(before, told[0], ended);
        return true;
    }

    // Nothing on the small disk was renamed, made or left behind, and the
    // databases are byte for byte as they were: but for the options
    // database when it was open and the start went on, as the end of the run
    // saves what it keeps there whenever it can. A start that ended keeps
    // the window's stored place.
    void expectLeftAsItWas(const QMap<QString, QByteArray>& before, const Told& told,
                           bool ended) const
    {
        QMap<QString, QByteArray> after = filesUnder(documents(), filler());
        const QString options =
            u'/' + QDir(documents()).relativeFilePath(dataFolder + u'/' + kOptionsDatabaseName);
        if (told.optionsOpen && !ended && after.contains(options))
            after[options] = before.value(options);
        EXPECT_TRUE(after == before) << differences(before, after).toStdString();
    }

    // With room enough, the start goes on to the address book, which lists
    // every household, and asks nothing.
    void expectEveryHouseholdShown(int count)
    {
        const QList<Told> told = startAndEnd(nullptr, [&] {
            Form* book = loadedAddressBook();
            ASSERT_TRUE(book && book->isVisible());
            const auto* listing = qobject_cast<const QAbstractItemView*>(lstAddressBook(book));
            ASSERT_TRUE(listing);
            EXPECT_GE(listing->model()->rowCount(), count);
            EXPECT_EQ(households(MainDatabase), count);
        });
        EXPECT_TRUE(told.isEmpty()) << told.value(0).title.toStdString();
    }

    QString documents() const { return at(u"documents"_s); }
    QString filler() const { return at(u"documents/filler"_s); }

    QString mainPath;
    QString dataFolder;
};

// Whatever little room is left, a sound main and options database is never
// taken for a damaged one: the start tells the full disk once, naming the
// folder, and goes on with what it can read, or ends when it cannot open the
// databases at all; nothing beside them is renamed, made or left, and they
// stay byte for byte as they were. Once there is room again, the next start
// shows every household.
TEST_P(FullDiskStart, SoundDatabasesAreNeverTakenForDamaged)
{
    onSmallDisk([&] {
        const int count = firstStart();
        if (count < 0)
            return 10;
        const QMap<QString, QByteArray> before = filesUnder(documents(), filler());
        bool optionsRefused = false, mainRefused = false, wentOn = false;
        const qint64 step = blockSize(documents());
        for (qint64 room = 0;; room += step) {
            SCOPED_TRACE(QString::number(room / 1024).toStdString() + " KiB free");
            bool ended = false;
            const std::optional<QList<Told>> told = startWithRoom(room, &ended, [&] {
                EXPECT_TRUE(MainDatabase.isOpen());
                EXPECT_EQ(households(MainDatabase), count);
            });
            if (!told)
                return 11;
            if (told->isEmpty() && !ended)
                break;   // room enough for everything the start writes
            if (!toldTheFullDiskAlone(*told, ended, before))
                return 1;
            if (ended)
                (told->value(0).optionsOpen ? mainRefused : optionsRefused) = true;
            else
                wentOn = true;
        }
        // The scan met each database that opening can refuse for want of
        // room: the options database, and the main database where it keeps
        // a log; with a rollback journal it opens in any room.
        EXPECT_TRUE(optionsRefused);
        EXPECT_EQ(mainRefused, !GetParam());
        EXPECT_TRUE(wentOn);
        expectEveryHouseholdShown(count);
        return ::testing::Test::HasFailure() ? 1 : 0;
    }, "10: no first start; 11: never started on the small disk");
}

// A main database that is damaged but can be rebuilt is kept as it is while
// the disk has no room for the rebuilt copy: the start tells the full disk (or
// that the repair was not made for want of room) and ends, offering neither a
// backup nor anything that would set the file aside.
// With room, the next start repairs it with every household.
TEST_P(FullDiskStart, ADamagedDatabaseIsKeptForItsRepairUntilThereIsRoom)
{
    onSmallDisk([&] {
        const int count = firstStart();
        if (count < 0 || !damageAnIndex(mainPath))
            return 10;
        const QMap<QString, QByteArray> before = filesUnder(documents(), filler());
        bool repairCut = false;
        // The rebuilt copy takes about as much room as the file: past the
        // room that opening needs, larger steps reach it sooner.
        const qint64 step = blockSize(documents());
        for (qint64 room = 0;; room += room < 32 * step ? step : 8 * step) {
            SCOPED_TRACE(QString::number(room / 1024).toStdString() + " KiB free");
            bool ended = false;
            const std::optional<QList<Told>> told = startWithRoom(room, &ended, [&] {
                EXPECT_TRUE(MainDatabase.isOpen());
                EXPECT_TRUE(MainDatabase.integrityCheck());
                EXPECT_EQ(households(MainDatabase), count);
            });
            if (!told)
                return 11;
            if (!ended) {
                // Repaired: told so, as with room to spare.
                EXPECT_EQ(told->value(0).title, u"Repair Complete"_s);
                break;
            }
            if (told->value(0).splash == u"Compacting Database"_s) {
                // The repair itself found no room: it says so, and how much
                // it needs there.
                repairCut = true;
                EXPECT_EQ(told->size(), 1);
                EXPECT_EQ(told->value(0).title, u"Repair Not Made"_s);
                EXPECT_TRUE(told->value(0).text.contains(
                    u"there is not enough room on the disk that holds the folder:\r\n\r\n"_s
                    + dataFolder + u"\r\n\r\nThe repair needs about "_s))
                    << told->value(0).text.toStdString();
                expectLeftAsItWas(before, told->value(0), ended);
                if (told->size() != 1)
                    return 1;
                continue;
            }
            if (!toldTheFullDiskAlone(*told, ended, before))
                return 1;
        }
        EXPECT_TRUE(repairCut) << "no amount of room let the repair begin and cut it short";
        expectEveryHouseholdShown(count);
        return ::testing::Test::HasFailure() ? 1 : 0;
    }, "10: no first start; 11: never repaired on the small disk");
}

// A main database that is no database any more (its first page overwritten)
// is still told damaged beyond repair on a full disk. Starting from the
// backup needs room for its copy: without it, the start says the disk is
// full and ends, rather than going on without a database; with room, the
// next start has the backup's households.
TEST_P(FullDiskStart, ADatabaseBeyondRepairIsStillToldDamaged)
{
    onSmallDisk([&] {
        const int count = firstStart();
        QFile file(mainPath);
        if (count < 0 || !file.open(QIODevice::ReadWrite)
            || file.write(QByteArray(4096, '\x5A')) != 4096)
            return 10;
        file.close();
        // The least room in which the options database opens, and the main
        // database is looked at.
        const qint64 step = blockSize(documents());
        std::optional<QList<Told>> told;
        for (qint64 room = 0;; room += step) {
            told = startWithRoom(room, nullptr, {}, u"Use Backup"_s);
            if (!told)
                return 11;
            if (told->value(0).title != u"Not Enough Room"_s)
                break;
        }
        EXPECT_EQ(told->value(0).title, u"Invalid Database"_s);
        EXPECT_TRUE(told->value(0).text.contains(u"it is damaged and cannot be repaired"_s))
            << told->value(0).text.toStdString();
        EXPECT_TRUE(told->value(0).buttons.split(u',').contains(u"Use Backup"_s));
        // No room for the backup's copy: one box, and the start ends.
        EXPECT_EQ(told->size(), 2);
        EXPECT_EQ(told->value(1).title, u"Not Enough Room"_s);
        EXPECT_EQ(told->value(1).text, fullDiskText(true));
        expectEveryHouseholdShown(count);
        return ::testing::Test::HasFailure() ? 1 : 0;
    }, "10: no first start; 11: the main database never looked at on the small disk");
}

// The first start, which puts the starting databases in place, on a disk with
// a little room: where the copies find no room, one box says the disk is
// full, naming the folder they go to, and the start ends (or goes on, where
// only later writes found no room); it never calls the missing database
// invalid or lost. With room, the next first start goes
// through without a word.
TEST_P(FullDiskStart, AFirstStartWithoutRoomForItsDatabasesSaysSo)
{
    onSmallDisk([&] {
        const auto emptyTheDisk = [&] {
            for (const QFileInfo& entry : QDir(documents()).entryInfoList(
                     QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                if (entry.isDir())
                    QDir(entry.absoluteFilePath()).removeRecursively();
                else
                    QFile::remove(entry.absoluteFilePath());
            }
        };
        struct NoRoom
        {
            qint64 kilobytes;
            Told box;
            bool ended;
        };
        QList<NoRoom> toldNoRoom;
        // Every page of the small disk from none up to room for both
        // starting databases: each copy the first start makes meets a full
        // disk at some amount.
        for (qint64 kilobytes = 0; kilobytes <= 400; kilobytes += 4) {
            SCOPED_TRACE(std::to_string(kilobytes) + " KiB free");
            emptyTheDisk();
            bool ended = false;
            const std::optional<QList<Told>> told = startWithRoom(kilobytes * 1024, &ended);
            if (!told)
                return 11;
            if (told->isEmpty()) {
                EXPECT_FALSE(ended);
                continue;
            }
            EXPECT_EQ(told->size(), 1) << "the last: " << told->last().title.toStdString();
            toldNoRoom.append({kilobytes, told->first(), ended});
        }
        EXPECT_FALSE(toldNoRoom.isEmpty()) << "the first start found room at every amount";

        emptyTheDisk();
        const QList<Told> told = startAndEnd(nullptr, [&] {
            EXPECT_TRUE(MainDatabase.isOpen());
            dataFolder = QFileInfo(MainDatabase.path()).absolutePath();
        });
        EXPECT_TRUE(told.isEmpty()) << told.value(0).title.toStdString();
        for (const NoRoom& noRoom : toldNoRoom) {
            EXPECT_EQ(noRoom.box.title, u"Not Enough Room"_s) << noRoom.kilobytes << " KiB free";
            EXPECT_FALSE(noRoom.box.isMsgBox2);
            EXPECT_EQ(noRoom.box.text, fullDiskText(noRoom.ended))
                << noRoom.kilobytes << " KiB free";
        }
        return ::testing::Test::HasFailure() ? 1 : 0;
    }, "11: the disk could not be filled");
}

INSTANTIATE_TEST_SUITE_P(Editions, FullDiskStart, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// The copy of a database as committed at one moment: what it holds and what
// it is made with, what a copy that cannot be made leaves, and which of the
// files that copies cut short left behind the next copy takes away.

#include "platform/dao/daoerrors.h"
#include "platform/dao/pagecopy.h"
#include "platform/tests/dao_fixture.h"
#include "tests/support/childprocess.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <memory>
#include <optional>

#include <sys/stat.h>

namespace pendrel::dao::test {
namespace {

constexpr int kRows = 300;

class DaoPageCopy : public DaoTest
{
protected:
    // The database in WAL mode with kRows households of some size.
    void fill()
    {
        Database db = open();
        db.execute(u"create table if not exists Roof "
                   "(RoofNumber integer primary key, RoofName text, Notes text)"_s);
        db.execute(u"delete from Roof"_s);
        db.beginTrans();
        for (int n = 1; n <= kRows; ++n)
            db.execute(u"insert into Roof (RoofNumber, RoofName, Notes) values (?, ?, ?)"_s,
                       {n, u"Household %1"_s.arg(n), QString(500, u'n')});
        db.commitTrans();
    }

    static OpenOptions reading()
    {
        OpenOptions options;
        options.readOnly = true;
        options.keepJournalMode = true;
        return options;
    }

    static qint64 rowsIn(const QString& path)
    {
        Database db(path, {.untouched = true});
        return db.openRecordset(u"select count(*) as n from Roof"_s, RecordsetType::Snapshot)
            .field(u"n"_s)
            .toLongLong();
    }

    static mode_t modeOf(const QString& path)
    {
        struct stat info = {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    }

    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// The copy is a file of its own, with a rollback journal, whatever the
// source uses; it has the source's permissions (the owner may always read
// and write it) and the time given. Saves another connection still keeps in
// the log are in it. It goes with the copy unless it was put in place.
TEST_F(DaoPageCopy, TheCopyIsAFileOfItsOwnWithTheSourcesPermissions)
{
    const struct
    {
        const char* name;
        mode_t mode;
        bool savesInTheLog;
        mode_t copied;
    } cases[] = {
        {"file shared with its group", 0640, false, 0640},
        {"private file with saves in the log", 0600, true, 0600},
        {"read-only file", 0444, false, 0644},
        {"read-only file with saves in the log", 0444, true, 0644},
    };
    fill();
    const QDateTime saved(QDate(2024, 3, 14), QTime(12, 0, 0), Qt::UTC);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), c.mode), 0);
        std::optional<Database> other;
        qint64 expected = kRows;
        if (c.savesInTheLog) {
            other.emplace(path());
            other->execute(u"insert into Roof (RoofNumber, RoofName) values (?, 'Later')"_s,
                           {kRows + 1});
            ASSERT_GT(QFileInfo(path() + u"-wal"_s).size(), 32);
            ++expected;
        }
        const QString kept = path(u"copy.pnd"_s);
        QString made;
        {
            Database source(path(), reading());
            PageCopy copy(source, kept, saved);
            made = copy.path();
            EXPECT_TRUE(QFileInfo(made).fileName().startsWith(u".pendwin-tmp-copy.pnd-"_s));
            EXPECT_EQ(QFileInfo(made).fileName().size(),
                      QString(u".pendwin-tmp-copy.pnd-XXXXXX"_s).size());
            EXPECT_EQ(errorOf([&] { Database(made, reading()); }), ExclusivelyOpened)
                << "held while it is made";
        }
        EXPECT_FALSE(QFileInfo::exists(made)) << "not put in place";
        {
            Database source(path(), reading());
            PageCopy copy(source, kept, saved);
            ASSERT_TRUE(QFile::rename(copy.path(), kept));
            copy.keep();
        }
        EXPECT_EQ(modeOf(kept), c.copied);
        EXPECT_EQ(QFileInfo(kept).lastModified(), saved);
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(20).mid(18, 2), QByteArray("\x01\x01", 2)) << "a rollback journal";
        file.close();
        EXPECT_EQ(rowsIn(kept), expected);
        {
            Database check(kept, {.untouched = true});
            EXPECT_TRUE(check.integrityCheck());
        }
        EXPECT_EQ(filesIn(mDir.path()).filter(u"copy.pnd"_s), QStringList{u"copy.pnd"_s});
        QFile::remove(kept);
        if (other) {
            other->execute(u"delete from Roof where RoofNumber > ?"_s, {kRows});
            other.reset();
        }
        ::chmod(QFile::encodeName(path()).constData(), 0644);
    }
}

// A copy that the disk has no room for raises a full disk and leaves
// nothing, whether it copies the file's bytes or its pages.
TEST_F(DaoPageCopy, ACopyTheDiskHasNoRoomForLeavesNothing)
{
    fill();
    const QString small = mDir.filePath(u"small"_s);
    for (const bool savesInTheLog : {false, true}) {
        SCOPED_TRACE(savesInTheLog ? "pages" : "bytes");
        const int result = pendrel::test::runOnSmallFileSystem(small, 64, [&] {
            std::optional<Database> other;
            if (savesInTheLog) {
                other.emplace(path());
                other->execute(u"insert into Roof (RoofNumber, RoofName) values (?, 'Later')"_s,
                               {kRows + 1});
            }
            Database source(path(), reading());
            const int raised = errorOf([&] { PageCopy(source, small + u"/copy.pnd"_s); });
            if (raised != NotEnoughSpace)
                return 1;
            return filesIn(small).isEmpty() ? 0 : 2;
        });
        if (result == -1)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(result, 0) << "1: not told as a full disk; 2: a file was left";
    }
}

// What copies to a target left when they were cut short goes; a copy that
// another program still makes, and every other file, stays.
TEST_F(DaoPageCopy, OnlyWhatCopiesCutShortLeftIsRemoved)
{
    const struct
    {
        const char* name;
        bool leftover;
    } cases[] = {
        {".pendwin-tmp-Backup1.pnd-AbCdEf", true},
        {".pendwin-tmp-Backup1.pnd-AbCdEf-journal", true},
        {".pendwin-tmp-BACKUP1.PND-GhIjKl", true},
        {".pendwin-tmp-Backup1.pnd-MnOpQr-wal", true},
        {".pendwin-tmp-Backup1.pnd-MnOpQr-shm", true},
        {".pendwin-tmp-Backup1.pnd-StUvWx-journal", true},   // its copy is gone already
        {".pendwin-tmp-.pendwin-tmp-Backup1.pnd-AbCdEf-journal-YzAbCd", true},
        {"Backup1.pnd", false},
        {"Backup1.pnd-journal", false},
        {".pendwin-tmp-Backup1.pnd-AbCdE", false},
        {".pendwin-tmp-Backup1.pnd-AbCdEfG", false},
        {".pendwin-tmp-Backup1.pnd-Ab-dEf", false},
        {".pendwin-tmp-Backup1.pnd-AbCdEf.txt", false},
        {".pendwin-tmp-Backup1.pnd-AbCdEf-journal2", false},
        {".pendwin-tmp-Backup2.pnd-AbCdEf", false},
        {".pendwin-tmp-xBackup1.pnd-AbCdEf", false},
        // Files users keep beside their backups, whatever they look like.
        {"Backup1.pnd.backup", false},
        {"Backup1.pnd.AbCdEf", false},
        {"BACKUP1.PND.GhIjKl", false},
        {"Backup1.pnd.AbCdEf-journal", false},
    };
    for (const auto& c : cases) {
        QFile file(path(QString::fromLatin1(c.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.name);
    }
    ASSERT_TRUE(QDir(mDir.path()).mkdir(u".pendwin-tmp-Backup1.pnd-FoLdEr"_s));

    // Another program's copy to the same target, made and held.
    fill();
    const QStringList before = filesIn(mDir.path());
    QString othersCopy;
    {
        std::unique_ptr<PageCopy> held;
        const pendrel::test::HoldingChild otherProgram([&] {
            Database source(path(), reading());
            held = std::make_unique<PageCopy>(source, path(u"Backup1.pnd"_s));
            return true;
        });
        ASSERT_TRUE(otherProgram.holding());
        for (const QString& name : filesIn(mDir.path()))
            if (!before.contains(name) && name.startsWith(u".pendwin-tmp-Backup1.pnd-"_s))
                othersCopy = name;
        ASSERT_FALSE(othersCopy.isEmpty());

        removeAbandonedCopies(path(u"Backup1.pnd"_s));

        for (const auto& c : cases) {
            QFile file(path(QString::fromLatin1(c.name)));
            EXPECT_EQ(file.exists(), !c.leftover) << c.name;
            if (!c.leftover && file.open(QIODevice::ReadOnly))
                EXPECT_EQ(file.readAll(), QByteArray(c.name)) << c.name;
        }
        EXPECT_TRUE(QFileInfo::exists(path(othersCopy))) << "another program still makes it";
        EXPECT_TRUE(QFileInfo(path(u".pendwin-tmp-Backup1.pnd-FoLdEr"_s)).isDir())
            << "folders are never removed";
    }
    // Its program was killed: now it is left over.
    removeAbandonedCopies(path(u"Backup1.pnd"_s));
    EXPECT_FALSE(QFileInfo::exists(path(othersCopy)));
}

} // namespace
} // namespace pendrel::dao::test

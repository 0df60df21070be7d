// Files users keep beside the database and among the automatic backups,
// whatever their names, outlive the program's start and end; what the
// program itself left there when it was cut short does not.

#include "shell/tests/shellfixture.h"

#include "data/copies/committedcopy.h"
#include "exchange/backup/autobackup.h"
#include "data/folders/databasefolders.h"
#include "platform/dao/pagecopy.h"
#include "shell/programwiring.h"
#include "tests/support/childprocess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel::test {
namespace {

class UsersFiles : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        wireProgram();
        useEdition(GetParam());
    }

    // Starts the program again after an end.
    bool startAgain()
    {
        clearEndedRun();
        return start()->isFormLoaded();
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    static QStringList ownTemporariesIn(const QString& folder)
    {
        return QDir(folder).entryList({u".pendwin-tmp-*"_s}, QDir::Files | QDir::Hidden);
    }
};

TEST_P(UsersFiles, OutliveAStartAndAnEndWhileTheProgramsLeftoversGo)
{
    ASSERT_TRUE(start()->isFormLoaded());
    ASSERT_TRUE(shutDown());   // the first run makes the database and a first backup

    const QFileInfo database(MainDatabasePath);
    const QString data = database.absolutePath();
    const QString name = database.fileName();
    const QString backups = autoBackupFolder();
    const QFileInfo backup(automaticBackupPath(1));
    ASSERT_TRUE(backup.isFile());
    const QString images = QFileInfo(GetImagesDatabase()).fileName();

    // Names a user may give copies made by hand: the file's own name with a
    // dot and six letters or digits among them, in any letter case.
    const QStringList usersNames = {
        data + u'/' + name + u".backup"_s,
        data + u'/' + name + u".Backup"_s,
        data + u'/' + name + u".before"_s,
        data + u'/' + name.toUpper() + u".keep01"_s,
        data + u'/' + images + u".backup"_s,
        data + u'/' + images + u".before"_s,
        data + u'/' + name + u".AbCdEf"_s,
        data + u'/' + name + u"-journal.AbCdEf"_s,
        backups + backup.fileName() + u".backup"_s,
        backups + backup.fileName() + u".x1Y2z3"_s,
        backups + u"images.mdb.before"_s,
    };
    for (const QString& path : usersNames)
        write(path, "kept by the user: " + QFile::encodeName(path));

    // What the program left when it was cut short: temporary files of its
    // own, and a backup copy whose program was killed while it was made.
    write(data + u"/.pendwin-tmp-"_s + name + u"-AbCdEf"_s, "half a compaction");
    write(data + u"/.pendwin-tmp-"_s + name + u"-AbCdEf-journal"_s, "its journal");
    write(backups + u".pendwin-tmp-"_s + backup.fileName() + u"-GhIjKl"_s, "half a backup");
    {
        std::unique_ptr<dao::PageCopy> copy;
        const HoldingChild killed([&] {
            copy = std::make_unique<dao::PageCopy>(
                committedCopyBeside(MainDatabasePath, backup.filePath()));
            return true;
        });
        ASSERT_TRUE(killed.holding());
        ASSERT_EQ(ownTemporariesIn(backups).size(), 2);
    }   // killed here, its copy left behind

    ASSERT_TRUE(startAgain());
    ASSERT_TRUE(MainDatabase.isOpen());
    ASSERT_TRUE(shutDown());

    for (const QString& path : usersNames)
        EXPECT_EQ(read(path), "kept by the user: " + QFile::encodeName(path)) << qPrintable(path);
    EXPECT_EQ(ownTemporariesIn(data), QStringList());
    EXPECT_EQ(ownTemporariesIn(backups), QStringList());
    EXPECT_TRUE(QFileInfo(MainDatabasePath).isFile());
    EXPECT_TRUE(backup.isFile());
}

INSTANTIATE_TEST_SUITE_P(Editions, UsersFiles, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Office" : "Home"; });

} // namespace
} // namespace pendrel::test

// Copies of a database file left by a program killed in the middle of a save:
// each copy holds the committed state, also where the folder may only be read.

#include "data/copies/committedcopy.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/errors/apperror.h"
#include "tests/support/childprocess.h"
#include "tests/support/killedwriter.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>


#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

qint64 rowsIn(const QString& path)
{
    dao::Database db(path, {.untouched = true});
    return db.openRecordset(u"select count(*) as n from Roof"_s, dao::RecordsetType::Snapshot)
        .field(u"n"_s)
        .toLongLong();
}

class CommittedCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        {
            dao::Database made = dao::Database::create(database());
            made.execute(u"create table Roof (RoofNumber integer primary key, RoofName text)"_s);
        }
        ASSERT_TRUE(test::killWriterMidSave(
            database(),
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
            "insert into Roof select i, 'Saved ' || i from n",
            "with recursive n(i) as (select 21 union all select i + 1 from n where i < 3000) "
            "insert into Roof select i, printf('%.300c', 'u') from n"));
        ::chmod(QFile::encodeName(mDir.path()).constData(), 0777);
    }

    QString folder() const { return mDir.filePath(u"shared"_s); }
    QString database() const { return folder() + u"/qlnpnd.mdb"_s; }
    QString copies() const { return mDir.filePath(u"copies"_s); }

    QTemporaryDir mDir{test::sandboxRoot() + u"/committedcopy-XXXXXX"_s};
};

// Where the folder may be written, the engine rolls the unfinished save back
// as any reader would, and the copy is of the file as committed.
TEST_F(CommittedCopy, RollsBackASaveAKilledProgramLeftUnfinished)
{
    ASSERT_TRUE(QDir().mkpath(copies()));
    writeCommittedCopy(database(), copies() + u"/copy.mdb"_s);
    EXPECT_EQ(rowsIn(copies() + u"/copy.mdb"_s), 20);
    EXPECT_FALSE(QFile::exists(database() + u"-journal"_s)) << "rolled back in place";
    EXPECT_EQ(rowsIn(database()), 20);
}

// Where the folder may only be read, the unfinished save cannot be rolled
// back: no copy is made, the folder stays as it was, and the user is told
// why in words.
TEST_F(CommittedCopy, WhereTheFolderMayOnlyBeReadTheUserIsToldWhy)
{
    ASSERT_TRUE(QDir().mkpath(copies()));
    ::chmod(QFile::encodeName(copies()).constData(), 0777);
    for (const QString& file : {database(), database() + u"-journal"_s})
        ::chmod(QFile::encodeName(file).constData(), 0644);
    ::chmod(QFile::encodeName(folder()).constData(), 0555);
    const QStringList before = QDir(folder()).entryList(QDir::Files | QDir::Hidden);

    const int result = test::runAsOrdinaryUser(copies(), [&] {
        try {
            writeCommittedCopy(database(), copies() + u"/copy.mdb"_s);
        } catch (const ExplainedError& error) {
            return error.title() == u"Unfinished Save"_s
                           && error.description().contains(u"stopped before it finished"_s)
                           && error.description().contains(database())
                       ? 0
                       : 2;
        } catch (const AppError&) {
            return 3;
        }
        return 1;
    });
    ::chmod(QFile::encodeName(folder()).constData(), 0755);
    ASSERT_NE(result, -1);
    EXPECT_EQ(result, 0) << "1: copied what was not committed; 2: not told in words; 3: a raw error";
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(QDir(copies()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
} // namespace pendrel

// The clean-up after a load killed while staging: what it removes, and
// everything it must leave alone.

#include "platform/textdriver/schemaini.h"
#include "platform/textdriver/staging.h"
#include "tests/support/outcomes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

class StagingCleanup : public ::testing::Test
{
protected:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir dir;
};

TEST_F(StagingCleanup, RemovesOnlyMarkedFilesAndTheCopiesTheyName)
{
    const QByteArray users = "[PNDImport.txt]\r\nColNameHeader=False\r\nFormat=TabDelimited\r\n";
    const QByteArray markLater = "[PNDImport.txt]\r\n" + QByteArray(kStagingMark) + "\r\n";
    const QByteArray copyMark = QByteArray(kStagingMark) + "\r\n";
    const struct
    {
        const char* name;
        QByteArray schema;   // empty: none
        QByteArray mark;     // the copy's own mark; empty: none
        bool copy;
        QStringList left;
    } cases[] = {
        {"a marked pair", "ours", {}, true, {}},
        {"a marked Schema.ini alone", "ours", {}, false, {}},
        {"a user's Schema.ini with a copy", users, {}, true, {u"PNDImport.txt"_s, u"Schema.ini"_s}},
        {"a user's Schema.ini alone", users, {}, false, {u"Schema.ini"_s}},
        {"the mark further down", markLater, {}, true, {u"PNDImport.txt"_s, u"Schema.ini"_s}},
        {"a copy without a Schema.ini", {}, {}, true, {u"PNDImport.txt"_s}},
        {"a user's Schema.ini with a marked copy", users, copyMark, true, {u"Schema.ini"_s}},
        {"a marked copy alone", {}, copyMark, true, {}},
        {"a copy's mark alone", {}, copyMark, false, {}},
        {"a marked copy with a marked Schema.ini", "ours", copyMark, true, {}},
        {"a user's file of the mark's name", users, "mine\r\n", true,
         {u"PNDImport.txt"_s, u"PNDImport.txt.staging"_s, u"Schema.ini"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : files())
            QFile::remove(dir.filePath(name));
        if (c.schema == "ours")
            writeSchemaIni(dir.filePath(u"Schema.ini"_s), u"PNDImport.txt"_s, 3);
        else if (!c.schema.isEmpty())
            write(u"Schema.ini"_s, c.schema);
        if (!c.mark.isEmpty())
            write(u"PNDImport.txt.staging"_s, c.mark);
        if (c.copy)
            write(u"PNDImport.txt"_s, "a,b,c\r\n");
        write(u"names.csv"_s, "a,b,c\r\n");
        removeAbandonedStaging(dir.path());
        EXPECT_EQ(files(), QStringList(c.left) << u"names.csv"_s);
    }
}

// Each load's copy is its own, under a name of its own, and the clean-up
// leaves a live load's copy and mark alone, whatever lies beside them.
TEST_F(StagingCleanup, LeavesALiveLoadAlone)
{
    // A description an earlier version's load left.
    writeSchemaIni(dir.filePath(u"schema.INI"_s), u"PNDImport.txt"_s, 0);
    auto live = std::make_unique<StagedCopy>(dir.path(), u"PNDImport-"_s, u".txt"_s);
    live->write("a,b\r\n");
    const QString name = QFileInfo(live->path()).fileName();
    EXPECT_TRUE(QRegularExpression(u"^PNDImport-[A-Za-z0-9]{6}\\.txt$"_s).match(name).hasMatch())
        << name.toStdString();
    EXPECT_TRUE(isStagedCopyInUse(live->path()));
    EXPECT_TRUE(isStagedCopyInUse(live->path() + QLatin1StringView(kCopyMarkSuffix)));
    EXPECT_EQ(removeAbandonedStaging(dir.path()), QStringList{dir.filePath(u"schema.INI"_s)});
    EXPECT_EQ(files(), (QStringList{name, name + u".staging"_s}));

    // A second load beside it has a copy of its own.
    {
        StagedCopy second(dir.path(), u"PNDImport-"_s, u".txt"_s);
        second.write("c\r\n");
        EXPECT_NE(second.path(), live->path());
        EXPECT_EQ(files().size(), 4);
        EXPECT_TRUE(removeAbandonedStaging(dir.path()).isEmpty());
    }
    EXPECT_EQ(files(), (QStringList{name, name + u".staging"_s}));
    QFile copy(live->path());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), "a,b\r\n");
    copy.close();

    // Under a user's Schema.ini the copy's own mark names it, and the locks
    // still keep the clean-up away.
    write(u"Schema.ini"_s, "[PNDImport.txt]\r\nFormat=TabDelimited\r\n");
    EXPECT_TRUE(removeAbandonedStaging(dir.path()).isEmpty());

    // The load's end takes its copy and mark along.
    live.reset();
    EXPECT_EQ(files(), QStringList{u"Schema.ini"_s});
}

// A load that dies leaves its copy and mark unheld: the clean-up takes them.
TEST_F(StagingCleanup, TakesWhatADeadLoadLeft)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StagedCopy copy(dir.path(), u"PNDImport-"_s, u".txt"_s);
        copy.write("a,b\r\n");
        ::_exit(0);   // no destructor runs
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(files().size(), 2);
    write(u"names.csv"_s, "a,b\r\n");
    EXPECT_EQ(removeAbandonedStaging(dir.path()).size(), 2);
    EXPECT_EQ(files(), QStringList{u"names.csv"_s});
}

} // namespace
} // namespace pendrel

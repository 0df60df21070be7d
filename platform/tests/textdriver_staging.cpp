// The clean-up after a load killed while staging: what it removes, and
// everything it must leave alone.

#include "platform/textdriver/schemaini.h"
#include "platform/textdriver/staging.h"
#include "tests/support/outcomes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(StagingCleanup, LeavesALiveLoadAlone)
{
    writeSchemaIni(dir.filePath(u"schema.INI"_s), u"PNDImport.txt"_s, 0);
    auto live = std::make_unique<StagedCopy>(dir.filePath(u"PNDImport.txt"_s));
    live->write("a,b\r\n");
    EXPECT_TRUE(isStagedCopyInUse(dir.filePath(u"PNDImport.txt"_s)));
    EXPECT_TRUE(removeAbandonedStaging(dir.path()).isEmpty());
    EXPECT_EQ(files(),
              (QStringList{u"PNDImport.txt"_s, u"PNDImport.txt.staging"_s, u"schema.INI"_s}));
    // A second load meets the copy in use, and leaves it marked.
    EXPECT_EQ(test::raisedBy([&] { StagedCopy second(dir.filePath(u"PNDImport.txt"_s)); }), 70);
    EXPECT_EQ(files(),
              (QStringList{u"PNDImport.txt"_s, u"PNDImport.txt.staging"_s, u"schema.INI"_s}));

    // The load's end takes its copy and mark along; the description is the
    // caller's.
    live.reset();
    EXPECT_EQ(files(), QStringList{u"schema.INI"_s});
    EXPECT_EQ(removeAbandonedStaging(dir.path()), QStringList{dir.filePath(u"schema.INI"_s)});
    EXPECT_TRUE(files().isEmpty());

    // Under a user's Schema.ini the copy's own mark names it, and the lock
    // still keeps the clean-up away.
    write(u"Schema.ini"_s, "[PNDImport.txt]\r\nFormat=TabDelimited\r\n");
    live = std::make_unique<StagedCopy>(dir.filePath(u"PNDImport.txt"_s));
    EXPECT_TRUE(removeAbandonedStaging(dir.path()).isEmpty());
    live.reset();
    EXPECT_EQ(files(), QStringList{u"Schema.ini"_s});
}

} // namespace
} // namespace pendrel

// Legacy Jet files read by the helper process: damaged copies of the samples,
// on which the library crashes, loops or loses rows unseen, end as a damaged
// file (3049) with nothing written; the samples themselves are read whole.

#include "platform/dao/database.h"
#include "platform/dao/schemaeditor.h"
#include "platform/jet/jetfilecopy.h"
#include "tests/support/damagedjet.h"
#include "tests/support/outcomes.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pendrel;
using namespace Qt::StringLiterals;

namespace {

const QString kJet4File = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");
const QString kJet3File = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");

// How the helper ends on a copy: a flood is stopped at once, a silent loop
// once it has shown no progress for a few seconds.
JetHelperEnd expectedEnd(test::LibraryFailure failure)
{
    switch (failure) {
    case test::LibraryFailure::None: return JetHelperEnd::Answered;
    case test::LibraryFailure::Crash: return JetHelperEnd::Crashed;
    case test::LibraryFailure::Flood: return JetHelperEnd::Flooded;
    case test::LibraryFailure::SilentLoop: return JetHelperEnd::Stalled;
    case test::LibraryFailure::DependsOnMemory: break;
    }
    return JetHelperEnd::Answered;
}

class DamagedJetCopy : public ::testing::TestWithParam<test::DamagedJetCopy>
{
};

TEST_P(DamagedJetCopy, IsADamagedFileAndLeavesNothing)
{
    const test::DamagedJetCopy& copy = GetParam();
    QTemporaryDir dir(test::sandboxRoot() + u"/damaged-XXXXXX"_s);
    const QString source = dir.filePath(u"damaged.mdb"_s);
    const QString target = dir.filePath(u"copy.mdb"_s);
    test::writeDamagedJetCopy(copy, source);
    const std::string before = test::folderListing(dir.path());
    const std::string temporary = test::folderListing(QDir::tempPath());

    EXPECT_EQ(test::raisedBy([&] { checkJetFile(source); }), 3049);
    EXPECT_EQ(lastJetHelperEnd(), expectedEnd(copy.failure));
    for (const JetCopyPurpose purpose : {JetCopyPurpose::Conversion, JetCopyPurpose::Reading}) {
        EXPECT_EQ(test::raisedBy([&] { copyJetFile(source, target, purpose); }), 3049);
        EXPECT_EQ(lastJetHelperEnd(), expectedEnd(copy.failure));
    }

    EXPECT_EQ(test::folderListing(dir.path()), before) << "no copy, no journal";
    EXPECT_EQ(test::folderListing(QDir::tempPath()), temporary);
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedJetCopy, ::testing::ValuesIn(test::damagedJetCopies()),
                         [](const auto& info) { return "Copy" + std::to_string(info.index + 1); });

// Where the library reads on beyond a record, what it does depends on the
// memory there: glibc fills new blocks with zeros under MALLOC_PERTURB_=255
// (the library loops, printing) and with 0xfe under 1 (it reads through);
// other allocators choose for themselves, and the last run takes what the
// test's own environment gives. Either way the answer is one of
// the two sound ones: the damaged file and nothing written, or the file's
// tables whole.
TEST(JetFileCopy, DamageReadOnIntoMemoryGivesASoundAnswerEitherWay)
{
    QTemporaryDir dir(test::sandboxRoot() + u"/damaged-XXXXXX"_s);
    const QString source = dir.filePath(u"damaged.mdb"_s);
    const QString target = dir.filePath(u"copy.mdb"_s);
    const QString whole = dir.filePath(u"whole.mdb"_s);
    test::writeDamagedJetCopy(test::memoryDependentJetCopy(), source);
    copyJetFile(kJet4File, whole, JetCopyPurpose::Conversion);
    const std::string before = test::folderListing(dir.path());

    for (const char* fill : {"255", "1", ""}) {
        SCOPED_TRACE(fill);
        if (*fill)
            qputenv("MALLOC_PERTURB_", fill);
        else
            qunsetenv("MALLOC_PERTURB_");
        const int error = test::raisedBy([&] {
            checkJetFile(source);
            copyJetFile(source, target, JetCopyPurpose::Conversion);
        });
        if (error == 0) {
            EXPECT_EQ(test::fileBytes(target), test::fileBytes(whole));
            QFile::remove(target);
        } else {
            EXPECT_EQ(error, 3049);
        }
        EXPECT_EQ(test::folderListing(dir.path()), before);
    }
}

TEST(JetFileCopy, SamplesAreReadWhole)
{
    QTemporaryDir dir;
    checkJetFile(kJet3File);
    checkJetFile(kJet4File);

    // A reading copy keeps every table, with no index.
    const QString read = dir.filePath(u"read.mdb"_s);
    copyJetFile(kJet3File, read, JetCopyPurpose::Reading);
    {
        dao::Database db(read);
        const dao::SchemaEditor editor(db);
        EXPECT_EQ(editor.tables(),
                  (QStringList{u"Table1"_s, u"Table2"_s, u"Table3"_s, u"Table4"_s}));
        EXPECT_TRUE(editor.indexes(u"Table1"_s).isEmpty());
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"read.mdb"_s});

    // A target that exists is never written; a missing source or one that
    // is no Jet file is told as such.
    EXPECT_EQ(test::raisedBy([&] { copyJetFile(kJet4File, read, JetCopyPurpose::Reading); }),
              3204);
    EXPECT_EQ(test::raisedBy([&] { checkJetFile(dir.filePath(u"missing.mdb"_s)); }), 3024);
    EXPECT_EQ(test::raisedBy([&] { checkJetFile(read); }), 3343);
}

} // namespace

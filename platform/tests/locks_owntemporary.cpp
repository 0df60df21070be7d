// The program's own temporary files: what they are called, and that a
// clean-up never takes one its maker still holds, even while another process
// makes and gives them up as fast as it can.

#include "platform/locks/owntemporary.h"
#include "tests/support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

using namespace Qt::StringLiterals;

namespace pendrel {
namespace {

class OwnTemporary : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return mDir.filePath(name); }
    QStringList files() const
    {
        return QDir(mDir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir mDir{test::sandboxRoot() + u"/owntemporary-XXXXXX"_s};
};

TEST_F(OwnTemporary, IsMadeBesideItsTargetUnderAHiddenNameAndGoesUnlessKept)
{
    QString made;
    {
        OwnTemporaryFile file(path(u"Backup1.pnd"_s));
        ASSERT_TRUE(file.open());
        made = file.fileName();
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(mDir.path()).absoluteFilePath());
        EXPECT_TRUE(QRegularExpression(u"^\\.pendwin-tmp-Backup1\\.pnd-[A-Za-z0-9]{6}$"_s)
                        .match(QFileInfo(made).fileName())
                        .hasMatch())
            << qPrintable(made);
        EXPECT_TRUE(isOwnTemporaryName(QFileInfo(made).fileName()));
        EXPECT_EQ(removeOwnTemporaries(mDir.path()), QStringList()) << "held by its maker";
        EXPECT_TRUE(QFile::exists(made));
    }
    EXPECT_FALSE(QFile::exists(made)) << "removed with its maker's object";

    OwnTemporaryFile kept(path(u"Backup1.pnd"_s));
    ASSERT_TRUE(kept.open());
    ASSERT_TRUE(QFile::rename(kept.fileName(), path(u"Backup1.pnd"_s)));
    kept.keep();
    EXPECT_EQ(files(), QStringList{u"Backup1.pnd"_s});

    // A folder that takes no file: told by errno, nothing made.
    OwnTemporaryFile nowhere(path(u"no/such/folder/x.mdb"_s));
    EXPECT_FALSE(nowhere.open());
    EXPECT_EQ(errno, ENOENT);
}

// A clean-up that runs while another process makes temporary files and gives
// them up (some removed, some left as a killed program leaves them) removes
// only those left, never one the maker still holds.
TEST_F(OwnTemporary, ACleanUpNeverTakesAFileItsMakerStillHolds)
{
    struct Shared
    {
        std::atomic<int> made{0};
        std::atomic<int> lost{0};      // a held file gone from under its maker
        std::atomic<bool> stop{false};
    };
    auto* shared = static_cast<Shared*>(::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE,
                                               MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    new (shared) Shared;
    const QString target = path(u"qlnpnd.mdb"_s);

    const pid_t maker = ::fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
        for (int n = 0; !shared->stop && n < 100000; ++n) {
            QString made;
            const int fd = makeOwnTemporary(target, made);
            if (fd < 0)
                ::_exit(2);
            ::write(fd, "x", 1);
            ::usleep(50);
            struct stat named = {};
            if (::stat(QFile::encodeName(made).constData(), &named) != 0)
                ++shared->lost;
            if (n % 2 == 0)
                ::unlink(QFile::encodeName(made).constData());
            releaseOwnTemporary(fd);   // an odd one is left, as by a killed program
            ++shared->made;
        }
        ::_exit(0);
    }

    int removedMeanwhile = 0;
    while (shared->made < 2000)
        removedMeanwhile += int(removeOwnTemporaries(mDir.path()).size());
    shared->stop = true;
    int status = 0;
    ASSERT_EQ(::waitpid(maker, &status, 0), maker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    removeOwnTemporaries(mDir.path());

    EXPECT_GT(removedMeanwhile, 100) << "the clean-up ran while files were made and given up";
    EXPECT_EQ(shared->lost.load(), 0);
    EXPECT_EQ(files(), QStringList());
    ::munmap(shared, sizeof(Shared));
}

} // namespace
} // namespace pendrel

// What an entry made in a folder that several accounts share gets from that
// folder: its group, and reading and writing for whoever may write the folder.

#include "platform/locks/sharedfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pendrel;

namespace {

// Plain numbers, since chown needs no named group or account. Giving files to them takes a
// privileged process; without that the chown checks below fail.
constexpr gid_t kGroup = 61000;
constexpr uid_t kOtherAccount = 61001;

// Uses lstat, so a link is reported as itself. The mask 07777 keeps the set-group-ID and sticky
// bits besides the permissions, and a missing entry gives 0.
mode_t modeOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A failed lstat gives gid_t(-1), which cannot be taken for kGroup.
gid_t groupOf(const QString& path)
{
    struct stat info = {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_gid : gid_t(-1);
}

TEST(SharedFolder, EntriesTakeWhatTheFolderGives)
{
    // The entry gains reading and writing for those who may write the folder: 0644 in a 02775
    // folder becomes 0664, and 0600 in a 02770 one becomes 0660, with nothing for others. A
    // directory also gains the set-group-ID bit, 0755 to 02775. Bits are only added, so 0666 stays
    // in a 0755 folder. Another account's entry and one in a sticky folder keep both mode and
    // group.
    const struct
    {
        const char* name;
        mode_t folder;
        bool directory;
        mode_t entry;      // as the umask made it
        bool ownEntry;     // made by this account
        mode_t expected;
        bool takesGroup;
    } cases[] = {
        {"group folder", 02775, false, 0644, true, 0664, true},
        {"group folder, strict umask", 02770, false, 0600, true, 0660, true},
        {"folder inside a group folder", 02775, true, 0755, true, 02775, true},
        {"folder everyone writes", 0777, false, 0644, true, 0666, true},
        {"private folder", 0755, false, 0644, true, 0644, true},
        {"nothing is taken away", 0755, false, 0666, true, 0666, true},
        {"another account's entry", 02775, false, 0644, false, 0644, false},
        {"sticky folder everyone writes", 01777, false, 0600, true, 0600, false},
    };
    // By its name, and as a file just made that is still open.
    for (const bool open : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(open ? "open" : "by name");
            QTemporaryDir root;
            const QString folder = root.filePath(QStringLiteral("shared"));
            ASSERT_TRUE(QDir().mkdir(folder));
            const QByteArray folderName = QFile::encodeName(folder);
            ASSERT_EQ(::chown(folderName.constData(), uid_t(-1), kGroup), 0);
            // Set by chmod because mkdir lets the umask trim the mode.
            ASSERT_EQ(::chmod(folderName.constData(), c.folder), 0);
            const QString entry = folder + QStringLiteral("/qlnpnd.mdb");
            if (c.directory) {
                ASSERT_TRUE(QDir().mkdir(entry));
            } else {
                QFile file(entry);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
            // In a set-group-ID folder the new entry already has kGroup. The chown below moves it
            // to group 0, so that finding kGroup later is the work of the tested call.
            const QByteArray entryName = QFile::encodeName(entry);
            // The group an account's own group would give it, not the folder's.
            ASSERT_EQ(::chown(entryName.constData(), c.ownEntry ? ::geteuid() : kOtherAccount, 0), 0);
            ASSERT_EQ(::chmod(entryName.constData(), c.entry), 0);

            if (open) {
                // A descriptor opened for reading only must do, as changing mode and group depends
                // on who owns the file.
                const int fd = ::open(entryName.constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                shareLikeItsFolder(fd, folder);
                ::close(fd);
            } else {
                shareLikeItsFolder(entry);
            }

            EXPECT_EQ(modeOf(entry), c.expected) << std::oct << modeOf(entry);
            // Works both ways: where takesGroup is false, the entry must not have ended up in
            // kGroup.
            EXPECT_EQ(groupOf(entry) == kGroup, c.takesGroup);
        }
    }
}

TEST(SharedFolder, MissingEntryAndLinkArePassedOver)
{
    QTemporaryDir root;
    // A folder everyone writes would turn a 0600 file into 0666, so a followed link would show in
    // the mode of the target.
    ASSERT_EQ(::chmod(QFile::encodeName(root.path()).constData(), 0777), 0);
    const QString target = root.filePath(QStringLiteral("target"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0600), 0);
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(target, link));

    // There is nothing to check afterwards: the call only has to return without raising an error.
    shareLikeItsFolder(root.filePath(QStringLiteral("missing")));
    shareLikeItsFolder(link);

    EXPECT_EQ(modeOf(target), mode_t(0600)) << "a link leads nowhere it was not made";
}

} // namespace

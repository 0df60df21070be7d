#include "tests/support/childprocess.h"

#include "tests/support/sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pendrel::test {

namespace {

constexpr uid_t kOrdinaryUser = 65534;  // nobody

// Lets every user pass through the folders above the folder, up to the
// sandbox; false when one cannot be changed.
bool openWayDown(const QString& folder)
{
    for (QDir above(folder); above.absolutePath().startsWith(sandboxRoot()); above.cdUp()) {
        struct stat info = {};
        const QByteArray name = QFile::encodeName(above.absolutePath());
        if (::stat(name.constData(), &info) != 0
            || ::chmod(name.constData(), (info.st_mode & 07777) | S_IXOTH) != 0)
            return false;
        if (above.isRoot())
            break;
    }
    return true;
}

// Forks a child that runs `prepare` and then the body: its process id, or
// -1 when it could not be forked.
pid_t forkChild(const std::function<bool()>& prepare, const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (!prepare())
            ::_exit(255);
        const int result = body();
        // What the body reported reaches the test's output.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(result & 0xFF);
    }
    return child;
}

// Waits for a child that forkChild started: the body's result, or -1 when the
// child could not be set up or did not end by itself.
int waitForChild(pid_t child)
{
    int status = 0;
    if (child <= 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)
        || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// Forks a child that runs `prepare` and then the body, and waits for it:
// the body's result, or -1 when the child could not be set up (`prepare`
// false) or did not end by itself.
int forkAndWait(const std::function<bool()>& prepare, const std::function<int()>& body)
{
    return waitForChild(forkChild(prepare, body));
}

// Becomes the account, with the umask most accounts have.
bool becomeAccount(const Account& account)
{
    ::umask(022);
    return ::setgroups(account.groups.size(), account.groups.data()) == 0
           && ::setgid(account.group) == 0 && ::setuid(account.user) == 0;
}

// Runs `become` and then the body in a child process working in the folder;
// the body's result, or -1 when the child could not be set up (`become`
// false).
int runInChild(const QString& folder, const std::function<bool()>& become,
               const std::function<int()>& body)
{
    if (!openWayDown(folder))
        return -1;
    return forkAndWait(
        [&] { return ::chdir(QFile::encodeName(folder).constData()) == 0 && become(); }, body);
}

} // namespace

int runAsOrdinaryUser(const QString& folder, const std::function<int()>& body)
{
    return runInChild(
        folder,
        [] { return ::setgid(kOrdinaryUser) == 0 && ::setuid(kOrdinaryUser) == 0; }, body);
}

int runAsAccount(const QString& folder, const Account& account, const std::function<int()>& body)
{
    return runInChild(folder, [&] { return becomeAccount(account); }, body);
}

AccountChild::AccountChild(const QString& folder, const Account& account,
                           const std::function<int()>& body)
{
    if (!openWayDown(folder))
        return;
    mChild = forkChild(
        [&] {
            return ::chdir(QFile::encodeName(folder).constData()) == 0 && becomeAccount(account);
        },
        body);
}

AccountChild::~AccountChild()
{
    result();
}

int AccountChild::result()
{
    if (mChild > 0) {
        mResult = waitForChild(mChild);
        mChild = -1;
    }
    return mResult;
}

void AccountChild::kill()
{
    if (mChild > 0)
        ::kill(mChild, SIGKILL);
}

int runWithin(int seconds, const std::function<int()>& body)
{
    return forkAndWait(
        [&] {
            ::alarm(unsigned(seconds));
            return true;
        },
        body);
}

void openToEveryone(const QString& folder)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                     | QFile::ReadOther | QFile::WriteOther;
    const auto pass = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    while (it.hasNext()) {
        const QString path = it.next();
        QFile::setPermissions(path, QFileInfo(path).isDir() ? all | pass : all);
    }
    QFile::setPermissions(folder, all | pass);
}

int runOnSmallFileSystem(const QString& folder, int kilobytes, const std::function<int()>& body)
{
    QDir().mkpath(folder);
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                       options.constData())
                   != 0)
            ::_exit(255);
        ::_exit(body() & 0xFF);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

bool refuseHardLinks()
{
#if defined(__x86_64__)
    constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
    constexpr __u32 kArch = 0;   // no filter for an architecture not named here
    if (kArch == 0)
        return false;
#endif
    constexpr __u32 kRefused = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
#ifdef __NR_link
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 2, 0),
#else
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 2, 0),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, kRefused),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

qint64 fillLeaving(const QString& filler, qint64 room)
{
    const QByteArray name = QFile::encodeName(filler);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    // Written to the last block the file system gives, then cut back by the
    // room wanted.
    static const QByteArray block(64 * 1024, 'x');
    qint64 size = ::lseek(fd, 0, SEEK_END);
    for (;;) {
        const ssize_t wrote = ::write(fd, block.constData(), size_t(block.size()));
        if (wrote <= 0)
            break;
        size += wrote;
    }
    const bool cut = ::ftruncate(fd, qMax<qint64>(0, size - room)) == 0;
    ::close(fd);
    struct statvfs disk = {};
    if (!cut || ::statvfs(name.constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

HoldingChild::HoldingChild(const std::function<bool()>& take,
                           const std::function<void()>& meanwhile, int lifetimeSeconds)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    mChild = ::fork();
    if (mChild == 0) {
        ::close(ready[0]);
        ::alarm(unsigned(lifetimeSeconds));
        const char held = take() ? 1 : 0;
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        for (;;) {
            if (meanwhile)
                meanwhile();
            ::usleep(10000);
        }
    }
    ::close(ready[1]);
    char held = 0;
    mHolding = mChild > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
}

HoldingChild::~HoldingChild()
{
    if (mChild <= 0)
        return;
    ::kill(mChild, SIGKILL);
    ::waitpid(mChild, nullptr, 0);
}

} // namespace pendrel::test

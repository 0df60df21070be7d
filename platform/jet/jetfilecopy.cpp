#include "platform/jet/jetfilecopy.h"

#include "platform/dao/daoerrors.h"
#include "platform/errors/apperror.h"
#include "platform/shellfolders/regularfiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

const QString kHelperName = u"pendrel-jetconvert"_s;

// How long the helper may go without a sign of progress while it reads (it
// gives one several times a second), how long it may take to give its
// first (loading the program on a busy machine may be slow, and nothing of
// the file is read before it), and how long it may take in all: a minute
// and a few seconds for every MiB of the file.
constexpr qint64 kStallMs = 3000;
constexpr qint64 kFirstSignMs = 15'000;
constexpr qint64 kBaseMs = 60'000;
constexpr qint64 kMsPerMiB = 4'000;
// Diagnostics beyond this are a library printing in a loop.
constexpr qint64 kDiagnosticsLimit = 64 * 1024;
// A result line is one error's description.
constexpr qint64 kResultLimit = 4096;
// What the helper may use: memory (a loop that keeps allocating ends soon)
// and the size of any file it writes (the target cannot hold more than a
// few times what the file holds).
constexpr rlim_t kMemoryLimit = rlim_t(2) << 30;
constexpr rlim_t kBaseFileLimit = rlim_t(64) << 20;
constexpr rlim_t kFileLimitPerByte = 16;

// The helper's errors that are passed on as they are; any other result
// counts as a damaged file.
constexpr int kPassedOn[] = {dao::FileNotFound, dao::CannotOpen,   dao::UnrecognizedFormat,
                             dao::InvalidFieldType, dao::NotEnoughSpace, dao::DiskError};

// The helper: beside the running program (the installed program and its
// helper share a folder), else beside this library (the build puts the
// helper there, where every test program finds it).
QString helperPath()
{
    static const QString path = [] {
        QStringList folders{QFileInfo(u"/proc/self/exe"_s).canonicalPath()};
        Dl_info info = {};
        if (::dladdr(reinterpret_cast<void*>(&checkJetFile), &info) != 0 && info.dli_fname)
            folders.append(QFileInfo(QFile::decodeName(info.dli_fname)).canonicalPath());
        for (const QString& folder : folders) {
            const QFileInfo helper(QDir(folder).filePath(kHelperName));
            if (!folder.isEmpty() && helper.isFile() && helper.isExecutable())
                return helper.filePath();
        }
        return QString();
    }();
    return path;
}

struct Pipe
{
    int read = -1;
    int write = -1;
    ~Pipe()
    {
        closeRead();
        closeWrite();
    }
    bool open()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    void closeRead()
    {
        if (read >= 0)
            ::close(read);
        read = -1;
    }
    void closeWrite()
    {
        if (write >= 0)
            ::close(write);
        write = -1;
    }
};

void setLimit(int resource, rlim_t value)
{
    const struct rlimit limit = {value, value};
    ::setrlimit(resource, &limit);
}

thread_local JetHelperEnd gLastEnd = JetHelperEnd::Answered;

// How a run of the helper ended.
struct HelperRun
{
    bool completed = false;   // ended by itself, within the limits, exit code 0
    QByteArray result;        // what it said last
};

// Starts the helper with the arguments, its output and diagnostics on the
// pipes' write ends and its limits set; only the child's own calls lie
// between fork and exec, all of them safe there.
pid_t startHelper(const QStringList& arguments, qint64 sourceSize, Pipe& results,
                  Pipe& diagnostics)
{
    const QString helper = helperPath();
    if (helper.isEmpty())
        raiseError(dao::ReservedError,
                   u"The reader of older database files (%1) is missing; install the program "
                   "again."_s.arg(kHelperName));

    std::vector<QByteArray> storage{QFile::encodeName(helper)};
    for (const QString& argument : arguments)
        storage.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const rlim_t fileLimit =
        kBaseFileLimit + rlim_t(std::max<qint64>(sourceSize, 0)) * kFileLimitPerByte;

    if (!results.open() || !diagnostics.open())
        raiseError(dao::ReservedError, u"Could not start %1."_s.arg(kHelperName));
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t child = ::fork();
    if (child == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGPIPE, SIG_DFL);
#ifndef __SANITIZE_ADDRESS__   // the address sanitizer reserves far more than it uses
        setLimit(RLIMIT_AS, kMemoryLimit);
#endif
        setLimit(RLIMIT_FSIZE, fileLimit);
        setLimit(RLIMIT_CORE, 0);
        if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0
            || ::dup2(results.write, STDOUT_FILENO) < 0
            || ::dup2(diagnostics.write, STDERR_FILENO) < 0)
            ::_exit(127);
        // Nothing else of the program's (open databases, their locks) goes along.
        ::close_range(3, ~0U, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (nothing >= 0)
        ::close(nothing);
    if (child < 0)
        raiseError(dao::ReservedError, u"Could not start %1."_s.arg(kHelperName));
    results.closeWrite();
    diagnostics.closeWrite();
    return child;
}

// Reads what the running helper says until it closes its output, or until
// it breaks a limit: then the reason it is stopped for.
std::optional<JetHelperEnd> watchHelper(Pipe& results, Pipe& diagnostics, qint64 sourceSize,
                                        QByteArray& result)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 allowed = kBaseMs + kMsPerMiB * (sourceSize >> 20);
    qint64 quietUntil = kFirstSignMs;   // the time by which a sign is due
    bool patient = false;   // the helper works on the target: no progress to see
    qint64 diagnosed = 0;
    char buffer[4096];
    while (results.read >= 0 || diagnostics.read >= 0) {
        const qint64 now = clock.elapsed();
        if (now >= allowed)
            return JetHelperEnd::TimedOut;
        if (!patient && now >= quietUntil)
            return JetHelperEnd::Stalled;
        const qint64 wait = patient ? allowed - now : std::min(allowed, quietUntil) - now;
        pollfd watched[2] = {{results.read, POLLIN, 0}, {diagnostics.read, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(std::min<qint64>(wait, 1000)));
        if (ready < 0 && errno != EINTR)
            return JetHelperEnd::Crashed;
        if (ready <= 0)
            continue;
        if (watched[0].revents != 0) {
            const ssize_t n = ::read(results.read, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                results.closeRead();
            for (ssize_t i = 0; i < n; ++i) {
                if (buffer[i] == '.' || buffer[i] == '+') {
                    quietUntil = clock.elapsed() + kStallMs;
                    patient = buffer[i] == '+';
                } else {
                    result.append(buffer[i]);
                }
            }
            if (result.size() > kResultLimit)
                return JetHelperEnd::Flooded;
        }
        if (watched[1].revents != 0) {
            const ssize_t n = ::read(diagnostics.read, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                diagnostics.closeRead();
            diagnosed += std::max<ssize_t>(n, 0);
            if (diagnosed > kDiagnosticsLimit)
                return JetHelperEnd::Flooded;
        }
    }
    return std::nullopt;
}

// Runs the helper with the arguments and watches it: it is stopped on the
// first sign of a hang or a flood.
HelperRun runHelper(const QStringList& arguments, qint64 sourceSize)
{
    Pipe results;
    Pipe diagnostics;
    const pid_t child = startHelper(arguments, sourceSize, results, diagnostics);
    HelperRun run;
    std::optional<JetHelperEnd> stopped = watchHelper(results, diagnostics, sourceSize, run.result);

    // Once it has closed its output the helper ends; one that does not is
    // stopped as a hung one would be.
    int status = 0;
    QElapsedTimer closed;
    closed.start();
    while (!stopped) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child)
            break;
        if (ended < 0 && errno != EINTR) {
            status = 0;   // reaped by someone else: its result line tells
            break;
        }
        if (closed.elapsed() > kStallMs)
            stopped = JetHelperEnd::Stalled;
        else
            ::usleep(1000);
    }
    if (stopped) {
        ::kill(child, SIGKILL);
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    run.result = run.result.trimmed();
    run.completed = !stopped && WIFEXITED(status) && WEXITSTATUS(status) == 0
                    && (run.result == "ok" || run.result.startsWith("error "));
    gLastEnd = stopped ? *stopped : run.completed ? JetHelperEnd::Answered : JetHelperEnd::Crashed;
    return run;
}

// Passes on the failure the helper reported, or raises 3049.
void raiseHelperFailure(const HelperRun& run, const QString& path)
{
    const QList<QByteArray> words = run.result.split(' ');
    if (run.completed && words.size() >= 2 && words.at(0) == "error") {
        bool number = false;
        const int error = words.at(1).toInt(&number);
        if (number && std::find(std::begin(kPassedOn), std::end(kPassedOn), error)
                          != std::end(kPassedOn)) {
            const qsizetype start = words.at(0).size() + words.at(1).size() + 2;
            raiseError(error, QString::fromUtf8(run.result.mid(start)));
        }
    }
    raiseDamagedJetFile(path);
}

// The file at `path` and the journal and log SQLite may keep beside it.
void removeWithSideFiles(const QString& path)
{
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

void requireSource(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        raiseError(dao::FileNotFound, dao::daoErrorText(dao::FileNotFound, path));
    // The helper would wait on a pipe until it is stopped as a stalled one.
    if (!isRegularFile(path))
        raiseError(dao::UnrecognizedFormat, dao::daoErrorText(dao::UnrecognizedFormat, path));
}

} // namespace

void checkJetFile(const QString& path)
{
    requireSource(path);
    const HelperRun run = runHelper({u"check"_s, path}, QFileInfo(path).size());
    if (!run.completed || run.result != "ok")
        raiseHelperFailure(run, path);
}

void copyJetFile(const QString& source, const QString& target, JetCopyPurpose purpose)
{
    requireSource(source);
    if (QFileInfo::exists(target))
        raiseError(dao::DatabaseExists, dao::daoErrorText(dao::DatabaseExists, target));
    // Written under a temporary name, renamed only once the helper says it
    // is complete.
    const QString partial = target + u".converting"_s;
    removeWithSideFiles(partial);
    const QString mode = purpose == JetCopyPurpose::Conversion ? u"convert"_s : u"read"_s;
    const HelperRun run = runHelper({mode, source, partial}, QFileInfo(source).size());
    if (!run.completed || run.result != "ok") {
        removeWithSideFiles(partial);
        raiseHelperFailure(run, source);
    }
    if (!QFile::rename(partial, target)) {
        removeWithSideFiles(partial);
        raiseError(dao::DatabaseExists, dao::daoErrorText(dao::DatabaseExists, target));
    }
}

JetHelperEnd lastJetHelperEnd()
{
    return gLastEnd;
}

void raiseDamagedJetFile(const QString& path)
{
    raiseError(kDamagedJetFile, u"Could not read the database '%1'; the file may be damaged."_s.arg(path));
}

} // namespace pendrel

// The mutation run: thousands of damaged copies of sound files through the
// readers that take files from elsewhere. Not part of CI; run it by hand,
// best from the sanitizer build (-DPENDREL_SANITIZE=ON):
//
//   pendrel_mutation KIND COUNT [SEED] [WORKERS] [OUTPUT FOLDER]
//
// KIND is one of
//   jet    a legacy Jet sample, checked as the start checks it (checkJetFile),
//          converted (convertJetDatabase) and imported (ImportPND), each
//          through the helper process;
//   csv    a comma-delimited file staged and read as the import window
//          loads it (stageCsvFile), with a Schema.ini of the user's beside
//          it one time in three;
//   owndb  a database of the program's own layout, imported (ImportPND).
//
// Worker processes take the inputs in turn; one that crashes, or spends more
// than a minute on an input, is replaced and the input counted. Sanitizer
// reports of every process (workers and helpers) go to the output folder,
// with the inputs that crashed or hung a worker. The last lines printed are
// the figures.

#include "data/legacy/jetconversion.h"
#include "data/schema/schema.h"
#include "exchange/import/csvrecords.h"
#include "exchange/import/databasereaders.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/errors/apperror.h"
#include "platform/forms/application.h"
#include "platform/jet/jetfilecopy.h"
#include "platform/prompts/prompts.h"
#include "platform/runtime/clock.h"
#include "tests/mutation/mutator.h"
#include "tests/mutation/seeds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>

#include <cstdio>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pendrel;
using namespace pendrel::mutation;
using namespace Qt::StringLiterals;

namespace {

// Counts only while an input is open, between its begin and end lines. While none is open
// superviseRange waits up to 600'000 ms, so a slow start or the making of the seeds is not taken
// for a hang.
constexpr qint64 kInputLimitMs = 60'000;

// ---- The worker -----------------------------------------------------------------

// Answers every question as a user who wants to go on would, and keeps the
// first title asked.
class Answers : public Prompts
{
public:
    // Empty as long as nothing was noted, which importOwn reads as an import that went through
    // without a question.
    QString first;

    QString msgBox2(const QString&, const QString&, const QString& title, int, bool&) override
    {
        note(title);
        return QString();   // an error report: leave
    }
    int msgBox(const QString&, int, const QString& title) override
    {
        note(title);
        return vbOK;
    }
    QString inputBox(const QString&, const QString& title, const QString&) override
    {
        note(title);
        return QString();
    }
    // A request for files is answered with none and leaves no note, so it does not show in the
    // outcome.
    QStringList openFiles(const QString&, const QString&, const QStringList&, int) override
    {
        return {};
    }

private:
    // A question without a title still has to leave a mark, because an empty first means that
    // nothing was asked. Later titles are dropped.
    void note(const QString& title)
    {
        if (first.isEmpty())
            first = title.isEmpty() ? u"(untitled)"_s : title;
    }
};

// The names travel in the worker's end line, which the supervisor splits at spaces and then at
// commas. They must hold neither, hence the hyphen in timed-out.
QString helperEndName(JetHelperEnd end)
{
    switch (end) {
    case JetHelperEnd::Answered: return u"answered"_s;
    case JetHelperEnd::Crashed: return u"crashed"_s;
    case JetHelperEnd::Stalled: return u"stalled"_s;
    case JetHelperEnd::TimedOut: return u"timed-out"_s;
    case JetHelperEnd::Flooded: return u"flooded"_s;
    }
    return QString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // Truncate matters because the same path is written again for each input: a shorter input must
    // not keep the tail of a longer one.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

// Takes the side files along with the database. These are the names SQLite gives its rollback
// journal, write-ahead log and shared memory; a journal or log left behind could be applied to the
// next database written under the same name.
void removeDatabase(const QString& path)
{
    for (const QString& suffix : {u""_s, u"-journal"_s, u"-wal"_s, u"-shm"_s})
        QFile::remove(path + suffix);
}

// What one input came to, as the worker reports it.
struct Outcome
{
    QString text;
    // The dash means that no helper was involved. It keeps the end line at its five words, and the
    // supervisor leaves it out of the helper figures.
    QString helper = u"-"_s;
};

// Reads damaged inputs one at a time in a folder of its own. Call run first and litter straight
// after it: litter compares the folder with the input that run noted last. The databases it works
// on are the program's globals, which runWorker closes at the end.
class Worker
{
public:
    Worker(const QString& kind, const QString& folder) : mKind(kind), mFolder(folder)
    {
        QDir(mFolder).mkpath(u"main"_s);
        QDir(mFolder).mkpath(u"staging"_s);
        CachedOfficeEdition = false;
        // A fixed clock keeps results from depending on the day of the run, so an input can be
        // made and read again with the same outcome.
        setFixedNow(QDateTime(QDate(2026, 7, 4), QTime(12, 0)));
        const QString options = path(u"main/options.mdb"_s);
        removeDatabase(options);
        OptionsDatabase = dao::Database::create(options);
        schema::createOptionsDatabase(OptionsDatabase);
        if (kind == u"jet")
            mSeeds = jetSeeds();
        else if (kind == u"csv")
            mSeeds = csvSeeds();
        else
            mSeeds = {ownDatabaseSeed(mFolder)};
    }

    QString path(const QString& relative) const { return QDir(mFolder).filePath(relative); }

    // Makes input `index` of the run with `seed`, leaves it in the folder
    // and reads it.
    Outcome run(quint64 seed, qint64 index)
    {
        // The damage depends on the seed and the index alone, not on the worker or on earlier
        // inputs. Seed 1 and index 5 give 1'000'008 in any run, so a replacement worker, or a run
        // with another number of workers, makes the same bytes again.
        Mutator mutator(seed * 1'000'003u + quint64(index));
        // Goes round the sound files in turn: with four of them, input 6 starts from the one at
        // position 2. The list must not be empty.
        const Seed& base = mSeeds.at(index % mSeeds.size());
        const QByteArray bytes = mutator.mutate(base.bytes, base.hot, mKind == u"csv");
        // Fresh answers for each input, so that first starts out empty. The plain pointer is taken
        // before ownership passes to installPrompts and is used only within this call.
        auto prompts = std::make_unique<Answers>();
        Answers* answers = prompts.get();
        installPrompts(std::move(prompts));
        Outcome outcome;
        if (mKind == u"jet")
            outcome = runJet(bytes, *answers);
        else if (mKind == u"csv")
            outcome = runCsv(bytes, mutator, index);
        else
            outcome = runOwnDatabase(bytes, *answers);
        return outcome;
    }

    // Files an input left behind where it was read (beside it too, where a
    // reader must leave nothing, and the input itself changed counts as one)
    // or in the temporary folder.
    int litter() const
    {
        // runWorker points TMPDIR into the worker's folder before this, so the count sees this
        // worker's temporary files and not those of other programs.
        int count = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
        // What belongs in the folder by design. HOME is the same folder, and the listing below
        // includes hidden entries, so a dot file written to the home directory counts as left
        // behind.
        const QStringList ours = {u"main"_s, u"staging"_s, u"tmp"_s, u"runtime"_s, u"seed.pnd"_s,
                                  QFileInfo(mInput).fileName()};
        const QStringList beside = QDir(mFolder).entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QString& name : beside)
            if (!ours.contains(name))
                ++count;
        QFile input(mInput);
        // An input that can no longer be opened counts like one whose bytes differ. Before the
        // first input there is no path and nothing to compare.
        if (!mInput.isEmpty() && (!input.open(QIODevice::ReadOnly) || input.readAll() != mInputBytes))
            ++count;
        count += QDir(path(u"staging"_s)).entryList(QDir::Files).size();
        const QStringList main = QDir(path(u"main"_s)).entryList(QDir::Files);
        // Matching by prefix lets the side files of the two databases pass, such as
        // options.mdb-wal, while a stray converted.mdb counts.
        for (const QString& name : main)
            if (!name.startsWith(u"options.mdb") && !name.startsWith(u"qlnpnd.mdb"))
                ++count;
        return count;
    }

private:
    // Writes the input to read, and notes it for the count of what it left.
    void writeInput(const QString& path, const QByteArray& bytes)
    {
        writeFile(path, bytes);
        mInput = path;
        mInputBytes = bytes;
    }

    void freshMainDatabase()
    {
        // The database is closed before its files are removed and made anew. Each import thus
        // starts from an empty main database, and rows of an earlier input cannot turn up as
        // duplicates.
        MainDatabase.close();
        const QString main = path(u"main/qlnpnd.mdb"_s);
        removeDatabase(main);
        MainDatabase = dao::Database::create(main);
        schema::createMainDatabase(MainDatabase);
    }

    static ImportSeams seams()
    {
        // Stands in for the import window: each duplicate is answered with addall, and progress
        // and yielding do nothing, so the import never waits for a user.
        ImportSeams seams;
        seams.askDuplicate = [](const QString&) { return u"addall"_s; };
        seams.progress = [](int, int) {};
        seams.yield = [] {};
        return seams;
    }

    QString importOwn(const QString& source, Answers& answers)
    {
        freshMainDatabase();
        QList<ImportTypeChoice> types;
        ImportPND(source, types, seams(), {});
        // The title of the first question or error report serves as the outcome, so inputs that
        // end in the same message are tallied together.
        return answers.first.isEmpty() ? u"imported"_s : answers.first;
    }

    // Runs all three steps whatever the earlier ones came to, so a file the check refuses still
    // reaches the conversion and the import. An input that passes throughout gives "check ok,
    // convert ok, import imported" and three helper ends joined by commas.
    Outcome runJet(const QByteArray& bytes, Answers& answers)
    {
        const QString source = path(u"input.mdb"_s);
        const QString converted = path(u"main/converted.mdb"_s);
        writeInput(source, bytes);
        // The start's check, the conversion and the import each run the helper.
        QStringList ends;
        // Turns an AppError into its number, so that a refusal is an outcome and not the end of
        // the worker. Other exceptions pass through. The helper's end is noted right after the
        // step, before the next step runs the helper again.
        const auto attempt = [&](const std::function<void()>& step) {
            QString result = u"ok"_s;
            try {
                step();
            } catch (const AppError& error) {
                result = QString::number(error.number());
            }
            ends.append(helperEndName(lastJetHelperEnd()));
            return result;
        };
        const QString check = attempt([&] { checkJetFile(source); });
        const QString conversion = attempt([&] { convertJetDatabase(source, converted); });
        // Done after a failed conversion too: a converted file left here would be counted by
        // litter and would be in the way of the next conversion.
        removeDatabase(converted);
        const QString import = importOwn(source, answers);
        ends.append(helperEndName(lastJetHelperEnd()));
        Outcome outcome;
        outcome.helper = ends.join(u',');
        outcome.text = u"check %1, convert %2, import %3"_s.arg(check, conversion, import);
        return outcome;
    }

    Outcome runOwnDatabase(const QByteArray& bytes, Answers& answers)
    {
        const QString source = path(u"input.pnd"_s);
        // Side files from the previous input must go before the new bytes are written, or they
        // could be read as belonging to the new database.
        removeDatabase(source);
        writeInput(source, bytes);
        Outcome outcome;
        outcome.text = importOwn(source, answers);
        return outcome;
    }

    Outcome runCsv(const QByteArray& bytes, Mutator& mutator, qint64 index)
    {
        const QString source = path(u"input.csv"_s);
        writeInput(source, bytes);
        const QString staging = path(u"staging"_s);
        const QString userSchema = QDir(staging).filePath(u"Schema.ini"_s);
        // A worker killed in the middle of an input leaves its Schema.ini behind, and its
        // replacement would read it with an input that should have none.
        QFile::remove(userSchema);
        // Inputs 0, 3, 6 and so on get a schema. The choice hangs on the index, so it is the same
        // when the input is made again.
        const bool withSchema = index % 3 == 0;
        if (withSchema) {
            const Seed schema = schemaSeed();
            // Uses the mutator that has already damaged the file itself, so this call must come
            // after that one for both to come out the same again.
            writeFile(userSchema, mutator.mutate(schema.bytes, {}, true));
        }
        Outcome outcome;
        try {
            // The rows live only inside the try block, so whatever they hold is released before
            // the schema is removed and the folder is counted.
            const CsvRows rows =
                stageCsvFile(source, staging, [](const QString&) { return true; });
            outcome.text = u"read"_s;
        } catch (const CsvFileRefused&) {
            outcome.text = u"refused"_s;
        } catch (const AppError& error) {
            outcome.text = u"error %1"_s.arg(error.number());
        }
        // Removed before returning because litter expects the staging folder to hold no files.
        if (withSchema)
            QFile::remove(userSchema);
        return outcome;
    }

    QString mKind;
    QString mFolder;
    QList<Seed> mSeeds;
    QString mInput;          // the last input, as it was written
    QByteArray mInputBytes;
};

// The life of one worker process. The environment is set up before Application is made, since Qt
// picks its platform plugin and the temporary folder from it, and child processes inherit it.
int runWorker(int argc, char** argv)
{
    // worker KIND SEED FROM TO FOLDER
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const quint64 seed = QByteArray(argv[3]).toULongLong();
    const qint64 from = QByteArray(argv[4]).toLongLong();
    const qint64 to = QByteArray(argv[5]).toLongLong();
    const QString folder = QString::fromLocal8Bit(argv[6]);
    QDir().mkpath(folder + u"/tmp"_s);
    qputenv("TMPDIR", QFile::encodeName(folder + u"/tmp"_s));
    qputenv("HOME", QFile::encodeName(folder));
    QDir().mkpath(folder + u"/runtime"_s);
    // The XDG rules ask for a runtime directory that only its owner can enter.
    QFile::setPermissions(folder + u"/runtime"_s, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder + u"/runtime"_s));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "UTC");
    // Makes the C library take up the new TZ value.
    tzset();
    Application app(argc, argv);
    // Pinned so that reading dates and numbers does not follow the settings of the machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    Worker worker(kind, folder);
    for (qint64 i = from; i < to; ++i) {
        std::printf("begin %lld\n", static_cast<long long>(i));
        // Flushed before the input is read. Output to a pipe is buffered, and a crash would lose
        // the line that tells the supervisor which input was open.
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        const Outcome outcome = worker.run(seed, i);
        const int litter = worker.litter();
        // For example "end 12 35 - 0", a tab, then "read": input 12 took 35 ms, used no helper and
        // left nothing. The outcome stands behind a tab because it may hold spaces itself.
        std::printf("end %lld %lld %s %d\t%s\n", static_cast<long long>(i),
                    static_cast<long long>(clock.elapsed()), qPrintable(outcome.helper), litter,
                    qPrintable(outcome.text));
        std::fflush(stdout);
    }
    MainDatabase.close();
    OptionsDatabase.close();
    return 0;
}

// ---- The supervisor ---------------------------------------------------------------

struct Figures
{
    // Guards the figures while the supervising threads add to them. The summary reads them without
    // it, after all threads have been joined.
    std::mutex lock;
    // Includes the inputs that crashed or hung a worker.
    qint64 inputs = 0;
    // Counts inputs that left something, not the files they left.
    qint64 litter = 0;
    qint64 slowestMs = 0;
    qint64 slowest = -1;
    QMap<QString, qint64> outcomes;
    QMap<QString, qint64> helperEnds;
    QList<QString> crashes;   // "input: how"
    QList<qint64> hangs;
};

// Reads one line from the worker's output, waiting at most `waitMs`; false
// when the worker has closed it or the time is up (`timedOut`).
bool readLine(int fd, QByteArray& pending, QByteArray& line, qint64 waitMs, bool& timedOut)
{
    QElapsedTimer clock;
    clock.start();
    timedOut = false;
    for (;;) {
        // Lines already received are handed out before the time is checked. What follows the
        // newline stays in pending for the next call, so the caller must pass the same buffer each
        // time.
        const qsizetype newline = pending.indexOf('\n');
        if (newline >= 0) {
            line = pending.left(newline);
            pending.remove(0, newline + 1);
            return true;
        }
        const qint64 left = waitMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            return false;
        }
        pollfd watched = {fd, POLLIN, 0};
        // Waits at most a second at a stretch. A wait that ends without data, or is interrupted by
        // a signal, goes round again and works out the time left anew.
        if (::poll(&watched, 1, int(qMin<qint64>(left, 1000))) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of output with timedOut still false: the worker has ended by itself. An unfinished
        // line in pending is not reported.
        if (n <= 0)
            return false;
        pending.append(buffer, n);
    }
}

// Runs inputs [from, to) through workers, one after another as they fail.
void superviseRange(const QString& self, const QString& kind, quint64 seed, qint64 from,
                    qint64 to, const QString& folder, const QString& output, Figures& figures)
{
    // The first input not yet accounted for. It moves past an input once that has ended, crashed
    // or hung, and the next worker starts there: if a worker dies in input 40, its replacement
    // begins with 41.
    qint64 next = from;
    int idleStarts = 0;   // workers in a row that ended before any input
    while (next < to) {
        // Without this stop, a program that cannot start would be launched again and again for the
        // same range.
        if (idleStarts == 3) {
            std::fprintf(stderr, "workers end before their first input; giving up\n");
            return;
        }
        int pipeEnds[2];
        // Other threads fork at the same time. Without O_CLOEXEC their workers would inherit the
        // write end of this pipe, and the end of this worker would go unnoticed while they live.
        // The copy that dup2 makes as standard output does not carry the flag.
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        const QByteArray program = QFile::encodeName(self);
        // Built before the fork, because a child forked from a process with several threads should
        // not allocate memory before execv. The order must match the positions runWorker reads.
        const QByteArray args[] = {program, "--worker", kind.toLocal8Bit(), QByteArray::number(seed),
                                   QByteArray::number(next), QByteArray::number(to),
                                   QFile::encodeName(folder)};
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            char* argv[8];
            for (int i = 0; i < 7; ++i)
                argv[i] = const_cast<char*>(args[i].constData());
            argv[7] = nullptr;
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        const qint64 startedAt = next;
        QByteArray pending;
        QByteArray line;
        // -1 while no input is open. After the loop, any other value names the input the worker
        // did not finish.
        qint64 current = -1;
        bool timedOut = false;
        while (readLine(pipeEnds[0], pending, line, current >= 0 ? kInputLimitMs : 600'000,
                        timedOut)) {
            // Only the part before the tab is split into words. Lines that start with neither
            // begin nor end are passed over, so other output of the worker does no harm.
            const qsizetype tab = line.contains('\t') ? line.indexOf('\t') : line.size();
            const QList<QByteArray> words = line.left(tab).split(' ');
            if (words.value(0) == "begin") {
                current = words.value(1).toLongLong();
            } else if (words.value(0) == "end" && words.size() >= 5) {
                const std::lock_guard guard(figures.lock);
                ++figures.inputs;
                const qint64 ms = words.at(2).toLongLong();
                if (ms > figures.slowestMs) {
                    figures.slowestMs = ms;
                    figures.slowest = current;
                }
                // A jet input names three ends here, and each is counted on its own.
                if (words.at(3) != "-")
                    for (const QByteArray& end : words.at(3).split(','))
                        ++figures.helperEnds[QString::fromUtf8(end)];
                figures.litter += words.at(4).toInt() > 0 ? 1 : 0;
                ++figures.outcomes[QString::fromUtf8(line.mid(tab + 1))];
                next = current + 1;
                current = -1;
            }
        }
        // A hung worker would not end by itself, and waitpid below would wait for it forever.
        if (timedOut)
            ::kill(child, SIGKILL);
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (current < 0) {   // ended between inputs: the range is done, or it goes on
            // Counts up only if no input was finished since this worker started; one finished
            // input sets it back. If the range is done, the loop condition ends the work.
            idleStarts = next == startedAt ? idleStarts + 1 : 0;
            continue;
        }
        idleStarts = 0;
        // The worker wrote the input here before reading it, so it is still in place after a
        // crash. It must be copied before the next worker overwrites it.
        const QString input = QDir(folder).filePath(kind == u"jet"   ? u"input.mdb"_s
                                                    : kind == u"csv" ? u"input.csv"_s
                                                                     : u"input.pnd"_s);
        const QString kept = QDir(output).filePath(
            u"%1-%2.%3"_s.arg(timedOut ? u"hang"_s : u"crash"_s).arg(current).arg(kind));
        // QFile::copy does not overwrite an existing file.
        QFile::remove(kept);
        QFile::copy(input, kept);
        const std::lock_guard guard(figures.lock);
        ++figures.inputs;
        if (timedOut)
            figures.hangs.append(current);
        else
            figures.crashes.append(u"%1: %2"_s.arg(current).arg(
                WIFSIGNALED(status) ? u"signal %1"_s.arg(WTERMSIG(status))
                                    : u"exit %1"_s.arg(WEXITSTATUS(status))));
        // Steps over the input that failed; the next worker would otherwise fail on it again.
        next = current + 1;
    }
}

// The sanitizers' reports in the output folder: one line per report.
QStringList sanitizerReports(const QString& output)
{
    QStringList reports;
    // The sanitizers add the process number to the log path they are given, so each process that
    // reports has a file of its own starting with this name.
    for (const QString& name : QDir(output).entryList({u"sanitizer*"_s}, QDir::Files)) {
        QFile file(QDir(output).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = file.readAll().split('\n');
        for (const QByteArray& line : lines)
            if (line.contains("runtime error:") || line.startsWith("SUMMARY:"))
                reports.append(name + u": "_s + QString::fromUtf8(line.trimmed()));
    }
    return reports;
}

int runSupervisor(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s jet|csv|owndb COUNT [SEED] [WORKERS] [OUTPUT]\n", argv[0]);
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const qint64 count = QByteArray(argv[2]).toLongLong();
    const quint64 seed = argc > 3 ? QByteArray(argv[3]).toULongLong() : 1;
    const int workers = argc > 4 ? QByteArray(argv[4]).toInt() : 3;
    const QString output = QDir(QString::fromLocal8Bit(argc > 5 ? argv[5] : "mutation-run"))
                               .absoluteFilePath(kind);
    // Checked before the output folder is cleared, so a mistyped command removes nothing. A count
    // that is not a number reads as 0 and is refused here.
    if ((kind != u"jet" && kind != u"csv" && kind != u"owndb") || count <= 0 || workers <= 0)
        return 2;
    // The folder is the one for this kind inside the output folder, so results of the other kinds
    // stay. Old sanitizer files must go, or they would be counted as reports of this run.
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    const QByteArray logs = QFile::encodeName(QDir(output).filePath(u"sanitizer"_s));
    // Set before any worker starts: the workers and their helpers inherit it, and the sanitizers
    // read it as a process starts.
    qputenv("ASAN_OPTIONS", "detect_leaks=0:log_path=" + logs);
    qputenv("UBSAN_OPTIONS", "print_stacktrace=1:log_path=" + logs);

    // readlink does not end the path with a zero byte. The cleared buffer, with its last byte held
    // back, does.
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 2;
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        // Neighbouring ranges share their border, so no input is skipped or read twice: 10 inputs
        // on 3 workers give 0 to 3, 3 to 6 and 6 to 10, the upper end excluded. With more workers
        // than inputs some ranges are empty.
        const qint64 from = count * w / workers;
        const qint64 to = count * (w + 1) / workers;
        const QString folder = QDir(output).filePath(u"worker%1"_s.arg(w));
        // The range and folder are copied because they end with this turn of the loop. What is
        // captured by reference lives until the threads are joined.
        threads.emplace_back([&, from, to, folder] {
            superviseRange(QString::fromLocal8Bit(self), kind, seed, from, to, folder, output,
                           figures);
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    const QStringList reports = sanitizerReports(output);
    std::printf("kind %s, seed %llu: %lld inputs in %lld s\n", qPrintable(kind),
                static_cast<unsigned long long>(seed), static_cast<long long>(figures.inputs),
                static_cast<long long>(clock.elapsed() / 1000));
    std::printf("worker crashes: %lld\n", static_cast<long long>(figures.crashes.size()));
    for (const QString& crash : figures.crashes)
        std::printf("  input %s\n", qPrintable(crash));
    std::printf("hangs (over %lld s on one input): %lld\n",
                static_cast<long long>(kInputLimitMs / 1000),
                static_cast<long long>(figures.hangs.size()));
    for (qint64 hang : figures.hangs)
        std::printf("  input %lld\n", static_cast<long long>(hang));
    std::printf("sanitizer report lines: %lld\n", static_cast<long long>(reports.size()));
    for (const QString& report : reports)
        std::printf("  %s\n", qPrintable(report));
    std::printf("inputs that left files behind (beside them, in the folders read, in the "
                "temporary folder) or were changed: %lld\n",
                static_cast<long long>(figures.litter));
    std::printf("slowest input: %lld (%lld ms)\n", static_cast<long long>(figures.slowest),
                static_cast<long long>(figures.slowestMs));
    if (!figures.helperEnds.isEmpty()) {
        std::printf("helper runs, by how they ended:\n");
        for (auto it = figures.helperEnds.cbegin(); it != figures.helperEnds.cend(); ++it)
            std::printf("  %6lld %s\n", static_cast<long long>(it.value()), qPrintable(it.key()));
    }
    std::printf("outcomes:\n");
    for (auto it = figures.outcomes.cbegin(); it != figures.outcomes.cend(); ++it)
        std::printf("  %6lld %s\n", static_cast<long long>(it.value()), qPrintable(it.key()));
    // Crashes, hangs and sanitizer reports make the run fail. Files left behind are only printed.
    return figures.crashes.isEmpty() && figures.hangs.isEmpty() && reports.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Seven arguments are the program, --worker and the five values that superviseRange passes on.
    if (argc >= 7 && QByteArray(argv[1]) == "--worker")
        return runWorker(argc, argv);
    return runSupervisor(argc, argv);
}

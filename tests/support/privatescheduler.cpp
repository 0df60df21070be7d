/*
 * Runs a throwaway cupsd on a local socket in a temporary folder and reads back what its queues
 * received. The constructor writes the configuration, starts the daemon, polls the socket and only
 * then points libcups at it; a step that fails leaves its reason in mFailure, and admin then
 * refuses to run anything. Job attributes come over IPP, while a job's document is found by its
 * path in the spool. SchedulerQueue adds one queue and swaps the installed CupsService for as long
 * as it lives. CUPS_SERVER belongs to the whole process, so a second scheduler would take it over
 * from the first.
 */
#include "tests/support/privatescheduler.h"

#include "platform/printer/cupsprinter.h"
#include "platform/printer/cupsservice.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cups/cups.h>

#include <sys/prctl.h>
#include <signal.h>

#include <algorithm>

namespace pendrel::test {

namespace {

// Given explicit folders, findExecutable looks in these alone and not in PATH, which for an
// ordinary user often lacks the sbin folders. Empty when none of them has the tool.
QString toolPath(const QString& tool)
{
    return QStandardPaths::findExecutable(tool, {u"/usr/sbin"_qs, u"/usr/bin"_qs, u"/sbin"_qs});
}

bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    // The count written is compared with the length in UTF-8 bytes, since a QString's own size
    // counts UTF-16 units and differs once the text is not ASCII.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.toUtf8()) == text.toUtf8().size();
}

// A socket path must fit sockaddr_un; a deep temporary folder gives way to
// /tmp.
QString schedulerFolderTemplate()
{
    // The six X's are replaced by as many characters, so the length does not change. At most 79
    // characters plus the 10 of "/cups.sock" make 89, within the 108 bytes Linux gives a socket
    // path.
    const QString sandboxed = QDir::tempPath() + u"/cups-XXXXXX"_qs;
    return sandboxed.size() < 80 ? sandboxed : u"/tmp/pendrel-cups-XXXXXX"_qs;
}

} // namespace

PrivateScheduler::PrivateScheduler() : mFolder(schedulerFolderTemplate())
{
    const QString cupsd = toolPath(u"cupsd"_qs);
    if (cupsd.isEmpty()) {
        fail(u"there is no cupsd (make deps installs the cups package)"_qs);
        return;
    }
    if (!mFolder.isValid()) {
        fail(u"no folder for it: "_qs + mFolder.errorString());
        return;
    }
    const QDir folder(mFolder.path());
    // mkpath makes the parents too, so "spool/tmp" also gives the spool folder that RequestRoot
    // names.
    for (const char* sub : {"etc", "spool/tmp", "cache", "state", "log"})
        folder.mkpath(QString::fromLatin1(sub));
    mSocket = folder.filePath(u"cups.sock"_qs);
    // No browsing, no sharing and no authentication: only this test's own
    // socket reaches it. Jobs stay readable to whoever asks.
    const QString config = u"Listen "_qs + mSocket + uR"(
Browsing No
LogLevel warn
DefaultAuthType None
PreserveJobHistory Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)"_qs;
    const QString root = mFolder.path();
    // cupsd takes its folders and log files from cups-files.conf, apart from cupsd.conf.
    // FileDevice Yes is what lets addQueue use a file: device.
    const QString files = u"ServerRoot "_qs + root + u"/etc\nRequestRoot "_qs + root
                          + u"/spool\nTempDir "_qs + root + u"/spool/tmp\nCacheDir "_qs + root
                          + u"/cache\nStateDir "_qs + root + u"/state\nErrorLog "_qs + root
                          + u"/log/error_log\nAccessLog "_qs + root + u"/log/access_log\nPageLog "_qs
                          + root + u"/log/page_log\nPrintcap "_qs + root
                          + u"/state/printcap\nFileDevice Yes\n"_qs;
    const QString configPath = folder.filePath(u"etc/cupsd.conf"_qs);
    const QString filesPath = folder.filePath(u"etc/cups-files.conf"_qs);
    if (!writeFile(configPath, config) || !writeFile(filesPath, files)) {
        fail(u"its configuration cannot be written"_qs);
        return;
    }

    mDaemon.setProgram(cupsd);
    // With -f cupsd stays in the foreground, so mDaemon is the scheduler itself: the state check
    // below and terminate() in the destructor depend on that. -c and -s name the two files just
    // written.
    mDaemon.setArguments({u"-f"_qs, u"-c"_qs, configPath, u"-s"_qs, filesPath});
    mDaemon.setProcessChannelMode(QProcess::MergedChannels);
    // It ends with the test program, also when that one dies.
    mDaemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    mDaemon.start();
    if (!mDaemon.waitForStarted(30000)) {
        fail(u"cupsd did not start: "_qs + mDaemon.errorString());
        return;
    }
    // Ready once its socket answers; a bound on a start-up, not a timing.
    for (int tries = 0;; ++tries) {
        // 600 pauses of 50 ms bound the wait at about 30 seconds, plus the time the connection
        // attempts take. A cupsd that has exited, say over its configuration, ends the wait at
        // once.
        if (mDaemon.state() != QProcess::Running || tries == 600) {
            fail(u"cupsd did not come up"_qs);
            return;
        }
        // The connection is only a probe and is closed straight away; each attempt gives up after
        // 1000 ms.
        if (http_t* http = httpConnect2(mSocket.toLocal8Bit().constData(), 0, nullptr, AF_LOCAL,
                                        HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
            httpClose(http);
            break;
        }
        QThread::msleep(50);
    }
    // libcups keeps its server for each thread: the call covers this thread, the variable covers
    // threads that have yet to look theirs up and child processes.
    qputenv("CUPS_SERVER", mSocket.toLocal8Bit());
    cupsSetServer(mSocket.toLocal8Bit().constData());
}

// The daemon is stopped in the body, so it no longer uses mFolder when the members are destroyed
// and the folder is removed. SIGTERM gets 30 seconds before the process is killed.
PrivateScheduler::~PrivateScheduler()
{
    if (!mUserOptions.isEmpty())
        QFile::remove(mUserOptions);
    if (!mSocket.isEmpty()) {
        qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }
    if (mDaemon.state() != QProcess::NotRunning) {
        mDaemon.terminate();
        if (!mDaemon.waitForFinished(30000)) {
            mDaemon.kill();
            mDaemon.waitForFinished(30000);
        }
    }
}

// Gives false so that a caller can return it directly. The reason replaces an earlier one and is
// followed by the error log, if it can be opened, and by the daemon output not read before.
bool PrivateScheduler::fail(const QString& why)
{
    mFailure = why;
    QFile log(mFolder.filePath(u"log/error_log"_qs));
    if (log.open(QIODevice::ReadOnly))
        mFailure += u"\n"_qs + QString::fromLocal8Bit(log.readAll());
    mFailure += u"\n"_qs + QString::fromLocal8Bit(mDaemon.readAll());
    return false;
}

bool PrivateScheduler::admin(const QString& tool, const QStringList& arguments)
{
    // The first failure sticks: later commands return false without running, so failure() goes on
    // telling the original reason.
    if (!mFailure.isEmpty())
        return false;
    const QString program = toolPath(tool);
    if (program.isEmpty())
        return fail(u"there is no "_qs + tool);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"CUPS_SERVER"_qs, mSocket);
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(program, arguments);
    // waitForFinished is also false when the tool did not start or ran past a minute, so those
    // cases end in fail() with whatever the tool printed.
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit
        || run.exitCode() != 0)
        return fail(tool + u" "_qs + arguments.join(u' ') + u": "_qs
                    + QString::fromLocal8Bit(run.readAll()));
    return true;
}

bool PrivateScheduler::addQueue(const QString& name, const QString& driver)
{
    // Not enabled: the queue takes jobs and keeps them unprinted.
    return admin(u"lpadmin"_qs, {u"-p"_qs, name, u"-v"_qs, u"file:///dev/null"_qs, u"-m"_qs,
                                 u"drv:///sample.drv/"_qs + driver})
           && admin(u"cupsaccept"_qs, {name});
}

QList<QHash<QString, QString>> PrivateScheduler::jobs(const QString& queue) const
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    // Without "all" the scheduler lists only jobs not yet completed, and cancelled ones would drop
    // out of the count.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    // cupsDoRequest frees the request, so only the response is deleted here. A request without a
    // response gives an empty list, the same as a queue without jobs.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    QList<QHash<QString, QString>> list;
    bool inJob = false;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        // The response is one flat run of attributes, with a nameless separator between jobs.
        // Anything that is not a named job attribute closes the current job, and the next job
        // attribute opens a new hash; two jobs thus give two entries.
        if (ippGetGroupTag(attribute) != IPP_TAG_JOB || !ippGetName(attribute)) {
            inJob = false;
            continue;
        }
        if (!inJob)
            list.append(QHash<QString, QString>());
        inJob = true;
        char text[2048];
        ippAttributeString(attribute, text, sizeof text);
        list.last().insert(QString::fromUtf8(ippGetName(attribute)), QString::fromUtf8(text));
    }
    ippDelete(response);
    // Sorted by number, as text would put job 10 before job 9; lastJob relies on the highest id
    // being last.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.value(u"job-id"_qs).toInt() < b.value(u"job-id"_qs).toInt();
    });
    return list;
}

QHash<QString, QString> PrivateScheduler::lastJob(const QString& queue) const
{
    const auto list = jobs(queue);
    return list.isEmpty() ? QHash<QString, QString>() : list.last();
}

int PrivateScheduler::jobCount(const QString& queue) const
{
    return int(jobs(queue).size());
}

QString PrivateScheduler::lastDocument(const QString& queue) const
{
    const QHash<QString, QString> job = lastJob(queue);
    // Job 7 gives spool/d00007-001: the id is padded with zeros to five digits. Only the path is
    // built; whether the file exists is not checked.
    if (job.isEmpty())
        return QString();
    // The scheduler spools a job's first document as "d<job number>-001".
    return mFolder.filePath(u"spool/d%1-001"_qs.arg(job.value(u"job-id"_qs).toInt(), 5, 10,
                                                   QLatin1Char('0')));
}

// Appends a line such as "Dest LaserJet InputSlot=Tray3", so several calls add up. The destructor
// deletes the whole file, not just these lines.
void PrivateScheduler::setUserOptions(const QString& queue, const QString& options)
{
    const QDir home(QDir::homePath());
    home.mkpath(u".cups"_qs);
    mUserOptions = home.filePath(u".cups/lpoptions"_qs);
    QFile file(mUserOptions);
    if (file.open(QIODevice::Append))
        file.write((u"Dest "_qs + queue + u" "_qs + options + u"\n"_qs).toUtf8());
}

SchedulerQueue::SchedulerQueue(const QString& name)
    : mPrevious(installCupsService(nullptr)), mName(name)
{
    // mDevice stays null when the queue could not be added, so failure() is to be checked before
    // device() is used.
    if (mScheduler.addQueue(name, u"laserjet.ppd"_qs))
        mDevice = std::make_shared<CupsPrinter>(name);
}

// The device is let go before the previous service returns. mScheduler is the first member and so
// is destroyed last, after both.
SchedulerQueue::~SchedulerQueue()
{
    mDevice.reset();
    installCupsService(std::move(mPrevious));
}

QString SchedulerQueue::receive(const std::function<void()>& job)
{
    // Exactly one new job counts: from 2 jobs, 3 afterwards gives the document, while 2 or 4 give
    // an empty path. The job must have reached the scheduler by the time the function returns.
    const int before = mScheduler.jobCount(mName);
    job();
    return mScheduler.jobCount(mName) == before + 1 ? mScheduler.lastDocument(mName) : QString();
}

} // namespace pendrel::test

/*
 * Starts an X server, with a window manager if wanted, and runs this same test program again as a
 * child there, limited to one test by its filter. What the child must know travels in environment
 * variables: childEnvironment sets them, and onOwnScreen and WindowManagerStopped read them inside
 * the child. runOnOwnScreen blocks until the child ends and reports to the calling test, while
 * OwnScreenChild returns at once and leaves the verdict to wait().
 */
#include "tests/support/ownscreen.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace pendrel::test {

namespace {

constexpr const char* OwnScreenVariable = "PENDREL_OWN_SCREEN";
// The window manager's process on a child's screen.
constexpr const char* WindowManagerVariable = "PENDREL_OWN_SCREEN_MANAGER";

} // namespace

OwnScreen::OwnScreen(bool framed)
{
    const QString server = QStandardPaths::findExecutable(u"Xvfb"_s);
    const QString manager = QStandardPaths::findExecutable(u"openbox"_s);
    if (server.isEmpty() || (framed && manager.isEmpty())) {
        failure = u"Xvfb or openbox is not installed (make deps installs them)"_s;
        return;
    }
    // Both end with the test program, also when that one dies.
    const auto endWithUs = [] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); };
    mServer.setProgram(server);
    // It writes the number of a free display once it takes connections.
    mServer.setArguments({u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1024x768x24"_s,
                          u"-nolisten"_s, u"tcp"_s});
    // Runs in the forked process before the exec, which keeps the setting.
    mServer.setChildProcessModifier(endWithUs);
    mServer.start();
    // The number may arrive in pieces, so only a whole line ends the loop. The wait also fails
    // when the server exits early.
    while (!mServer.canReadLine()) {
        if (!mServer.waitForReadyRead(30000)) {
            failure = u"Xvfb did not come up: "_s
                      + QString::fromLocal8Bit(mServer.readAllStandardError());
            return;
        }
    }
    // The server writes the bare number: "99" and a line end become ":99".
    display = u":"_s + QString::fromLatin1(mServer.readLine()).trimmed();
    if (!framed)
        return;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    // Its own settings and theme, which the tests' folders hide.
    environment.remove(u"XDG_CONFIG_DIRS"_s);
    environment.remove(u"XDG_DATA_DIRS"_s);
    mManager.setProcessEnvironment(environment);
    mManager.setProgram(manager);
    mManager.setProcessChannelMode(QProcess::MergedChannels);
    mManager.setChildProcessModifier(endWithUs);
    mManager.start();
    // This tells only that the process runs, not that it frames windows yet;
    // waitForTheWindowManager finds that out in the child.
    if (!mManager.waitForStarted(30000))
        failure = u"openbox did not start"_s;
}

// A stopped process acts on SIGTERM only once it goes on, so SIGCONT comes first. The manager ends
// before the server it is connected to.
OwnScreen::~OwnScreen()
{
    // A child that ended while it held the window manager still.
    if (managerProcess() != 0)
        ::kill(pid_t(managerProcess()), SIGCONT);
    for (QProcess* process : {&mManager, &mServer}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
}

QString OwnScreen::said()
{
    // Reading drains the buffers, so a second call gives only what came since the first. The
    // server's standard output is left out, as it carries the display number.
    return QString::fromLocal8Bit(mServer.readAllStandardError() + mManager.readAll());
}

namespace {

QProcessEnvironment childEnvironment(const OwnScreen& screen)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DISPLAY"_s, screen.display);
    environment.insert(QString::fromLatin1(OwnScreenVariable), u"1"_s);
    if (screen.managerProcess() != 0)
        environment.insert(QString::fromLatin1(WindowManagerVariable),
                           QString::number(screen.managerProcess()));
    return environment;
}

bool passedOne(const QString& output)
{
    // An exit code of 0 is not enough: a skipped test gives it too, with "0 tests" in this line. A
    // filter that matches several tests fails here as well, since the line then reads, say, "2
    // tests".
    return output.contains(u"[  PASSED  ] 1 test"_s);
}

} // namespace

OwnScreenChild::OwnScreenChild(const QString& filter, const QProcessEnvironment& environment)
{
    // No child starts without a screen; wait() then returns false and leaves this reason in
    // output.
    if (!mScreen.failure.isEmpty()) {
        output = mScreen.failure;
        return;
    }
    QProcessEnvironment all = childEnvironment(mScreen);
    // Added last, so the caller's values win over those set for the screen.
    all.insert(environment);
    mChild.setProcessEnvironment(all);
    mChild.setProcessChannelMode(QProcess::MergedChannels);
    mChild.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_s + filter});
}

// Ends the child while its screen still stands: the members are destroyed only after this body.
OwnScreenChild::~OwnScreenChild()
{
    if (mChild.state() != QProcess::NotRunning) {
        mChild.kill();
        mChild.waitForFinished();
    }
}

bool OwnScreenChild::wait(int ms)
{
    if (mChild.state() == QProcess::NotRunning && !mScreen.failure.isEmpty())
        return false;
    finished = mChild.waitForFinished(ms);
    if (!finished) {
        mChild.kill();
        mChild.waitForFinished();
    }
    // Read once the child has ended, so that passedOne sees the summary at the end of its output.
    output += QString::fromLocal8Bit(mChild.readAll()) + mScreen.said();
    return finished && mChild.exitStatus() == QProcess::NormalExit && mChild.exitCode() == 0
           && passedOne(output);
}

void runOnOwnScreen(const QString& filter, bool framed)
{
    OwnScreen screen(framed);
    // A failed assertion leaves this function only; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(screen.failure.isEmpty()) << screen.failure.toStdString();
    QProcess child;
    child.setProcessEnvironment(childEnvironment(screen));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter="_s + filter});
    // A test that hangs fails, with what it said by then.
    const bool finished = child.waitForFinished(240000);
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitCode() != 0 || !passedOne(output))
        ADD_FAILURE() << (finished ? "" : "(did not finish)\n") << output.toStdString()
                      << screen.said().toStdString();
}

bool onOwnScreen()
{
    // A variable set to an empty text counts as not set.
    return !qEnvironmentVariableIsEmpty(OwnScreenVariable);
}

WindowManagerStopped::WindowManagerStopped()
{
    // Gives 0 when the variable is missing or no number. The check for a positive value matters
    // because kill() takes 0 and negative numbers as process groups.
    const qint64 process = qEnvironmentVariableIntValue(WindowManagerVariable);
    if (process > 0 && ::kill(pid_t(process), SIGSTOP) == 0)
        mProcess = process;
}

// Sets going only what the constructor managed to stop.
WindowManagerStopped::~WindowManagerStopped()
{
    if (mProcess != 0)
        ::kill(pid_t(mProcess), SIGCONT);
}

void waitForTheWindowManager()
{
    // A probe that came up before the window manager stays unframed: it is
    // shown anew until a frame comes.
    QWidget probe;
    // Each try lasts up to 2 seconds, so about 30 fit into the minute.
    QDeadlineTimer deadline(60000);
    bool framed = false;
    while (!framed && !deadline.hasExpired()) {
        probe.show();
        // The two rectangles are equal until a frame adds its borders around the window. qWaitFor
        // handles events meanwhile, without which the news of the frame would not arrive.
        framed = QTest::qWaitFor(
            [&] { return probe.frameGeometry() != probe.geometry(); }, 2000);
        if (!framed)
            probe.hide();
    }
    ASSERT_TRUE(framed) << "no window manager frames the windows";
}

} // namespace pendrel::test

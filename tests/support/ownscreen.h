#pragma once

// Tests that need a real window system: an X server of their own, with or
// without a window manager, and a child process of the test program that
// runs one test there.

#include <QProcess>
#include <QString>

namespace pendrel::test {

// An X server of its own (1024 x 768), with a window manager that frames its
// windows or without one, both of which `make deps` installs, for as long as
// this lives.
class OwnScreen
{
public:
    explicit OwnScreen(bool framed = true);
    ~OwnScreen();
    OwnScreen(const OwnScreen&) = delete;
    OwnScreen& operator=(const OwnScreen&) = delete;

    // What the server and the window manager said, to tell why a window went
    // unframed.
    QString said();

    // The window manager's process; 0 without one.
    qint64 managerProcess() const { return mManager.processId(); }

    QString display;
    QString failure;

private:
    QProcess mServer;
    QProcess mManager;
};

// Runs the test that `filter` names (a --gtest_filter of this test program)
// in a child process on a screen of its own, on X, and fails the calling
// test when that test fails, hangs or does not run.
void runOnOwnScreen(const QString& filter, bool framed = true);

// A test of this program run as runOnOwnScreen runs it, on a fresh screen,
// with `environment` added to the child's, while the caller goes on:
// several of them run at the same time.
class OwnScreenChild
{
public:
    OwnScreenChild(const QString& filter, const QProcessEnvironment& environment);
    ~OwnScreenChild();
    OwnScreenChild(const OwnScreenChild&) = delete;
    OwnScreenChild& operator=(const OwnScreenChild&) = delete;

    qint64 pid() const { return mChild.processId(); }
    // Waits at most `ms` for the child, and kills it then: whether its test
    // passed. `output` then holds what the child and its screen said.
    bool wait(int ms);
    bool finished = false;
    QString output;

private:
    OwnScreen mScreen;
    QProcess mChild;
};

// Whether this process is such a child; a test meant for it skips elsewhere.
bool onOwnScreen();

// Holds the window manager of this child's screen still while it lives, as
// a busy machine may for a moment: what the window manager would do (move
// the focus, frame a window) waits until it goes on.
class WindowManagerStopped
{
public:
    WindowManagerStopped();
    ~WindowManagerStopped();
    WindowManagerStopped(const WindowManagerStopped&) = delete;
    WindowManagerStopped& operator=(const WindowManagerStopped&) = delete;

    // False off such a screen, or where the window manager is not known.
    bool stopped() const { return mProcess != 0; }

private:
    qint64 mProcess = 0;
};

// Waits until the window manager frames a window: on a busy machine it may
// come up a while after the server.
void waitForTheWindowManager();

} // namespace pendrel::test

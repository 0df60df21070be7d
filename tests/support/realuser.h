#pragma once

// A user at the keyboard and the mouse of the X display this process shows
// on: keys and clicks go through the X server's test extension, as a real
// keyboard and mouse give them, to the window that has the X focus or lies
// under the pointer. They are sent from a thread of their own, so that they
// come while the program is busy and wait in the window system as a user's
// input does.

#include <QPoint>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace pendrel::test {

class RealUser
{
public:
    // Connects to $DISPLAY; `failure` tells why it could not.
    RealUser();
    // Waits for the script to end.
    ~RealUser();
    RealUser(const RealUser&) = delete;
    RealUser& operator=(const RealUser&) = delete;

    QString failure;

    // Modifier keys held down while a key is pressed.
    enum Modifier : unsigned { None = 0, Shift = 1, Control = 2, Alt = 4 };

    // The script, built before `go` and carried out after it in order, each
    // step `pace` after the one before it. Keys are X keysyms (a letter is
    // its own Latin-1 code); an upper-case letter is typed with Shift.
    RealUser& key(unsigned keysym, unsigned modifiers = None);
    RealUser& type(const QString& text);
    // A left click at a point of the screen.
    RealUser& click(QPoint global);
    // Waits, at most `timeout`, until `ready` (read on the user's thread:
    // an atomic flag the program's thread sets) before the next step.
    RealUser& waitFor(const std::atomic<bool>& ready,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Waits, at most `timeout`, until the X server gives the keyboard focus
    // to the X window `window` (a window's winId), as the window manager
    // does a moment after the window before it went; the program need not
    // have heard of it yet.
    RealUser& waitForFocus(unsigned window,
                           std::chrono::milliseconds timeout = std::chrono::seconds(10));
    RealUser& pause(std::chrono::milliseconds time);
    RealUser& pace(std::chrono::milliseconds time);

    // Starts carrying out the script, once; returns at once. `onItsThread`,
    // when given, runs first on the user's thread.
    void go(std::function<void()> onItsThread = {});
    bool finished() const { return mFinished; }

    // The steps so far, and once finished, when each began: the steady
    // clock's milliseconds (the clock the X server stamps input with) as
    // its first input went to the server.
    std::size_t steps() const { return mSteps.size(); }
    const std::vector<qint64>& startedAt() const { return mStartedAt; }

    static constexpr unsigned Return = 0xff0d;
    static constexpr unsigned Tab = 0xff09;
    static constexpr unsigned Delete = 0xffff;
    static constexpr unsigned Escape = 0xff1b;
    static constexpr unsigned Down = 0xff54;
    static constexpr unsigned F4 = 0xffc1;

private:
    struct Connection;
    void run();

    std::unique_ptr<Connection> mX;
    struct Step
    {
        std::function<void()> act;
        std::chrono::milliseconds after;
    };
    std::vector<Step> mSteps;
    std::chrono::milliseconds mPace{30};
    std::vector<qint64> mStartedAt;
    std::thread mThread;
    std::atomic<bool> mFinished{false};
};

} // namespace pendrel::test

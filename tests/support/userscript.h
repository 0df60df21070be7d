#pragma once

// A user's hand over the program while its windows wait in loops of their
// own (a modal window, an import that lets events through): each step waits
// until what it needs is there, then acts.

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace pendrel::test {

class UserScript : public QObject
{
public:
    struct Step
    {
        QString what;                  // what the step waits for, for a failure
        std::function<bool()> ready;   // true once the step can act
        std::function<void()> act;
    };

    // Starts at once: the steps run as the program lets events through. A
    // step not ready within two minutes fails the test and ends the test
    // program, which would otherwise wait for ever in a window nobody
    // answers.
    explicit UserScript(QList<Step> steps);

    // True once every step has acted.
    bool finished() const { return mNext >= mSteps.size(); }

    // Lets events through until every step has acted: the last (a window
    // seen gone) may be due only once the program is back in its own loop.
    // False when a step is still waiting after a generous while.
    bool finishes();

    // Runs `act` once control is back in the event loop: for a click that
    // opens a modal window, which would keep the step from ever returning.
    static void later(std::function<void()> act);

private:
    void tick();

    QList<Step> mSteps;
    qsizetype mNext = 0;
    bool mActing = false;
    QTimer mTimer;
    qint64 mWaitingSince = 0;
};

} // namespace pendrel::test

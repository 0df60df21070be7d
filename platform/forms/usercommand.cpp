#include "platform/forms/usercommand.h"

#include <QEvent>
#include <QThread>

#include <algorithm>
#include <vector>

namespace pendrel {

namespace {

// One event being handled: the event loop level it was delivered at and the
// command it belongs to.
struct Handling
{
    int loopLevel;
    quint64 command;
};

thread_local std::vector<Handling> tHandling;
thread_local quint64 tLastCommand = 0;

} // namespace

quint64 currentUserCommand()
{
    return tHandling.empty() ? 0 : tHandling.back().command;
}

bool userCommandRunning(quint64 command)
{
    return std::any_of(tHandling.begin(), tHandling.end(),
                       [command](const Handling& handling) { return handling.command == command; });
}

UserCommandScope::UserCommandScope(const QEvent* event)
{
    // An event delivered inside the handling of another at the same loop
    // level came through DoEvents (or was sent on the spot): it belongs to
    // that command, unless it is the user's own input. One that a deeper
    // event loop delivers starts a command.
    const int loopLevel = QThread::currentThread()->loopLevel();
    const bool input = event && event->spontaneous() && event->isInputEvent();
    if (!tHandling.empty() && tHandling.back().loopLevel >= loopLevel && !input)
        tHandling.push_back({loopLevel, tHandling.back().command});
    else
        tHandling.push_back({loopLevel, ++tLastCommand});
}

UserCommandScope::~UserCommandScope()
{
    tHandling.pop_back();
}

} // namespace pendrel

#include "platform/forms/usercommand.h"

#include <QThread>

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

UserCommandScope::UserCommandScope()
{
    // An event delivered inside the handling of another at the same loop
    // level came through DoEvents (or was sent on the spot): it belongs to
    // that command. One that a deeper event loop delivers starts a command.
    const int loopLevel = QThread::currentThread()->loopLevel();
    if (!tHandling.empty() && tHandling.back().loopLevel >= loopLevel)
        tHandling.push_back({loopLevel, tHandling.back().command});
    else
        tHandling.push_back({loopLevel, ++tLastCommand});
}

UserCommandScope::~UserCommandScope()
{
    tHandling.pop_back();
}

} // namespace pendrel

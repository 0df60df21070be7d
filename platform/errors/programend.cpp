#include "platform/errors/programend.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

namespace pendrel {

namespace {

bool gEnding = false;
// True once loops were told to end while one ran: Qt then ends every loop
// started afterwards at once, until its main loop runs again.
bool gQuitStanding = false;

// Lifts that request, so that a modal window shown from now on waits for
// its answer again: Qt lifts it only as its main loop begins and ends, so
// here a main loop ends as soon as it has begun.
void liftQuitRequest()
{
    if (!gQuitStanding || QCoreApplication::instance() == nullptr
        || QThread::currentThread()->loopLevel() > 0)
        return;
    gQuitStanding = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

} // namespace

bool programEnding()
{
    return gEnding;
}

void setProgramEnding(bool ending)
{
    gEnding = ending;
    if (!ending)
        liftQuitRequest();
}

void quitEventLoops()
{
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0) {
        QCoreApplication::exit(0);
        gQuitStanding = true;
    }
}

void endProgram()
{
    gEnding = true;
    // Outside a loop (tests, start-up) the exception alone unwinds the caller.
    quitEventLoops();
    throw ProgramEnd();
}

} // namespace pendrel

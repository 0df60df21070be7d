#include "platform/errors/programend.h"

#include <QCoreApplication>
#include <QThread>

namespace pendrel {

namespace {
bool gEnding = false;
}

bool programEnding()
{
    return gEnding;
}

void setProgramEnding(bool ending)
{
    gEnding = ending;
}

void endProgram()
{
    gEnding = true;
    // Only a running loop is told to quit; outside one (tests, start-up) the
    // exception alone unwinds the caller.
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    throw ProgramEnd();
}

} // namespace pendrel

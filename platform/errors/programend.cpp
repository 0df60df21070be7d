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

void quitEventLoops()
{
    if (QCoreApplication::instance() != nullptr && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void endProgram()
{
    gEnding = true;
    // Outside a loop (tests, start-up) the exception alone unwinds the caller.
    quitEventLoops();
    throw ProgramEnd();
}

} // namespace pendrel

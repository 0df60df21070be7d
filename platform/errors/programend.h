#pragma once

#include <exception>

namespace pendrel {

// Thrown when the program ends (after ShutDown, or an error once shutting
// down): it unwinds every procedure up to the event loop, which then quits.
// Never caught by the step runner.
class ProgramEnd : public std::exception
{
public:
    const char* what() const noexcept override { return "program ends"; }
};

// True once the program has begun to end through ProgramEnd; modal loops
// that were left because of it end their caller too. Set back to false,
// the program goes on (it starts again in the same process): loops wait
// again.
bool programEnding();
void setProgramEnding(bool ending);

// Tells every running event loop to end. Outside any loop it does nothing:
// Qt would otherwise end every loop started afterwards at once, so modal
// windows would no longer wait (the caller unwinds by other means there).
void quitEventLoops();

// Ends the program: marks it ending, asks every event loop to quit and
// unwinds the caller.
[[noreturn]] void endProgram();

} // namespace pendrel

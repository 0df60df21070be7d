#pragma once

#include <functional>

namespace pendrel {

// Program-wide state of the run. ShuttingDown is set once the program has
// begun to end and never cleared; StartupInProgress while the main window's
// load handler runs.
inline bool ShuttingDown = false;
inline bool StartupInProgress = false;

// Set once the user has been told, in the start now running, that a disk has
// no room for what the start writes (reportFullDiskAtStartUp); cleared as a
// start begins.
inline bool FullDiskToldAtStartUp = false;

// Ends the program: the main window installs its own ending (unload every
// window, close the databases, back up). Until it does, every window is
// unloaded and the program ends. Never returns normally once the program ends.
void ShutDown();

// Installs the ending that ShutDown runs; an empty function restores the
// plain one.
void setShutDownHook(std::function<void()> hook);

} // namespace pendrel

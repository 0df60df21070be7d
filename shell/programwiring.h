#pragma once

namespace pendrel {

// Registers every room's windows and commands with the shell and installs
// the hooks by which one room reaches another: what the program does once,
// after its prompts are installed and before the main window loads.
void wireProgram();

} // namespace pendrel

#pragma once

namespace pendrel {

// Puts the rooms together as the program runs them: every window in the
// forms catalog, the address-book windows of both editions, the report
// designs and the commands and hooks that reach from the main window into
// the rooms. The program does it once before the main window loads.
void wireProgram();

} // namespace pendrel

#pragma once

namespace pendrel {

// Adds the foundation's windows to the forms catalog: the program's message
// box, with messages of several lengths and button rows, and the debug log.
void registerFoundationWindows();

} // namespace pendrel

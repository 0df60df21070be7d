#pragma once

namespace pendrel {

// Adds the shell's windows to the forms catalog: the main window, the
// start-up splash, the about boxes, the options dialog, the List By warning
// and the colour dialog's owner.
void registerShellWindows();

} // namespace pendrel

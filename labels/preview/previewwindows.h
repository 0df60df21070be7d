#pragma once

namespace pendrel {

// Adds the preview's windows to the forms catalog (the preview, the print
// range and the printer selection dialogs) and installs the preview as the
// label windows' link to it.
void registerPreviewWindows();

} // namespace pendrel

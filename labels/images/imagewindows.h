#pragma once

namespace pendrel {

// Adds the image library's windows to the forms catalog: the library in its
// maintenance and chooser forms, the image properties and the categories.
void registerImageWindows();

} // namespace pendrel

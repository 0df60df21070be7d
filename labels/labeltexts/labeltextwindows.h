#pragma once

namespace pendrel {

// Adds the label selection window to the forms catalog.
void registerLabelTextWindows();

} // namespace pendrel

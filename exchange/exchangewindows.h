#pragma once

namespace pendrel {

// Adds the data-exchange windows to the forms catalog, so that the main
// window's commands open them by name.
void registerExchangeWindows();

} // namespace pendrel

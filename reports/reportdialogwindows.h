#pragma once

namespace pendrel {

// Adds the report dialogs to the forms catalog: the report selection
// dialog and the report preferences of each edition (made for the address
// report), and installs them as the Select and Preferences dialogs of the
// address and date report windows.
void registerReportDialogWindows();

} // namespace pendrel

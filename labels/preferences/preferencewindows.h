#pragma once

namespace pendrel {

// Adds the label and envelope preference dialogs, the return address dialog
// and the envelope position dialog to the forms catalog, and installs the
// Preferences and Return Address commands of the label windows.
void registerLabelPreferenceWindows();

} // namespace pendrel

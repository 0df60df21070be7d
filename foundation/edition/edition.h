#pragma once

#include <QString>

#include <functional>

namespace pendrel {

// The answer of the last edition-marker test; false until a test has run.
inline bool CachedOfficeEdition = false;

// True in the Office edition, false in the Home edition. While
// StartupInProgress is set every call tests for the marker file "oe.INI"
// (any letter case) in the program folder, keeps the answer and shows or
// hides the main window's Custom Fields menu item; afterwards every call
// answers what the last test found.
bool IsThisOfficeEdition();

// Installs what shows (true) or hides (false) frmMDI.mnuEditCustom; the main
// window installs it at start-up. An empty function removes it.
void setEditCustomMenuHook(std::function<void(bool visible)> hook);

} // namespace pendrel

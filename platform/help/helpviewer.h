#pragma once

#include <QString>

class QWidget;

namespace pendrel {

class HelpWindow;

// Opens the help at a context number in the program's one help window,
// creating it when none is open, and brings it to the front.
//
// With an owner the window stays above it and closes with it; without one it
// stands on its own. The window is never disabled with the program's other
// windows, and while a modal window waits it stays above that one, so the
// help can be read while a dialog asks its question.
void showHelpTopic(const QString& indexPath, int contextId, QWidget* owner);

// The program's help window, or nullptr while none has been opened (or its
// owner has closed it).
HelpWindow* helpWindow();

// The owner the help window was last opened with; nullptr for none.
QWidget* helpWindowOwner();

// Closes and deletes the help window; used between tests.
void closeHelpWindow();

} // namespace pendrel

#pragma once

#include <QSize>

class QWidget;

namespace pendrel {

// How small and how large the user may drag the main window's frame, in
// pixels, frame included.
constexpr QSize MainWindowMinimumSize(750, 550);
constexpr QSize MainWindowMaximumSize(5000, 5000);

// The limits of the window's inner area that keep its outer size between
// the two, given what its frame adds.
QSize innerLimit(QSize outerLimit, QSize frameExtra);

// Puts the main window's size limits in force (the first loaded window when
// none is given), remembering the limits it had before.
void HookMainWindow(QWidget* mainWindow = nullptr);

// Gives the main window back the limits it had before HookMainWindow.
void UnhookMainWindow(QWidget* mainWindow = nullptr);

} // namespace pendrel

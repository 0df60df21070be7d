#pragma once

#include <QSize>

class QWidget;

namespace pendrel {

// The program's main window: the first window loaded, or nullptr.
QWidget* firstLoadedWindow();

// A window's inner area in twips, as its ScaleWidth and ScaleHeight: the
// central widget of a main window, else the window itself; a minimized
// window has none (0 x 0).
QSize scaleSizeTwips(const QWidget* window);

// A window's outer size in twips, frame included.
QSize outerSizeTwips(const QWidget* window);

} // namespace pendrel

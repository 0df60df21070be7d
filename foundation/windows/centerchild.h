#pragma once

#include <QPointF>
#include <QSizeF>

class QWidget;

namespace pendrel {

// Where a window of the given outer size goes in a main window's inner area,
// both in twips: centred across, 800 twips above the centre down, never
// above the top.
QPointF centerChildPosition(QSizeF mainInner, QSizeF child);

// Centres the window in the main window's inner area (the first loaded
// window when none is given). A statement that cannot run is skipped.
void CenterChild(QWidget* child, QWidget* mainWindow = nullptr);

} // namespace pendrel

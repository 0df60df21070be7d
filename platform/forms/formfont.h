#pragma once

#include <QFont>

namespace pendrel {

// The font the program's windows are designed in, at a size of the design:
// the desktop's own sans serif, which is the application font's family.
// The windows fit their controls to whatever metrics it has.
QFont formFont(double points);

} // namespace pendrel

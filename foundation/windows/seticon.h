#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace pendrel {

// The edition's icon by its resource name ("PND" Home, "PNO" Office), in a
// big and a small size; a null icon for an unknown name.
QIcon editionIcon(const QString& name);

// Gives the window the named icon, and when topOwnerToo is set first the
// window at the top of its chain of owners (the window itself when it has
// no owner). An unknown name takes the icon away, as a failed load does.
void SetIcon(QWidget* window, const QString& name, bool topOwnerToo);

} // namespace pendrel

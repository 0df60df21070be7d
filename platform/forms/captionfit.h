#pragma once

#include <QList>

class QWidget;

namespace pendrel {

// A designed window places its controls in twips for one font; the font in
// use may take more room. Widens a control to the width its caption takes
// in its own font (its size hint) into the room to its right, up to the
// nearest control beside it there or else its parent's right edge; when
// that room is short, the control moves left into the room on its left as
// far as it needs and that room allows. A control already wide enough stays
// as it is.
void widenToCaption(QWidget* control);

// The same for a column of controls that share their left edge: when one
// of them must move left, they all move as far, so that the column stays
// one.
void widenToCaptions(const QList<QWidget*>& column);

} // namespace pendrel

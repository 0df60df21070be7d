#pragma once

#include <QList>

#include <utility>

class QGroupBox;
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

// The width a control's caption needs, as the style lays the caption out in
// it; 0 for a control with no caption on one line.
int captionWidth(QWidget* control);

// The rows of a frame that lie below its caption and within its line, at
// its present font: the first row and the row past the last.
std::pair<int, int> frameRows(QGroupBox* frame);

// Fits the placed controls inside `container`, and inside the containers it
// holds, to the fonts they are drawn in, moving only what the fonts make
// collide:
//  - a control takes the width its caption needs: the free room to its
//    right, then room its neighbours on the right make by moving over, then
//    the room to its left; where that is short, its frame grows, moving the
//    frame's own neighbours, and last the window widens unless `windowSize`
//    keeps its size (a window rescaled to the size the user gave it, whose
//    captions take a smaller font instead). A control that
//    grows keeps a small gap from its neighbours and the window's edge, and
//    a hidden one moves nothing that shows;
//  - a label whose text needs more height than it has grows into the room
//    below it, then above it;
//  - what a frame holds moves down below its caption and its line; when it
//    then reaches over the frame's bottom line, the frame grows into the
//    room below it, and where that is short the controls close up in
//    proportion, keeping their order.
// A window that places its controls anew calls it again afterwards.
enum class WindowSize { MayWiden, Kept };
void fitToFonts(QWidget* container, WindowSize windowSize = WindowSize::MayWiden);

} // namespace pendrel

#pragma once

#include <QPoint>

namespace vulbl {

// Printing straight on the current printer. Routines are given page
// positions in twips from the paper's corner; the printer draws from the
// corner of its printable area, and a hand-fed envelope lies where the user
// placed it on the page. So a point (x, y) is drawn at
// (x - LeftMargin() + dx, y - TopMargin() + dy), (dx, dy) the EnvelopeShift().

// The printable area's offset from the paper's edge, in whole twips; 0 when
// there is no usable printer.
int LeftMargin();
int TopMargin();

// The shift of a hand-fed envelope on the page in its current size, from
// the envelope placement values; (0, 0) before any was set. It may be
// negative (an envelope longer than the page is wide).
QPoint EnvelopeShift();

// A box of that page position and size in the printer's ForeColor, filled or
// outlined.
void PrintRect(int left, int top, int width, int height, bool filled);

// Ends the document on the current printer. When the printer did not take
// it, so that nothing of it was printed, the user is told so in a message
// box; any other failure (a page's printer error among them) goes to the
// caller's trap as before.
void EndDocument();

} // namespace vulbl

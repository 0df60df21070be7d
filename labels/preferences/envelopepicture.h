#pragma once

#include <QColor>
#include <QPoint>
#include <QSize>

class QPainter;

namespace pendrel {

// The six pictures of how an envelope goes into the printer: positions 1 to
// 3 fed in landscape (left, centre, right of the feed), 4 to 6 in portrait.
// Sizes and places are in twips.

inline constexpr int kEnvelopePositions = 6;
// A frame that holds one envelope picture.
inline constexpr QSize kEnvelopeFrameSize{1455, 1883};
// The offsets the Offset list stores.
inline constexpr int kOffsetTop = 0;
inline constexpr int kOffsetBottom = 2;

// The envelope picture's size: 615 by 1095 for the landscape positions, the
// same turned for the portrait ones.
QSize envelopeSize(int position);

// Where the envelope picture lies in its frame: at the left, centred or at
// the right by position; at the top for an offset below 1, at the bottom for
// offset 2, and at `currentTop` for any other offset.
QPoint envelopePlace(int position, int offset, QSize frame, int currentTop);

// Paints envelope picture `position` on a painter whose units are twips:
// the background, the stamp's square and the three address lines, drawn in
// `ink`.
void paintEnvelope(QPainter& painter, int position, const QColor& background,
                   const QColor& ink);

} // namespace pendrel

#pragma once

#include <cstdint>

namespace vulbl {

// The public enumerations of the label library, with their stored values.

// Which views the control shows.
enum vuAppearance : int32_t { vuShowPiece = 0, vuShowSheet = 1, vuShowBoth = 2 };

// The frame drawn along an item's edges.
enum vuBorderStyle : int32_t { None = 0, FixedSingle = 1 };

// Placement of an item's text block from top to bottom.
enum vuAlignmentVertical : int32_t { vbTop = 0, vbMiddle = 1, vbBottom = 2 };

// Alignment of an item's text lines.
enum vuAlignmentHorizontal : int32_t { vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2 };

} // namespace vulbl

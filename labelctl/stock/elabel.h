#pragma once

#include "labelctl/include/vurecords.h"

#include <array>

namespace vulbl {

// Laying a stock out on a control's records. The items have fixed roles:
// 1 delivery address (centre), 2 return address (top left), 3 and 4 and 7
// messages down the left edge, 5 the stamp (top right), 6 a narrow line at
// the top of the address.

// Fills the sheet from the catalogue entry its PieceName names; a stock
// that gives no pieces across is replaced, once, by "Size 10 - Envelope"
// (the sheet's PieceName changes). Then sets the orientation and lays the
// items and the bar code out for the piece. Only places, sizes, visibility,
// enabled state and line spacing change; texts, fonts and the rest stay.
// A missing item record fails with error 91 before anything is laid out.
void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items, _vuBarCodeCls& barCode);

// Landscape (2) when the pieces' used width exceeds their used height, else
// portrait (1); the page size plays no part.
void SetSheetOrientation(_vuSheetCls& sheet);

// The default places and sizes of the seven items and the bar code for the
// sheet's piece size: smaller pieces hide the lower items, shipping labels
// and pieces under 1.95 inches high keep the address alone, filling the
// piece; nothing is smaller than 0.01 inch, and no box reaches past the
// piece's right or lower edge (unless the piece is too small to hold one).
void DefaultItemLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items, _vuBarCodeCls& barCode);

} // namespace vulbl

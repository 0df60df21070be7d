#pragma once

#include "labelctl/include/vurecords.h"

#include <array>
#include <cstdint>

class QScreen;

namespace vulbl {

class PieceLayoutEditForm;

// The piece layout editor. Shows the editor modally at a screen position
// (twips; -1, -1 centres it) for a piece of that size (inches) over the seven
// item records and the bar-code record. True when the user pressed OK, the
// records then holding the edited layout (geometry rounded to hundredths of
// an inch, item 3's text emptied); false after Cancel or when a record is
// missing, the records untouched.
bool ShowLayoutEditor(int32_t top, int32_t left, float pieceWidth, float pieceHeight,
                      std::array<ItemRef, 7>& items, BarCodeRef& barCode);

// The scale of the last editor shown: 1 unless the piece would not fit.
float EditorScale();

// The available size of a screen in twips (the primary screen for none).
void screenTwips(const QScreen* screen, double& width, double& height);

// Loading the window from the records and writing it back; ShowLayoutEditor
// runs these around the modal display. Writing back skips each field that
// fails and goes on with the next.
void LoadEditorFromRecords(PieceLayoutEditForm& form, float pieceWidth, float pieceHeight,
                           const std::array<ItemRef, 7>& items, const BarCodeRef& barCode);
void SaveEditorToRecords(const PieceLayoutEditForm& form, std::array<ItemRef, 7>& items,
                         BarCodeRef& barCode);

} // namespace vulbl

#pragma once

#include "labelctl/include/vurecords.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vulbl {

// What the control asks of the stock catalogue and the editors: laying a
// stock out on its records, the stock chooser and the piece layout editor.
class StockServices
{
public:
    virtual ~StockServices() = default;

    // Fills the sheet record's geometry for the stock its PieceName names
    // (falling back to "Size 10 - Envelope" for a stock without pieces
    // across), its orientation, and the default places and sizes of the
    // items and the bar code. The records are changed in place.
    virtual void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items,
                                 _vuBarCodeCls& barCode) = 0;

    // Shows the stock chooser with the name preselected; true when the user
    // accepted, the name then holding the chosen stock.
    virtual bool ShowPieceSelect(QString& name) = 0;

    // Shows the piece layout editor at a screen position (twips) for a piece
    // of that size (inches); true when the user accepted, the records then
    // holding the edited layout.
    virtual bool ShowLayoutEditor(int32_t top, int32_t left, float pieceWidth, float pieceHeight,
                                  std::array<ItemRef, 7>& items, BarCodeRef& barCode) = 0;
};

// The services the control uses.
StockServices& stockServices();

// Puts other services in place (a test's fake); nullptr puts the library's
// own back. The caller keeps the services alive while installed.
void installStockServices(StockServices* services);

} // namespace vulbl

/*
 * Hands the control its stock services: the library's own catalogue, chooser and editor unless
 * others have been installed.
 */
#include "labelctl/control/stockservices.h"

#include "labelctl/editor/layouteditor.h"
#include "labelctl/stock/elabel.h"
#include "labelctl/stock/pieceselect.h"

namespace vulbl {

namespace {

// The library's own services: the stock catalogue, the stock chooser and the
// piece layout editor.
class LibraryStockServices : public StockServices
{
public:
    void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items,
                         _vuBarCodeCls& barCode) override
    {
        // The qualifier reaches the free function; the bare name would call this member again
        // without end.
        vulbl::LoadPieceLayout(sheet, items, barCode);
    }

    bool ShowPieceSelect(QString& name) override { return vulbl::ShowPieceSelect(name); }

    bool ShowLayoutEditor(int32_t top, int32_t left, float pieceWidth, float pieceHeight,
                          std::array<ItemRef, 7>& items, BarCodeRef& barCode) override
    {
        return vulbl::ShowLayoutEditor(top, left, pieceWidth, pieceHeight, items, barCode);
    }
};

StockServices* installed = nullptr;

} // namespace

StockServices& stockServices()
{
    // Built on the first call and kept until the program ends, so the reference stays valid.
    static LibraryStockServices library;
    return installed ? *installed : library;
}

void installStockServices(StockServices* services)
{
    // Only the pointer is kept; nothing is deleted here.
    installed = services;
}

} // namespace vulbl

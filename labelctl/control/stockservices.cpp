#include "labelctl/control/stockservices.h"

#include "labelctl/stock/elabel.h"
#include "labelctl/stock/pieceselect.h"

namespace vulbl {

namespace {

// The library's own services: the stock catalogue and the stock chooser.
class LibraryStockServices : public StockServices
{
public:
    void LoadPieceLayout(_vuSheetCls& sheet, std::array<ItemRef, 7>& items,
                         _vuBarCodeCls& barCode) override
    {
        vulbl::LoadPieceLayout(sheet, items, barCode);
    }

    bool ShowPieceSelect(QString& name) override { return vulbl::ShowPieceSelect(name); }

    // The piece layout editor is not in the library yet: the layout is
    // never changed, as when the user cancels it.
    bool ShowLayoutEditor(int32_t, int32_t, float, float, std::array<ItemRef, 7>&,
                          BarCodeRef&) override
    {
        return false;
    }
};

StockServices* installed = nullptr;

} // namespace

StockServices& stockServices()
{
    static LibraryStockServices library;
    return installed ? *installed : library;
}

void installStockServices(StockServices* services)
{
    installed = services;
}

} // namespace vulbl

#include "labelctl/control/stockservices.h"

namespace vulbl {

namespace {

// Until the stock catalogue and the editors are in the library, a stock
// lays out nothing and the dialogs are never accepted.
class NoStockServices : public StockServices
{
public:
    void LoadPieceLayout(_vuSheetCls&, std::array<ItemRef, 7>&, _vuBarCodeCls&) override {}
    bool ShowPieceSelect(QString&) override { return false; }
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
    static NoStockServices library;
    return installed ? *installed : library;
}

void installStockServices(StockServices* services)
{
    installed = services;
}

} // namespace vulbl

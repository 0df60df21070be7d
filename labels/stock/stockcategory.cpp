/*
 * Looks up a stock's category in the stock catalogue and combines it with words in the stock's
 * name to decide on a return address.
 */
#include "labels/stock/stockcategory.h"

#include "foundation/errors/steps.h"
#include "platform/stock/stockcatalog.h"

namespace pendrel {

QString GetStockCategory(const QString& stockName)
{
    return stockCategory(stockName);
}

bool ShowReturn(const QString& stockName)
{
    bool result = false;
    runProcedure(u"ShowReturn", u"MISC", [&](Steps& step) {
        // Every test runs, so the catalogue is read even when the name decides.
        if (step.test(10, [&] { return GetStockCategory(stockName) == u"Envelopes"; }))
            result = true;
        // QString::contains minds letter case by default, so "Post Card 4x6" matches only once it
        // is lower-cased.
        const QString name = stockName.toLower();
        if (step.test(20, [&] { return name.contains(u"post card"); }))
            result = true;
        if (step.test(30, [&] { return name.contains(u"note card"); }))
            result = true;
    });
    return result;
}

} // namespace pendrel

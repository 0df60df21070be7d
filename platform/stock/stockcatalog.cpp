#include "platform/stock/stockcatalog.h"

#include "platform/profile/profilepath.h"
#include "platform/shellfolders/shellfolders.h"

namespace pendrel {

QString stockCatalogueFolder()
{
    return shellFolderPath(CSIDL_SYSTEMX86);
}

QString stockDetails(const QString& stockName)
{
    return readProfileValue(QStringLiteral("Details"), stockName,
                            QString::fromUtf16(MainStockCatalogue), 255, stockCatalogueFolder());
}

} // namespace pendrel

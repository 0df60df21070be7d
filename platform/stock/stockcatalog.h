#pragma once

#include <QString>

namespace pendrel {

// The one reader of the label-stock catalogue, shared by the program and the
// label-control library.

// The main catalogue's file name, and the folder the catalogues lie in.
inline constexpr char16_t MainStockCatalogue[] = u"envix.cfg";
QString stockCatalogueFolder();

// The raw value of a stock's entry in the main catalogue's "Details" section:
// comma-separated fields, the first the stock's category ("Envelopes"); at
// most 254 characters. "" when the catalogue or the entry is missing.
QString stockDetails(const QString& stockName);

} // namespace pendrel

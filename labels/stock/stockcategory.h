#pragma once

#include <QString>

namespace pendrel {

// The category of a label or envelope stock as the stock catalogue records
// it: the first comma field of its entry, exactly as written; "" when the
// catalogue or the entry is missing (nothing is reported).
QString GetStockCategory(const QString& stockName);

// True for a stock that carries a return address and a stamp: an envelope
// (category exactly "Envelopes") or a stock whose name holds "post card" or
// "note card" in any letter case.
bool ShowReturn(const QString& stockName);

} // namespace pendrel

#pragma once

#include "labelctl/include/vupropertybag.h"
#include "labelctl/include/vurecords.h"

#include <array>
#include <functional>

namespace vulbl {

// The nine records that describe a control's stock and piece: the sheet,
// items 1 to 7 (items[0] is item 1) and the bar code.
struct LabelRecords
{
    SheetRef sheet;
    std::array<ItemRef, 7> items;
    BarCodeRef barCode;

    // Copies of every record (pictures shared, as the records' copies are).
    LabelRecords copy() const;
};

// The view mode a new control starts in.
constexpr int32_t DefaultAppearance = 2;

// The default records: a letter sheet, 2 across and 4 down; seven centred
// Arial items "<<Item1>>" .. "<<Item7>>" down the piece; a hidden bar code.
LabelRecords BuildDefaultRecords();

// Saves the records under their key families ("SheetProperties..",
// "Item1Properties.." .. "Item7Properties..", "BarCodeProperties.."), every
// key whatever its value. Fonts and pictures go in whole; an absent
// first-line font leaves no entry. A failure reaches the caller.
void WritePropertySets(PropertyBag& bag, const LabelRecords& records);

// Restores the records from a bag. The stock name is read first and handed
// to reloadStock, which lays the stock out on the records; the saved values
// then win over the stock's. An absent key, or a value that does not convert
// to its field, leaves the field as it was; nothing is reported.
void ReadPropertySets(const PropertyBag& bag, LabelRecords& records,
                      const std::function<void(const QString& pieceName)>& reloadStock);

} // namespace vulbl

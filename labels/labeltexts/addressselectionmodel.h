#pragma once

#include "addressbook/common/listingmodel.h"

#include <QList>

#include <cstdint>
#include <vector>

namespace pendrel {

// The entries of the label selection's address list: the lines of a listing
// (their number a household's RoofNumber, or an individual's PersonNumber
// with its sign changed) with a tick each. The lines are held as the address
// book holds its listing, one small entry each, and a tick is one bit, so
// that a view shows a list of every household without a widget item per
// entry.
class AddressSelectionModel : public ListingModel
{
    Q_OBJECT

public:
    using ListingModel::ListingModel;

    // Replaces every entry by the lines, in their order, each ticked or not.
    void setLines(QList<ListingEntry> lines, bool ticked);
    void clear();

    bool isTicked(int row) const;
    // Ticks or unticks one entry; false when it had that tick already.
    bool setTicked(int row, bool ticked);
    // Ticks or unticks every entry; false when none changed.
    bool setAllTicked(bool ticked);
    // The numbers of the ticked entries, top to bottom.
    QList<int32_t> tickedNumbers() const;
    int tickedCount() const { return mTickedCount; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    std::vector<bool> mTicks;
    int mTickedCount = 0;
};

} // namespace pendrel

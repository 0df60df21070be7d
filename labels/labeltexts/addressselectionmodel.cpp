/*
 * Keeps one tick per row beside the entries that ListingModel holds, with a running count so that
 * the number of ticks needs no scan. A tick set in the view arrives through setData and goes on to
 * setTicked, as a caller's does, and data hands it back under the check-state role. The ticks must
 * stay as many as the entries, which is why setLines and clear change both.
 */
#include "labels/labeltexts/addressselectionmodel.h"

#include <algorithm>

namespace pendrel {

void AddressSelectionModel::setLines(QList<ListingEntry> lines, bool ticked)
{
    // The ticks are in place before the view asks for the new rows.
    mTicks.assign(size_t(lines.size()), ticked);
    mTickedCount = ticked ? int(lines.size()) : 0;
    setEntries(std::move(lines), true);
}

void AddressSelectionModel::clear()
{
    mTicks.clear();
    mTickedCount = 0;
    ListingModel::clear();
}

bool AddressSelectionModel::isTicked(int row) const
{
    return row >= 0 && size_t(row) < mTicks.size() && mTicks[size_t(row)];
}

bool AddressSelectionModel::setTicked(int row, bool ticked)
{
    if (row < 0 || size_t(row) >= mTicks.size() || mTicks[size_t(row)] == ticked)
        return false;
    mTicks[size_t(row)] = ticked;
    mTickedCount += ticked ? 1 : -1;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
    return true;
}

bool AddressSelectionModel::setAllTicked(bool ticked)
{
    // The count alone tells whether anything would change: with 5 of 5 ticked, ticking all ends
    // here. An empty model ends here too, as 0 equals 0, so the index of row -1 is not asked for
    // below.
    if (mTickedCount == (ticked ? count() : 0))
        return false;
    std::fill(mTicks.begin(), mTicks.end(), ticked);
    mTickedCount = ticked ? count() : 0;
    emit dataChanged(index(0), index(count() - 1), {Qt::CheckStateRole});
    return true;
}

QList<int32_t> AddressSelectionModel::tickedNumbers() const
{
    QList<int32_t> numbers;
    if (mTickedCount == 0)
        return numbers;
    numbers.reserve(mTickedCount);
    for (size_t row = 0; row < mTicks.size(); ++row)
        if (mTicks[row])
            numbers.append(entry(int(row)).roofNumber);
    return numbers;
}

Qt::ItemFlags AddressSelectionModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant AddressSelectionModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole) {
        if (!index.isValid() || index.row() >= count())
            return {};
        return int(isTicked(index.row()) ? Qt::Checked : Qt::Unchecked);
    }
    return ListingModel::data(index, role);
}

bool AddressSelectionModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid())
        return false;
    // Any value but Qt::Checked unticks, a partial check included.
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

} // namespace pendrel

/*
 * Joins a list view to a model of tickable entries and passes changes of the ticks and of the
 * current row alike to the base class's changed(). Replacing or removing the entries runs inside
 * quietly(), so that those steps raise no Click.
 */
#include "labels/labeltexts/addresschecklist.h"

namespace pendrel {

AddressCheckList::AddressCheckList(QWidget* parent)
    : ClickingList<QListView>(parent), mEntries(new AddressSelectionModel(this))
{
    setModel(mEntries);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(mEntries, &QAbstractItemModel::dataChanged, this, [this] { changed(); });
    // This has to come after setModel, which creates the selection model connected here.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { changed(); });
}

void AddressCheckList::setEntries(QList<ListingEntry> lines, bool ticked)
{
    quietly([&] {
        // Dropped while the old lines still stand, so that no current row carries over to the new
        // ones.
        setCurrent(-1);
        mEntries->setLines(std::move(lines), ticked);
    });
}

void AddressCheckList::removeAll()
{
    quietly([&] {
        setCurrent(-1);
        mEntries->clear();
    });
}

QString AddressCheckList::text(int row) const
{
    return row >= 0 && row < count() ? mEntries->entry(row).text : QString();
}

int32_t AddressCheckList::dataAt(int row) const
{
    return row >= 0 && row < count() ? mEntries->entry(row).roofNumber : 0;
}

void AddressCheckList::setTicked(int row, bool ticked)
{
    mEntries->setTicked(row, ticked);
}

void AddressCheckList::setAllTicked(bool ticked)
{
    mEntries->setAllTicked(ticked);
}

int AddressCheckList::currentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void AddressCheckList::setCurrent(int row)
{
    if (row == currentRow())
        return;
    // For -1 the model gives an invalid index, which clears the selection and leaves no current
    // entry.
    selectionModel()->setCurrentIndex(mEntries->index(row), QItemSelectionModel::ClearAndSelect);
}

} // namespace pendrel

/*
 * Keeps each entry's selection and tick box in step, with the selection as the state that the
 * queries read and the setters change. Selection changes and new rows flow to the boxes through
 * syncChecks; a changed box flows back through syncSelection. mSyncing keeps the first path from
 * setting off the second.
 */
#include "addressbook/types/ticklist.h"

#include "foundation/helpers/rooftypes.h"

namespace pendrel {

TickList::TickList(QWidget* parent) : QListWidget(parent)
{
    // In this mode selecting one entry leaves the others selected, which addTick and the loops
    // over setTicked rely on.
    setSelectionMode(QAbstractItemView::MultiSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, &TickList::syncChecks);
    connect(this, &QListWidget::itemChanged, this, &TickList::syncSelection);
    // An inserted row need not change the selection, so it needs its own signal to get a box.
    connect(model(), &QAbstractItemModel::rowsInserted, this, &TickList::syncChecks);
}

// Shows each entry's selection in its tick box.
void TickList::syncChecks()
{
    if (mSyncing)
        return;
    // Changing flags or check state emits itemChanged, which would otherwise run syncSelection in
    // the middle of this loop.
    mSyncing = true;
    for (int row = 0; row < count(); ++row) {
        QListWidgetItem* entry = item(row);
        // The box only shows the tick: a click anywhere on the entry,
        // the box included, toggles its selection once.
        entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
        const Qt::CheckState state = entry->isSelected() ? Qt::Checked : Qt::Unchecked;
        // An entry without check data also reports Unchecked; the validity test makes sure it
        // still gets a box.
        if (entry->checkState() != state || !entry->data(Qt::CheckStateRole).isValid())
            entry->setCheckState(state);
    }
    mSyncing = false;
}

// A tick box the user changed selects or deselects its entry.
void TickList::syncSelection(QListWidgetItem* entry)
{
    if (mSyncing)
        return;
    const bool ticked = entry->checkState() == Qt::Checked;
    // itemChanged also fires for text or other data, and this comparison lets such changes pass
    // without effect.
    if (entry->isSelected() != ticked)
        entry->setSelected(ticked);
}

bool TickList::isTicked(int row) const
{
    return item(row) && item(row)->isSelected();
}

void TickList::setTicked(int row, bool ticked)
{
    if (QListWidgetItem* entry = item(row))
        entry->setSelected(ticked);
}

void TickList::tickOnly(int32_t type)
{
    // With entries 0, 3 and 7, type 7 leaves only 7 ticked, and -1 leaves none.
    for (int row = 0; row < count(); ++row)
        setTicked(row, typeAt(row) == type);
}

void TickList::addTick(int32_t type)
{
    for (int row = 0; row < count(); ++row)
        if (typeAt(row) == type)
            setTicked(row, true);
}

void TickList::setAllTicked(bool ticked)
{
    for (int row = 0; row < count(); ++row)
        setTicked(row, ticked);
}

QList<int32_t> TickList::tickedTypes() const
{
    QList<int32_t> types;
    for (int row = 0; row < count(); ++row)
        if (isTicked(row))
            types.append(typeAt(row));
    return types;
}

int TickList::tickedCount() const
{
    int ticked = 0;
    for (int row = 0; row < count(); ++row)
        ticked += isTicked(row) ? 1 : 0;
    return ticked;
}

int32_t TickList::typeAt(int row) const
{
    // A row out of range gives 0, the same as an entry numbered 0.
    return item(row) ? item(row)->data(RoofTypeNumberRole).toInt() : 0;
}

} // namespace pendrel

/*
 * A list of tickable entries, each carrying a number under Qt::UserRole, in which a changed tick
 * and a move of the current row both lead to changed(). Adding and removing entries run inside
 * quietly(), while setTicked and setCurrent do not, so they first test whether anything would
 * change.
 */
#include "labels/labeltexts/checklist.h"

namespace pendrel {

CheckList::CheckList(QWidget* parent) : ClickingList<QListWidget>(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemChanged, this, [this] { changed(); });
    connect(this, &QListWidget::currentRowChanged, this, [this] { changed(); });
}

void CheckList::addEntry(const QString& text, int32_t data, bool ticked)
{
    quietly([&] {
        // The item is complete before it joins the list, so its setup raises no itemChanged. The
        // list owns it from addItem on.
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, data);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        addItem(item);
    });
}

void CheckList::removeAll()
{
    quietly([&] { clear(); });
}

bool CheckList::isTicked(int row) const
{
    const QListWidgetItem* entry = item(row);
    return entry && entry->checkState() == Qt::Checked;
}

void CheckList::setTicked(int row, bool ticked)
{
    QListWidgetItem* entry = item(row);
    if (!entry || isTicked(row) == ticked)
        return;
    entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void CheckList::setCurrent(int row)
{
    if (row == currentRow())
        return;
    setCurrentRow(row);
}

int32_t CheckList::dataAt(int row) const
{
    const QListWidgetItem* entry = item(row);
    // A row out of range gives 0, which cannot be told from an entry whose number is 0.
    return entry ? entry->data(Qt::UserRole).toInt() : 0;
}

QList<int32_t> CheckList::tickedData() const
{
    QList<int32_t> data;
    for (int row = 0; row < count(); ++row)
        if (isTicked(row))
            data.append(dataAt(row));
    return data;
}

int CheckList::tickedCount() const
{
    int ticked = 0;
    for (int row = 0; row < count(); ++row)
        if (isTicked(row))
            ++ticked;
    return ticked;
}

} // namespace pendrel

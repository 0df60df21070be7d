#pragma once

#include "labels/labeltexts/addressselectionmodel.h"
#include "labels/labeltexts/checklist.h"

#include <QList>
#include <QListView>
#include <QString>

#include <cstdint>

namespace pendrel {

// The label selection's address list: a check box per entry over an
// AddressSelectionModel, entries of one height, so that a list of every
// household fills and shows at the pace of the address book's listing. It
// raises Click as ClickingList says; filling or emptying it raises none.
class AddressCheckList : public ClickingList<QListView>
{
    Q_OBJECT

public:
    explicit AddressCheckList(QWidget* parent = nullptr);

    // Replaces every entry by the lines, in their order, all ticked or none;
    // the list then has no current entry.
    void setEntries(QList<ListingEntry> lines, bool ticked);
    // Removes every entry; the list then has no current entry.
    void removeAll();

    int count() const { return mEntries->count(); }
    QString text(int row) const;
    int32_t dataAt(int row) const;
    bool isTicked(int row) const { return mEntries->isTicked(row); }
    // Ticks or unticks an entry; Click when the tick really changes.
    void setTicked(int row, bool ticked);
    // Ticks or unticks every entry; one Click when any tick changed.
    void setAllTicked(bool ticked);
    // The current entry's row, -1 for none.
    int currentRow() const;
    // Makes an entry current (-1: none); Click when the current entry changes.
    void setCurrent(int row);
    // The item data of the ticked entries, top to bottom.
    QList<int32_t> tickedData() const { return mEntries->tickedNumbers(); }
    int tickedCount() const { return mEntries->tickedCount(); }

signals:
    void Click();

protected:
    void raiseClick() override { emit Click(); }

private:
    AddressSelectionModel* mEntries;
};

} // namespace pendrel

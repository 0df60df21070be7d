#pragma once

#include <QList>
#include <QListWidget>

#include <cstdint>

namespace pendrel {

// A list with a tick box before each entry, where an entry's tick is its
// selection: ticking selects, selecting ticks, and a click on an entry
// toggles it. Entries keep their RoofTypeNumber as item data.
class TickList : public QListWidget
{
    Q_OBJECT

public:
    explicit TickList(QWidget* parent = nullptr);

    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);
    // Ticks exactly the entries whose item data is `type`.
    void tickOnly(int32_t type);
    // Ticks the entries whose item data is `type`, leaving other ticks.
    void addTick(int32_t type);
    void setAllTicked(bool ticked);
    // The item data of the ticked entries, in list order.
    QList<int32_t> tickedTypes() const;
    int tickedCount() const;
    // The item data of an entry.
    int32_t typeAt(int row) const;

private:
    void syncChecks();
    void syncSelection(QListWidgetItem* item);
    bool mSyncing = false;
};

} // namespace pendrel

#include "data/repair/pagerecovery.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <vector>

namespace pendrel::repair {

namespace {

constexpr int64_t kNoBound = std::numeric_limits<int64_t>::max();
constexpr int64_t kNoLowerBound = std::numeric_limits<int64_t>::min();

// A key range (low, high] of a table tree whose page could not be read.
struct LostRange
{
    int64_t low = kNoLowerBound;    // exclusive
    int64_t high = kNoBound;        // inclusive
};

// The pages already claimed by a tree or the free list, so that no page is
// read twice and a page that two trees claim (damage) is taken once.
class PageClaims
{
public:
    explicit PageClaims(uint32_t pageCount) : mClaimed(size_t(pageCount) + 1, false) {}

    // False when the page is out of range or claimed already.
    bool claim(uint32_t page)
    {
        if (page == 0 || page >= mClaimed.size() || mClaimed[page])
            return false;
        mClaimed[page] = true;
        return true;
    }
    bool claimed(uint32_t page) const { return mClaimed[page]; }

private:
    std::vector<bool> mClaimed;
};

// The free list: trunk pages, each naming leaf pages that hold nothing.
void claimFreePages(const PageFile& pages, PageClaims& claims)
{
    uint32_t trunk = pages.freelistTrunk();
    while (trunk != 0 && claims.claim(trunk)) {
        const QByteArray page = pages.page(trunk);
        if (page.size() < 8)
            return;
        const auto* bytes = reinterpret_cast<const uchar*>(page.constData());
        const uint32_t count = qFromBigEndian<quint32>(bytes + 4);
        if (count > uint32_t(pages.usableSize() / 4 - 2))
            return;
        for (uint32_t i = 0; i < count; ++i)
            claims.claim(qFromBigEndian<quint32>(bytes + 8 + 4 * i));
        trunk = qFromBigEndian<quint32>(bytes);
    }
}

// One table's rows as they are handed on.
struct TableState
{
    const TableTree* table = nullptr;
    TableRecovery outcome;
    // The row ids handed on: those of its tree in order (the first `sorted`),
    // then those found on pages cut off from it, also in `cutOff`.
    std::vector<int64_t> rowids;
    size_t sorted = 0;
    std::unordered_set<int64_t> cutOff;
    QList<LostRange> lostRanges;
    int64_t badCells = 0;                        // cells of readable pages that did not decode
    qsizetype fewestValues = -1;                 // of the records handed on, -1 before the first
    QList<std::pair<int, uint32_t>> indexPages;  // (which index, page) of its indexes
    bool someIndexWhole = false;                 // an index whose every page could be read
    // What the indexes hold of rows the tree no longer leads to: by row id,
    // the values of the columns they hold, by column position.
    QHash<int64_t, QHash<int, RecordValue>> indexed;
    bool indexGathered = false;

    bool has(int64_t rowid) const
    {
        return std::binary_search(rowids.begin(), rowids.begin() + qsizetype(sorted), rowid)
               || cutOff.contains(rowid);
    }
};

class Recovery
{
public:
    Recovery(const PageFile& pages, const RowReceiver& receive)
        : mPages(pages), mReceive(receive), mClaims(pages.pageCount())
    {
    }

    QHash<QString, TableRecovery> run(const QList<TableTree>& tables);

private:
    void walkTable(TableState& state, uint32_t page, LostRange range, int depth);
    bool walkIndex(TableState& state, int index, uint32_t page, int depth);
    void takeLeaf(TableState& state, const QByteArray& page, const BtreePage& parsed);
    // Claims every page of a tree whose rows are not recovered here.
    void claimTree(uint32_t page, int depth);
    void takeOrphans(QList<TableState>& states, TableRecovery& unplaced);
    void gatherIndexed(TableState& state);
    void reckonLost(TableState& state);
    // Hands `visit` each entry of the table's index leaves for a row it does
    // not hold: the index, the row id and the index's values.
    template <class Visit>
    void forEachEntryNotHeld(const TableState& state, Visit&& visit);
    bool hand(TableState& state, int64_t rowid, const QList<RecordValue>& values);

    const PageFile& mPages;
    const RowReceiver& mReceive;
    PageClaims mClaims;
};

// Trees deeper than this are loops, not trees.
constexpr int kMaxDepth = 40;

bool Recovery::hand(TableState& state, int64_t rowid, const QList<RecordValue>& values)
{
    if (values.size() > state.table->columns.size() || !mReceive(*state.table, rowid, values)) {
        ++state.badCells;
        return false;
    }
    state.rowids.push_back(rowid);
    ++state.outcome.recovered;
    if (state.fewestValues < 0 || values.size() < state.fewestValues)
        state.fewestValues = values.size();
    return true;
}

void Recovery::takeLeaf(TableState& state, const QByteArray& page, const BtreePage& parsed)
{
    for (const int offset : parsed.cells) {
        const std::optional<CellPayload> cell =
            readCell(mPages, page, parsed.kind, offset, [&](uint32_t overflow) {
                mClaims.claim(overflow);
            });
        if (cell)
            hand(state, cell->rowid, cell->values);
        else
            ++state.badCells;
    }
}

void Recovery::walkTable(TableState& state, uint32_t number, LostRange range, int depth)
{
    QByteArray page;
    const std::optional<BtreePage> parsed = depth < kMaxDepth && mClaims.claim(number)
                                                ? readBtreePage(mPages, number, page)
                                                : std::nullopt;
    if (!parsed || !parsed->isTable()) {
        state.outcome.damaged = true;
        state.lostRanges.append(range);
        return;
    }
    if (parsed->kind == PageKind::TableLeaf) {
        takeLeaf(state, page, *parsed);
        return;
    }
    int64_t low = range.low;
    for (const int offset : parsed->cells) {
        const std::optional<InteriorTableCell> cell = interiorTableCell(page, offset);
        if (!cell || cell->key <= low || cell->key > range.high) {
            // The keys below no longer say where the rest lies.
            state.outcome.damaged = true;
            state.lostRanges.append({low, range.high});
            return;
        }
        walkTable(state, cell->child, {low, cell->key}, depth + 1);
        low = cell->key;
    }
    walkTable(state, parsed->rightChild, {low, range.high}, depth + 1);
}

bool Recovery::walkIndex(TableState& state, int index, uint32_t number, int depth)
{
    QByteArray page;
    const std::optional<BtreePage> parsed = depth < kMaxDepth && mClaims.claim(number)
                                                ? readBtreePage(mPages, number, page)
                                                : std::nullopt;
    if (!parsed || parsed->isTable())
        return false;
    // An interior page of an index holds entries of its own too.
    state.indexPages.append({index, number});
    if (parsed->kind == PageKind::IndexLeaf)
        return true;
    bool whole = true;
    for (const int offset : parsed->cells)
        whole = walkIndex(state, index, interiorIndexChild(page, offset), depth + 1) && whole;
    return walkIndex(state, index, parsed->rightChild, depth + 1) && whole;
}

bool sameValue(const RecordValue& a, const RecordValue& b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case RecordValue::Type::Null: return true;
    case RecordValue::Type::Integer: return a.integer == b.integer;
    case RecordValue::Type::Real: return a.real == b.real;
    default: return a.bytes == b.bytes;
    }
}

// Whether a record's values are of the kinds its table's columns store: a
// number never lies in a column of text.
bool kindsAgree(const TableTree& table, const QList<RecordValue>& values)
{
    for (int i = 0; i < values.size() && i < table.kinds.size(); ++i) {
        const RecordValue::Type type = values.at(i).type;
        if (table.kinds.at(i) == ColumnKind::Text
            && (type == RecordValue::Type::Integer || type == RecordValue::Type::Real))
            return false;
    }
    return true;
}

// Whether the table's indexes hold every row of the page, under its row id
// and with the same values.
bool indexesHold(const TableState& state, const QList<CellPayload>& cells)
{
    if (state.indexed.isEmpty())
        return false;
    return std::all_of(cells.begin(), cells.end(), [&](const CellPayload& cell) {
        const auto entry = state.indexed.constFind(cell.rowid);
        if (entry == state.indexed.cend())
            return false;
        for (auto it = entry->cbegin(); it != entry->cend(); ++it) {
            // The row id's own column holds nothing in the record, and a
            // record written before later columns were added has none of
            // theirs (their default stands in the index).
            if (it.key() == state.table->rowidColumn || it.key() >= cell.values.size())
                continue;
            if (!sameValue(cell.values.at(it.key()), it.value()))
                return false;
        }
        return true;
    });
}

template <class Visit>
void Recovery::forEachEntryNotHeld(const TableState& state, Visit&& visit)
{
    for (const auto& [index, number] : state.indexPages) {
        const qsizetype columns = state.table->indexes.at(index).columns.size();
        QByteArray page;
        const std::optional<BtreePage> parsed = readBtreePage(mPages, number, page);
        if (!parsed)
            continue;
        for (const int offset : parsed->cells) {
            const std::optional<CellPayload> entry = readCell(mPages, page, parsed->kind, offset);
            if (!entry || entry->values.size() != columns + 1
                || entry->values.last().type != RecordValue::Type::Integer)
                continue;
            const int64_t rowid = entry->values.last().integer;
            if (!state.has(rowid))
                visit(index, rowid, entry->values);
        }
    }
}

// Gathers what the indexes of a damaged table hold of the rows its tree no
// longer leads to.
void Recovery::gatherIndexed(TableState& state)
{
    const TableTree& table = *state.table;
    QHash<int, QList<int>> positions;  // of each index's columns in the table
    for (const auto& [index, number] : state.indexPages) {
        if (positions.contains(index))
            continue;
        QList<int>& at = positions[index];
        for (const QString& column : table.indexes.at(index).columns) {
            qsizetype found = -1;
            for (qsizetype i = 0; i < table.columns.size() && found < 0; ++i)
                if (table.columns.at(i).compare(column, Qt::CaseInsensitive) == 0)
                    found = i;
            at.append(int(found));
        }
    }
    forEachEntryNotHeld(state, [&](int index, int64_t rowid, const QList<RecordValue>& values) {
        const QList<int>& at = positions.value(index);
        QHash<int, RecordValue>& row = state.indexed[rowid];
        for (int i = 0; i < at.size(); ++i)
            if (at.at(i) >= 0)
                row.insert(at.at(i), values.at(i).owned());
    });
}

// Rows of table leaves that no tree leads to any more: a damaged interior page
// cut them off. A page goes to a damaged table only when its rows are that
// table's beyond doubt: the only one whose lost key ranges hold all its row
// ids and whose columns and their kinds its records fit; of several such,
// the one whose indexes hold its rows with the same values, or else the only
// one left (a table with an index read whole that does not hold them is out).
// The rows of a page that fits several are handed to none, and counted in
// `unplaced`.
void Recovery::takeOrphans(QList<TableState>& states, TableRecovery& unplaced)
{
    QList<TableState*> damaged;
    for (TableState& state : states)
        if (state.outcome.damaged)
            damaged.append(&state);
    if (damaged.isEmpty())
        return;
    for (uint32_t number = 1; number <= mPages.pageCount(); ++number) {
        if (mClaims.claimed(number))
            continue;
        QByteArray page;
        const std::optional<BtreePage> parsed = readBtreePage(mPages, number, page);
        if (!parsed || parsed->kind != PageKind::TableLeaf || parsed->cells.isEmpty())
            continue;
        QList<CellPayload> cells;
        QList<uint32_t> overflows;
        for (const int offset : parsed->cells)
            if (auto cell = readCell(mPages, page, parsed->kind, offset,
                                     [&](uint32_t overflow) { overflows.append(overflow); }))
                cells.append(std::move(*cell));
        if (cells.isEmpty())
            continue;
        QList<TableState*> fitting;
        for (TableState* state : damaged) {
            // A record is shorter than the table only when it was written
            // before columns were added: never shorter than the table's
            // shortest readable row.
            const qsizetype columns = state->table->columns.size();
            const qsizetype fewest = state->fewestValues < 0 ? columns : state->fewestValues;
            const bool fits = std::all_of(cells.begin(), cells.end(), [&](const CellPayload& cell) {
                if (cell.values.size() > columns || cell.values.size() < fewest
                    || !kindsAgree(*state->table, cell.values))
                    return false;
                return std::any_of(state->lostRanges.begin(), state->lostRanges.end(),
                                   [&](const LostRange& range) {
                                       return cell.rowid > range.low && cell.rowid <= range.high;
                                   });
            });
            if (fits)
                fitting.append(state);
        }
        if (fitting.isEmpty())
            continue;
        // Several tables could take the page: their indexes decide, where
        // they hold its rows, or where one read whole does not.
        QList<TableState*> held;
        if (fitting.size() > 1) {
            QList<TableState*> undecided;
            for (TableState* state : fitting) {
                if (!state->indexGathered) {
                    gatherIndexed(*state);
                    state->indexGathered = true;
                }
                if (indexesHold(*state, cells))
                    held.append(state);
                else if (!state->someIndexWhole)
                    undecided.append(state);
            }
            fitting = undecided;
            // Rows no such index holds are of none of them.
            if (held.isEmpty() && fitting.isEmpty())
                continue;
        }
        TableState* owner = held.size() == 1                      ? held.first()
                            : held.isEmpty() && fitting.size() == 1 ? fitting.first()
                                                                    : nullptr;
        mClaims.claim(number);
        for (const uint32_t overflow : overflows)
            mClaims.claim(overflow);
        if (!owner) {
            unplaced.damaged = true;
            unplaced.lost += parsed->cells.size();
            continue;
        }
        owner->badCells += parsed->cells.size() - cells.size();
        for (const CellPayload& cell : cells)
            if (!owner->has(cell.rowid) && hand(*owner, cell.rowid, cell.values))
                owner->cutOff.insert(cell.rowid);
    }
}

// Counts the rows of a damaged table that were not handed on. An index that
// could be read whole names every row the table had, so the count is exact;
// without one, the key ranges of the lost pages are counted, less the rows
// found elsewhere. Rows that the indexes hold whole are handed on.
void Recovery::reckonLost(TableState& state)
{
    std::sort(state.rowids.begin(), state.rowids.end());
    state.sorted = state.rowids.size();
    state.cutOff.clear();
    if (!state.outcome.damaged && state.badCells == 0)
        return;

    const TableTree& table = *state.table;
    QHash<int64_t, PartialRow> partial;
    forEachEntryNotHeld(state, [&](int index, int64_t rowid, const QList<RecordValue>& values) {
        const QStringList& columns = table.indexes.at(index).columns;
        PartialRow& row = partial[rowid];
        row.rowid = rowid;
        for (int i = 0; i < columns.size(); ++i)
            row.values.insert(columns.at(i), values.at(i).owned());
    });

    int64_t lost = 0;
    if (state.someIndexWhole) {
        lost = partial.size();
    } else {
        const int64_t highestKnown =
            std::max(state.rowids.empty() ? 0 : state.rowids.back(),
                     partial.isEmpty() ? 0 : *std::max_element(partial.keyBegin(), partial.keyEnd()));
        for (const LostRange& range : state.lostRanges) {
            const int64_t low = std::max<int64_t>(range.low, 0);
            const int64_t high = std::min(range.high, highestKnown);
            if (high <= low)
                continue;
            const auto from = std::upper_bound(state.rowids.begin(), state.rowids.end(), low);
            const auto to = std::upper_bound(state.rowids.begin(), state.rowids.end(), high);
            lost += (high - low) - (to - from);
        }
        lost = std::max<int64_t>(lost, state.badCells);
    }

    // A row all of whose columns an index holds is made again whole.
    for (auto it = partial.begin(); it != partial.end(); ++it) {
        PartialRow& row = it.value();
        bool whole = true;
        QList<RecordValue> values;
        for (int i = 0; i < table.columns.size() && whole; ++i) {
            if (i == table.rowidColumn)
                values.append(RecordValue{});
            else if (row.values.contains(table.columns.at(i)))
                values.append(row.values.value(table.columns.at(i)));
            else
                whole = false;
        }
        if (whole && mReceive(table, row.rowid, values)) {
            ++state.outcome.recovered;
            lost = std::max<int64_t>(lost - 1, 0);
        } else {
            state.outcome.partial.append(row);
        }
    }
    state.outcome.lost = lost;
}

void Recovery::claimTree(uint32_t number, int depth)
{
    if (depth >= kMaxDepth || !mClaims.claim(number))
        return;
    QByteArray page;
    const std::optional<BtreePage> parsed = readBtreePage(mPages, number, page);
    if (!parsed)
        return;
    for (const int offset : parsed->cells) {
        if (parsed->kind == PageKind::TableInterior) {
            if (const auto cell = interiorTableCell(page, offset))
                claimTree(cell->child, depth + 1);
            continue;
        }
        if (parsed->kind == PageKind::IndexInterior)
            claimTree(interiorIndexChild(page, offset), depth + 1);
        readCell(mPages, page, parsed->kind, offset,
                 [&](uint32_t overflow) { mClaims.claim(overflow); });
    }
    if (!parsed->isLeaf())
        claimTree(parsed->rightChild, depth + 1);
}

QHash<QString, TableRecovery> Recovery::run(const QList<TableTree>& tables)
{
    claimFreePages(mPages, mClaims);
    // The file's own list of tables: its pages are never taken for rows.
    claimTree(1, 0);
    QList<TableState> states;
    states.reserve(tables.size());
    for (const TableTree& table : tables) {
        TableState state;
        state.table = &table;
        states.append(std::move(state));
    }
    // Indexes first: their pages are then never taken for a table's.
    for (TableState& state : states)
        for (int index = 0; index < state.table->indexes.size(); ++index)
            if (walkIndex(state, index, state.table->indexes.at(index).root, 0))
                state.someIndexWhole = true;
    for (TableState& state : states) {
        walkTable(state, state.table->root, {}, 0);
        std::sort(state.rowids.begin(), state.rowids.end());
        state.sorted = state.rowids.size();
    }
    TableRecovery unplaced;
    takeOrphans(states, unplaced);
    for (TableState& state : states)
        state.indexed.clear();

    QHash<QString, TableRecovery> outcomes;
    if (unplaced.lost > 0)
        outcomes.insert(QString::fromUtf16(kUnplacedRows), std::move(unplaced));
    for (TableState& state : states) {
        reckonLost(state);
        outcomes.insert(state.table->name, std::move(state.outcome));
    }
    return outcomes;
}

} // namespace

QHash<QString, TableRecovery> recoverRows(const PageFile& pages, const QList<TableTree>& tables,
                                          const RowReceiver& receive)
{
    return Recovery(pages, receive).run(tables);
}

} // namespace pendrel::repair

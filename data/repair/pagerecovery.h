#pragma once

#include "data/repair/btreepage.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace pendrel::repair {

// One index of a table: its tree and the table columns it holds, in order.
struct IndexTree
{
    uint32_t root = 0;
    QStringList columns;
};

// What a column holds as the engine stores it, by its declared type: a
// column of text never holds a number, the others may hold any value.
enum class ColumnKind { Text, Other };

// One table of rows to recover: its tree, its columns in stored order (the
// column that stands for the row id named too) with their kinds, and its
// indexes.
struct TableTree
{
    QString name;
    uint32_t root = 0;
    QStringList columns;
    QList<ColumnKind> kinds;   // one per column; none known when empty
    int rowidColumn = -1;      // the INTEGER PRIMARY KEY column, -1 for none
    QList<IndexTree> indexes;
};

// What an index still tells of a row whose own record could not be read:
// the values of the columns it holds, by column name.
struct PartialRow
{
    int64_t rowid = 0;
    QHash<QString, RecordValue> values;
};

// What became of one table's rows.
struct TableRecovery
{
    bool damaged = false;       // a page of its tree could not be read
    int64_t recovered = 0;      // rows handed on, also those made again whole from indexes
    int64_t lost = 0;           // rows known or reckoned to have been there and not handed on
    QList<PartialRow> partial;  // lost rows of which an index holds some columns
    int64_t remade = 0;         // lost rows made again from what refers to them
};

// Receives the rows recovered, each once, with its row id and the values of
// its record in column order (a record shorter than the table's columns was
// written before the later columns were added). Returns false when the row
// cannot be taken after all (then counted as lost).
using RowReceiver =
    std::function<bool(const TableTree& table, int64_t rowid, const QList<RecordValue>& values)>;

// The rows of leaf pages cut off from their tree that no table could be
// sure of, under this name in what recoverRows returns.
inline constexpr char16_t kUnplacedRows[] = u"";

// Recovers every row that lies on a readable page of the file: the rows each
// table's tree leads to, and the rows of leaf pages that a damaged interior
// page cut off from their tree (each put back into a damaged table only when
// its rows are that table's beyond doubt: the one table whose key range,
// columns and column kinds they fit, or the one whose indexes hold them with
// the same values; pages on the free list are never taken). The rows of a
// page that could be another table's as well are handed to none and counted
// as lost under kUnplacedRows.
// Rows whose own page is lost are counted from what the table's indexes
// still hold, and made again whole where the indexes hold every column.
// Returns what became of each table, by name.
QHash<QString, TableRecovery> recoverRows(const PageFile& pages, const QList<TableTree>& tables,
                                          const RowReceiver& receive);

} // namespace pendrel::repair

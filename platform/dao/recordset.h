#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/fielddef.h"
#include "platform/dao/value.h"

#include <QHash>
#include <QList>
#include <QString>

namespace pendrel::dao {

class Database;

// Dynaset: rows of a table or of a query on one table, updatable. Snapshot:
// a read-only copy of the rows.
enum class RecordsetType { Dynaset, Snapshot };

// How a criterion compares a field with its value.
enum class Compare { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

// A search criterion: field, comparison and value. Texts compare as
// compareText does; a Null field never matches, nor does a Null value; a
// value that does not fit the field's type raises 3464.
struct Criterion
{
    QString field;
    Compare compare = Compare::Equal;
    Value value;
};

// The rows of a table (in table order, the order rows were added) or of an
// SQL select, with a current row.
//
// Fields are found by name without regard to case; a missing one raises 3265.
// A dynaset on a table, or on a select whose columns all come from one table
// (no DISTINCT, GROUP BY or UNION), can be changed: addNew() or edit(), then
// setField() and update(). Computed columns and snapshots raise 3027 when
// written. The rows are read when the recordset opens; edit() reads the current
// row again, so an edit starts from what the database holds.
class Recordset
{
public:
    enum class EditMode { None, Edit, AddNew };

    // A name starting with "select" is SQL; anything else names a table (a
    // missing one raises 3078).
    Recordset(Database& db, const QString& source, RecordsetType type = RecordsetType::Dynaset,
              const QList<Value>& params = {});
    // A recordset variable not yet set: every use raises 91, as a procedure
    // that goes on after its open failed would meet.
    Recordset() = default;
    Recordset(Recordset&&) noexcept = default;
    Recordset& operator=(Recordset&&) noexcept = default;
    ~Recordset();

    // Past the last row / before the first; both on an empty recordset.
    bool eof() const;
    bool bof() const;

    // Moves; a move from EOF onwards, from BOF backwards or on an empty
    // recordset raises 3021. A move cancels a pending edit.
    void moveFirst();
    void moveNext();
    void movePrevious();
    void moveLast();

    // The number of rows, added ones included and deleted ones not. On a
    // query it counts the rows reached so far (all of them once moveLast()
    // has run); on a table, all rows from the start.
    int recordCount() const;

    // Finds the first (next after the current) row that meets the criterion
    // and makes it current; when none does, noMatch() is true and the current
    // row stays.
    void findFirst(const Criterion& criterion);
    void findNext(const Criterion& criterion);
    bool noMatch() const { return mNoMatch; }

    // Starts a new row (fields Null, yes/no fields 0) or an edit of the current
    // one; update() writes it, cancelUpdate() drops it. After adding, the row
    // current before stays current. Update without either raises 3020.
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    // Deletes the current row; it stays current (its fields raise 3167) until
    // the next move.
    void deleteRecord();
    EditMode editMode() const { return mMode; }
    bool isUpdatable() const { return mUpdatable; }

    // The current row's (or the pending edit's) value of a field.
    Value field(const QString& name) const;
    // Sets a field of the pending edit; a text longer than the field raises
    // 3163, a value of the wrong type 3421.
    void setField(const QString& name, const Value& value);

    // The fields in order, with their types as the table defines them.
    QList<FieldDef> fields() const;

    // Releases the rows; the recordset then raises 3420.
    void close();

private:
    struct Column
    {
        FieldDef def;          // name as the recordset shows it; type of the table column
        QString origin;        // table column it comes from; empty when computed
    };
    struct Row
    {
        qint64 rowid = 0;
        QList<Value> values;
        bool deleted = false;
        bool added = false;
    };

    void openTable(const QString& name, bool canWrite);
    void openQuery(const QString& sql, const QList<Value>& params, bool canWrite);
    void checkOpen() const;
    int columnIndex(const QString& name) const;
    const Row& currentRow() const;
    void setPosition(qsizetype position);
    qsizetype liveFrom(qsizetype from, int step) const;
    bool matches(const Row& row, int column, const Criterion& criterion,
                 const Value& wanted) const;
    void find(qsizetype from, const Criterion& criterion);
    QList<Value> readRow(qint64 rowid, const QList<Value>& fallback) const;
    void requireUpdatable() const;

    ConnectionPtr mConnection;
    QString mTable;            // the table that updates go to
    QList<Column> mColumns;
    QHash<QString, int> mColumnByName;   // case-folded name -> column
    QList<Row> mRows;
    qsizetype mPosition = 0;   // -1 BOF, mRows.size() EOF
    qsizetype mReached = -1;   // highest row reached
    bool mUpdatable = false;
    bool mNoMatch = false;
    bool mClosed = false;
    bool mSet = false;         // false until opened
    qsizetype mLive = 0;       // rows not deleted
    EditMode mMode = EditMode::None;
    QList<Value> mBuffer;
    QList<bool> mDirty;
};

} // namespace pendrel::dao

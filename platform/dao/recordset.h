#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/fielddef.h"
#include "platform/dao/value.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace pendrel::dao {

class Database;
class Statement;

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
// written.
//
// Rows are read as they are visited, a chunk at a time, and the recordset
// holds only the keys (rowids) of the rows it has reached, by which it goes
// back to them; moving back, or to the first or last row, reads that row
// again. No read stays open between calls, so an open recordset never holds
// the file's lock while the program waits. A table shows the rows it had when
// the recordset opened (up to its highest rowid then): rows others add later
// do not appear. A select whose rows have keys (one table, no DISTINCT, GROUP
// BY or UNION, no ORDER BY by column position) collects them, with the values
// of its computed columns, when it opens; other selects read all their rows
// when they open. edit() reads the current row again, so an edit starts from
// what the database holds; a row that another user deleted before the
// recordset came to it is skipped.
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
    friend struct RecordsetShape;
    struct Column
    {
        FieldDef def;          // name as the recordset shows it; type of the table column
        QString origin;        // table column it comes from; empty when computed
    };
    // Where the rows come from: a table read in chunks by key, a select's
    // keys collected at open, or a select's rows all read at open.
    enum class Source { Table, Keys, Held };

    // Open on the source's shape, learnt now when `shape` is null.
    void openTable(const QString& name, bool canWrite, std::shared_ptr<RecordsetShape> shape);
    void openQuery(const QString& sql, const QList<Value>& params, bool canWrite,
                   std::shared_ptr<RecordsetShape> shape, int schemaVersion);
    void adopt(std::shared_ptr<RecordsetShape> shape);
    // The source's columns, as its shape holds them.
    const QList<Column>& columns() const;
    // Reads all the rows of a select without keys.
    void readHeld(Statement& query, int first);
    void checkOpen() const;
    int columnIndex(const QString& name) const;
    qsizetype rowCount() const;
    bool hasRows() const;
    bool isAdded(qsizetype index) const;
    void requireCurrent() const;
    void setPosition(qsizetype position);
    // The first row from `from` on in the direction of `step` that is not
    // deleted, with its values at hand; -1 or rowCount() when there is none.
    // Fresh: read each row again by key, as moving back does.
    qsizetype liveFrom(qsizetype from, int step, bool fresh = false);
    // Brings the row's values to hand; false when it is deleted.
    bool visit(qsizetype index, int step, bool fresh);
    // The values of a row at hand.
    const QList<Value>& valuesAt(qsizetype index) const;
    // Table: reads the next chunk of rows, keys and values.
    void fetchRows();
    // Table: reads the keys of all the rows not yet reached.
    void fetchAllKeys();
    // All the source's own rows are known: the added rows follow them.
    void exhaust();
    // Reads by key the chunk of rows that starts (step 1) or ends at index.
    void loadChunk(qsizetype index, int step);
    QList<Value> valuesFrom(const Statement& query, qsizetype index) const;
    QList<Value> readRow(qsizetype index) const;
    void keepValues(qsizetype index, const QList<Value>& values);
    void markDeleted(qsizetype index);
    // Reads on while deleted rows leave none known and the table has more.
    void settle();
    bool matches(const QList<Value>& row, int column, const Criterion& criterion,
                 const Value& wanted) const;
    void find(qsizetype from, const Criterion& criterion);
    void requireUpdatable() const;

    ConnectionPtr mConnection;
    // The source's columns and the SQL that reads and writes its rows, shared
    // by the recordsets opened on that source under the same schema.
    std::shared_ptr<RecordsetShape> mShape;
    QString mTable;            // the table that updates go to (and that a Table source reads)
    Source mSource = Source::Held;

    // The rows reached so far: their keys (or, for Held, their values), and
    // which of them are deleted. Rows added through the recordset follow the
    // table's or select's own rows, from mBaseEnd on, once all of those are known.
    QList<qint64> mKeys;
    std::vector<bool> mDeleted;
    QList<Value> mComputedValues;        // per key, the values of computed columns
    QList<QList<Value>> mHeld;
    bool mExhausted = true;    // all of the source's own rows are known
    qsizetype mBaseEnd = 0;    // where added rows start, once exhausted
    qint64 mLastKey = 0;       // Table: the highest rowid read so far
    qint64 mBound = 0;         // Table: the highest rowid when the recordset opened
    QList<qint64> mPendingAdded;         // Table: rows added before the walk reached the end
    QSet<qint64> mAddedBelowBound;       // Table: added rows the walk would meet; skipped
    qsizetype mLiveBase = 0;   // known own rows not deleted
    qsizetype mLiveAdded = 0;  // added rows not deleted
    mutable qint64 mUnreached = -1;      // Table: own rows not yet read; -1 until counted

    // Values of the rows around the one last visited.
    qsizetype mChunkFirst = 0;
    QList<QList<Value>> mChunk;
    QList<Value> mCurrent;     // the current row's values

    qsizetype mPosition = 0;   // -1 BOF, rowCount() EOF
    qsizetype mReached = -1;   // highest own row reached
    qsizetype mReachedLive = 0;   // own rows up to mReached not deleted
    bool mUpdatable = false;
    bool mNoMatch = false;
    bool mClosed = false;
    bool mSet = false;         // false until opened
    EditMode mMode = EditMode::None;
    QList<Value> mBuffer;
    QList<bool> mDirty;
    int mSetCount = 0;         // fields set since addNew() or edit()
};

} // namespace pendrel::dao

#pragma once

#include "platform/dao/connection.h"
#include "platform/dao/recordset.h"
#include "platform/dao/value.h"
#include "platform/locks/owntemporary.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pendrel::dao {

// How a database is opened.
struct OpenOptions
{
    bool exclusive = false;     // no other Database may have the file open
    bool readOnly = false;
    // In a folder several machines share: rollback journal, not WAL. A file
    // still in WAL mode is changed over by the first open that has it to
    // itself; until then it is used in WAL mode like the others have it.
    bool sharedFolder = false;
    int busyTimeoutMs = 3000;   // how long a statement waits for another user's lock
    int busyLimitMs = 0;        // the longest one wait lasts however busy the others are; 0: none
    bool keepJournalMode = false;   // leave the file's journal mode as it is (a file not yet known)
    // Only read, and written by no one while it is open (a backup, a file to
    // import): its folder stays byte for byte as it was, also for a file in
    // WAL mode, and it opens where the user may only read (a CD, a folder of
    // another's). It is read as a file nobody changes (no lock of the
    // engine's, no log or index beside it); when a log or journal beside it
    // holds changes not yet in it, it is read with them from a private copy
    // of the file and that log or journal (see PrivateReadingCopy). Only
    // while someone has it open now is it read as readOnly reads it, and the
    // side files that reading makes are removed once it is closed. Each such
    // open first removes the reading copies that killed programs left
    // (removeAbandonedReadingCopies). Implies readOnly.
    bool untouched = false;
};

// An open database file of the program (an SQLite 3 file whatever its name).
//
// Opening never creates a file: a missing file raises 3024, a missing folder
// 76, a file that is not a database 3343. The open mode is held by a lock on
// the file (see openmodelock.h): a file that another Database holds
// exclusively raises 3356, and an exclusive open of a file that others hold
// open raises 3045.
//
// A statement that finds the database locked by another user waits up to the
// busy timeout and then raises 3218 (reads and writes) or 3211 (schema
// changes); see raiseSqlite for the whole mapping of SQLite failures.
//
// Every connection carries the layer's text collation and like() (see
// textcompare.h). Writes through execute() pass the same checks as writes
// through a Recordset on tables made by SchemaEditor (text sizes 3163,
// AllowZeroLength 3315, Required 3314, Required indexes 3058, unique indexes
// 3022, yes/no Null stored as 0), since the database itself enforces them; a
// yes/no field written with SQL should be given -1 or 0, as other non-zero
// numbers are kept as they are (they read back as -1).
class Database
{
public:
    Database() = default;
    explicit Database(const QString& path, const OpenOptions& options = {});
    // Closes the database (see close()).
    ~Database();
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Creates a new, empty database file and opens it. An existing file
    // raises 3204, a missing folder 76, a disk without room for it 3026
    // (naming `path`). The file is made under a temporary name and renamed
    // into place, so no half-made database is left behind.
    static Database create(const QString& path, const OpenOptions& options = {});

    bool isOpen() const { return mConnection && mConnection->db; }
    QString path() const;
    // The engine's version of the file format, "4.0" for every file.
    QString version() const;

    // Runs one SQL statement with its parameters bound in order ("?"); returns
    // the number of rows it changed. A select raises 3065, a second statement
    // after the first 3142.
    qint64 execute(const QString& sql, const QList<Value>& params = {});

    // Opens a recordset on a table name or on an SQL select (text starting
    // with "select"), with its parameters bound in order.
    Recordset openRecordset(const QString& source,
                            RecordsetType type = RecordsetType::Dynaset,
                            const QList<Value>& params = {});

    // The key of the row last added through this connection (by execute()
    // or a recordset), as the table's counter gave it. Read it in the
    // transaction that added the row, so that no other add comes between.
    qint64 lastInsertedKey() const;

    // Transactions: the outermost one takes the write lock at once (BEGIN
    // IMMEDIATE); nested ones are savepoints. Commit or rollback with none
    // begun raises 3034.
    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;
    // True while the connection is inside a transaction. The engine itself
    // rolls a whole transaction back on some failures (a full disk, an I/O
    // error, a trigger's RAISE(ROLLBACK)); from then on this is false though
    // transactionDepth() still counts the transactions begun.
    bool inTransaction() const;

    // Checks the file's structure; false when it is damaged. `problems`
    // receives what the check reports.
    bool integrityCheck(QStringList* problems = nullptr);
    // A check whose cost does not grow with the rows: reads the first pages
    // of every table and index, so that damage to the file's catalogue or to
    // the root of any of them shows. False when one of them cannot be read.
    bool rootPagesReadable();

    // Writes a compacted copy of the database to `target`, which must not
    // exist (3204) in an existing folder (3044). The copy is written under a
    // temporary name and renamed into place.
    void compactInto(const QString& target);

    // Writes a compacted copy of the database beside `target` (whose folder
    // must exist, 3044) under a new temporary name of the program's own (see
    // owntemporary.h), and returns it, still held, once the copy is
    // complete; putting it in place (and keep()) is the caller's, and the
    // copy is removed with the returned object otherwise. A copy that fails
    // leaves no file behind.
    // In a folder several accounts share, the copy has what that folder
    // gives them (shareLikeItsFolder) from the moment it is made, as has a
    // file create() makes.
    OwnTemporaryFile compactBeside(const QString& target);

    // Closes the database; its recordsets then raise 3420.
    void close();

    const ConnectionPtr& connection() const { return mConnection; }

private:
    ConnectionPtr mConnection;
};

} // namespace pendrel::dao

#pragma once

#include <QString>

struct sqlite3;

namespace pendrel::dao {

// The database engine's error numbers that this layer raises, as the program's
// error handlers expect them.
enum DaoError : int {
    PathNotFound = 76,           // the folder of a database does not exist
    ReservedError = 3000,        // an engine failure with no number of its own
    NotEnoughSpace = 3026,
    ReadOnly = 3027,             // write to a snapshot, a read-only file or a computed column
    DuplicateKey = 3022,         // unique or primary index violated
    NoCurrentRecord = 3021,
    UpdateWithoutEdit = 3020,
    FileNotFound = 3024,         // opening never creates a missing file
    CommitWithoutBegin = 3034,
    DiskError = 3043,
    InvalidPath = 3044,
    FileInUse = 3045,            // exclusive open while others have the file open
    CannotOpen = 3051,
    IndexNullValue = 3058,       // a field of a Required index left Null
    TooFewParameters = 3061,     // SQL names a column that does not exist
    CannotExecuteSelect = 3065,
    TableNotFound = 3078,        // no such input table or query
    TableExists = 3010,
    SyntaxError = 3075,
    CharactersAfterEnd = 3142,   // more than one statement given to execute()
    FieldTooSmall = 3163,        // text longer than the field's size
    RecordDeleted = 3167,
    TableLocked = 3211,          // schema change refused while the table is in use
    CurrentlyLocked = 3218,      // a busy database: another user holds the write lock
    InvalidOperation = 3219,     // a recordset on SQL that returns no rows
    DatabaseExists = 3204,       // compaction target already exists
    InvalidFieldType = 3259,
    ItemNotFound = 3265,         // no such field, index or table in a collection
    FieldInIndex = 3280,         // field still part of an index
    PrimaryKeyExists = 3283,
    IndexExists = 3284,
    FieldDefinedTwice = 3191,
    NoFieldDefined = 3264,
    RequiredNull = 3314,         // Required field left Null
    ZeroLengthString = 3315,     // empty text where AllowZeroLength is false
    UnrecognizedFormat = 3343,   // a file that is not a database
    NumericOverflow = 3349,
    UnknownTextOrder = 3170,     // the file's texts are ordered by a collation this build lacks
    ExclusivelyOpened = 3356,    // another user holds the file exclusively
    ObjectInvalid = 3420,        // the database or recordset was closed
    ConversionError = 3421,      // a value that does not fit the field's type
    CriteriaMismatch = 3464,     // a criterion value that does not fit the field's type
};

// The description of an engine error; `name` fills the object the text names
// (a path, a table, a field), empty where the text names none.
QString daoErrorText(int number, const QString& name = {});

// Raises the engine error of that number with its description.
[[noreturn]] void raiseDao(int number, const QString& name = {});

// Raises a lock error (3218, 3211, 3356, 3045) met on the database file
// `file`, which the error carries as its source so that the user can be told
// which file is held; `name` fills the description as for raiseDao.
[[noreturn]] void raiseLock(int number, const QString& file, const QString& name = {});

// Whether a failed SQLite call (result code `rc` on connection `db`) failed
// for want of room on a disk: SQLITE_FULL, or a file layer failure (an I/O
// error, a file that could not be made) whose system reason is ENOSPC or
// EDQUOT. Never a sign of damage.
bool isOutOfRoom(sqlite3* db, int rc);

// Whether an engine error means that another user holds the file or a lock
// on it: worth waiting for, never a sign of damage.
bool isLockError(int number);

// What a failing SQLite call was doing, which decides the lock error a busy
// database becomes.
enum class SqlContext { Read, Write, Schema };

// Raises the engine error that stands for a failed SQLite call (result code
// `rc` on connection `db`). `object` names the table concerned, if known.
//
// Mapping: a lock held by another connection (SQLITE_BUSY, SQLITE_LOCKED, after
// the busy timeout) raises 3218 for reads and writes and 3211 for schema
// changes; SQLITE_READONLY 3027; a lack of room (isOutOfRoom) 3026, with what
// lacks room as its source (the database file, or the folder of the engine's
// temporary files when that lies on another disk with less room); any other
// SQLITE_IOERR 3043;
// SQLITE_NOTADB and SQLITE_CORRUPT 3343 (a damaged page with the database
// file as its source); SQLITE_CANTOPEN and SQLITE_PERM 3051;
// unique or primary key constraints 3022; a NOT NULL constraint 3314; the
// layer's own write checks (triggers, see SchemaEditor) the number they
// carry; "no such table" 3078; "no such column" 3061; syntax errors 3075;
// a collation the connection does not know 3170; anything else 3000 with
// SQLite's text.
[[noreturn]] void raiseSqlite(sqlite3* db, int rc, SqlContext context,
                              const QString& object = {});

} // namespace pendrel::dao

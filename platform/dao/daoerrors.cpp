#include "platform/dao/daoerrors.h"

#include "platform/errors/apperror.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

QString daoErrorText(int number, const QString& name)
{
    QString text;
    switch (number) {
    case PathNotFound: return runtimeErrorText(PathNotFound);
    case ReservedError:
        text = u"Reserved error (%1); there is no message for this error."_s;
        break;
    case NotEnoughSpace: return u"Not enough space on disk."_s;
    case ReadOnly: return u"Cannot update. Database or object is read-only."_s;
    case DuplicateKey:
        return u"The changes you requested to the table were not successful because they "
               "would create duplicate values in the index, primary key, or relationship. "
               "Change the data in the field or fields that contain duplicate data, remove "
               "the index, or redefine the index to permit duplicate entries and try again."_s;
    case NoCurrentRecord: return u"No current record."_s;
    case UpdateWithoutEdit: return u"Update or CancelUpdate without AddNew or Edit."_s;
    case FileNotFound: text = u"Could not find file '%1'."_s; break;
    case CommitWithoutBegin:
        return u"You tried to commit or rollback a transaction without first beginning a "
               "transaction."_s;
    case DiskError: return u"Disk or network error."_s;
    case InvalidPath: text = u"'%1' is not a valid path."_s; break;
    case FileInUse: text = u"Could not use '%1'; file already in use."_s; break;
    case CannotOpen:
        text = u"The database engine cannot open the file '%1'. It is already opened "
               "exclusively by another user, or you need permission to view its data."_s;
        break;
    case IndexNullValue: return u"Index or primary key cannot contain a Null value."_s;
    case TooFewParameters: text = u"Too few parameters. Unknown name '%1'."_s; break;
    case CannotExecuteSelect: return u"Cannot execute a select query."_s;
    case TableNotFound:
        text = u"The database engine cannot find the input table or query '%1'. Make sure "
               "it exists and that its name is spelled correctly."_s;
        break;
    case TableExists: text = u"Table '%1' already exists."_s; break;
    case SyntaxError: text = u"Syntax error in query expression '%1'."_s; break;
    case CharactersAfterEnd: return u"Characters found after end of SQL statement."_s;
    case FieldTooSmall:
        return u"The field is too small to accept the amount of data you attempted to add. "
               "Try inserting or pasting less data."_s;
    case RecordDeleted: return u"Record is deleted."_s;
    case TableLocked:
        text = u"The database engine could not lock table '%1' because it is already in use "
               "by another person or process."_s;
        break;
    case CurrentlyLocked: return u"Could not update; currently locked."_s;
    case InvalidOperation: return u"Invalid operation."_s;
    case DatabaseExists: return u"Database already exists."_s;
    case InvalidFieldType: return u"Invalid field data type."_s;
    case ItemNotFound: return u"Item not found in this collection."_s;
    case FieldInIndex:
        return u"Cannot delete a field that is part of an index or is needed by the system."_s;
    case PrimaryKeyExists: return u"Primary key already exists."_s;
    case IndexExists: return u"Index already exists."_s;
    case FieldDefinedTwice: return u"Cannot define field more than once."_s;
    case NoFieldDefined: return u"No field defined--cannot append TableDef or Index."_s;
    case RequiredNull:
        text = u"The field '%1' cannot contain a Null value because the Required property "
               "for this field is set to True. Enter a value in this field."_s;
        break;
    case ZeroLengthString: text = u"Field '%1' cannot be a zero-length string."_s; break;
    case UnrecognizedFormat: text = u"Unrecognized database format '%1'."_s; break;
    case NumericOverflow: return u"Numeric field overflow."_s;
    case UnknownTextOrder:
        return u"The database was made or changed by a later version of Korvex Pendrel: it "
               "orders its texts in a way that this version does not know, so this version "
               "cannot use it."_s;
    case ExclusivelyOpened:
        return u"You attempted to open a database that is already opened exclusively by "
               "another user. Try again when the database is available."_s;
    case ObjectInvalid: return u"Object invalid or no longer set."_s;
    case ConversionError: return u"Data type conversion error."_s;
    case CriteriaMismatch: return u"Data type mismatch in criteria expression."_s;
    default: return runtimeErrorText(number);
    }
    return text.arg(name);
}

void raiseDao(int number, const QString& name)
{
    throw AppError(number, daoErrorText(number, name));
}

void raiseLock(int number, const QString& file, const QString& name)
{
    throw AppError(number, daoErrorText(number, name), file);
}

namespace {

// The name after a prefix of SQLite's message ("no such table: main.Roof").
QString nameAfter(const QString& message, const QString& prefix)
{
    QString name = message.mid(message.indexOf(prefix) + prefix.size()).trimmed();
    if (name.startsWith(u"main."))
        name = name.mid(5);
    return name;
}

// Whether a folder can take new files, as the engine asks before it puts
// its temporary files there.
bool usableFolder(const QByteArray& folder)
{
    struct stat info = {};
    return !folder.isEmpty() && ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode)
           && ::access(folder.constData(), W_OK | X_OK) == 0;
}

// The folder in which the engine keeps its temporary files (sorts, temporary
// tables, statement journals), picked the way its Unix layer picks it.
QByteArray temporaryFolder()
{
    if (sqlite3_temp_directory && usableFolder(sqlite3_temp_directory))
        return sqlite3_temp_directory;
    for (const char* variable : {"SQLITE_TMPDIR", "TMPDIR"}) {
        const QByteArray folder = qgetenv(variable);
        if (usableFolder(folder))
            return folder;
    }
    for (const char* folder : {"/var/tmp", "/usr/tmp", "/tmp"})
        if (usableFolder(folder))
            return folder;
    return ".";
}

// The bytes free to an ordinary user on the disk that holds `path`, and the
// disk itself; false when it cannot be asked.
bool roomOf(const QByteArray& path, unsigned long long& free, dev_t& disk)
{
    struct statvfs room = {};
    struct stat info = {};
    if (::statvfs(path.constData(), &room) != 0 || ::stat(path.constData(), &info) != 0)
        return false;
    free = static_cast<unsigned long long>(room.f_bavail) * room.f_frsize;
    disk = info.st_dev;
    return true;
}

// What a write of connection db met a full disk on, for the user: the
// database file (its journal and log lie beside it), or the engine's folder
// of temporary files when that lies on another disk with less room left.
QString fileWithoutRoom(sqlite3* db)
{
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    const QString database = file ? QString::fromUtf8(file) : QString();
    const QByteArray temporary = temporaryFolder();
    unsigned long long databaseFree = 0;
    unsigned long long temporaryFree = 0;
    dev_t databaseDisk = 0;
    dev_t temporaryDisk = 0;
    const bool databaseKnown =
        !database.isEmpty()
        && roomOf(QFile::encodeName(QFileInfo(database).absolutePath()), databaseFree,
                  databaseDisk);
    if (!roomOf(temporary, temporaryFree, temporaryDisk))
        return database;
    if (!databaseKnown
        || (temporaryDisk != databaseDisk && temporaryFree < databaseFree))
        return QFileInfo(QFile::decodeName(temporary)).absoluteFilePath();
    return database;
}

} // namespace

bool isOutOfRoom(sqlite3* db, int rc)
{
    const int primary = rc & 0xff;
    if (primary == SQLITE_FULL)
        return true;
    // The engine reports SQLITE_FULL only for a write to a file it has open;
    // making room for the log's index or any other file layer failure comes
    // as an I/O or open error that carries the system's reason. Only for
    // those does SQLite record it, so it is not asked otherwise; nor for a
    // short read (of a cut file), which no system call failed.
    if (!db || (primary != SQLITE_IOERR && primary != SQLITE_CANTOPEN)
        || sqlite3_extended_errcode(db) == SQLITE_IOERR_SHORT_READ)
        return false;
    const int reason = sqlite3_system_errno(db);
    return reason == ENOSPC || reason == EDQUOT;
}

bool isLockError(int number)
{
    return number == CurrentlyLocked || number == TableLocked || number == ExclusivelyOpened
           || number == FileInUse;
}

void raiseSqlite(sqlite3* db, int rc, SqlContext context, const QString& object)
{
    const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // A file layer failure for want of room is told as the full disk it is.
    if (isOutOfRoom(db, rc))
        rc = SQLITE_FULL;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        const QString held = file ? QString::fromUtf8(file) : QString();
        if (context == SqlContext::Schema)
            raiseLock(TableLocked, held, object);
        raiseLock(CurrentlyLocked, held);
    }
    case SQLITE_READONLY: raiseDao(ReadOnly);
    case SQLITE_FULL:
        throw AppError(NotEnoughSpace, daoErrorText(NotEnoughSpace), fileWithoutRoom(db));
    case SQLITE_IOERR: raiseDao(DiskError);
    case SQLITE_NOTADB: raiseDao(UnrecognizedFormat, object);
    case SQLITE_CORRUPT:
    {
        // A damaged page of a file that opened: the file is named, so that
        // the damage can be told as damage of that file.
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        throw AppError(UnrecognizedFormat, daoErrorText(UnrecognizedFormat, object),
                       file ? QString::fromUtf8(file) : QString());
    }
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: raiseDao(CannotOpen, object);
    case SQLITE_CONSTRAINT:
        if (extended == SQLITE_CONSTRAINT_UNIQUE || extended == SQLITE_CONSTRAINT_PRIMARYKEY)
            raiseDao(DuplicateKey);
        if (extended == SQLITE_CONSTRAINT_NOTNULL)
            raiseDao(RequiredNull, nameAfter(message, u"failed: "_s));
        if (message.startsWith(u"dao:")) {
            // The layer's write checks raise "dao:<number>:<table.field>".
            const int colon = message.indexOf(u':', 4);
            raiseDao(message.mid(4, colon - 4).toInt(), message.mid(colon + 1));
        }
        break;
    default:
        break;
    }
    if (message.startsWith(u"no such table:"))
        raiseDao(TableNotFound, nameAfter(message, u"no such table:"_s));
    if (message.startsWith(u"no such collation sequence:"))
        raiseDao(UnknownTextOrder);
    if (message.startsWith(u"no such column:"))
        raiseDao(TooFewParameters, nameAfter(message, u"no such column:"_s));
    if (message.contains(u"syntax error") || message.startsWith(u"incomplete input"))
        raiseDao(SyntaxError, message);
    raiseDao(ReservedError, message);
}

} // namespace pendrel::dao

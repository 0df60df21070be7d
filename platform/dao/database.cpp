#include "platform/dao/database.h"

#include "platform/dao/daoerrors.h"
#include "platform/dao/openmodelock.h"
#include "platform/dao/recordset.h"
#include "platform/dao/sidefiles.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/dao/wholesidefiles.h"
#include "platform/errors/apperror.h"
#include "platform/forms/keeppainting.h"
#include "platform/locks/sharedfolder.h"
#include "platform/shellfolders/regularfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pendrel::dao {

namespace {

// A statement that changes the schema, or ends a transaction by rolling it
// back: after either, what the connection knew of the schema may be wrong
// under a version number it has seen before.
bool changesSchema(const QString& sql)
{
    QStringView text = QStringView(sql).trimmed();
    // Most statements are writes of rows: told apart by their first letter.
    if (text.isEmpty() || !QStringView(u"cadrCADR").contains(text.front()))
        return false;
    for (const auto keyword : {u"create", u"alter", u"drop", u"rollback"})
        if (text.startsWith(QStringView(keyword), Qt::CaseInsensitive))
            return true;
    return false;
}

// Gives the file the journal its folder calls for. Leaving WAL needs the file
// to itself, and every connection that has a WAL file open holds it: while
// another does, SQLite keeps this connection in WAL mode with the others
// (the mode the file is in, consistent between the processes of a machine),
// and the change is left to a later open rather than failing this one. A
// change that meets another user's write is left the same way.
void setJournalMode(sqlite3* db, const char* mode, const QString& path)
{
    const QByteArray sql = QByteArray("PRAGMA journal_mode = ") + mode;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    const int primary = rc & 0xff;
    if (rc != SQLITE_OK && primary != SQLITE_BUSY && primary != SQLITE_LOCKED)
        raiseSqlite(db, rc, SqlContext::Read, path);
}

// The URI that opens the file as one that cannot change while it is open
// (no locks, no log or index read or made beside it).
QByteArray immutableFileUri(const QString& path)
{
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    QByteArray uri = "file:";
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain)
            uri += c;
        else
            uri += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    }
    return uri + "?immutable=1";
}

// The order that the file's indexes on kFirstTextCollation are in.
int storedTextOrder(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int order = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        order = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return std::max(order, kFirstTextOrder);
}

bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c.unicode() >= 0x80;
}

// Where the token starting at `from` ends: a quoted name or string, a word,
// or one other character.
qsizetype tokenEnd(const QString& sql, qsizetype from)
{
    const QChar open = sql[from];
    if (open == u'\'' || open == u'"' || open == u'`' || open == u'[') {
        const QChar close = open == u'[' ? QChar(u']') : open;
        qsizetype i = from + 1;
        while (i < sql.size()) {
            if (sql[i] == close) {
                // A doubled quote stands for itself inside the quotes.
                if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) {
                    i += 2;
                    continue;
                }
                return i + 1;
            }
            ++i;
        }
        return sql.size();
    }
    if (isNameCharacter(open)) {
        qsizetype i = from + 1;
        while (i < sql.size() && isNameCharacter(sql[i]))
            ++i;
        return i;
    }
    if (open == u'-' && sql.mid(from, 2) == u"--") {
        const qsizetype end = sql.indexOf(u'\n', from);
        return end < 0 ? sql.size() : end + 1;
    }
    if (open == u'/' && sql.mid(from, 2) == u"/*") {
        const qsizetype end = sql.indexOf(u"*/", from + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return from + 1;
}

QString unquotedName(QStringView token)
{
    if (token.size() >= 2 && QStringView(u"'\"`[").contains(token.front())) {
        const QChar close = token.front() == u'[' ? QChar(u']') : token.front();
        QString name = token.mid(1, token.size() - 2).toString();
        if (close != u']')
            name.replace(QString(2, close), QString(close));
        return name;
    }
    return token.toString();
}

// The collations a schema statement names, and the statement with every one
// named kFirstTextCollation named kTextCollation instead.
struct NamedCollations
{
    QStringList names;
    QString renamed;
    bool firstName = false;
};

NamedCollations namedCollations(const QString& sql)
{
    NamedCollations found;
    qsizetype i = 0;
    while (i < sql.size()) {
        qsizetype end = tokenEnd(sql, i);
        const QStringView token = QStringView(sql).mid(i, end - i);
        found.renamed += token;
        i = end;
        if (token.compare(u"collate", Qt::CaseInsensitive) != 0)
            continue;
        while (i < sql.size() && sql[i].isSpace())
            found.renamed += sql[i++];
        if (i == sql.size())
            break;
        end = tokenEnd(sql, i);
        const QString name = unquotedName(QStringView(sql).mid(i, end - i));
        found.names.append(name);
        if (name.compare(QLatin1StringView(kFirstTextCollation), Qt::CaseInsensitive) == 0) {
            found.renamed += QLatin1StringView(kTextCollation);
            found.firstName = true;
        } else {
            found.renamed += QStringView(sql).mid(i, end - i);
        }
        i = end;
    }
    return found;
}

struct SchemaStatement
{
    QString type, name, sql;
};

// The schema's statements that name kFirstTextCollation, each as it is to be
// renamed. Raises 3170 when the schema names a collation this build lacks:
// the file comes from a later version, whose order this one cannot keep.
QList<SchemaStatement> statementsInFirstCollation(sqlite3* db)
{
    QList<SchemaStatement> renamed;
    Statement schema(db, u"SELECT type, name, sql FROM sqlite_schema WHERE sql IS NOT NULL"_s,
                     SqlContext::Read);
    while (schema.step()) {
        const NamedCollations found = namedCollations(schema.value(2).toStringOrEmpty());
        for (const QString& name : found.names)
            if (!isKnownCollation(name))
                raiseDao(UnknownTextOrder);
        if (found.firstName)
            renamed.append({schema.value(0).toStringOrEmpty(), schema.value(1).toStringOrEmpty(),
                            found.renamed});
    }
    return renamed;
}

bool exec(sqlite3* db, const QByteArray& sql)
{
    return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

int schemaVersion(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

// Names kTextCollation wherever the schema names kFirstTextCollation and
// rebuilds every index on it in that order, in one transaction: false when
// that could not be done, and nothing changed.
//
// The order lives in the schema, not in each connection's choice at open: a
// connection that opened the file before (in this or another program) reads
// the changed schema at its next statement and compares in the new order
// from then on, and a program that knows only the earlier name cannot use
// these indexes at all rather than write to them in its order.
bool adoptTextCollation(sqlite3* db)
{
    if (!exec(db, "BEGIN IMMEDIATE"))
        return false;
    bool done = false;
    try {
        // Another program may have done it while this one waited for the file.
        const QList<SchemaStatement> statements = statementsInFirstCollation(db);
        done = true;
        if (!statements.isEmpty()) {
            const int version = schemaVersion(db);
            done = version >= 0 && exec(db, "PRAGMA writable_schema = ON");
            for (const SchemaStatement& statement : statements) {
                if (!done)
                    break;
                Statement(db, u"UPDATE sqlite_schema SET sql = ? WHERE type = ? AND name = ?"_s,
                          SqlContext::Schema, {statement.sql, statement.type, statement.name})
                    .run();
            }
            // A new schema version makes every other connection read the
            // schema again; the reset makes this one read it before the
            // indexes are rebuilt.
            done = done && exec(db, "PRAGMA schema_version = " + QByteArray::number(version + 1))
                   && exec(db, "PRAGMA writable_schema = RESET")
                   && exec(db, QByteArray("REINDEX ") + kTextCollation);
        }
        if (done && storedTextOrder(db) < kTextOrder)
            done = exec(db, "PRAGMA user_version = " + QByteArray::number(kTextOrder));
    } catch (const AppError&) {
        done = false;
    }
    if (done && exec(db, "COMMIT"))
        return true;
    exec(db, "ROLLBACK");
    exec(db, "PRAGMA writable_schema = RESET");
    return false;
}

// A file whose schema still names kFirstTextCollation is brought to
// kTextCollation when this connection may change it and nobody else has it
// open: this also rebuilds indexes that an earlier version left in the wrong
// order. Otherwise the earlier name compares in the order the file records
// for its indexes, so that they stay sound for every program that uses them.
void settleTextOrder(Connection& connection, bool mayChange)
{
    if (statementsInFirstCollation(connection.db).isEmpty())
        return;
    if (mayChange && adoptTextCollation(connection.db))
        return;
    const int order = storedTextOrder(connection.db);
    if (order != kFirstTextOrder
        && registerTextFunctions(connection.db, order) != SQLITE_OK)
        raiseSqlite(connection.db, sqlite3_errcode(connection.db), SqlContext::Read,
                    connection.path);
}

} // namespace

QString withPresentTextCollation(const QString& sql)
{
    return namedCollations(sql).renamed;
}

Database::Database(const QString& path, const OpenOptions& options)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        raiseError(PathNotFound);
    if (!info.exists() || info.isDir())
        raiseDao(FileNotFound, path);
    // A pipe, a socket or a device is no database; reading one would wait.
    if (!isRegularFile(path))
        raiseDao(UnrecognizedFormat, path);
    if (info.size() == 0)
        raiseDao(UnrecognizedFormat, path);   // SQLite would take it as an empty database

    // A file only to be read may be read from a reading copy: the copies a
    // program killed while it read one left behind go first.
    if (options.untouched)
        removeAbandonedReadingCopies();
    const bool readOnly = options.readOnly || options.untouched;
    auto connection = std::make_shared<Connection>();
    connection->path = path;
    connection->readOnly = readOnly;
    connection->lockFd = acquireOpenModeLock(path, options.exclusive);

    // Asked before the engine takes locks of its own on the file. Whoever
    // opens it from now on sees this open.
    const bool alone = !openElsewhere(connection->lockFd);
    // A file only to be read and that nobody has open is read as one that
    // cannot change: the engine then makes nothing beside it. When a log or
    // journal beside it holds changes, it is read with them from a private
    // copy of the pair, as reading it where it lies would make files beside
    // it (or fail where that is refused).
    const bool unshared = options.untouched && alone;
    const bool withChanges = unshared && sideFilesHoldChanges(path);
    const bool immutable = unshared && !withChanges;
    if (withChanges)
        connection->privateCopy = std::make_unique<PrivateReadingCopy>(path);
    else if (options.untouched && !immutable)
        connection->sideFiles = std::make_unique<SideFilesGuard>(path);
    const QString opened = withChanges ? connection->privateCopy->path() : path;

    // A connection is used by the one thread that opened it: without its own
    // mutex, each step and column read does not take and drop a lock, which a
    // large listing or report does hundreds of thousands of times.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE)
                      | SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX
                      | (immutable ? SQLITE_OPEN_URI : 0);
    const QByteArray name = immutable ? immutableFileUri(path) : QFile::encodeName(opened);
    const int rc =
        sqlite3_open_v2(name.constData(), &connection->db, flags, wholeSideFilesVfs());
    if (rc != SQLITE_OK)
        raiseSqlite(connection->db, rc, SqlContext::Read, path);   // connection closes it
    if (registerTextFunctions(connection->db) != SQLITE_OK)
        raiseSqlite(connection->db, sqlite3_errcode(connection->db), SqlContext::Read, path);
    connection->busyTimeoutMs = options.busyTimeoutMs;
    connection->busyWait.limitMs = options.busyLimitMs;
    installBusyWait(*connection, options.busyTimeoutMs);

    try {
        Statement(connection->db, u"SELECT count(*) FROM sqlite_schema"_s, SqlContext::Read)
            .run();
        // Room for the pages of a large address book (32 MiB rather than
        // SQLite's 2 MiB): a listing or a report then reads each page once.
        // Set once the schema is read, which it needs: a file another user
        // holds is then waited for once, by the statement above.
        sqlite3_exec(connection->db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
        if (!readOnly && !options.keepJournalMode)
            setJournalMode(connection->db, options.sharedFolder ? "DELETE" : "WAL", path);
        // A file not yet known is only looked at: it stays as it is.
        settleTextOrder(*connection, alone && !readOnly && !options.keepJournalMode);
    } catch (const AppError& error) {
        if (error.number() == UnrecognizedFormat || error.number() == ReservedError)
            raiseDao(UnrecognizedFormat, path);
        throw;
    }
    mConnection = std::move(connection);
    mConnection->registerHandle();
}

Database Database::create(const QString& path, const OpenOptions& options)
{
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        raiseError(PathNotFound);
    if (info.exists())
        raiseDao(DatabaseExists, path);

    // SQLite makes an empty file on open; a stored setting makes it a
    // database file that the opening test recognises.
    OwnTemporaryFile temporary(path);
    if (!temporary.open())
        raiseError(75);   // Path/File access error
    shareLikeItsFolder(temporary.handle(), info.absolutePath());
    const QString temporaryPath = temporary.fileName();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(temporaryPath).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_EXRESCODE, wholeSideFilesVfs());
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, ("PRAGMA user_version = " + QByteArray::number(kTextOrder)).constData(),
                          nullptr, nullptr, nullptr);
    // A disk without room for the first page is told as such, not as a
    // file that could not be made.
    const bool outOfRoom = rc != SQLITE_OK && isOutOfRoom(db, rc);
    sqlite3_close(db);
    if (outOfRoom)
        throw AppError(NotEnoughSpace, daoErrorText(NotEnoughSpace), path);
    if (rc != SQLITE_OK)
        raiseError(75);
    if (!QFile::rename(temporaryPath, path))
        raiseDao(DatabaseExists, path);
    temporary.keep();
    return Database(path, options);
}

Database::~Database()
{
    close();
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        if (mConnection)
            mConnection->close();
        mConnection = std::move(other.mConnection);
    }
    return *this;
}

QString Database::path() const
{
    return mConnection ? mConnection->path : QString();
}

QString Database::version() const
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    return u"4.0"_s;
}

qint64 Database::execute(const QString& sql, const QList<Value>& params)
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    Statement statement(*mConnection, sql, SqlContext::Write, params);
    if (statement.columnCount() > 0 && statement.isReadOnly())
        raiseDao(CannotExecuteSelect);
    const bool schemaChange = changesSchema(sql);
    const auto forget = qScopeGuard([&] {
        if (schemaChange)
            mConnection->forgetSchemaFacts();
    });
    statement.run();
    return sqlite3_changes64(mConnection->db);
}

Recordset Database::openRecordset(const QString& source, RecordsetType type,
                                  const QList<Value>& params)
{
    return Recordset(*this, source, type, params);
}

qint64 Database::lastInsertedKey() const
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    return sqlite3_last_insert_rowid(mConnection->db);
}

void Database::beginTrans()
{
    sqlite3* db = mConnection ? mConnection->handle() : nullptr;
    if (!db)
        raiseDao(ObjectInvalid);
    int& depth = mConnection->transactionDepth;
    if (depth > 0 && sqlite3_get_autocommit(db)) {
        depth = 0;   // SQLite ended the transaction itself after a failure
        mConnection->forgetSchemaFacts();
    }
    if (depth == 0) {
        Statement(db, mConnection->readOnly ? u"BEGIN"_s : u"BEGIN IMMEDIATE"_s,
                  SqlContext::Write)
            .run();
    } else {
        Statement(db, u"SAVEPOINT pendrel_sp%1"_s.arg(depth), SqlContext::Write).run();
    }
    ++depth;
}

void Database::commitTrans()
{
    sqlite3* db = mConnection ? mConnection->handle() : nullptr;
    if (!db)
        raiseDao(ObjectInvalid);
    int& depth = mConnection->transactionDepth;
    if (depth > 0 && sqlite3_get_autocommit(db)) {
        depth = 0;   // rolled back by SQLite
        mConnection->forgetSchemaFacts();
    }
    if (depth == 0)
        raiseDao(CommitWithoutBegin);
    if (depth == 1)
        Statement(db, u"COMMIT"_s, SqlContext::Write).run();
    else
        Statement(db, u"RELEASE pendrel_sp%1"_s.arg(depth - 1), SqlContext::Write).run();
    --depth;
}

void Database::rollback()
{
    sqlite3* db = mConnection ? mConnection->handle() : nullptr;
    if (!db)
        raiseDao(ObjectInvalid);
    int& depth = mConnection->transactionDepth;
    if (depth == 0)
        raiseDao(CommitWithoutBegin);
    // The schema may come back to an earlier version with the same number.
    mConnection->forgetSchemaFacts();
    if (sqlite3_get_autocommit(db)) {
        depth = 0;   // already rolled back by SQLite
        return;
    }
    if (depth == 1) {
        Statement(db, u"ROLLBACK"_s, SqlContext::Write).run();
    } else {
        const QString name = u"pendrel_sp%1"_s.arg(depth - 1);
        Statement(db, u"ROLLBACK TO "_s + name, SqlContext::Write).run();
        Statement(db, u"RELEASE "_s + name, SqlContext::Write).run();
    }
    --depth;
}

int Database::transactionDepth() const
{
    return mConnection ? mConnection->transactionDepth : 0;
}

bool Database::inTransaction() const
{
    return isOpen() && !sqlite3_get_autocommit(mConnection->db);
}

bool Database::integrityCheck(QStringList* problems)
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    QStringList found;
    try {
        Statement check(mConnection->db, u"PRAGMA integrity_check"_s, SqlContext::Read);
        while (check.step())
            found.append(check.value(0).toStringOrEmpty());
    } catch (const AppError& error) {
        if (error.number() != UnrecognizedFormat && error.number() != DiskError)
            throw;
        found = QStringList{error.description()};
    }
    const bool ok = found == QStringList{u"ok"_s};
    if (problems)
        *problems = ok ? QStringList() : found;
    return ok;
}

bool Database::rootPagesReadable()
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    sqlite3* db = mConnection->db;
    QStringList probes;
    try {
        Statement objects(db,
                          u"SELECT type, name, tbl_name FROM sqlite_schema "
                          "WHERE type IN ('table', 'index') AND rootpage > 0"_s,
                          SqlContext::Read);
        while (objects.step()) {
            const QString table = quoteName(objects.value(2).toStringOrEmpty());
            if (objects.value(0).toStringOrEmpty() == u"table")
                probes.append(u"SELECT 1 FROM %1 LIMIT 1"_s.arg(table));
            else if (!objects.value(1).toStringOrEmpty().startsWith(u"sqlite_autoindex_"))
                probes.append(u"SELECT 1 FROM %1 INDEXED BY %2 LIMIT 1"_s.arg(
                    table, quoteName(objects.value(1).toStringOrEmpty())));
        }
        for (const QString& probe : probes) {
            try {
                Statement(db, probe, SqlContext::Read).run();
            } catch (const AppError& error) {
                // An index the planner cannot scan on its own (a partial
                // one) is simply not probed.
                if (error.number() == UnrecognizedFormat || error.number() == DiskError)
                    throw;
            }
        }
    } catch (const AppError& error) {
        // Damage reads as an unrecognised or failing file; anything else
        // (a lock, a missing collation) is no sign of damage.
        if (error.number() == UnrecognizedFormat || error.number() == DiskError)
            return false;
        throw;
    }
    return true;
}

void Database::compactInto(const QString& target)
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    if (QFileInfo::exists(target))
        raiseDao(DatabaseExists);
    OwnTemporaryFile temporary = compactBeside(target);
    if (!QFile::rename(temporary.fileName(), target))
        raiseDao(QFileInfo::exists(target) ? DatabaseExists : DiskError);
    temporary.keep();
}

OwnTemporaryFile Database::compactBeside(const QString& target)
{
    if (!isOpen())
        raiseDao(ObjectInvalid);
    const QFileInfo info(target);
    if (!info.absoluteDir().exists())
        raiseDao(InvalidPath, target);
    OwnTemporaryFile temporary(target);
    if (!temporary.open())
        raiseDao(DiskError);
    // In a folder several accounts share, the copy is theirs from the start.
    shareLikeItsFolder(temporary.handle(), info.absolutePath());
    // The engine syncs the copy as the database's own setting says, each
    // sync a wait for the disk inside the statement: it writes the copy
    // without them, and the copy is made durable once, beside the event
    // thread, before it is given back.
    sqlite3* db = mConnection->db;
    QByteArray synchronous;
    {
        Statement setting(db, u"PRAGMA synchronous"_s, SqlContext::Read);
        if (setting.step())
            synchronous = QByteArray::number(setting.value(0).toLongLong());
    }
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    {
        const auto restore = qScopeGuard([&] {
            if (!synchronous.isEmpty())
                sqlite3_exec(db, ("PRAGMA synchronous = " + synchronous).constData(), nullptr,
                             nullptr, nullptr);
        });
        // VACUUM INTO takes an empty existing file.
        Statement(db, u"VACUUM INTO ?"_s, SqlContext::Read, {temporary.fileName()}).run();
    }
    const auto [synced, error] = paintingWhile([fd = temporary.handle()] {
        errno = 0;
        const int result = ::fdatasync(fd);
        return std::pair{result, errno};
    });
    if (synced != 0) {
        if (error == ENOSPC || error == EDQUOT)
            throw AppError(NotEnoughSpace, daoErrorText(NotEnoughSpace), target);
        raiseDao(DiskError);
    }
    return temporary;
}

void Database::close()
{
    if (mConnection)
        mConnection->close();
    mConnection.reset();
}

} // namespace pendrel::dao

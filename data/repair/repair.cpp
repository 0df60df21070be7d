#include "data/repair/repair.h"

#include "foundation/debuglog/debuglog.h"
#include "foundation/files/files.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace pendrel {

int64_t RepairReport::lost(const QString& table) const
{
    return tables.value(table).lost;
}

bool RepairReport::lostAny() const
{
    return std::any_of(tables.begin(), tables.end(),
                       [](const repair::TableRecovery& table) { return table.lost > 0; });
}

namespace {

// One entry of the damaged file's schema.
struct SchemaEntry
{
    QString type;
    QString name;
    QString table;
    QString sql;
    uint32_t root = 0;
};

// The tables, indexes, triggers and views of the source, in stored order
// (also the indexes the engine made for constraints, which have no SQL).
QList<SchemaEntry> readSchema(dao::Database& source)
{
    QList<SchemaEntry> entries;
    try {
        dao::Statement query(source.connection()->handle(),
                             u"SELECT type, name, tbl_name, sql, rootpage FROM sqlite_schema "
                             "WHERE (sql IS NOT NULL OR type = 'index') AND "
                             "name NOT IN ('sqlite_schema', 'sqlite_master', 'sqlite_sequence', "
                             "'sqlite_stat1', 'sqlite_stat4') ORDER BY rowid"_s,
                             dao::SqlContext::Read);
        while (query.step())
            entries.append({query.value(0).toStringOrEmpty(), query.value(1).toStringOrEmpty(),
                            query.value(2).toStringOrEmpty(), query.value(3).toStringOrEmpty(),
                            uint32_t(query.value(4).isNull() ? 0 : query.value(4).toLongLong())});
    } catch (const AppError& error) {
        if (error.number() == dao::NotEnoughSpace)
            throw;   // no room to read it says nothing of the file
        raiseError(dao::UnrecognizedFormat,
                   dao::daoErrorText(dao::UnrecognizedFormat, source.path()));
    }
    return entries;
}

QStringList pragmaNames(dao::Database& source, const QString& pragma, int column)
{
    QStringList names;
    dao::Statement rows(source.connection()->handle(), pragma, dao::SqlContext::Read);
    while (rows.step())
        names.append(rows.value(column).toStringOrEmpty());
    return names;
}

bool withoutRowid(const QString& sql)
{
    static const QRegularExpression clause(u"\\)\\s*WITHOUT\\s+ROWID\\s*;?\\s*$"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    return clause.match(sql).hasMatch();
}

// The kind of value a column of the declared type stores, by the engine's
// rules for a column's affinity.
repair::ColumnKind kindOfDeclared(const QString& type)
{
    const QString upper = type.toUpper();
    if (!upper.contains(u"INT"_s)
        && (upper.contains(u"CHAR"_s) || upper.contains(u"CLOB"_s) || upper.contains(u"TEXT"_s)))
        return repair::ColumnKind::Text;
    return repair::ColumnKind::Other;
}

// The tables whose rows are taken page by page, with their columns and
// indexes as the source's schema gives them.
QList<repair::TableTree> tableTrees(dao::Database& source, const QList<SchemaEntry>& schema)
{
    QList<repair::TableTree> trees;
    for (const SchemaEntry& entry : schema) {
        if (entry.type != u"table" || entry.root == 0 || withoutRowid(entry.sql))
            continue;
        repair::TableTree tree;
        tree.name = entry.name;
        tree.root = entry.root;
        const QString quoted = dao::quoteText(entry.name);
        dao::Statement info(source.connection()->handle(), u"PRAGMA table_info(%1)"_s.arg(quoted),
                            dao::SqlContext::Read);
        int keys = 0;
        int integerKey = -1;
        while (info.step()) {
            if (info.value(5).toLongLong() > 0) {
                ++keys;
                if (info.value(2).toStringOrEmpty().compare(u"INTEGER"_s, Qt::CaseInsensitive) == 0)
                    integerKey = int(tree.columns.size());
            }
            tree.columns.append(info.value(1).toStringOrEmpty());
            tree.kinds.append(kindOfDeclared(info.value(2).toStringOrEmpty()));
        }
        if (keys == 1)
            tree.rowidColumn = integerKey;
        for (const SchemaEntry& index : schema)
            if (index.type == u"index" && index.table == entry.name && index.root != 0)
                tree.indexes.append(
                    {index.root, pragmaNames(source, u"PRAGMA index_info(%1)"_s.arg(
                                                         dao::quoteText(index.name)),
                                             2)});
        trees.append(tree);
    }
    return trees;
}

// Writes recovered rows into the new file: one prepared statement per table
// and number of values, values bound as the file stores them.
class RowWriter
{
public:
    RowWriter(sqlite3* target, int textEncoding) : mTarget(target), mEncoding(textEncoding) {}

    bool write(const repair::TableTree& table, int64_t rowid,
               const QList<repair::RecordValue>& values)
    {
        sqlite3_stmt* insert = statementFor(table, int(values.size()));
        int parameter = 1;
        if (table.rowidColumn < 0)
            sqlite3_bind_int64(insert, parameter++, rowid);
        for (int i = 0; i < values.size(); ++i, ++parameter) {
            const repair::RecordValue& value = values.at(i);
            if (i == table.rowidColumn) {
                sqlite3_bind_int64(insert, parameter, rowid);
                continue;
            }
            switch (value.type) {
            case repair::RecordValue::Type::Null:
                sqlite3_bind_null(insert, parameter);
                break;
            case repair::RecordValue::Type::Integer:
                sqlite3_bind_int64(insert, parameter, value.integer);
                break;
            case repair::RecordValue::Type::Real:
                sqlite3_bind_double(insert, parameter, value.real);
                break;
            case repair::RecordValue::Type::Text:
                sqlite3_bind_text64(insert, parameter, value.bytes.constData(),
                                    sqlite3_uint64(value.bytes.size()), SQLITE_STATIC,
                                    mEncoding == 2   ? SQLITE_UTF16LE
                                    : mEncoding == 3 ? SQLITE_UTF16BE
                                                     : SQLITE_UTF8);
                break;
            case repair::RecordValue::Type::Blob:
                sqlite3_bind_blob64(insert, parameter, value.bytes.constData(),
                                    sqlite3_uint64(value.bytes.size()), SQLITE_STATIC);
                break;
            }
        }
        // Every parameter is bound anew for each row: no need to clear them.
        const int rc = sqlite3_step(insert);
        sqlite3_reset(insert);
        if (rc == SQLITE_DONE)
            return true;
        // A row the new file refuses (a key that two damaged rows share, say)
        // counts as one that could not be read; a disk without room or an
        // error of the disk ends the repair.
        if ((rc & 0xff) == SQLITE_CONSTRAINT || (rc & 0xff) == SQLITE_MISMATCH)
            return false;
        dao::raiseSqlite(mTarget, rc, dao::SqlContext::Write, table.name);
    }

private:
    sqlite3_stmt* statementFor(const repair::TableTree& table, int count)
    {
        // Rows come table by table, nearly all of one length.
        if (mLastTable == &table && mLastCount == count)
            return mLast;
        mLastTable = &table;
        mLastCount = count;
        mLast = preparedFor(table, count);
        return mLast;
    }

    sqlite3_stmt* preparedFor(const repair::TableTree& table, int count)
    {
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>& kept =
            mStatements.try_emplace({table.name, count}, nullptr, &sqlite3_finalize).first->second;
        if (!kept) {
            QStringList columns;
            QStringList marks;
            if (table.rowidColumn < 0) {
                columns << u"rowid"_s;
                marks << u"?"_s;
            }
            for (int i = 0; i < count; ++i) {
                columns << dao::quoteName(table.columns.at(i));
                marks << u"?"_s;
            }
            const QByteArray sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s
                                       .arg(dao::quoteName(table.name), columns.join(u", "_s),
                                            marks.join(u", "_s))
                                       .toUtf8();
            sqlite3_stmt* made = nullptr;
            const int rc = sqlite3_prepare_v2(mTarget, sql.constData(), int(sql.size()), &made,
                                              nullptr);
            if (rc != SQLITE_OK)
                dao::raiseSqlite(mTarget, rc, dao::SqlContext::Write, table.name);
            kept.reset(made);
        }
        return kept.get();
    }

    sqlite3* mTarget;
    int mEncoding;
    const repair::TableTree* mLastTable = nullptr;
    int mLastCount = -1;
    sqlite3_stmt* mLast = nullptr;
    std::map<std::pair<QString, int>, std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>>
        mStatements;
};

// The rows of a table kept without row ids: read through the engine as far
// as they can be.
void copyThroughEngine(dao::Database& source, dao::Database& target, const QString& table,
                       repair::TableRecovery& outcome)
{
    const QString name = dao::quoteName(table);
    try {
        dao::Statement rows(source.connection()->handle(), u"SELECT * FROM %1"_s.arg(name),
                            dao::SqlContext::Read);
        QStringList marks;
        for (int i = 0; i < rows.columnCount(); ++i)
            marks << u"?"_s;
        const QString insert = u"INSERT INTO %1 VALUES (%2)"_s.arg(name, marks.join(u", "_s));
        while (rows.step()) {
            QList<dao::Value> values;
            for (int i = 0; i < rows.columnCount(); ++i)
                values.append(rows.value(i));
            target.execute(insert, values);
            ++outcome.recovered;
        }
    } catch (const AppError& error) {
        if (error.number() == dao::NotEnoughSpace)
            throw;
        outcome.damaged = true;
    }
}

// Whether a log or journal beside the file holds saves not yet in it.
bool holdsUnplayedSaves(const QString& path)
{
    return QFileInfo(path + u"-wal"_s).size() > 0 || QFileInfo(path + u"-journal"_s).size() > 0;
}

} // namespace

RepairReport repairDatabaseInto(const QString& source, const QString& target,
                                const AfterRowsHook& afterRows)
{
    if (QFileInfo::exists(target))
        raiseError(dao::DatabaseExists, dao::daoErrorText(dao::DatabaseExists, target));

    dao::OpenOptions readOptions;
    readOptions.exclusive = true;
    readOptions.readOnly = true;
    // Reading leaves side files beside a file in WAL mode; they go once the
    // source is closed, whether the repair works or not.
    const dao::SideFilesGuard sideFiles(source);
    dao::Database from;
    try {
        from = dao::Database(source, readOptions);
    } catch (const AppError& error) {
        // Others have the file open: it cannot be repaired under their feet.
        if (error.number() == dao::FileInUse)
            raiseError(dao::ExclusivelyOpened, dao::daoErrorText(dao::ExclusivelyOpened));
        throw;
    }
    const QList<SchemaEntry> schema = readSchema(from);
    const bool hasTables = std::any_of(schema.begin(), schema.end(), [](const SchemaEntry& e) {
        return e.type == u"table";
    });
    if (!hasTables)
        raiseError(dao::UnrecognizedFormat, dao::daoErrorText(dao::UnrecognizedFormat, source));
    const QList<repair::TableTree> trees = tableTrees(from, schema);

    // The pages are read from the file itself, or, when a log or journal
    // beside it holds saves not yet played into it, from a private copy with
    // them played in.
    std::unique_ptr<dao::PrivateReadingCopy> withSaves;
    if (holdsUnplayedSaves(source))
        withSaves = std::make_unique<dao::PrivateReadingCopy>(source);
    const repair::PageFile pages(withSaves ? withSaves->path() : source);

    RepairReport report;
    const QString partial = target + u".repairing"_s;
    QFile::remove(partial);
    try {
        dao::OpenOptions writeOptions;
        writeOptions.exclusive = true;
        writeOptions.sharedFolder = true;   // no side file outlives the closed copy
        dao::Database to = dao::Database::create(partial, writeOptions);
        // Room to build the indexes of a large file without spilling each
        // sort to disk.
        to.execute(u"PRAGMA cache_size = -65536"_s);
        to.beginTrans();
        // Tables and rows first; indexes and the checks of the database layer
        // (triggers) afterwards, built from the rows that were saved.
        for (const SchemaEntry& entry : schema)
            if (entry.type == u"table")
                to.execute(dao::withPresentTextCollation(entry.sql));
        RowWriter writer(to.connection()->handle(), pages.textEncoding());
        report.tables = repair::recoverRows(
            pages, trees,
            [&](const repair::TableTree& table, int64_t rowid,
                const QList<repair::RecordValue>& values) {
                return writer.write(table, rowid, values);
            });
        for (const SchemaEntry& entry : schema)
            if (entry.type == u"table" && withoutRowid(entry.sql))
                copyThroughEngine(from, to, entry.name, report.tables[entry.name]);
        if (afterRows)
            afterRows(to, report);
        for (auto it = report.tables.cbegin(); it != report.tables.cend(); ++it)
            if (it->lost > 0 || it->damaged)
                message(u"Repair: rows of %1 could not be read (%2 kept, %3 lost)"_s.arg(
                    it.key(), QString::number(it->recovered), QString::number(it->lost)));
        for (const SchemaEntry& entry : schema)
            if (entry.type != u"table" && !entry.sql.isEmpty())
                to.execute(dao::withPresentTextCollation(entry.sql));
        to.commitTrans();
        to.close();
        // The repaired file serves whoever could use the damaged one.
        giveModeAndGroupOf(source, partial);
    } catch (...) {
        // A copy cut short by a full disk leaves its journal as well.
        QFile::remove(partial);
        QFile::remove(partial + u"-journal"_s);
        throw;
    }
    from.close();
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        raiseError(dao::DatabaseExists, dao::daoErrorText(dao::DatabaseExists, target));
    }
    return report;
}

} // namespace pendrel

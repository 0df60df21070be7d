#include "data/opening/repair.h"

#include "foundation/debuglog/debuglog.h"
#include "platform/dao/daoerrors.h"
#include "platform/dao/database.h"
#include "platform/dao/sidefiles.h"
#include "platform/dao/statement.h"
#include "platform/dao/textcompare.h"
#include "platform/errors/apperror.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace pendrel {

namespace {

// One entry of the damaged file's schema.
struct SchemaEntry
{
    QString type;
    QString name;
    QString sql;
};

// How many times in a row a scan jumps ahead over unreadable rows without
// reading any before it gives up on the rest of a table: gaps of 1, 2, 4, …
// row ids.
constexpr int kResumeTries = 40;

// The tables, indexes, triggers and views of the source, in stored order.
QList<SchemaEntry> readSchema(dao::Database& source)
{
    QList<SchemaEntry> entries;
    try {
        dao::Statement query(source.connection()->handle(),
                             u"SELECT type, name, sql FROM sqlite_schema "
                             "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                             "ORDER BY rowid"_s,
                             dao::SqlContext::Read);
        while (query.step())
            entries.append({query.value(0).toStringOrEmpty(), query.value(1).toStringOrEmpty(),
                            query.value(2).toStringOrEmpty()});
    } catch (const AppError& error) {
        if (error.number() == dao::NotEnoughSpace)
            throw;   // no room to read it says nothing of the file
        raiseError(dao::UnrecognizedFormat,
                   dao::daoErrorText(dao::UnrecognizedFormat, source.path()));
    }
    return entries;
}

// Copies the rows of one table that can be read, keeping their row ids;
// returns how many times a run of unreadable rows was skipped.
int copyRows(dao::Database& source, dao::Database& target, const QString& table)
{
    sqlite3* from = source.connection()->handle();
    const QString name = dao::quoteName(table);
    QString insert;
    qint64 lastRowid = 0;
    bool any = false;
    int skips = 0;

    auto scan = [&](qint64 after, bool fromStart) {
        dao::Statement rows(from,
                            fromStart ? u"SELECT rowid, * FROM %1 ORDER BY rowid"_s.arg(name)
                                      : u"SELECT rowid, * FROM %1 WHERE rowid > ? ORDER BY rowid"_s
                                            .arg(name),
                            dao::SqlContext::Read,
                            fromStart ? QList<dao::Value>{} : QList<dao::Value>{after});
        if (insert.isEmpty()) {
            QStringList columns{u"rowid"_s};
            QStringList marks{u"?"_s};
            for (int i = 1; i < rows.columnCount(); ++i) {
                columns.append(dao::quoteName(rows.columnName(i)));
                marks.append(u"?"_s);
            }
            insert = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(name, columns.join(u", "_s),
                                                              marks.join(u", "_s));
        }
        while (rows.step()) {
            QList<dao::Value> values;
            for (int i = 0; i < rows.columnCount(); ++i)
                values.append(rows.value(i));
            target.execute(insert, values);
            lastRowid = values.first().toLongLong();
            any = true;
        }
    };

    // A copy without room to grow fails as a whole: its rows are never
    // taken for unreadable ones of the file.
    auto rethrowLackOfRoom = [](const AppError& error) {
        if (error.number() == dao::NotEnoughSpace)
            throw error;
    };
    try {
        scan(0, true);
        return 0;
    } catch (const AppError& error) {
        rethrowLackOfRoom(error);
        // Damaged pages: go on past the last row read, jumping further each time.
    }
    // Each try that reads nothing doubles the jump; one that gets further
    // starts again with the smallest.
    qint64 gap = 1;
    int fruitless = 0;
    while (fruitless < kResumeTries) {
        ++skips;
        const qint64 before = lastRowid;
        const bool anyBefore = any;
        try {
            scan(any ? lastRowid + gap - 1 : gap - 1, false);
            return skips;
        } catch (const AppError& error) {
            rethrowLackOfRoom(error);
        }
        if (lastRowid != before || any != anyBefore) {
            gap = 1;
            fruitless = 0;
        } else {
            gap *= 2;
            ++fruitless;
        }
    }
    return skips;
}

} // namespace

void repairDatabaseInto(const QString& source, const QString& target)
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

    const QString partial = target + u".repairing"_s;
    QFile::remove(partial);
    try {
        dao::OpenOptions writeOptions;
        writeOptions.exclusive = true;
        writeOptions.sharedFolder = true;   // no side file outlives the closed copy
        dao::Database to = dao::Database::create(partial, writeOptions);
        to.beginTrans();
        // Tables and rows first; indexes and the checks of the database layer
        // (triggers) afterwards, built from the rows that were saved.
        for (const SchemaEntry& entry : schema)
            if (entry.type == u"table")
                to.execute(dao::withPresentTextCollation(entry.sql));
        for (const SchemaEntry& entry : schema) {
            if (entry.type != u"table")
                continue;
            if (const int skips = copyRows(from, to, entry.name))
                message(u"Repair: rows of %1 could not be read (%2 gaps)"_s.arg(
                    entry.name, QString::number(skips)));
        }
        for (const SchemaEntry& entry : schema)
            if (entry.type != u"table")
                to.execute(dao::withPresentTextCollation(entry.sql));
        to.commitTrans();
        to.close();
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
}

} // namespace pendrel

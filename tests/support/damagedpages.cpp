/*
 * Takes SQLite files apart page by page, so that a test can break one page and tell which rows
 * should survive. A test snapshots the rows as text, finds a page through dbstat and lists the row
 * ids on it, and only then overwrites the page's start, since those lookups read the intact tree.
 * Comparing the snapshot with a later one, less the ids listed, gives the rows lost beyond that
 * page.
 */
#include "tests/support/damagedpages.h"

#include "platform/dao/database.h"
#include "platform/dao/statement.h"

#include <QFile>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace pendrel::test {

QHash<QString, QMap<qint64, QString>> everyRow(const QString& path)
{
    QHash<QString, QMap<qint64, QString>> rows;
    dao::Database db(path, {.readOnly = true});
    QStringList tables;
    {
        dao::Statement names(db.connection()->handle(),
                             u"SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT "
                             "LIKE 'sqlite%'"_s,
                             dao::SqlContext::Read);
        while (names.step())
            tables << names.value(0).toString();
    }
    for (const QString& table : tables) {
        dao::Statement all(db.connection()->handle(),
                           u"SELECT rowid, * FROM %1"_s.arg(dao::quoteName(table)),
                           dao::SqlContext::Read);
        // The entry is made before the first step, so a table without rows still appears, with an
        // empty map.
        QMap<qint64, QString>& of = rows[table];
        while (all.step()) {
            QStringList values;
            // Column 0 is the rowid selected ahead of the star and serves as the key: row 7
            // holding NULL and 'a' is stored under 7 as "<null>|a".
            for (int i = 1; i < all.columnCount(); ++i)
                values << (all.value(i).isNull() ? u"<null>"_s : all.value(i).toString());
            of.insert(all.value(0).toLongLong(), values.join(u'|'));
        }
    }
    return rows;
}

std::pair<int, int> pageWhere(const QString& path, const QString& name, const QString& condition)
{
    dao::Database db(path, {.readOnly = true});
    // The name is bound, but the condition is spliced in as SQL text, so it must be a valid
    // expression over dbstat's columns.
    dao::Statement pages(db.connection()->handle(),
                         u"SELECT pageno FROM dbstat WHERE name = ? AND "_s + condition,
                         dao::SqlContext::Read, {name});
    const int page = pages.step() ? int(pages.value(0).toLongLong()) : 0;
    dao::Statement size(db.connection()->handle(), u"PRAGMA page_size"_s, dao::SqlContext::Read);
    size.step();
    return {page, int(size.value(0).toLongLong())};
}

QList<qint64> rowidsOnPage(const QString& path, const QString& table, int page)
{
    dao::Database db(path, {.readOnly = true});
    dao::Statement leaves(db.connection()->handle(),
                          u"SELECT pageno, ncell FROM dbstat WHERE name = ? AND pagetype = 'leaf' "
                          "ORDER BY path"_s,
                          dao::SqlContext::Read, {table});
    dao::Statement ids(db.connection()->handle(),
                       u"SELECT rowid FROM %1 ORDER BY rowid"_s.arg(dao::quoteName(table)),
                       dao::SqlContext::Read);
    QList<qint64> on;
    while (leaves.step()) {
        const int cells = int(leaves.value(1).toLongLong());
        // The ids advance on other pages' leaves too, which keeps both statements in step: with
        // leaves of 3 and 4 cells, the second leaf gets the 4th to 7th ids. Testing the count
        // first avoids consuming an id that belongs to the next leaf.
        for (int i = 0; i < cells && ids.step(); ++i)
            if (leaves.value(0).toLongLong() == page)
                on << ids.value(0).toLongLong();
    }
    return on;
}

void damageStartOfPage(const QString& path, std::pair<int, int> page, int bytes)
{
    {
        // Every page in the file itself, none left in a log to stand in for
        // the damaged one.
        dao::Database db(path);
        db.execute(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    }
    QFile file(path);
    // Pages count from 1, so page 3 of 4096 bytes starts at 8192. ReadWrite keeps the rest of the
    // file, which WriteOnly alone would truncate.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(qint64(page.first - 1) * page.second))
        return;
    file.write(QByteArray(bytes, '\x5A'));
}

QStringList rowsNotKept(const QHash<QString, QMap<qint64, QString>>& before,
                        const QHash<QString, QMap<qint64, QString>>& after,
                        const QString& lostTable, const QList<qint64>& lost)
{
    QStringList missing;
    for (auto table = before.cbegin(); table != before.cend(); ++table) {
        // A table absent from the later snapshot gives an empty map, so its rows are compared with
        // an empty string.
        const QMap<qint64, QString> kept = after.value(table.key());
        for (auto row = table->cbegin(); row != table->cend(); ++row) {
            if (table.key() == lostTable && lost.contains(row.key()))
                continue;
            if (kept.value(row.key()) != row.value())
                missing << table.key() + u' ' + QString::number(row.key());
        }
    }
    return missing;
}

} // namespace pendrel::test

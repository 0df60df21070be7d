#pragma once

// Database files with a damaged page, and what their rows were before: for
// the tests of the repair, which must keep every row on a readable page.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace pendrel::test {

// Every row of every table of the file, by table and row id, as text.
QHash<QString, QMap<qint64, QString>> everyRow(const QString& path);

// The number of the first page of a table or index for which `condition`
// holds among dbstat's rows of it (name, path, pageno, pagetype, ncell), and
// the page size; 0 for none.
std::pair<int, int> pageWhere(const QString& path, const QString& name, const QString& condition);

// The row ids that lie on a leaf page of a table: the leaves in the order of
// the tree (dbstat's paths), each holding as many rows, in order, as it has
// cells.
QList<qint64> rowidsOnPage(const QString& path, const QString& table, int page);

// Overwrites the start of the page as a torn write or a bad sector leaves it,
// its header among it, after any log beside the file has been played in.
void damageStartOfPage(const QString& path, std::pair<int, int> page, int bytes = 64);

// The rows of `before` that are not in `after` as they were, table by table,
// leaving out those of `lostTable` whose row ids are in `lost`.
QStringList rowsNotKept(const QHash<QString, QMap<qint64, QString>>& before,
                        const QHash<QString, QMap<qint64, QString>>& after,
                        const QString& lostTable = {}, const QList<qint64>& lost = {});

} // namespace pendrel::test

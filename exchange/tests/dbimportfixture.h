#pragma once

// Source files for the database import readers, built beside the main
// database of an address-book fixture: databases of this program at a chosen
// version and layout, and files with the tables of the tournament program and
// the sports product.

#include "data/schema/schema.h"
#include "exchange/import/recordimporter.h"
#include "foundation/options/databases.h"
#include "platform/dao/database.h"
#include "platform/dao/schemaeditor.h"
#include "platform/dao/statement.h"
#include "tests/support/addressbookfixture.h"

#include <QFile>

namespace pendrel::test {

const QString kJet4Sample = QStringLiteral(PENDREL_TESTDATA "/jet/node-adodb.mdb");
const QString kJet3Sample = QStringLiteral(PENDREL_TESTDATA "/jet/jackcess-testV1997.mdb");

inline void insertRow(dao::Database& db, const QString& table, const Columns& columns)
{
    QStringList names;
    QStringList marks;
    QList<dao::Value> values;
    for (const auto& [name, value] : columns) {
        names.append(name);
        marks.append(QStringLiteral("?"));
        values.append(value);
    }
    db.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(table, names.join(u','), marks.join(u',')),
               values);
}

// A database of this program at `version`: the current layout, or the base
// layout of the first versions (no Cell, no address-type assignments).
inline dao::Database ownDatabase(const QString& path, double version, bool baseLayout = false)
{
    dao::Database db = dao::Database::create(path);
    if (baseLayout) {
        dao::SchemaEditor editor(db);
        for (const dao::TableDef& table : schema::baseMainTables())
            editor.createTable(table);
    } else {
        schema::createMainDatabase(db);
        db.execute(QStringLiteral("delete from ProgramVersion"));
    }
    insertRow(db, QStringLiteral("ProgramVersion"),
              {{QStringLiteral("ProgramVersion"), dao::Value(version)}});
    return db;
}

// A table whose columns are all texts that take the empty text, but for the
// dates named in `dates`.
inline void createTextTable(dao::Database& db, const QString& table, const QStringList& columns,
                            const QStringList& dates = {})
{
    dao::TableDef def{table, {}, {}};
    for (const QString& column : columns)
        def.fields.append(dates.contains(column)
                              ? dao::FieldDef{column, dao::FieldType::DateTime}
                              : dao::FieldDef{column, dao::FieldType::Text, 50, false, true});
    dao::SchemaEditor(db).createTable(def);
}

// Seams that record the progress and answer duplicates from a queue.
struct ReaderSeams
{
    QStringList duplicateAnswers;
    QList<std::pair<int, int>> progress;

    ImportSeams make()
    {
        ImportSeams seams;
        seams.askDuplicate = [this](const QString&) {
            return duplicateAnswers.isEmpty() ? QStringLiteral("cancelimport")
                                              : duplicateAnswers.takeFirst();
        };
        seams.progress = [this](int row, int count) { progress.append({row, count}); };
        seams.yield = [] {};
        return seams;
    }
};

// The texts of a query's first column on the main database; "null" for Null.
inline QStringList mainColumn(const QString& sql, const QList<dao::Value>& params = {})
{
    QStringList values;
    dao::Statement query(*MainDatabase.connection(), sql, dao::SqlContext::Read, params);
    while (query.step()) {
        const dao::Value value = query.value(0);
        values.append(value.isNull() ? QStringLiteral("null") : value.toString());
    }
    return values;
}

inline int mainCount(const QString& table)
{
    return mainColumn(QStringLiteral("select count(*) from ") + table).value(0).toInt();
}

} // namespace pendrel::test

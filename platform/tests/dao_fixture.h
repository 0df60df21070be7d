#pragma once

// Shared by the database layer's tests: empty database files made outside the
// layer (which never creates a file), a table shaped like the program's own,
// and the error number a call raises.

#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/dao/schemaeditor.h"
#include "platform/errors/apperror.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace pendrel::dao::test {

using namespace Qt::StringLiterals;

// The error number a call raises, or 0 when it returns.
template <class F>
int errorOf(F&& call)
{
    try {
        call();
    } catch (const AppError& error) {
        return error.number();
    }
    return 0;
}

// Writes an empty SQLite database file.
inline void makeEmptyDatabase(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A household table as the program keeps it: a Long key with a primary index,
// texts with and without AllowZeroLength, a Required text, a memo, a yes/no
// flag and a date.
inline TableDef roofTable()
{
    TableDef table;
    table.name = u"Roof"_s;
    table.fields = {
        {u"RoofNumber"_s, FieldType::Long},
        {u"RoofName"_s, FieldType::Text, 50},
        {u"Cell"_s, FieldType::Text, 25, false, true},
        {u"DayOfMonthski"_s, FieldType::Text, 5, true, true},
        {u"Notes"_s, FieldType::Memo, 0, false, true},
        {u"RoofListed"_s, FieldType::YesNo},
        {u"Anniversary"_s, FieldType::DateTime},
    };
    table.indexes = {{u"PrimaryKey"_s, {u"RoofNumber"_s}, true}};
    return table;
}

// A test with its own folder and a database "qlnpnd.mdb" in it.
class DaoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDir.isValid());
        makeEmptyDatabase(path());
    }

    QString path(const QString& name = u"qlnpnd.mdb"_s) const { return mDir.filePath(name); }

    Database open(const OpenOptions& options = {}) const { return Database(path(), options); }

    // Opens the database with the household table made in it.
    Database openWithRoof() const
    {
        Database db = open();
        SchemaEditor(db).createTable(roofTable());
        return db;
    }

    QTemporaryDir mDir;
};

} // namespace pendrel::dao::test

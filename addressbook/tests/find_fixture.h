#pragma once

// A main database for the Find tests: households and individuals inserted
// column by column, open as MainDatabase.

#include "data/schema/schema.h"
#include "foundation/edition/edition.h"
#include "foundation/options/databases.h"
#include "platform/dao/recordset.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace pendrel::test {

using Columns = QList<std::pair<QString, QString>>;

class FindDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.isValid());
        MainDatabase = dao::Database::create(mFolder.filePath(QStringLiteral("qlnpnd.mdb")));
        schema::createMainDatabase(MainDatabase);
    }
    void TearDown() override
    {
        MainDatabase.close();
        CachedOfficeEdition = false;
    }

    // A Roof row with its key and the given text columns (others Null).
    static void addHousehold(int roofNumber, const Columns& columns)
    {
        addRow(QStringLiteral("Roof"), {{QStringLiteral("RoofNumber"), roofNumber}}, columns);
    }

    // A Person row of the household with its key and text columns.
    static void addIndividual(int roofNumber, int personNumber, const Columns& columns)
    {
        addRow(QStringLiteral("Person"),
               {{QStringLiteral("RoofNumber"), roofNumber},
                {QStringLiteral("PersonNumber"), personNumber}},
               columns);
    }

private:
    static void addRow(const QString& table, const QList<std::pair<QString, int>>& keys,
                       const Columns& columns)
    {
        dao::Recordset rs = MainDatabase.openRecordset(table);
        rs.addNew();
        for (const auto& [name, value] : keys)
            rs.setField(name, dao::Value(value));
        for (const auto& [name, value] : columns)
            rs.setField(name, dao::Value(value));
        rs.update();
    }

    QTemporaryDir mFolder;
};

} // namespace pendrel::test

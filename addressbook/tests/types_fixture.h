#pragma once

// A fixture database for the address-type tests, with the message styles
// that start-up sets and a check of the rule every household's type rows
// keep.

#include "tests/support/addressbookfixture.h"

#include "addressbook/types/typestore.h"
#include "data/startup/messagestyles.h"
#include "platform/help/helpviewer.h"

namespace pendrel::test {

class TypesDatabase : public OfficeDatabase
{
protected:
    void SetUp() override
    {
        test::OfficeDatabase::SetUp();
        StyleWarning = 48;
        StyleOkCancel = 305;
    }
    void TearDown() override
    {
        closeHelpWindow();
        test::OfficeDatabase::TearDown();
    }

    // Every household has at least one type row and type 0 stands alone.
    static void expectTypeRule()
    {
        dao::Recordset roofs = MainDatabase.openRecordset(
            QStringLiteral("select RoofNumber from Roof"), dao::RecordsetType::Snapshot);
        for (; !roofs.eof(); roofs.moveNext()) {
            const auto roof = int32_t(roofs.field(QStringLiteral("RoofNumber")).toLongLong());
            const QList<int32_t> types = storedTypes(MainDatabase, roof);
            EXPECT_FALSE(types.isEmpty()) << "household " << roof << " has no type row";
            if (types.contains(0)) {
                EXPECT_EQ(types.size(), 1) << "household " << roof << " keeps type 0 beside others";
            }
        }
    }

    static QList<int32_t> typesOf(int32_t roof)
    {
        QList<int32_t> types = storedTypes(MainDatabase, roof);
        std::sort(types.begin(), types.end());
        return types;
    }

    static QString description(int32_t type)
    {
        dao::Recordset rs = MainDatabase.openRecordset(
            QStringLiteral("select Description from RoofType where RoofTypeNumber = ?"),
            dao::RecordsetType::Snapshot, {dao::Value(type)});
        return rs.eof() ? QString() : rs.field(QStringLiteral("Description")).toString();
    }

    // Makes every insert of the type into RoofTypeAssignment fail, to see a
    // change fail half way.
    static void failInsertsOf(int32_t type)
    {
        MainDatabase.execute(
            QStringLiteral("create trigger failtype before insert on RoofTypeAssignment "
                           "when new.RoofType = %1 begin select raise(abort, 'refused'); end")
                .arg(type));
    }
};

} // namespace pendrel::test
